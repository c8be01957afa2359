/*
 * Assembles a part node from results that earlier steps left in the registry. Export first
 * registers the node and its box, then offers each child to the body path chosen by the stream,
 * and passes a child that path does not take to ExportJTEntity. Collected PMI comes after the
 * children, and the filled children map is filed last. The child methods need jtPart, which Export
 * sets before its loop.
 */
#include "export/JTUtilPartExporter.h"

#include "appearance/JTUtilUtility.h"
#include "export/JTBoundingBox3d.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IPart.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "session/JTUtilOutputStream.h"
#include "session/JTUtilPropertyExporter.h"

#include <vector>

namespace ZYL
{
namespace
{

// The level of detail every shape of a part goes to.
constexpr int kFinestLOD = 0;

// Puts entity on the part at the finest level of detail when it is a shape.
bool AddShape(JtkPart* part, JtkEntity* entity)
{
    if (entity->isOfSubType(JtkEntity::kShape) == 0)
        return false;
    part->addShape(static_cast<JtkShape*>(entity), kFinestLOD);
    return true;
}

// Adds top-level topology (region 39, wire 12, shell 7) to brep; false for any other entity.
bool AddTopology(JtkBrep* brep, JtkEntity* entity)
{
    // The static_cast calls check nothing at run time, so the type test ahead of each one is what
    // makes the downcast valid.
    if (entity->isOfType(JtkEntity::kRegion) != 0)
    {
        brep->addRegion(static_cast<JtkRegion*>(entity));
        return true;
    }
    if (entity->isOfType(JtkEntity::kWire) != 0)
    {
        brep->addWire(static_cast<JtkWire*>(entity));
        return true;
    }
    if (entity->isOfType(JtkEntity::kShell) != 0)
    {
        brep->addShell(static_cast<JtkShell*>(entity));
        return true;
    }
    return false;
}

} // namespace

JTUtilPartExporter::JTUtilPartExporter(IPart* part_, JTUtilHelper& registry_,
                                       JTUtilOutputStream* stream_, const UTF16String& name_)
    : JTUtilComponentExporter(registry_, name_), part(part_), stream(stream_)
{
}

JtkUnitHierarchy* JTUtilPartExporter::JTHierarchy()
{
    return jtPart;
}

bool JTUtilPartExporter::Export()
{
    // The first export of the part stays whole, node and children map alike: a second one,
    // by this exporter or another, makes nothing.
    if (jtPart != nullptr || registry->FindEntity(part->Id()) != nullptr)
        return true;
    jtPart = JtkEntityFactory::createPart(JtkString(name.str()), 0, -1);
    if (jtPart == nullptr)
        return false;
    const UTF8String partId = part->Id();
    // From here the registry holds the node, and any further Export for this part id finds it and
    // stops.
    registry->AddJTEntity(partId, jtPart, true);
    registry->AddViewToComponentMapping(part);
    jtPart->setUnits(JTUtilUtility::GetJtkUnitsFromIUnit(part));

    JTBoundingBox3d box;
    // The box must be complete before the child loop, because ExportJTEntity passes it on for
    // sizing work planes.
    CalculateBoundingBox(box);
    registry->AddBoundingBox(partId, box);

    UnitTypeEnum unit = eUnitNone;
    UnitTypeEnum given = eUnitNone;
    if (IsSpecified(part->LengthUnit(given)))
        unit = given;
    registry->AddLengthUnit(partId, unit);

    JTUtilPropertyExporter::SetJTProperties(part->GetFileProperties(), stream, jtPart);

    JTUtilComponentChildrenMap children;
    const bool xtBrep = stream != nullptr && stream->XTBrep();
    for (size_t i = 0; i < part->ChildCount(); ++i)
    {
        const UTF8String childId = part->ChildIdAt(i).Id();
        // A child missing from the chosen table is not lost. With XT output, a sketch filed as a
        // JT entity list is turned down by ExportPSBody and reaches ExportJTEntity, which adds its
        // shapes.
        const bool body = xtBrep ? ExportPSBody(childId) : ExportJTBrep(childId);
        if (!body)
            ExportJTEntity(childId, box, children);
    }
    registry->ExportPMI(jtPart, children);
    // The registry stores a copy of the map, so ExportPMI has to enter its entities before this
    // call.
    registry->AddComponentChildrenMap(partId, children);
    return true;
}

void JTUtilPartExporter::CalculateBoundingBox(JTBoundingBox3d& box) const
{
    // The boxes are merged without any transform, since those of bodies and instances are
    // registered in their component's coordinates. Children spanning 0 to 2 and 5 to 6 along an
    // axis give 0 to 6; a child without a box adds nothing.
    box.Reset();
    for (size_t i = 0; i < part->ChildCount(); ++i)
    {
        JTBoundingBox3d child;
        if (registry->FindBoundingBox(part->ChildIdAt(i).Id(), child))
            box.Merge(child);
    }
}

bool JTUtilPartExporter::ExportPSBody(const UTF8String& childId)
{
    std::vector<int> tags;
    // Only a missing list gives false. An empty one counts as a body already dealt with, so
    // ExportJTEntity is not tried for that child.
    if (!registry->FindPSEntityList(childId, tags))
        return false;
    // A body the toolkit refuses is simply missing from the part; the others still go.
    for (int tag : tags)
        jtPart->addXTBody(tag);
    return true;
}

bool JTUtilPartExporter::ExportJTBrep(const UTF8String& childId)
{
    std::vector<JtkEntityPtr<JtkEntity>> entities;
    if (!registry->FindJTEntityList(childId, entities))
        return false;
    // The first child with a JT entity list makes the B-rep and later ones reuse it; a part
    // without such a child gets none from here.
    JtkBrep* brep = jtPart->getBrep();
    if (brep == nullptr)
    {
        brep = JtkEntityFactory::createBrep(-1);
        // Nothing has been added yet, so the child can go on to ExportJTEntity without its shapes
        // being added twice.
        if (brep == nullptr)
            return false;
        jtPart->setBrep(brep);
    }
    for (const JtkEntityPtr<JtkEntity>& entity : entities)
    {
        // Topology is tried first, and only what AddTopology declines is offered as a shape. An
        // entity that is neither is dropped without failing the child.
        if (!entity || AddTopology(brep, entity.get()))
            continue;
        AddShape(jtPart, entity.get());
    }
    return true;
}

bool JTUtilPartExporter::ExportJTEntity(const UTF8String& childId, const JTBoundingBox3d& box,
                                        JTUtilComponentChildrenMap& children)
{
    // The base goes first because PMI reference geometry sits in the same entity table, and the
    // type test below would turn it away.
    if (JTUtilComponentExporter::ExportJTEntity(childId, box, children))
        return true;
    if (jtPart == nullptr)
        return false;
    if (JtkEntity* entity = registry->FindEntity(childId))
    {
        // A registered entity settles the matter: when it is of another type the child is refused,
        // even if an entity list exists under the same id.
        if (entity->isOfType(JtkEntity::kPointSet) == 0 &&
            entity->isOfType(JtkEntity::kPolygonSet) == 0)
            return false;
        return AddShape(jtPart, entity);
    }
    std::vector<JtkEntityPtr<JtkEntity>> entities;
    if (!registry->FindJTEntityList(childId, entities))
        return false;
    for (const JtkEntityPtr<JtkEntity>& entity : entities)
    {
        if (entity)
            AddShape(jtPart, entity.get());
    }
    // Finding the list is enough for true, even when it held no shape.
    return true;
}

} // namespace ZYL
