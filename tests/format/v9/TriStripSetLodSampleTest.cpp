// The tri-strip set LODs of the real 9.x samples decode completely and agree with the figures
// an independent reader gives for them.
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/ShapeLodElement.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "tests/format/v9/SampleLocator.h"
#include "tests/format/v9/StripExpansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace jt
{
namespace v9
{
namespace
{

struct SampleCase
{
    const char* file;
    int segments;   // tri-strip set LOD segments
    long triangles; // over all segments and LODs, each segment once
};

class TriStripSetLodSample : public ::testing::TestWithParam<SampleCase>
{
};

// The entry point gives every shape segment of a sample file its shape.
TEST(ShapeLodElement, EveryShapeSegmentOfASampleBecomesAShape)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    testing::SampleFile file;
    std::string error;
    ASSERT_TRUE(testing::LoadSample("Fan_v9.0.jt", file, error)) << error;
    size_t triangles = 0;
    for (const TocEntry& entry : file.toc)
    {
        if (entry.type() < 6 || entry.type() > 16)
            continue;
        testing::FirstElement element;
        ASSERT_TRUE(testing::ReadFirstElement(file, entry, element, error)) << error;
        ByteReader payload = element.payload(file.header.littleEndian);
        Shape shape;
        ASSERT_TRUE(ReadShapeLodElement(element.type, payload, file.generation(), shape, error))
            << error;
        triangles += testing::ExpandStrips(shape).size();
    }
    EXPECT_EQ(triangles, 18288u);
    Shape shape;
    ByteReader empty(nullptr, 0);
    EXPECT_FALSE(
        ReadShapeLodElement(types::kNullShapeLOD, empty, FormatGeneration::V9, shape, error));
}

TEST_P(TriStripSetLodSample, EverySegmentDecodes)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    const SampleCase& c = GetParam();
    testing::SampleFile file;
    std::string error;
    ASSERT_TRUE(testing::LoadSample(c.file, file, error)) << error;
    int segments = 0;
    long triangles = 0;
    for (const TocEntry& entry : file.toc)
    {
        if (entry.type() < 6 || entry.type() > 16)
            continue;
        testing::FirstElement element;
        ASSERT_TRUE(testing::ReadFirstElement(file, entry, element, error)) << error;
        if (element.type != types::kTriStripSetShapeLOD)
            continue;
        ++segments;
        ByteReader payload = element.payload(file.header.littleEndian);
        TriStripSetLod lod;
        DecodeBudget budget;
        ASSERT_TRUE(ReadTriStripSetLod(payload, file.generation(), lod, error, budget)) << error;
        EXPECT_TRUE(payload.atEnd());
        EXPECT_EQ(lod.mesh.faceCount, lod.topologicalVertices);
        EXPECT_EQ(lod.mesh.attributeCount, lod.vertexAttributes);
        // Every sample stores its composite hash, so the topology was checked against it.
        EXPECT_NE(lod.compositeHash, 0u);
        triangles += static_cast<long>(lod.mesh.triangleCount());
    }
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(triangles, c.triangles);
}

// Calls visit for every tri-strip set LOD element of a sample.
void ForEachTriStripLod(const testing::SampleFile& file,
                        const std::function<void(ByteReader&)>& visit)
{
    for (const TocEntry& entry : file.toc)
    {
        if (entry.type() < 6 || entry.type() > 16)
            continue;
        testing::FirstElement element;
        std::string error;
        ASSERT_TRUE(testing::ReadFirstElement(file, entry, element, error)) << error;
        if (element.type != types::kTriStripSetShapeLOD)
            continue;
        ByteReader payload = element.payload(file.header.littleEndian);
        visit(payload);
    }
}

// The corners come out counter-clockwise seen from where the stored normals point: lossless
// normals (MachineVice, the 10.0 file), 6- and 8-bit Deering codes (Fan, Pump). A wrong
// sextant or octant mapping, or a wrong winding, would break the agreement.
struct WindingCase
{
    const char* file;
    double agreement; // at least this share of triangles
};

class WindingAgreement : public ::testing::TestWithParam<WindingCase>
{
};

TEST_P(WindingAgreement, WithTheStoredNormals)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    testing::SampleFile file;
    std::string error;
    ASSERT_TRUE(testing::LoadSample(GetParam().file, file, error)) << error;
    size_t triangles = 0, agreeing = 0;
    ForEachTriStripLod(
        file,
        [&](ByteReader& payload)
        {
            TriStripSetLod lod;
            DecodeBudget budget;
            ASSERT_TRUE(ReadTriStripSetLod(payload, file.generation(), lod, error, budget))
                << error;
            Shape shape;
            ASSERT_TRUE(BuildTriangleShape(lod, shape, error)) << error;
            EXPECT_EQ(shape.kind, Shape::Kind::TriStripSet);
            EXPECT_EQ(shape.normalBinding, 1);
            const std::vector<testing::ExpandedTriangle> expanded = testing::ExpandStrips(shape);
            ASSERT_EQ(expanded.size(), lod.mesh.triangleCount());
            for (const testing::ExpandedTriangle& t : expanded)
            {
                const float* p = t.positions.data();
                const float* n = t.normals.data();
                const double e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
                const double e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
                const double g[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                     e1[0] * e2[1] - e1[1] * e2[0]};
                double dot = 0;
                for (int k = 0; k < 3; ++k)
                    dot += g[k] * (n[k] + n[3 + k] + n[6 + k]);
                ++triangles;
                agreeing += dot > 0 ? 1 : 0;
            }
        });
    ASSERT_GT(triangles, 0u);
    EXPECT_GE(static_cast<double>(agreeing), GetParam().agreement * static_cast<double>(triangles))
        << agreeing << " of " << triangles;
}

