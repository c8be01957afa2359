// Hostile bytes: every truncation of a small valid file, every byte flipped, and a table of
// hand-made faults (huge counts, lengths past the end, zlib bombs, cycles, deep graphs). Each
// must end in a clear error naming what was wrong, never in a crash, hang or huge allocation.
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"
#include "tests/format/reader/JtTestFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

namespace
{

bool read(const std::vector<uint8_t>& bytes, std::string& last, uint64_t limit = 64 << 20)
{
    jt::JtScene scene;
    std::vector<std::string> messages;
    jt::ReadOptions options;
    options.memoryLimit = limit;
    bool ok = jt::ReadJt(bytes.data(), bytes.size(), scene, messages, options);
    last = messages.empty() ? "" : messages.back();
    jt::JtFileInfo info;
    std::vector<std::string> infoMessages;
    bool infoOk = jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, infoMessages, options);
    EXPECT_EQ(ok, infoOk) << "the scene reader and the structure view disagree: " << last;
    if (!ok)
    {
        EXPECT_TRUE(scene.nodes.empty() && scene.root == -1);
    }
    return ok;
}

TEST(HostileInput, EveryTruncationFailsCleanly)
{
    std::vector<uint8_t> full = jttest::BuildAssemblyFile();
    std::string last;
    ASSERT_TRUE(read(full, last)) << last;
    // The shape segment's trailing end marker (20 bytes) is optional; anything shorter misses
    // data the file declares.
    for (size_t n = 0; n + 20 < full.size(); ++n)
    {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(read(cut, last)) << "truncated to " << n;
        EXPECT_FALSE(last.empty()) << n;
    }
}

TEST(HostileInput, FlippedBytesNeverCrash)
{
    std::vector<uint8_t> full = jttest::BuildPartFile();
    size_t failures = 0;
    for (size_t i = 0; i < full.size(); ++i)
    {
        for (uint8_t mask : {0x01, 0x80, 0xFF})
        {
            std::vector<uint8_t> bad = full;
            bad[i] ^= mask;
            std::string last;
            if (!read(bad, last))
            {
                ++failures;
                EXPECT_FALSE(last.empty());
            }
        }
    }
    // Many flips land in floats, padding or names and leave a readable file; the framing,
    // counts and zlib stream must be caught.
    EXPECT_GT(failures, full.size());
}

// Offsets in the minimal part file (LE, null codec, raw vertices).
constexpr size_t kTocCount = 105;
constexpr size_t kFirstTocOffset = 105 + 4 + 16;

std::vector<uint8_t> withI32(std::vector<uint8_t> b, size_t at, int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
    return b;
}

size_t find(const std::vector<uint8_t>& b, const std::vector<uint8_t>& pattern, size_t from = 0)
{
    for (size_t i = from; i + pattern.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, pattern.data(), pattern.size()) == 0)
            return i;
    return std::string::npos;
}

// The shape segment's element: its offset and the offset of its primitive list.
size_t shapeElement(const std::vector<uint8_t>& b)
{
    // The tri-strip LOD GUID 10dd10ab, little-endian, follows the element length.
    return find(b, {0xab, 0x10, 0xdd, 0x10}) - 4;
}

// Rebuilds a part file whose LSG stream is replaced by content (compressed again).
std::vector<uint8_t> withLsgContent(const std::vector<uint8_t>& file,
                                    const std::vector<uint8_t>& content)
{
    int32_t lsgOffset;
    std::memcpy(&lsgOffset, file.data() + kFirstTocOffset, 4);
    int32_t zlen;
    std::memcpy(&zlen, file.data() + lsgOffset + 24 + 4, 4);
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::vector<uint8_t> z(size);
    compress2(z.data(), &size, content.data(), static_cast<uLong>(content.size()), 1);
    z.resize(size);
    std::vector<uint8_t> out(file.begin(), file.begin() + lsgOffset + 24 + 4);
    jttest::ByteWriter w;
    w.i32(static_cast<int32_t>(z.size() + 1));
    w.u8(2);
    w.raw(z);
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    size_t rest = static_cast<size_t>(lsgOffset) + 24 + 9 + static_cast<size_t>(zlen - 1);
    int32_t shift = static_cast<int32_t>(out.size()) - static_cast<int32_t>(rest);
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(rest), file.end());
    // Move the shape segment's TOC offset by the change in the LSG's size.
    int32_t shapeOffset;
    std::memcpy(&shapeOffset, out.data() + kFirstTocOffset + 28, 4);
    return withI32(out, kFirstTocOffset + 28, shapeOffset + shift);
}

std::vector<uint8_t> inflateLsg(const std::vector<uint8_t>& file)
{
    int32_t lsgOffset, zlen;
    std::memcpy(&lsgOffset, file.data() + kFirstTocOffset, 4);
    std::memcpy(&zlen, file.data() + lsgOffset + 24 + 4, 4);
    std::vector<uint8_t> out(1 << 16);
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(out.data(), &size, file.data() + lsgOffset + 24 + 9, static_cast<uLong>(zlen - 1));
    out.resize(size);
    return out;
}

