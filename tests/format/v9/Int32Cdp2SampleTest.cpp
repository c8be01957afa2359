// The packets of the real samples: every codec the producers use occurs, and each packet of the
// topology decodes on its own to exactly its bytes.
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "tests/format/v9/SampleLocator.h"

#include <gtest/gtest.h>

#include <set>

namespace jt
{
namespace v9
{
namespace
{

// Codec bytes of the top-level packets of every tri-strip LOD in the file: the topology, and
// for 10.x (whose samples are all lossless) the vertex arrays as well.
std::set<int> TopologyCodecs(const char* name)
{
    std::set<int> codecs;
    testing::SampleFile file;
    std::string error;
    EXPECT_TRUE(testing::LoadSample(name, file, error)) << error;
    const FormatGeneration generation = file.generation();
    const PacketFormat format{generation, false};
    for (const TocEntry& entry : file.toc)
    {
        testing::FirstElement element;
        if (entry.type() < 6 || entry.type() > 16 ||
            !testing::ReadFirstElement(file, entry, element, error) ||
            element.type != types::kTriStripSetShapeLOD)
            continue;
        ByteReader in = element.payload(file.header.littleEndian);
        std::vector<int32_t> values;
        // The fixed fields in front of the topology.
        in.skip(generation == FormatGeneration::V10 ? 2 + 8 + 25 + 6 : 2 + 2 + 8 + 2 + 4 + 2);
        // Degrees, valences, groups, flags, masks and the high mask parts.
        const int packets = generation == FormatGeneration::V10 ? 20 : 21;
        DecodeBudget budget;
        auto packet = [&]
        {
            const size_t at = in.offset();
            const bool ok = ReadInt32Cdp(in, format, values, error, budget);
            EXPECT_TRUE(ok) << name << ": " << error;
            if (ok && !values.empty())
                codecs.insert(in.data()[at + 4]);
            return ok;
        };
        for (int k = 0; k < packets; ++k)
        {
            if (!packet())
                return codecs;
        }
        if (generation == FormatGeneration::V9)
            continue;
        // The rest of a lossless 10.x element: high-degree words (none), splits, hash,
        // records, then three coordinate and three normal packets.
        int32_t words = 0;
        in.readI32(words);
        in.skip(4 * static_cast<size_t>(words));
        packet();
        packet();
        in.skip(4 + 8 + 4 + 4 + 4 + 4 + 1 + 3 * 9);
        for (int k = 0; k < 3; ++k)
            packet();
        in.skip(4 + 4 + 1 + 1);
        for (int k = 0; k < 3; ++k)
            packet();
    }
    return codecs;
}

TEST(Int32Cdp2Sample, ProducersUseEveryCodec)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    std::set<int> jt9;
    for (const char* name : {"MachineVice_9.5.jt", "Fan_v9.0.jt", "Pump_v9.5.jt"})
    {
        const std::set<int> codecs = TopologyCodecs(name);
        jt9.insert(codecs.begin(), codecs.end());
    }
    EXPECT_EQ(jt9, (std::set<int>{1, 3, 4}));
    EXPECT_EQ(TopologyCodecs("butterflyvalve_v10.0.jt"), (std::set<int>{1, 3, 4, 5}));
}

} // namespace
} // namespace v9
} // namespace jt
