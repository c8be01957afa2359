#include "export/JTUtilAssemblyExporter.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "appearance/JTUtilUtility.h"
#include "export/JTBoundingBox3d.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IAssembly.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkReference.h"
#include "session/JTUtilPropertyExporter.h"

namespace ZYL
{
namespace
{

// The nodes an assembly takes as children: parts, assemblies and instances.
bool IsStructureNode(const JtkEntity* entity)
{
    return entity->isOfType(JtkEntity::kPart) != 0 || entity->isOfType(JtkEntity::kAssembly) != 0 ||
           entity->isOfType(JtkEntity::kInstance) != 0;
}

} // namespace

JTUtilAssemblyExporter::JTUtilAssemblyExporter(IAssembly* assembly_, JTUtilHelper& registry_,
                                               const UTF16String& name_,
                                               const JTUtilOutputStream* stream_)
    : JTUtilComponentExporter(registry_, name_), assembly(assembly_), stream(stream_)
{
}

JtkUnitHierarchy* JTUtilAssemblyExporter::JTHierarchy()
{
    return jtAssembly;
}

bool JTUtilAssemblyExporter::Export()
{
    // The first export of the assembly stays whole: a second one adds no node of its own.
    if (jtAssembly != nullptr || registry->FindEntity(assembly->Id()) != nullptr)
        return true;
    jtAssembly = JtkEntityFactory::createAssembly(JtkString(name.str()), 0, -1);
    if (jtAssembly == nullptr)
        return false;
    const UTF8String id = assembly->Id();
    registry->AddJTEntity(id, jtAssembly, true);
    registry->AddViewToComponentMapping(assembly);
    jtAssembly->setUnits(JTUtilUtility::GetJtkUnitsFromIUnit(assembly));
    JTUtilPropertyExporter::SetJTProperties(assembly->GetFileProperties(), stream, jtAssembly);

    JTBoundingBox3d box;
    CalculateBoundingBox(box);
    registry->AddBoundingBox(id, box);

    UnitTypeEnum unit = eUnitNone;
    UnitTypeEnum given = eUnitNone;
    if (IsSpecified(assembly->LengthUnit(given)))
        unit = given;
    registry->AddLengthUnit(id, unit);

    // An assembly files no children map: its PMI entities, if any, are not looked up by views.
    JTUtilComponentChildrenMap children;
    for (size_t i = 0; i < assembly->ChildCount(); ++i)
        ExportJTEntity(assembly->ChildIdAt(i).Id(), box, children);
    HandlePropertyOverrides();
    return true;
}

void JTUtilAssemblyExporter::CalculateBoundingBox(JTBoundingBox3d& box) const
{
    box.Reset();
    for (size_t i = 0; i < assembly->ChildCount(); ++i)
    {
        JTBoundingBox3d child;
        if (registry->FindBoundingBox(assembly->ChildIdAt(i).Id(), child))
            box.Merge(child);
    }
}

bool JTUtilAssemblyExporter::ExportJTEntity(const UTF8String& childId, const JTBoundingBox3d& box,
                                            JTUtilComponentChildrenMap& children)
{
    if (JTUtilComponentExporter::ExportJTEntity(childId, box, children))
        return true;
    if (jtAssembly == nullptr)
        return false;
    JtkEntity* entity = registry->FindEntity(childId);
    if (entity == nullptr || !IsStructureNode(entity))
        return false;
    return jtAssembly->addChild(static_cast<JtkHierarchy*>(entity)) != 0;
}

void JTUtilAssemblyExporter::HandlePropertyOverrides()
{
    const size_t count = assembly->PropertyOverrideCount();
    IdSet path;
    IdSet styleIds;
    for (size_t i = 0; i < count; ++i)
    {
        // The sets are cleared first and the answer checked, so that an override the host
        // cannot give does not repeat the one before it.
        path.Clear();
        styleIds.Clear();
        if (!IsSpecified(assembly->PropertyOverrideAt(i, path, styleIds)))
            continue;
        if (path.IsEmpty() || styleIds.IsEmpty())
            continue;
        JtkEntityList* list = registry->PathToJtkReference(path);
        // Without a path the material would reference nothing, and so colour everything.
        if (list == nullptr)
            continue;
        // Only the first style counts: styles of one occurrence are not blended.
        const IRenderStyle* style = registry->RenderStyleCache().GetStyle(styleIds.First());
        if (style == nullptr)
            continue;
        JtkMaterial* material = JTUtilUtility::RenderStyleToJtk(style);
        if (material == nullptr)
            continue;
        JtkReference reference;
        reference.setPath(list);
        material->addReference(reference);
        jtAssembly->addAttrib(material);
    }
}

} // namespace ZYL