INSTANTIATE_TEST_SUITE_P(Samples, WindingAgreement,
                         ::testing::Values(WindingCase{"MachineVice_9.5.jt", 0.97},
                                           WindingCase{"Fan_v9.0.jt", 0.97},
                                           WindingCase{"Pump_v9.5.jt", 0.97},
                                           WindingCase{"butterflyvalve_v10.0.jt", 0.97}));

// MachineVice places its one part once with one LOD: the placed LOD-0 triangles of the whole
// file are those of its segments, and strips gather them into far fewer sets.
TEST(TriStripSetLodShape, MachineViceTrianglesInStrips)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    testing::SampleFile file;
    std::string error;
    ASSERT_TRUE(testing::LoadSample("MachineVice_9.5.jt", file, error)) << error;
    size_t triangles = 0, strips = 0;
    ForEachTriStripLod(file,
                       [&](ByteReader& payload)
                       {
                           Shape shape;
                           ASSERT_TRUE(ReadShapeLodElement(types::kTriStripSetShapeLOD, payload,
                                                           FormatGeneration::V9, shape, error))
                               << error;
                           triangles += testing::ExpandStrips(shape).size();
                           strips += shape.sets.size();
                       });
    EXPECT_EQ(triangles, 37458u);
    EXPECT_LT(2 * strips, triangles);
}

// Pump stores its normals as 8-bit Deering codes.
TEST(TriStripSetLodShape, QuantizedNormalsAreUnitVectors)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    testing::SampleFile file;
    std::string error;
    ASSERT_TRUE(testing::LoadSample("Pump_v9.5.jt", file, error)) << error;
    size_t normals = 0;
    ForEachTriStripLod(
        file,
        [&](ByteReader& payload)
        {
            TriStripSetLod lod;
            DecodeBudget budget;
            ASSERT_TRUE(ReadTriStripSetLod(payload, FormatGeneration::V9, lod, error, budget))
                << error;
            for (size_t i = 0; i < lod.arrays.normalCount(); ++i)
            {
                const float* n = &lod.arrays.normals[3 * i];
                EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-4);
            }
            normals += lod.arrays.normalCount();
        });
    EXPECT_GT(normals, 0u);
}

// One triangle as its corner positions, rotated to start at the smallest corner so that two
// decodings of the same triangle compare equal whatever corner they start at.
using Triangle = std::array<float, 9>;

