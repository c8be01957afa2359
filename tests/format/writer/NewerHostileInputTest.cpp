// The writer's JT 9.5 and 10.0 files, cut short and with bytes flipped: the reader must end in a
// clear error (or a file it can read) and never crash, hang or allocate without bound. These
// files exercise what hand-made ones cannot: real dual-mesh streams and bitlength packets.
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"

#include <gtest/gtest.h>

namespace jt
{
namespace
{

bool Read(const std::vector<uint8_t>& bytes, std::string& last)
{
    JtScene scene;
    std::vector<std::string> messages;
    ReadOptions options;
    options.memoryLimit = 64 << 20;
    const bool ok = ReadJt(bytes.data(), bytes.size(), scene, messages, options);
    last = messages.empty() ? "" : messages.back();
    return ok;
}

TEST(NewerHostileInput, CutAndFlippedFilesFailCleanly)
{
    for (int option : {21, 23})
    {
        WriteOptions options;
        options.version = option;
        std::vector<uint8_t> full;
        std::vector<std::string> messages;
        ASSERT_TRUE(WriteJt(samples::PropertiesScene(), options, full, messages));
        std::string last;
        ASSERT_TRUE(Read(full, last)) << last;
        size_t failed = 0;
        for (size_t n = 0; n < full.size(); ++n)
        {
            std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            if (!Read(cut, last))
            {
                ++failed;
                EXPECT_FALSE(last.empty()) << "cut to " << n;
            }
        }
        // Only what follows the last segment's element may go unmissed: its end marker (20
        // bytes) and empty property table (6).
        EXPECT_EQ(failed + 26, full.size()) << "option " << option;
        for (size_t i = 0; i < full.size(); ++i)
        {
            std::vector<uint8_t> bad = full;
            bad[i] ^= 0xFF;
            if (!Read(bad, last))
            {
                EXPECT_FALSE(last.empty()) << "byte " << i << " flipped";
            }
        }
    }
}

} // namespace
} // namespace jt
