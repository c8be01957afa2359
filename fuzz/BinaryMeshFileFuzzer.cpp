// Fuzz target for the tool's own binary PLY and STL readers: every input is read as both, under
// a small budget. A scene a reader gives must be whole (arrays of matching sizes, every corner a
// vertex of its mesh); one that is not is turned into a crash so that the fuzzer reports it.
#include "tools/zyl-jt/BinaryMeshFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Check(zyljt::OwnRead outcome, const zyljt::MeshScene& scene, const std::string& error)
{
    if (outcome == zyljt::OwnRead::Failed)
        Require(!error.empty());
    if (outcome != zyljt::OwnRead::Read)
        return;
    for (const zyljt::SceneMesh& m : scene.meshes)
    {
        Require(m.positions.size() % 3 == 0 && m.indices.size() % 3 == 0);
        Require(m.normals.empty() || m.normals.size() == m.positions.size());
        Require(m.colors.empty() || m.colors.size() == 4 * m.VertexCount());
        Require(m.material >= -1 &&
                (m.material < 0 || size_t(m.material) < scene.materials.size()));
        for (uint32_t i : m.indices)
            Require(i < m.VertexCount());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint64_t kBudget = uint64_t(64) << 20;
    zyljt::MeshScene scene;
    std::string error;
    Check(zyljt::ReadPlyBytes(data, size, scene, error, kBudget), scene, error);
    zyljt::MeshScene stl;
    std::string stlError;
    Check(zyljt::ReadStlBytes(data, size, stl, stlError, kBudget), stl, stlError);
    return 0;
}
