/*
 * Finds each part's node in the registry and each listed mesh in the model, exports the mesh and
 * attaches the resulting polygon set to the node. Anything not found is skipped without an error,
 * so the returned count can be lower than the number of meshes listed.
 */
#include "tools/zyl-jt/CoarserLods.h"

#include "export/JTUtilHelper.h"
#include "geometry/JTUtilMeshExporter.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/jtk/JtkPart.h"
#include "platform/jtk/JtkPolygonSet.h"
#include "session/JTUtilOutputStream.h"

namespace zyljt
{

size_t ExportCoarserLods(const ZYL::MemoryModel& model,
                         const ZYL::ParasolidBridgeRenderStyleCache& colors,
                         const CoarserLodMap& lods, ZYL::JTUtilOutputStream& stream,
                         ZYL::JTUtilHelper& registry)
{
    size_t added = 0;
    for (const auto& [partId, meshes] : lods)
    {
        // Only parts the structure export reached have a node.
        auto* part = dynamic_cast<JtkPart*>(registry.FindEntity(partId));
        if (part == nullptr)
            continue;
        for (size_t level = 0; level < meshes.size(); ++level)
        {
            auto* mesh = model.FindAs<ZYL::IPolygonMesh>(meshes[level]);
            if (mesh == nullptr)
                continue;
            JtkPolygonSet* set = nullptr;
            ZYL::JTUtilMeshExporter(mesh, false, &colors, &stream).Export(set);
            // The list starts at level 1, so meshes[0] is added at 1 and meshes[1] at 2. A skipped
            // mesh leaves its level unfilled; later ones keep their numbers.
            if (set != nullptr && part->addShape(set, static_cast<int>(level + 1)) == 1)
                ++added;
        }
    }
    return added;
}

} // namespace zyljt