std::vector<std::vector<Triangle>> SegmentTriangles(const char* fileName)
{
    std::vector<std::vector<Triangle>> segments;
    testing::SampleFile file;
    std::string error;
    EXPECT_TRUE(testing::LoadSample(fileName, file, error)) << error;
    ForEachTriStripLod(
        file,
        [&](ByteReader& payload)
        {
            TriStripSetLod lod;
            DecodeBudget budget;
            Shape shape;
            ASSERT_TRUE(ReadTriStripSetLod(payload, file.generation(), lod, error, budget))
                << error;
            ASSERT_TRUE(BuildTriangleShape(lod, shape, error)) << error;
            std::vector<Triangle> triangles;
            for (const testing::ExpandedTriangle& e : testing::ExpandStrips(shape))
            {
                const Triangle t = e.positions;
                Triangle best = t;
                for (int r = 1; r < 3; ++r)
                {
                    Triangle rotated;
                    for (int k = 0; k < 9; ++k)
                        rotated[k] = t[(k + 3 * r) % 9];
                    best = std::min(best, rotated);
                }
                triangles.push_back(best);
            }
            std::sort(triangles.begin(), triangles.end());
            segments.push_back(std::move(triangles));
        });
    std::sort(segments.begin(), segments.end());
    return segments;
}

// Two builds of one producer wrote the same model as 9.5 and as 10.0: the 10.0 mesh packets
// must decode to exactly the triangles of the 9.5 ones, part by part, winding included.
TEST(TriStripSetLodShape, Jt10DecodesToTheTrianglesOfJt95)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    const auto v95 = SegmentTriangles("butterflyvalve_v9.5.jt");
    const auto v10 = SegmentTriangles("butterflyvalve_v10.0.jt");
    ASSERT_EQ(v95.size(), 9u);
    ASSERT_EQ(v10.size(), v95.size());
    for (size_t k = 0; k < v95.size(); ++k)
    {
        EXPECT_EQ(v10[k].size(), v95[k].size()) << "part " << k;
        EXPECT_TRUE(v10[k] == v95[k]) << "part " << k;
    }
}

// Real elements cut short or with a byte flipped fail cleanly (or, for some flips, still decode):
// never a crash, never a read outside the element.
TEST(TriStripSetLodShape, DamagedRealElementsFailCleanly)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    for (const char* name : {"butterflyvalve_v9.5.jt", "butterflyvalve_v10.0.jt"})
    {
        testing::SampleFile file;
        std::string error;
        ASSERT_TRUE(testing::LoadSample(name, file, error)) << error;
        std::vector<uint8_t> smallest;
        ForEachTriStripLod(file,
                           [&](ByteReader& payload)
                           {
                               if (smallest.empty() || payload.remaining() < smallest.size())
                                   smallest.assign(payload.cursor(),
                                                   payload.cursor() + payload.remaining());
                           });
        ASSERT_FALSE(smallest.empty());
        const FormatGeneration generation = file.generation();
        auto decodes = [&](const std::vector<uint8_t>& bytes)
        {
            ByteReader in(bytes.data(), bytes.size());
            TriStripSetLod lod;
            DecodeBudget budget = DecodeBudget::ForElement(bytes.size());
            Shape shape;
            return ReadTriStripSetLod(in, generation, lod, error, budget) &&
                   BuildTriangleShape(lod, shape, error);
        };
        ASSERT_TRUE(decodes(smallest)) << error;
        for (size_t size = 0; size < smallest.size(); ++size)
        {
            // A 9.5 body without its V2 tail is a valid 9.0 body.
            if (generation == FormatGeneration::V9 && size == smallest.size() - 10)
                continue;
            EXPECT_FALSE(decodes(std::vector<uint8_t>(smallest.begin(), smallest.begin() + size)))
                << name << " cut to " << size;
        }
        size_t refused = 0;
        for (size_t k = 0; k < smallest.size(); ++k)
        {
            std::vector<uint8_t> flipped = smallest;
            flipped[k] ^= 0xFF;
            refused += decodes(flipped) ? 0 : 1;
        }
        // The hashes catch most flips; version bytes, object IDs, quantizer ranges and the like
        // go unnoticed.
        EXPECT_GT(refused, smallest.size() * 8 / 10) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, TriStripSetLodSample,
                         ::testing::Values(SampleCase{"MachineVice_9.5.jt", 8, 37458},
                                           SampleCase{"Fan_v9.0.jt", 12, 18288},
                                           SampleCase{"butterflyvalve_v9.5.jt", 9, 9499},
                                           SampleCase{"Pump_v9.5.jt", 12, 61325},
                                           SampleCase{"Radial_Engine_v9.5.jt", 31, 94014},
                                           SampleCase{"butterflyvalve_v10.0.jt", 9, 9499}));

} // namespace
} // namespace v9
} // namespace jt
