// ElementWriter: builds the vertex arrays and shape LOD element bodies of JT 9.x for tests, from
// plain values, so that a test states its mesh and not its bytes.
#pragma once

#include "platform/jtk/format/v9/DualMeshDecoder.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "tests/format/v9/PacketWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace jt
{
namespace v9
{
namespace testing
{

using Vec3 = std::array<float, 3>;

// Exponent and mantissa packets of each component (with the predictor's residuals), then the
// chained per-value hash.
void WriteLossless(PacketWriter& w, const std::vector<std::vector<float>>& components,
                   Predictor predictor, bool withHash = true);

// A lossless coordinate array of count, 3 components (zero-bit quantizers).
void WriteLosslessCoordinates(PacketWriter& w, const std::vector<Vec3>& points);
// A lossless normal array.
void WriteLosslessNormals(PacketWriter& w, const std::vector<Vec3>& normals);

// A topologically compressed tri-strip set LOD body (9.5 layout) for the given streams and
// records; tail selects the V2 tail (bindings to write there) or none (0 = 9.0 layout).
struct TriStripBody
{
    TopologyStreams streams;
    uint64_t bindings = 0x0A;
    std::vector<Vec3> coordinates;
    std::vector<Vec3> normals;
    int32_t attributeCount = -1; // -1: normals.size()
    bool v2Tail = true;
    uint64_t tailBindings = 0x0A;
    std::vector<uint8_t> afterTail; // after the V2 tail's bindings: auxiliary fields
    bool correctHash = true;        // false: a composite hash that does not match the streams
    bool zeroHash = false;          // a composite hash of 0: "not computed", so never checked
};
std::vector<uint8_t> WriteTriStripBody(const TriStripBody& body);

// Streams of T separate triangles, each closed by its cover (one record per corner).
TopologyStreams SeparateTriangles(int count);

} // namespace testing
} // namespace v9
} // namespace jt
