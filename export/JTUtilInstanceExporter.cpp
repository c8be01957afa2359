/*
 * Works out the component's node and the unit-scaled placement first and writes to the registry
 * only when nothing can fail any more. Whether the node itself or a new JtkInstance takes the
 * transform depends on the placements recorded so far in the shared registry, so the order in
 * which instances are exported matters.
 */
#include "export/JTUtilInstanceExporter.h"

#include "appearance/JTUtilUtility.h"
#include "export/JTBoundingBox3d.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IInstance.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"

namespace ZYL
{

JTUtilInstanceExporter::JTUtilInstanceExporter(IInstance* instance_, JTUtilHelper& registry_)
    : instance(instance_), registry(&registry_)
{
}

bool JTUtilInstanceExporter::Export()
{
    const UTF8String componentId = instance->ComponentId().Id();
    JtkEntity* entity = registry->FindEntity(componentId);
    if (entity == nullptr || entity->isOfSubType(JtkEntity::kUnitHierarchy) == 0)
        return false;
    auto* target = static_cast<JtkHierarchy*>(entity);
    // Returning before the node is recorded as placed leaves the first placement free: the next
    // visible instance still gets the component's own node.
    if (!instance->IsVisible())
        return true;

    JTBoundingBox3d box;
    registry->FindBoundingBox(componentId, box);

    Matrix3d m;
    if (const Matrix3d* own = instance->Transform())
        m = *own;

    UnitTypeEnum instanceUnit = eUnitNone;
    UnitTypeEnum componentUnit = eUnitNone;
    UnitTypeEnum given = eUnitNone;
    if (IsSpecified(instance->LengthUnit(given)))
        instanceUnit = given;
    registry->FindLengthUnit(componentId, componentUnit);
    // The scaled matrix replaces m because the bounding box at the end must be moved by the same
    // matrix the node gets.
    m = JTUtilUtility::UnitScaleTransform(&m, componentUnit, instanceUnit);

    // A placement the toolkit cannot take is a failure, not the identity: nothing is registered.
    const JtkEntityPtr<JtkTransform> transform(JTUtilUtility::TransformToJtk(&m));
    if (!transform)
        return false;
    const UTF8String instanceId = instance->Id();
    if (registry->IsInstanced(target))
    {
        jtInstance = JtkEntityFactory::createInstance(target, -1);
        if (jtInstance == nullptr)
            return false;
        registry->AddJTEntity(instanceId, jtInstance, false);
        jtInstance->setTransform(transform.get());
    }
    else
    {
        // The node is now registered under both the component's id and the instance's, so the
        // parent finds it by instance id just as it would a JtkInstance.
        registry->AddJTEntity(instanceId, target, false);
        target->setTransform(transform.get());
        registry->AddInstancedHierarchy(target);
    }
    registry->AddBoundingBox(instanceId, box.Transformed(&m));
    return true;
}

} // namespace ZYL
