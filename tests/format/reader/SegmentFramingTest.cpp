// The framing every JT version shares (SegmentReader): header widths by version, the table of
// contents, and segments opened through their compression prefix (zlib, xz, stored plain; known
// types and types no table lists) under the read's memory budget, with clear refusals of what
// does not fit. Every segment of the real 9.x and 10.x samples opens and starts with an element.
#include "platform/jtk/format/SegmentReader.h"
#include "tests/format/v9/PacketWriter.h"
#include "tests/format/v9/SampleLocator.h"

#include <gtest/gtest.h>

#include <lzma.h>
#include <zlib.h>

namespace
{

using jt::v9::testing::PacketWriter;

const jt::Guid kSegment{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

// A header of the given version text with the TOC right after it; extraGuid sets the reserved
// word and writes the identifier it announces.
std::vector<uint8_t> Header(const std::string& version, bool wide, bool extraGuid = false)
{
    std::string text = version;
    text.resize(75, ' ');
    text += " \n\r\n ";
    PacketWriter w;
    for (char c : text)
        w.u8(static_cast<uint8_t>(c));
    w.u8(0).i32(extraGuid ? 1 : 0);
    const size_t size = (wide ? 109 : 105) + (extraGuid ? 16 : 0);
    if (wide)
        w.u64(size);
    else
        w.i32(static_cast<int32_t>(size));
    for (int k = 0; k < (extraGuid ? 32 : 16); ++k)
        w.u8(static_cast<uint8_t>(k));
    return w.bytes();
}

// A whole file: header, a one-entry TOC and the segment of the given type and body.
std::vector<uint8_t> File(const std::string& version, bool wide, int type,
                          const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes = Header(version, wide);
    PacketWriter w;
    w.raw(bytes).i32(1);
    auto guid = [&w]()
    {
        w.u32(kSegment.d1)
            .i16(static_cast<int16_t>(kSegment.d2))
            .i16(static_cast<int16_t>(kSegment.d3));
        for (uint8_t b : kSegment.d4)
            w.u8(b);
    };
    guid();
    const uint64_t offset = bytes.size() + 4 + (wide ? 32 : 28);
    if (wide)
        w.u64(offset);
    else
        w.i32(static_cast<int32_t>(offset));
    w.u32(static_cast<uint32_t>(24 + body.size())).u32(static_cast<uint32_t>(type) << 24);
    guid();
    w.i32(type).i32(static_cast<int32_t>(24 + body.size())).raw(body);
    return w.bytes();
}

struct Opened
{
    bool ok = false;
    std::string error;
    std::vector<uint8_t> elements;
};

Opened Open(const std::vector<uint8_t>& file, uint64_t budgetBytes = uint64_t(1) << 26)
{
    Opened o;
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    if (!jt::ReadJtHeader(file.data(), file.size(), header, o.error) ||
        !jt::ReadJtToc(file.data(), file.size(), header, toc, o.error))
        return o;
    jt::ReadBudget budget(budgetBytes);
    jt::SegmentData segment;
    o.ok = jt::OpenSegment(file.data(), file.size(), header, toc.at(0), budget, segment, o.error);
    if (o.ok)
        o.elements.assign(segment.data, segment.data + segment.size);
    return o;
}

std::vector<uint8_t> Prefixed(uint32_t flag, uint8_t algorithm, const std::vector<uint8_t>& data)
{
    PacketWriter w;
    w.u32(flag).i32(static_cast<int32_t>(data.size() + 1)).u8(algorithm).raw(data);
    return w.bytes();
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Xz(const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> out(lzma_stream_buffer_bound(plain.size()));
    size_t size = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, plain.data(), plain.size(), out.data(),
                            &size, out.size());
    out.resize(size);
    return out;
}

TEST(SegmentFraming, HeaderWidthFollowsTheVersion)
{
    struct Case
    {
        const char* version;
        bool wide;
        bool extraGuid;
        int major, minor;
        size_t size;
    };
    const Case cases[] = {
        {"Version 8.1 JT", false, false, 8, 1, 105},
        {"Version 9.5 JT  producer", false, false, 9, 5, 105},
        {"Version 9.5 JT", false, true, 9, 5, 121},
        {"Version 10.0 JT", true, false, 10, 0, 109},
        {"Version 10.3 JT  producer", true, false, 10, 3, 109},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> bytes = Header(c.version, c.wide, c.extraGuid);
        jt::JtHeader header;
        std::string error;
        ASSERT_TRUE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << error;
        EXPECT_EQ(header.major, c.major);
        EXPECT_EQ(header.minor, c.minor);
        EXPECT_EQ(header.headerSize, c.size);
        EXPECT_EQ(header.tocOffset, c.size);
        EXPECT_EQ(header.lsgSegmentId.d1, 0x03020100u);
    }
}

TEST(SegmentFraming, RefusesHeadersAndTablesThatDoNotFit)
{
    std::string error;
    jt::JtHeader header;
    for (const char* version : {"Verzion 9.5", "Version .5"})
    {
        std::vector<uint8_t> bytes = Header(version, false);
        EXPECT_FALSE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << version;
    }
    std::vector<uint8_t> cut = Header("Version 10.0 JT", true);
    cut.resize(106);
    EXPECT_FALSE(jt::ReadJtHeader(cut.data(), cut.size(), header, error));
    std::vector<uint8_t> extra = Header("Version 9.5 JT", false, true);
    extra.resize(110);
    EXPECT_FALSE(jt::ReadJtHeader(extra.data(), extra.size(), header, error));

    // A table claiming more entries than there are bytes.
    std::vector<uint8_t> many = Header("Version 9.5 JT", false);
    PacketWriter w;
    w.i32(1000000);
    many.insert(many.end(), w.bytes().begin(), w.bytes().end());
    ASSERT_TRUE(jt::ReadJtHeader(many.data(), many.size(), header, error)) << error;
    std::vector<jt::TocEntry> toc;
    EXPECT_FALSE(jt::ReadJtToc(many.data(), many.size(), header, toc, error));
    EXPECT_NE(error.find("TOC entry count"), std::string::npos) << error;
}

TEST(SegmentFraming, SegmentsOpenThroughTheirPrefix)
{
    const std::vector<uint8_t> plain(100000, 0x5A);
    struct Case
    {
        const char* what;
        const char* version;
        int type;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"9.x zlib", "Version 9.5 JT", 4, Prefixed(2, 2, Deflated(plain))},
        {"10.x xz", "Version 10.0 JT", 4, Prefixed(3, 3, Xz(plain))},
        {"stored plain", "Version 10.0 JT", 1, Prefixed(0, 1, plain)},
        {"unknown type, xz", "Version 10.0 JT", 31, Prefixed(3, 3, Xz(plain))},
        {"unknown type, zlib", "Version 9.5 JT", 23, Prefixed(2, 2, Deflated(plain))},
        {"unknown type, stored plain", "Version 9.5 JT", 31, Prefixed(0, 1, plain)},
        {"shape segment (never compressed)", "Version 9.5 JT", 7, plain},
        {"unknown type without a prefix", "Version 9.5 JT", 40, plain},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool wide = c.version[8] == '1';
        Opened o = Open(File(c.version, wide, c.type, c.body));
        ASSERT_TRUE(o.ok) << o.error;
        EXPECT_EQ(o.elements, plain);
        // Decompression stops at the read's memory budget.
        if (c.body.size() < plain.size())
        {
            Opened small = Open(File(c.version, wide, c.type, c.body), plain.size() / 2);
            EXPECT_FALSE(small.ok);
            EXPECT_NE(small.error.find("memory limit"), std::string::npos) << small.error;
        }
    }
}

TEST(SegmentFraming, RefusesBrokenCompressedSegments)
{
    const std::vector<uint8_t> plain(1000, 7);
    std::vector<uint8_t> corruptZlib = Deflated(plain);
    corruptZlib[corruptZlib.size() / 2] ^= 0xFF;
    std::vector<uint8_t> corruptXz = Xz(plain);
    corruptXz[corruptXz.size() / 2] ^= 0xFF;
    std::vector<uint8_t> truncatedXz = Xz(plain);
    truncatedXz.resize(truncatedXz.size() - 8);
    std::vector<uint8_t> longer = Prefixed(2, 2, Deflated(plain));
    longer[4] = 0xFF; // the compressed length now runs past the segment
    struct Case
    {
        const char* what;
        std::vector<uint8_t> body;
        const char* expected;
    };
    const Case cases[] = {
        {"corrupt zlib", Prefixed(2, 2, corruptZlib), "zlib"},
        {"corrupt xz", Prefixed(3, 3, corruptXz), "xz"},
        {"truncated xz", Prefixed(3, 3, truncatedXz), "xz"},
        {"length past the segment", longer, "compressed data length"},
        {"unknown algorithm", Prefixed(2, 9, Deflated(plain)), "algorithm 9"},
        {"zlib bytes announced as xz", Prefixed(3, 3, Deflated(plain)), "xz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Opened o = Open(File("Version 10.0 JT", true, 1, c.body));
        EXPECT_FALSE(o.ok);
        EXPECT_NE(o.error.find(c.expected), std::string::npos) << o.error;
        EXPECT_NE(o.error.find("offset"), std::string::npos) << o.error;
    }
}

// Every segment of the 9.x and 10.x samples: the table agrees with the segment headers, and
// every compressible segment (the types newer producers added included) inflates and starts
// with a well-formed element.
TEST(SegmentFraming, EverySampleSegmentIsReachable)
{
    namespace t = jt::v9::testing;
    if (!t::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    for (const char* name :
         {"Fan_v9.0.jt", "MachineVice_9.5.jt", "Pump_v9.5.jt", "Radial_Engine_v9.5.jt",
          "butterflyvalve_v9.5.jt", "butterflyvalve_v10.0.jt"})
    {
        SCOPED_TRACE(name);
        t::SampleFile file;
        std::string error;
        ASSERT_TRUE(t::LoadSample(name, file, error)) << error;
        EXPECT_EQ(file.header.headerSize, file.header.major >= 10 ? 109u : 105u);
        int compressed = 0, typeUnknownToOldTables = 0;
        for (const jt::TocEntry& entry : file.toc)
        {
            t::FirstElement element;
            ASSERT_TRUE(t::ReadFirstElement(file, entry, element, error)) << error;
            compressed += element.storage.empty() ? 0 : 1;
            typeUnknownToOldTables += jt::IsKnownSegmentType(entry.type()) ? 0 : 1;
        }
        EXPECT_GT(compressed, 0);
        bool valve = std::string(name).find("butterflyvalve") != std::string::npos;
        EXPECT_EQ(typeUnknownToOldTables, valve ? 1 : 0);
    }
}

} // namespace