TEST(HostileInput, HandMadeFaultsGiveClearErrors)
{
    const std::vector<uint8_t> part = jttest::BuildPartFile();
    const std::vector<uint8_t> lsg = inflateLsg(part);
    const size_t shape = shapeElement(part);
    // The partition's child count sits after its ID, flags and attribute count (4 + 16 + 1).
    const size_t partitionChildren = 4 + 16 + 1 + 12;
    std::vector<uint8_t> selfChild = lsg;
    // The part node (ID 1) lists the range-LOD node (2) as its child: make it list itself.
    size_t partElement = find(lsg, {0x44, 0x72, 0x35, 0xce}) - 4;
    std::memcpy(selfChild.data() + partElement + 21 + 16, "\x01\x00\x00\x00", 4);

    std::vector<uint8_t> bomb(std::vector<uint8_t>(50u << 20, 0));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
        uint64_t limit;
    };
    const Case cases[] = {
        {"not a JT file", std::vector<uint8_t>(200, 'x'), "not a JT file", 64 << 20},
        {"TOC past the end", withI32(part, 85, 1 << 30), "TOC offset", 64 << 20},
        {"huge TOC count", withI32(part, kTocCount, INT32_MAX), "TOC entry count", 64 << 20},
        {"segment past the end", withI32(part, kFirstTocOffset, 1 << 30), "past the end", 64 << 20},
        {"huge element length", withI32(part, shape, INT32_MAX), "element length", 64 << 20},
        {"huge primitive count", withI32(part, shape + 4 + 17 + 12 + 9 + 1, INT32_MAX),
         "null codec value count", 64 << 20},
        {"huge vertex data size", withI32(part, shape + 4 + 17 + 12 + 9 + 25, INT32_MAX), "vertex",
         64 << 20},
        {"huge child count", withLsgContent(part, withI32(lsg, partitionChildren, 1 << 28)),
         "child count", 64 << 20},
        {"cycle in the graph", withLsgContent(part, selfChild), "cycle", 64 << 20},
        {"LSG inflating past the memory limit", withLsgContent(part, bomb), "memory limit",
         16 << 20},
    };
    for (const auto& c : cases)
    {
        std::string last;
        EXPECT_FALSE(read(c.bytes, last, c.limit)) << c.name;
        EXPECT_NE(last.find(c.error), std::string::npos) << c.name << ": " << last;
    }
}

TEST(HostileInput, RepeatedWarningsAreBounded)
{
    // A partition with 100000 children that are not nodes: one warning each, of which only
    // the first are kept.
    jttest::ByteWriter g;
    const int32_t n = 100000;
    g.i32(17 + 16 + 4 * n);
    g.guid({0x10dd101b, 0x2ac8, 0x11d1, {0x9b, 0x6b, 0x00, 0x80, 0xc7, 0xbb, 0x59, 0x97}});
    g.u8(1);
    g.i32(0);
    g.u32(0);
    g.i32(0);
    g.i32(n);
    for (int32_t i = 0; i < n; ++i)
        g.i32(1000 + i);
    for (int k = 0; k < 2; ++k)
    {
        g.i32(16);
        g.guid({0xffffffff, 0xffff, 0xffff, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}});
    }
    g.i16(1);
    g.i32(0);
    std::vector<uint8_t> file = withLsgContent(jttest::BuildPartFile(), g.bytes);
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJt(file.data(), file.size(), scene, messages));
    EXPECT_LT(messages.size(), 250u);
    EXPECT_NE(messages.back().find("further note(s) left out"), std::string::npos)
        << messages.back();
}

TEST(HostileInput, DeepGraphIsRefused)
{
    // A chain of 2000 group nodes under the partition.
    jttest::ByteWriter g;
    auto groupElement = [&](int32_t id, int32_t child)
    {
        g.i32(17 + 16 + (child >= 0 ? 4 : 0));
        g.guid({0x10dd101b, 0x2ac8, 0x11d1, {0x9b, 0x6b, 0x00, 0x80, 0xc7, 0xbb, 0x59, 0x97}});
        g.u8(1);
        g.i32(id);
        g.u32(0);
        g.i32(0);
        g.i32(child >= 0 ? 1 : 0);
        if (child >= 0)
            g.i32(child);
    };
    std::vector<uint8_t> lsg = inflateLsg(jttest::BuildPartFile());
    // Keep the partition element, drop the rest of the graph and the atoms.
    int32_t partitionLength;
    std::memcpy(&partitionLength, lsg.data(), 4);
    std::vector<uint8_t> content(lsg.begin(), lsg.begin() + 4 + partitionLength);
    // Its child is node 1: the chain starts there.
    for (int32_t id = 1; id <= 2000; ++id)
        groupElement(id, id < 2000 ? id + 1 : -1);
    content.insert(content.end(), g.bytes.begin(), g.bytes.end());
    jttest::ByteWriter tail;
    for (int k = 0; k < 2; ++k)
    {
        tail.i32(16);
        tail.guid({0xffffffff, 0xffff, 0xffff, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}});
    }
    tail.i16(1);
    tail.i32(0);
    content.insert(content.end(), tail.bytes.begin(), tail.bytes.end());
    std::string last;
    EXPECT_FALSE(read(withLsgContent(jttest::BuildPartFile(), content), last));
    EXPECT_NE(last.find("deeper than"), std::string::npos) << last;
}

} // namespace
