#include "tools/zyl-jt/MeshScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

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

// What becomes of a triangle.
enum Verdict : uint8_t
{
    kKeep,
    kNotFinite,
    kDegenerate,
};

Verdict Judge(const SceneMesh& mesh, size_t t)
{
    const uint32_t* corners = &mesh.indices[3 * t];
    const float* a = &mesh.positions[3 * size_t(corners[0])];
    const float* b = &mesh.positions[3 * size_t(corners[1])];
    const float* c = &mesh.positions[3 * size_t(corners[2])];
    if (!Finite(a) || !Finite(b) || !Finite(c))
        return kNotFinite;
    return HasArea(a, b, c) ? kKeep : kDegenerate;
}

// The verdicts of a mesh's triangles, large meshes judged in pieces on several threads.
std::vector<uint8_t> Judge(const SceneMesh& mesh)
{
    constexpr size_t kPiece = size_t(1) << 16;
    const size_t triangles = mesh.TriangleCount();
    std::vector<uint8_t> verdicts(triangles);
    const auto judge = [&](size_t from, size_t to)
    {
        for (size_t t = from; t < to; ++t)
            verdicts[t] = Judge(mesh, t);
    };
    const size_t pieces = (triangles + kPiece - 1) / kPiece;
    const size_t threads =
        std::min<size_t>({pieces, std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads <= 1)
    {
        judge(0, triangles);
        return verdicts;
    }
    std::atomic<size_t> next{0};
    const auto work = [&]()
    {
        for (size_t p = next++; p < pieces; p = next++)
            judge(p * kPiece, std::min(triangles, (p + 1) * kPiece));
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < threads; ++k)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return verdicts;
}

} // namespace

void DropUnusableTriangles(MeshScene& scene)
{
    for (SceneMesh& mesh : scene.meshes)
    {
        const std::vector<uint8_t> verdicts = Judge(mesh);
        size_t kept = 0;
        for (size_t t = 0; t < verdicts.size(); ++t)
        {
            if (verdicts[t] == kNotFinite)
                ++scene.dropped.notFinite;
            else if (verdicts[t] == kDegenerate)
                ++scene.dropped.degenerate;
            else if (kept++ != t)
                std::copy_n(&mesh.indices[3 * t], 3, &mesh.indices[3 * (kept - 1)]);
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
