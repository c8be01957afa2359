/*
 * Creates a reference axis under the node from a work axis's two points, has the base class fill
 * in its properties, then registers it under the axis's id.
 */
#include "pmi/JTUtilWorkAxisExporter.h"

#include "export/JTUtilHelper.h"
#include "platform/host/IWorkAxis.h"
#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{

JTUtilWorkAxisExporter::JTUtilWorkAxisExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                                               JTUtilComponentChildrenMap& childrenMap,
                                               IWorkAxis* axis_)
    : JTUtilWorkFeatureExporter(node, registry, childrenMap), axis(axis_)
{
}

JtkPMIReferenceGeometry* JTUtilWorkAxisExporter::Export()
{
    if (axis == nullptr)
        return nullptr;
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    axis->FirstPoint(a[0], a[1], a[2]);
    axis->SecondPoint(b[0], b[1], b[2]);
    auto* entity = dynamic_cast<JtkPMIReferenceAxis*>(
        JtkEntityFactory::createPMI(JtkEntity::kPMIReferenceAxis, node));
    // Covers both no entity and one of another type, since dynamic_cast gives null for either;
    // nothing is registered then.
    if (entity == nullptr)
        return nullptr;
    entity->setAxis(a[0], a[1], a[2], b[0], b[1], b[2]);
    SetProperties(entity, axis);
    registry->AddJTEntity(axis->Id(), entity, true);
    return entity;
}

} // namespace ZYL
