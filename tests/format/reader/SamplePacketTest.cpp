// Integer packets taken from the real samples, decoded one by one: the primitive lists and the
// quantised coordinate codes of every shape LOD segment of the 8.x samples. Between them the
// samples use the bitlength, Huffman and arithmetic codecs; each packet must decode to the
// count its array needs (codes in range of their quantizer, primitive lists rising to the
// vertex count). Skipped when the sample folder is absent.
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/Quantizer.h"
#include "platform/jtk/format/codec/Int32Cdp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace
{

std::string samplePath(const std::string& name)
{
#ifdef ZYL_SAMPLES_DIR
    std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + name;
    if (std::filesystem::is_regular_file(path))
        return path;
#endif
    (void)name;
    return {};
}

std::vector<uint8_t> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SamplePackets, EveryCodecDecodesToItsArray)
{
    std::set<int> codecs;
    size_t packets = 0;
    for (const char* file : {"butterflyvalve_v8.0.jt", "Radial_Engine_v8.2.jt"})
    {
        std::string path = samplePath(file);
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes = load(path);
        jt::ReadBudget budget(uint64_t(1) << 30);
        std::vector<std::string> messages;
        jt::ReadNotes notes(messages);
        jt::JtDocument doc(budget, notes);
        std::string error;
        ASSERT_TRUE(doc.openFraming(bytes.data(), bytes.size(), error)) << error;
        for (const jt::TocEntry& e : doc.toc())
        {
            if (!jt::IsShapeSegment(e.type()))
                continue;
            jt::SegmentData seg;
            ASSERT_TRUE(
                jt::OpenSegment(bytes.data(), bytes.size(), doc.header(), e, budget, seg, error))
                << error;
            jt::FieldReader in(seg.data, seg.size, doc.header().littleEndian, "sample");
            // Element header (21), vertex shape LOD data (12), rep header (9).
            ASSERT_TRUE(in.skip(21 + 12 + 5, "headers"));
            uint8_t bitsPerVertex = in.u8("bits per vertex");
            in.skip(3, "quantization");
            auto packet = [&](jt::Int32Predictor p, std::vector<int32_t>& out)
            {
                codecs.insert(in.remaining() ? in.cursor()[0] : -1);
                ++packets;
                return jt::ReadInt32Cdp(in, p, budget, out, "sample packet");
            };
            std::vector<int32_t> primitives;
            ASSERT_TRUE(packet(jt::Int32Predictor::Stride1, primitives)) << in.error();
            ASSERT_GE(primitives.size(), 2u);
            EXPECT_EQ(primitives.front(), 0);
            EXPECT_TRUE(std::is_sorted(primitives.begin(), primitives.end()));
            if (bitsPerVertex == 0)
                continue;
            jt::UniformQuantizer q[3];
            for (auto& qq : q)
                ASSERT_TRUE(jt::ReadUniformQuantizer(in, qq));
            int32_t count = in.i32("vertex count");
            for (int axis = 0; axis < 3; ++axis)
            {
                std::vector<int32_t> codes;
                ASSERT_TRUE(packet(jt::Int32Predictor::Lag1, codes)) << in.error();
                ASSERT_EQ(codes.size(), static_cast<size_t>(count));
                uint32_t top = q[axis].bits >= 32 ? 0xFFFFFFFFu : (1u << q[axis].bits) - 1;
                for (int32_t c : codes)
                    ASSERT_LE(static_cast<uint32_t>(c), top);
            }
        }
    }
    EXPECT_GT(packets, 50u);
    for (int codec : {1, 2, 3})
        EXPECT_EQ(codecs.count(codec), 1u) << "codec " << codec << " not met in the samples";
}

} // namespace
