// The tri-strip set LODs of the real 9.x samples decode completely and agree with the figures
// an independent reader gives for them.
#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "tests/format/v9/SampleLocator.h"

#include <gtest/gtest.h>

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
        if (element.type != kTriStripSetLodElement)
            continue;
        ++segments;
        ByteReader payload = element.payload(file.header.littleEndian);
        TriStripSetLod lod;
        DecodeBudget budget;
        ASSERT_TRUE(ReadTriStripSetLod(payload, file.header.generation(), lod, error, budget))
            << error;
        EXPECT_TRUE(payload.atEnd());
        EXPECT_EQ(lod.mesh.faceCount, lod.topologicalVertices);
        EXPECT_EQ(lod.mesh.attributeCount, lod.vertexAttributes);
        triangles += static_cast<long>(lod.mesh.triangleCount());
    }
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(triangles, c.triangles);
}

INSTANTIATE_TEST_SUITE_P(Samples, TriStripSetLodSample,
                         ::testing::Values(SampleCase{"MachineVice_9.5.jt", 8, 37458},
                                           SampleCase{"Fan_v9.0.jt", 12, 18288},
                                           SampleCase{"butterflyvalve_v9.5.jt", 9, 9499},
                                           SampleCase{"Pump_v9.5.jt", 12, 61325},
                                           SampleCase{"Radial_Engine_v9.5.jt", 31, 94014}));

} // namespace
} // namespace v9
} // namespace jt
