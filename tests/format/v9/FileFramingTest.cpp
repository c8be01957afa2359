#include "platform/jtk/format/v9/FileFraming.h"
#include "tests/format/v9/PacketWriter.h"
#include "tests/format/v9/SampleLocator.h"

#include <gtest/gtest.h>

#include <lzma.h>
#include <zlib.h>

namespace jt
{
namespace v9
{
namespace
{

using testing::PacketWriter;

// A header of the given version text with the TOC right after it.
std::vector<uint8_t> Header(const std::string& version, bool wide)
{
    std::string text = version;
    text.resize(75, ' ');
    text += " \n\r\n ";
    PacketWriter w;
    for (char c : text)
        w.u8(static_cast<uint8_t>(c));
    w.u8(0).i32(0);
    if (wide)
        w.u64(109);
    else
        w.i32(105);
    for (int k = 0; k < 16; ++k)
        w.u8(static_cast<uint8_t>(k));
    return w.bytes();
}

TEST(FileFraming, HeaderWidthFollowsTheVersion)
{
    struct Case
    {
        const char* version;
        bool wide;
        int major;
        int minor;
    };
    for (const Case& c :
         {Case{"Version 9.5 JT  producer", false, 9, 5}, Case{"Version 10.0 JT", true, 10, 0},
          Case{"Version 10.3 JT  producer", true, 10, 3}})
    {
        std::vector<uint8_t> bytes = Header(c.version, c.wide);
        ByteReader in(bytes.data(), bytes.size());
        FileHeader header;
        std::string error;
        ASSERT_TRUE(ReadFileHeader(in, header, error)) << error;
        EXPECT_EQ(header.major, c.major);
        EXPECT_EQ(header.minor, c.minor);
        EXPECT_EQ(header.size, c.wide ? 109u : 105u);
        EXPECT_EQ(header.tocOffset, header.size);
        EXPECT_EQ(header.lsgSegment.d1, 0x03020100u);
    }
}

TEST(FileFraming, RefusesHeadersAndTablesThatDoNotFit)
{
    std::string error;
    FileHeader header;
    for (const char* version : {"Version 8.1 JT", "Verzion 9.5", "Version .5"})
    {
        std::vector<uint8_t> bytes = Header(version, false);
        ByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(ReadFileHeader(in, header, error)) << version;
    }
    std::vector<uint8_t> cut = Header("Version 9.5 JT", false);
    cut.resize(100);
    ByteReader shortIn(cut.data(), cut.size());
    EXPECT_FALSE(ReadFileHeader(shortIn, header, error));

    // A table claiming more entries than bytes, and one whose segment lies past the file.
    std::vector<uint8_t> file = Header("Version 9.5 JT", false);
    std::vector<uint8_t> many = file;
    PacketWriter w;
    w.i32(1000000);
    many.insert(many.end(), w.bytes().begin(), w.bytes().end());
    std::vector<uint8_t> outside = file;
    PacketWriter e;
    e.i32(1);
    for (int k = 0; k < 16; ++k)
        e.u8(0);
    e.i32(105).i32(4096).u32(7u << 24);
    outside.insert(outside.end(), e.bytes().begin(), e.bytes().end());
    for (const std::vector<uint8_t>* bytes : {&many, &outside})
    {
        ByteReader in(bytes->data(), bytes->size());
        std::vector<TocEntry> toc;
        ASSERT_TRUE(ReadFileHeader(in, header, error)) << error;
        EXPECT_FALSE(ReadToc(in, header, toc, error));
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
    }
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

TEST(FileFraming, SegmentElementsInflateUnderACap)
{
    const std::vector<uint8_t> plain(100000, 0x5A);
    struct Case
    {
        std::vector<uint8_t> body;
    };
    const std::vector<Case> cases = {
        {Prefixed(2, 2, Deflated(plain))}, {Prefixed(3, 3, Xz(plain))}, {Prefixed(0, 1, plain)}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> elements;
        std::string error;
        ByteReader in(c.body.data(), c.body.size());
        ASSERT_TRUE(ReadSegmentElements(in, plain.size(), elements, error)) << error;
        EXPECT_EQ(elements, plain);
        ByteReader again(c.body.data(), c.body.size());
        EXPECT_FALSE(ReadSegmentElements(again, plain.size() - 1, elements, error));
    }
}

TEST(FileFraming, RefusesBrokenCompressedSegments)
{
    const std::vector<uint8_t> plain(1000, 7);
    std::vector<uint8_t> corruptZlib = Deflated(plain);
    corruptZlib[corruptZlib.size() / 2] ^= 0xFF;
    std::vector<uint8_t> truncatedXz = Xz(plain);
    truncatedXz.resize(truncatedXz.size() - 8);
    std::vector<uint8_t> longer = Prefixed(2, 2, Deflated(plain));
    longer[4] = 0xFF; // the compressed length now runs past the segment
    const std::vector<std::vector<uint8_t>> cases = {
        Prefixed(2, 2, corruptZlib), Prefixed(3, 3, truncatedXz), longer,
        Prefixed(2, 9, Deflated(plain)), Prefixed(2, 3, Deflated(plain))};
    for (const std::vector<uint8_t>& body : cases)
    {
        std::vector<uint8_t> elements;
        std::string error;
        ByteReader in(body.data(), body.size());
        EXPECT_FALSE(ReadSegmentElements(in, 1 << 20, elements, error));
        EXPECT_FALSE(error.empty());
    }
}

// Every segment of the 9.x and 10.x samples: the table agrees with the segment headers, and
// every compressible segment (the types newer producers added included) inflates and starts
// with a well-formed element.
TEST(FileFraming, EverySampleSegmentIsReachable)
{
    if (!testing::SamplesAvailable())
        GTEST_SKIP() << "the JT sample files are not available";
    for (const char* name :
         {"Fan_v9.0.jt", "MachineVice_9.5.jt", "Pump_v9.5.jt", "Radial_Engine_v9.5.jt",
          "butterflyvalve_v9.5.jt", "butterflyvalve_v10.0.jt"})
    {
        testing::SampleFile file;
        std::string error;
        ASSERT_TRUE(testing::LoadSample(name, file, error)) << name << ": " << error;
        EXPECT_EQ(file.header.size, file.header.major >= 10 ? 109u : 105u);
        int compressed = 0, typeUnknownToOldTables = 0;
        for (const TocEntry& entry : file.toc)
        {
            testing::FirstElement element;
            ASSERT_TRUE(testing::ReadFirstElement(file, entry, element, error))
                << name << ": " << error;
            compressed += IsCompressibleSegmentType(entry.type()) ? 1 : 0;
            typeUnknownToOldTables += entry.type() == 31 ? 1 : 0;
        }
        EXPECT_GT(compressed, 0) << name;
        if (std::string(name).find("butterflyvalve") != std::string::npos)
        {
            EXPECT_EQ(typeUnknownToOldTables, 1) << name;
        }
    }
}

} // namespace
} // namespace v9
} // namespace jt
