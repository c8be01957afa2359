/*
 * Counts the finest-level triangles below a component by recursing through its assemblies. Parts
 * without meshes and references out of range add nothing.
 */
#include "tools/zyl-jt/CadScene.h"

namespace zyljt
{

namespace
{

size_t Placed(const CadScene& scene, const CadComponentRef& ref, int depth)
{
    constexpr int kMaxDepth = 1000;
    // Scenes from the isolated reader have no cycles, but this function accepts any CadScene, so
    // the limit stops endless recursion.
    if (depth > kMaxDepth || ref.index < 0)
        return 0;
    if (!ref.assembly)
    {
        if (size_t(ref.index) >= scene.parts.size())
            return 0;
        const CadPart& part = scene.parts[size_t(ref.index)];
        return part.lods.empty() ? 0 : part.lods.front().TriangleCount();
    }
    if (size_t(ref.index) >= scene.assemblies.size())
        return 0;
    size_t count = 0;
    for (const CadInstance& child : scene.assemblies[size_t(ref.index)].children)
        count += Placed(scene, child.component, depth + 1);
    return count;
}

} // namespace

size_t PlacedCadTriangles(const CadScene& scene, const CadComponentRef& component)
{
    return Placed(scene, component, 0);
}

} // namespace zyljt
