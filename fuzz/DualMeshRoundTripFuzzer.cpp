// Round trip of the dual-mesh encoder: the input is read as a triangle soup (the first byte
// picks how many vertices there are, then every three bytes name a triangle's corners and the
// next three its corners' records), which is encoded, decoded and compared. Any difference,
// and any refusal of a soup the encoder must take, aborts.
#include "platform/jtk/format/v9/DualMeshDecoder.h"
#include "platform/jtk/format/v9/DualMeshEncoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using Corner = std::pair<int32_t, int32_t>;
using Triangle = std::tuple<std::array<Corner, 3>, int32_t>;

Triangle Canonical(std::array<Corner, 3> c, int32_t group)
{
    std::array<Corner, 3> best = c;
    for (int r = 1; r < 3; ++r)
    {
        std::rotate(c.begin(), c.begin() + 1, c.end());
        best = std::min(best, c);
    }
    return {best, group};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace jt::v9;
    if (size < 1)
        return 0;
    DualMesh mesh;
    mesh.faceCount = 1 + data[0] % 64;
    const bool records = (data[0] & 0x40) != 0;
    for (size_t at = 1; at + 6 <= size && mesh.triangleGroups.size() < 4096; at += 6)
    {
        for (size_t k = 0; k < 3; ++k)
        {
            const int32_t v = data[at + k] % mesh.faceCount;
            mesh.cornerCoordinates.push_back(v);
            // a few records per vertex, so that wedges split and recur
            mesh.cornerRecords.push_back(records ? 4 * v + data[at + 3 + k] % 4 : -1);
        }
        mesh.triangleGroups.push_back(data[at + 3] % 3);
    }
    TopologyStreams streams;
    DualMeshOrder order;
    std::string error;
    if (!EncodeDualMesh(mesh, streams, order, error))
        std::abort();
    DualMesh back;
    if (!DecodeDualMesh(streams, back, error))
        std::abort();
    std::vector<Triangle> in, out;
    for (size_t t = 0; t < mesh.triangleGroups.size(); ++t)
    {
        std::array<Corner, 3> a, b;
        for (size_t k = 0; k < 3; ++k)
        {
            a[k] = {mesh.cornerCoordinates[3 * t + k], mesh.cornerRecords[3 * t + k]};
            const int32_t r = back.cornerRecords[3 * t + k];
            b[k] = {order.coordinates.at(static_cast<size_t>(back.cornerCoordinates[3 * t + k])),
                    r < 0 ? -1 : order.records.at(static_cast<size_t>(r))};
        }
        in.push_back(Canonical(a, mesh.triangleGroups[t]));
        out.push_back(Canonical(b, back.triangleGroups[t]));
    }
    std::sort(in.begin(), in.end());
    std::sort(out.begin(), out.end());
    if (in != out)
        std::abort();
    return 0;
}
