#include "tools/zyl-jt/MeshScene.h"

#include <algorithm>
#include <cmath>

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

namespace
{

bool Finite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool HasArea(const float* a, const float* b, const float* c)
{
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double extent = std::max(std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]),
                                   std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    return length > 1e-12 * extent * extent && std::isfinite(length);
}

} // namespace

void DropUnusableTriangles(MeshScene& scene)
{
    for (SceneMesh& mesh : scene.meshes)
    {
        size_t kept = 0;
        for (size_t t = 0; 3 * t + 2 < mesh.indices.size(); ++t)
        {
            const uint32_t* corners = &mesh.indices[3 * t];
            const float* a = &mesh.positions[3 * size_t(corners[0])];
            const float* b = &mesh.positions[3 * size_t(corners[1])];
            const float* c = &mesh.positions[3 * size_t(corners[2])];
            if (!Finite(a) || !Finite(b) || !Finite(c))
            {
                ++scene.dropped.notFinite;
                continue;
            }
            if (!HasArea(a, b, c))
            {
                ++scene.dropped.degenerate;
                continue;
            }
            std::copy_n(corners, 3, &mesh.indices[3 * kept++]);
        }
        mesh.indices.resize(3 * kept);
    }
}

size_t TriangleCount(const MeshScene& scene)
{
    size_t count = 0;
    for (const SceneMesh& mesh : scene.meshes)
        count += mesh.TriangleCount();
    return count;
}

} // namespace zyljt
