/*
 * Turns a host work point into a toolkit reference point created with the node, fills in its
 * position and properties, and registers it under the point's id.
 */
#include "pmi/JTUtilWorkPointExporter.h"

#include "export/JTUtilHelper.h"
#include "platform/host/IWorkPoint.h"
#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{

JTUtilWorkPointExporter::JTUtilWorkPointExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                                                 JTUtilComponentChildrenMap& childrenMap,
                                                 IWorkPoint* point_)
    : JTUtilWorkFeatureExporter(node, registry, childrenMap), point(point_)
{
}

JtkPMIReferenceGeometry* JTUtilWorkPointExporter::Export()
{
    if (point == nullptr)
        return nullptr;
    // Starts at the origin, so the coordinates are defined even if Location leaves them untouched.
    double p[3] = {0.0, 0.0, 0.0};
    point->Location(p[0], p[1], p[2]);
    auto* entity = dynamic_cast<JtkPMIReferencePoint*>(
        JtkEntityFactory::createPMI(JtkEntity::kPMIReferencePoint, node));
    // Leaves before registration, so the registry never receives a null entity.
    if (entity == nullptr)
        return nullptr;
    entity->setPoint(p[0], p[1], p[2]);
    SetProperties(entity, point);
    registry->AddJTEntity(point->Id(), entity, true);
    return entity;
}

} // namespace ZYL
