// The tri-strip set LOD element written and read back in both generations: random meshes
// through the encoder, the packets, the hashes and the vertex arrays, then the decoder. The
// triangles (coordinates and records looked up in the arrays read back) must be the input's.
#include "platform/jtk/format/v9/DualMeshEncoder.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace jt
{
namespace v9
{
namespace
{

// A triangle as its corners' (x, y, z, nx, ny, nz), turned to start at its least corner.
using Corner = std::array<float, 6>;
using Triangle = std::array<Corner, 3>;

Triangle Canonical(Triangle t)
{
    Triangle best = t;
    for (int r = 1; r < 3; ++r)
    {
        std::rotate(t.begin(), t.begin() + 1, t.end());
        best = std::min(best, t);
    }
    return best;
}

struct Mesh
{
    DualMesh topology;
    std::vector<float> positions; // per input coordinate
    std::vector<float> normals;   // per input record
};

// A grid with random holes, a fan of `fan` triangles around one vertex (wide masks), and a few
// random triangles over its vertices.
Mesh RandomMesh(std::mt19937& rng, int fan)
{
    Mesh m;
    std::uniform_int_distribution<int> size(2, 6), coin(0, 7);
    const int cols = size(rng), rows = size(rng);
    const int gridVertices = (cols + 1) * (rows + 1);
    m.topology.faceCount = gridVertices + fan + 1;
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    for (int v = 0; v < m.topology.faceCount; ++v)
        for (int c = 0; c < 3; ++c)
            m.positions.push_back(value(rng));
    auto add = [&](int a, int b, int c)
    {
        for (int v : {a, b, c})
        {
            m.topology.cornerCoordinates.push_back(v);
            // up to three records per vertex, so wedges split
            const int record = 3 * v + coin(rng) % 3;
            m.topology.cornerRecords.push_back(record);
        }
        m.topology.triangleGroups.push_back(coin(rng) % 2);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            if (coin(rng) == 0)
                continue; // a hole
            const int a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
            add(a, b, e);
            add(a, e, d);
        }
    const int centre = gridVertices + fan;
    for (int k = 0; k < fan; ++k)
        add(centre, gridVertices + k, gridVertices + (k + 1) % fan);
    std::uniform_int_distribution<int> any(0, m.topology.faceCount - 1);
    for (int k = coin(rng); k > 0; --k)
        add(any(rng), any(rng), any(rng));
    const size_t records = 3 * static_cast<size_t>(m.topology.faceCount);
    for (size_t r = 0; r < 3 * records; ++r)
        m.normals.push_back(value(rng) / 100.0f);
    m.topology.attributeCount = static_cast<int32_t>(records);
    return m;
}

std::vector<Triangle> InputTriangles(const Mesh& m)
{
    std::vector<Triangle> out;
    const DualMesh& t = m.topology;
    for (size_t k = 0; k < t.cornerCoordinates.size(); k += 3)
    {
        Triangle tri;
        for (size_t c = 0; c < 3; ++c)
        {
            const size_t p = static_cast<size_t>(t.cornerCoordinates[k + c]);
            const size_t r = static_cast<size_t>(t.cornerRecords[k + c]);
            tri[c] = {m.positions[3 * p], m.positions[3 * p + 1], m.positions[3 * p + 2],
                      m.normals[3 * r],   m.normals[3 * r + 1],   m.normals[3 * r + 2]};
        }
        out.push_back(Canonical(tri));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(TriStripSetLodWriter, RandomMeshesReadBackInBothGenerations)
{
    std::mt19937 rng(25);
    for (int round = 0; round < 600; ++round)
    {
        // Fans of 35 and more give context-7 masks with bits above 30, which the two
        // generations split differently.
        const Mesh m = RandomMesh(rng, round % 3 == 0 ? 35 + round % 20 : 3 + round % 5);
        TopologyStreams streams;
        DualMeshOrder order;
        std::string error;
        ASSERT_TRUE(EncodeDualMesh(m.topology, streams, order, error)) << error;
        VertexArrays arrays;
        for (int32_t c : order.coordinates)
            arrays.coordinates.insert(arrays.coordinates.end(), &m.positions[3 * size_t(c)],
                                      &m.positions[3 * size_t(c)] + 3);
        for (int32_t r : order.records)
            arrays.normals.insert(arrays.normals.end(), &m.normals[3 * size_t(r)],
                                  &m.normals[3 * size_t(r)] + 3);
        for (FormatGeneration generation : {FormatGeneration::V9, FormatGeneration::V10})
        {
            ByteWriter w;
            ASSERT_TRUE(WriteTriStripSetLod(w, generation, streams, 0x02 | 0x08, arrays,
                                            VertexQuantization{}, error))
                << error;
            const std::vector<uint8_t> bytes = w.take();
            ByteReader in(bytes.data(), bytes.size());
            TriStripSetLod lod;
            DecodeBudget budget = DecodeBudget::ForElement(bytes.size());
            ASSERT_TRUE(ReadTriStripSetLod(in, generation, lod, error, budget))
                << "round " << round << ": " << error;
            EXPECT_TRUE(in.atEnd());
            EXPECT_NE(lod.compositeHash, 0u);
            std::vector<Triangle> back;
            for (size_t k = 0; k < lod.mesh.cornerCoordinates.size(); k += 3)
            {
                Triangle tri;
                for (size_t c = 0; c < 3; ++c)
                {
                    const size_t p = static_cast<size_t>(lod.mesh.cornerCoordinates[k + c]);
                    const size_t r = static_cast<size_t>(lod.mesh.cornerRecords[k + c]);
                    tri[c] = {lod.arrays.coordinates[3 * p],     lod.arrays.coordinates[3 * p + 1],
                              lod.arrays.coordinates[3 * p + 2], lod.arrays.normals[3 * r],
                              lod.arrays.normals[3 * r + 1],     lod.arrays.normals[3 * r + 2]};
                }
                back.push_back(Canonical(tri));
            }
            std::sort(back.begin(), back.end());
            ASSERT_EQ(back, InputTriangles(m)) << "round " << round;
        }
    }
}

} // namespace
} // namespace v9
} // namespace jt
