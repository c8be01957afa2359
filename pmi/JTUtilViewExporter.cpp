/*
 * Looks up which components show a view and builds a model view under the JT node of those that
 * are parts or assemblies. Export walks the components, CreateModelView fills in name, camera and
 * active flag, and AddMembers goes through the node's PMI last. Membership comes from joining two
 * sources: the component's children map, corrected by the view's display entries in
 * VisibilityInView, and the PMI found on the node, matched by CAD type and id. PMI therefore has
 * to be on the node and in the map before Export runs.
 */
#include "pmi/JTUtilViewExporter.h"

#include "export/JTUtilCamera.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IView.h"
#include "platform/host/UnitUtil.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "platform/jtk/JtkUnitHierarchy.h"

#include <map>
#include <set>
#include <vector>

namespace ZYL
{
namespace
{

// Toolkit type ids this exporter tells apart.
constexpr JtkEntity::TypeID kPartType = 35;
constexpr JtkEntity::TypeID kAssemblyType = 36;
constexpr JtkEntity::TypeID kPMIEntityType = 93;
constexpr JtkEntity::TypeID kVisualEntityType = 94;
constexpr JtkEntity::TypeID kAnnotationType = 96;
constexpr JtkEntity::TypeID kModelViewType = 124;
constexpr JtkEntity::TypeID kReferenceGeometryType = 129;

// What the view makes of one PMI entity of the component: shown or not, and the occurrence
// path that the view's display entries name it by.
struct MemberState
{
    bool visible = false;
    IdSet occurrencePath;
};
using MemberTable = std::map<JTUtilComponentChildrenMap::Key, MemberState>;

// The component's PMI entities with the visibility the view gives them: the component's own,
// replaced by the view's for every entity whose path one of the view's display entries names
// (the last entry naming a path decides).
MemberTable VisibilityInView(const JTUtilComponentChildrenMap& children, const IView& view)
{
    MemberTable table;
    for (const auto& child : children)
        table[child.first] = MemberState{child.second.visible, child.second.occurrencePath};

    std::map<IdSet, bool> shownByView;
    const size_t entryCount = view.DisplayEntryCount();
    for (size_t i = 0; i < entryCount; ++i)
    {
        IdSet path;
        bool visible = false;
        if (view.DisplayEntryAt(i, path, visible) != eValueSpecified)
            continue;
        // Assignment, not insertion, is what lets a later entry win: a path listed as true and
        // then as false ends up hidden.
        shownByView[path] = visible;
    }

    for (auto& member : table)
    {
        const auto found = shownByView.find(member.second.occurrencePath);
        if (found != shownByView.end())
            member.second.visible = found->second;
    }
    return table;
}

// The factor from the camera's length unit to the component's; 1 when either is not given.
double CameraScale(UnitTypeEnum cameraUnit, UnitTypeEnum componentUnit)
{
    if (cameraUnit == eUnitNone || componentUnit == eUnitNone)
        return 1.0;
    const double componentToCM = UnitUtil::ScaleFactorToCM(componentUnit);
    if (componentToCM == 0.0)
    {
        AssertOption::IsAssertEnabled();
        return 1.0;
    }
    // Both factors lead to centimetres, so their quotient converts directly: a camera in inches
    // and a component in millimetres give 2.54 / 0.1 = 25.4.
    return UnitUtil::ScaleFactorToCM(cameraUnit) / componentToCM;
}

} // namespace

JTUtilViewExporter::JTUtilViewExporter(IView* view_, JTUtilHelper& registry_)
    : view(view_), registry(&registry_)
{
}

JTUtilViewExporter::~JTUtilViewExporter() = default;

bool JTUtilViewExporter::Export()
{
    if (view == nullptr)
        return false;
    std::set<UTF8String> componentIds;
    if (!registry->FindComponentsForView(view->Id(), componentIds))
        return false;

    // From here on a component that cannot be used is skipped without changing the result, so it
    // does not keep the others from being exported.
    for (const UTF8String& componentId : componentIds)
    {
        JtkEntity* entity = registry->FindEntity(componentId);
        if (entity == nullptr)
            continue;
        const JtkEntity::TypeID type = entity->typeID();
        if (type != kPartType && type != kAssemblyType)
            continue;
        auto* node = dynamic_cast<JtkUnitHierarchy*>(entity);
        if (node == nullptr)
        {
            AssertOption::IsAssertEnabled();
            continue;
        }
        CreateModelView(componentId, node);
    }
    return true;
}

void JTUtilViewExporter::CreateModelView(const UTF8String& componentId, JtkUnitHierarchy* node)
{
    UnitTypeEnum componentUnit = eUnitNone;
    // The result is not looked at: while componentUnit stays eUnitNone, CameraScale returns 1 and
    // the camera's lengths go in unscaled.
    registry->FindLengthUnit(componentId, componentUnit);

    JtkPMIEntity* made = JtkEntityFactory::createPMI(kModelViewType, node);
    if (made == nullptr)
        return;
    // Held while it is being filled; the node keeps it afterwards.
    const JtkEntityPtr<JtkPMIEntity> hold(made);
    auto* modelView = dynamic_cast<JtkPMIModelView*>(made);
    if (modelView == nullptr)
    {
        AssertOption::IsAssertEnabled();
        return;
    }

    modelView->setName(JtkString(view->Label().c_str()));

    const IdSet cameraIds = view->CameraIds();
    for (size_t i = 0; i < cameraIds.Size(); ++i)
    {
        JTUtilCamera camera;
        // An id without a record moves on to the next one; if none has a record, the model view
        // gets no camera values at all.
        if (!registry->QueryCamera(cameraIds[i], camera))
            continue;
        ApplyCamera(modelView, camera, CameraScale(camera.lengthUnit, componentUnit));
        break;
    }

    modelView->setBActive(view->IsActive() ? 1 : 0);
    AddMembers(modelView, componentId, node);
}

void JTUtilViewExporter::ApplyCamera(JtkPMIModelView* modelView, const JTUtilCamera& camera,
                                     double scale)
{
    modelView->setCameraType(camera.cameraType);
    // Eye and target are positions and scale with the unit; the direction and the twist angle
    // below do not. At 25.4 an eye at (1, 0, 2) becomes (25.4, 0, 50.8).
    const Position eye = camera.eye * scale;
    const Position target = camera.target * scale;
    modelView->setEyePosition(eye.x, eye.y, eye.z);
    modelView->setTargetPoint(target.x, target.y, target.z);
    modelView->setEyeDirection(camera.direction.x, camera.direction.y, camera.direction.z,
                               camera.twistAngle);
    // A negative diameter is not passed on, which leaves the model view's own value; zero is
    // passed on.
    if (camera.viewportDiameter >= 0.0)
        modelView->setViewportDiameter(camera.viewportDiameter * scale);
}

void JTUtilViewExporter::AddMembers(JtkPMIModelView* modelView, const UTF8String& componentId,
                                    JtkUnitHierarchy* node) const
{
    // Without a children map there is nothing to tell visibility from, so the model view stays in
    // place with no members.
    JTUtilComponentChildrenMap children;
    if (!registry->QueryComponentChildrenMap(componentId, children))
        return;
    const MemberTable members = VisibilityInView(children, *view);

    const int count = node->numPMI(kPMIEntityType);
    for (int i = 0; i < count; ++i)
    {
        JtkEntity* entity = node->getPMI(kPMIEntityType, i);
        if (entity == nullptr || !entity->isOfSubType(kVisualEntityType))
            continue;
        auto* pmi = dynamic_cast<JtkPMIEntity*>(entity);
        if (pmi == nullptr)
            continue;
        const auto member =
            members.find(JTUtilComponentChildrenMap::Key(pmi->getCadType(), pmi->getId()));
        // An entity missing from the table is treated like a hidden one: PMI that was not entered
        // in the children map does not become a member.
        if (member == members.end() || !member->second.visible)
            continue;

        // The setters below change the entity on the node itself, not its membership, so the
        // change is not limited to this view.
        if (entity->isOfSubType(kAnnotationType))
        {
            if (auto* annotation = dynamic_cast<JtkPMIAnnotation*>(entity))
                annotation->setBlanked(0);
        }
        else if (entity->isOfSubType(kReferenceGeometryType))
        {
            if (auto* geometry = dynamic_cast<JtkPMIReferenceGeometry*>(entity))
                geometry->setVisibility(1);
        }
        // The id comes before the CAD type here, the reverse of the order in Key above.
        modelView->addMember(pmi->getId(), pmi->getCadType(), JtkString(""), -1);
    }
}

} // namespace ZYL
