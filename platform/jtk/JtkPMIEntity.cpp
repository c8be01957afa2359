#include "platform/jtk/JtkPMIEntity.h"

#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"

#include <atomic>

namespace
{

std::atomic<int> g_lastPMIId{0};

} // namespace

JtkPMIEntity::JtkPMIEntity() : m_id(++g_lastPMIId) {}

int JtkPMIEntity::setName(const JtkString& name)
{
    m_name = name;
    return 1;
}

JtkPMIEntity* JtkPMIEntity::make(TypeID type)
{
    switch (type)
    {
    case kPMIDimension:
        return new JtkPMIDimension;
    case kPMIGeometricTolerance:
        return new JtkPMIGeometricTolerance;
    case kPMIDatum:
        return new JtkPMIDatum;
    case kPMIDatumTarget:
        return new JtkPMIDatumTarget;
    case kPMINote:
        return new JtkPMINote;
    case kPMIModelView:
        return new JtkPMIModelView;
    case kPMIReferencePoint:
        return new JtkPMIReferencePoint;
    case kPMIReferenceAxis:
        return new JtkPMIReferenceAxis;
    case kPMIReferencePlane:
        return new JtkPMIReferencePlane;
    default:
        return nullptr;
    }
}

int JtkPMIAnnotation::setDescription(const JtkString& description)
{
    m_description = description;
    return 1;
}

int JtkPMIAnnotation::setBlanked(int blanked)
{
    m_blanked = blanked;
    m_blankedLog.push_back(blanked);
    return 1;
}

int JtkPMIModelView::setBActive(int active)
{
    m_active = active;
    return 1;
}

int JtkPMIModelView::setCameraType(int type)
{
    m_cameraType = type;
    return 1;
}

int JtkPMIModelView::setEyePosition(double x, double y, double z)
{
    m_eye = {x, y, z};
    return 1;
}

int JtkPMIModelView::setTargetPoint(double x, double y, double z)
{
    m_target = {x, y, z};
    return 1;
}

int JtkPMIModelView::setEyeDirection(double x, double y, double z, double twistDegrees)
{
    m_direction = {x, y, z, twistDegrees};
    return 1;
}

int JtkPMIModelView::setViewportDiameter(double diameter)
{
    m_viewportDiameter = diameter;
    return 1;
}

int JtkPMIModelView::addMember(int id, int cadType, const JtkString& name, int spare)
{
    m_members.push_back(Member{id, cadType, name, spare});
    return 1;
}

const JtkPMIModelView::Member* JtkPMIModelView::getMember(int index) const
{
    if (index < 0 || index >= numMembers())
        return nullptr;
    return &m_members[static_cast<size_t>(index)];
}
