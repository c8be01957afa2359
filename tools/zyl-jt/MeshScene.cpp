#include "tools/zyl-jt/MeshScene.h"

namespace zyljt
{

Matrix16 Multiply(const Matrix16& a, const Matrix16& b)
{
    Matrix16 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            m[4 * c + r] = sum;
        }
    return m;
}

bool IsIdentity(const Matrix16& m)
{
    return m == kIdentity16;
}

size_t PlacedTriangleCount(const MeshScene& scene, const SceneNode& node)
{
    size_t count = 0;
    for (unsigned mesh : node.meshes)
        if (mesh < scene.meshes.size())
            count += scene.meshes[mesh].TriangleCount();
    for (const SceneNode& child : node.children)
        count += PlacedTriangleCount(scene, child);
    return count;
}

} // namespace zyljt
