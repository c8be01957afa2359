#include "export/JTUtilComponentExporter.h"

#include "export/JTBoundingBox3d.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IWorkAxis.h"
#include "platform/host/IWorkPlane.h"
#include "platform/host/IWorkPoint.h"
#include "platform/jtk/JtkUnitHierarchy.h"

// The work-feature exporters live with the PMI code, which is built beside this one. Until they
// are part of the build, a work feature without registered reference geometry is not attached.
#if __has_include("pmi/JTUtilWorkPlaneExporter.h")
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "pmi/JTUtilWorkAxisExporter.h"
#include "pmi/JTUtilWorkPlaneExporter.h"
#include "pmi/JTUtilWorkPointExporter.h"
#define ZYL_HAVE_WORK_FEATURE_EXPORTERS 1
#else
#define ZYL_HAVE_WORK_FEATURE_EXPORTERS 0
#endif

#include <memory>

namespace ZYL
{
namespace
{

// PMI reference geometry: the point (130), axis (131) and plane (132) below type 129.
constexpr int kFirstReferenceGeometryType = 129;
constexpr int kLastReferenceGeometryType = 132;

bool IsReferenceGeometry(const JtkEntity* entity)
{
    const int type = entity->typeID();
    return type >= kFirstReferenceGeometryType && type <= kLastReferenceGeometryType;
}

} // namespace

JTUtilComponentExporter::JTUtilComponentExporter(JTUtilHelper& registry_, const UTF16String& name_)
    : registry(&registry_), name(name_)
{
}

bool JTUtilComponentExporter::ExportJTEntity(const UTF8String& childId, const JTBoundingBox3d& box,
                                             JTUtilComponentChildrenMap& children)
{
    JtkUnitHierarchy* node = JTHierarchy();
    if (node == nullptr)
        return false;
    if (JtkEntity* entity = registry->FindEntity(childId))
    {
        if (!IsReferenceGeometry(entity))
            return false;
        node->addPMI(entity);
        return true;
    }
    return ExportWorkFeature(node, childId, box, children);
}

bool JTUtilComponentExporter::ExportWorkFeature(JtkUnitHierarchy* node, const UTF8String& childId,
                                                const JTBoundingBox3d& box,
                                                JTUtilComponentChildrenMap& children)
{
    IObject* object = registry->FindObject(childId);
    if (object == nullptr)
        return false;
    std::unique_ptr<JTUtilWorkFeatureExporter> exporter;
    if (auto* plane = dynamic_cast<IWorkPlane*>(object))
        exporter = std::make_unique<JTUtilWorkPlaneExporter>(node, *registry, children, plane, box);
    else if (auto* axis = dynamic_cast<IWorkAxis*>(object))
        exporter = std::make_unique<JTUtilWorkAxisExporter>(node, *registry, children, axis);
    else if (auto* point = dynamic_cast<IWorkPoint*>(object))
        exporter = std::make_unique<JTUtilWorkPointExporter>(node, *registry, children, point);
    if (!exporter)
        return false;
    JtkPMIReferenceGeometry* geometry = exporter->Export();
    if (geometry == nullptr)
        return false;
    // The exporter made the entity attached to node already; attaching it again changes nothing.
    node->addPMI(geometry);
    return true;
}

} // namespace ZYL
