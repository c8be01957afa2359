// The B-rep element writer against its reader: hand-made elements and the real samples come
// back exactly; knot vectors in each stored form and the trivial patterns rebuild as stated;
// Float64 packets (out of band, Huffman with an escape) decode; and damaged bytes end in an
// error naming what was wrong, never in a crash or an allocation the bytes cannot back.
#include "BrepFixtures.h"

#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/brep/BrepReader.h"
#include "platform/jtk/format/brep/BrepWriter.h"
#include "platform/jtk/format/codec/Float64Cdp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

using namespace jt::brep;
using brep_fixtures::ExpectElementsEqual;

// Length (4 bytes), type GUID (16) and base type (1), 21 bytes in all. The V9 element has 4 more
// before its object data.
constexpr size_t kElementHeader = 4 + 16 + 1;

// The bare object data, without the element header. An element the writer would refuse fails the
// test here, so tests that need bad bytes call WriteBrepObjectData themselves.
std::vector<uint8_t> ObjectData(const BrepElement& e, bool bigEndian = false)
{
    std::string why;
    EXPECT_TRUE(CanWriteBrep(e, why)) << why;
    jt::ByteWriter w;
    w.setBigEndian(bigEndian);
    WriteBrepObjectData(e, w);
    return w.take();
}

// On success error receives the reader's note, which is empty when the data was read to its end;
// on failure it receives the field reader's message. Check the returned value before taking the
// text for an error. FieldReader wants a little-endian flag, hence the negation of bigEndian.
bool Read(const std::vector<uint8_t>& data, BrepElement& out, std::string& error,
          uint64_t budget = uint64_t(1) << 30, bool bigEndian = false)
{
    jt::FieldReader in(data.data(), data.size(), !bigEndian, "test element");
    jt::ReadBudget limit(budget);
    std::string note;
    const bool ok = ReadBrepObjectData(in, limit, out, note);
    error = ok ? note : in.error();
    return ok;
}

// The name is for the failure trace; it has no part in the round trip.
struct Case
{
    const char* name;
    BrepElement element;
};

// Writes and rereads four elements in both byte orders, from a wholly default one to Mixed with
// its empty shell. The square appears twice because its p-curves can travel in full or as side
// codes, and both ways must yield the same knots and points.
TEST(BrepRoundTripTest, HandMadeElementsComeBackExactly)
{
    const Case cases[] = {
        {"square with every p-curve stored", brep_fixtures::Square(false)},
        {"square with trivial p-curves", brep_fixtures::Square(true)},
        {"rational surfaces, curves, vertices, empty shell", brep_fixtures::Mixed()},
        {"no regions", BrepElement{}},
    };
    for (const Case& c : cases)
    {
        // Every field, those inside the packets included, follows the file's byte order.
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big-endian" : ", little-endian"));
            BrepElement back;
            std::string error;
            ASSERT_TRUE(
                Read(ObjectData(c.element, bigEndian), back, error, uint64_t(1) << 30, bigEndian))
                << error;
            // After a successful Read this text is the note, so an empty one means no bytes were
            // left over.
            EXPECT_EQ(error, "") << "read to its end";
            ExpectElementsEqual(c.element, back);
            // ExpectElementsEqual does not look at trivialSide. Without this loop, a trivial
            // p-curve that came back as a fully stored one would pass.
            for (size_t i = 0; i < back.uvCurves.size(); ++i)
                EXPECT_EQ(back.uvCurves[i].trivialSide, c.element.uvCurves[i].trivialSide);
        }
    }
}

// The element must be the header followed by the very bytes ObjectData gives, so the two
// generations differ in the header's size alone: 21 bytes for V8 and 25 for V9.
TEST(BrepRoundTripTest, ElementHeaderNamesTheBrepTypeAndCountsItsLength)
{
    const BrepElement e = brep_fixtures::Mixed();
    for (jt::JtGeneration generation : {jt::JtGeneration::V8, jt::JtGeneration::V9})
    {
        const std::vector<uint8_t> element = WriteBrepElement(e, generation);
        const size_t header = kElementHeader + (generation == jt::JtGeneration::V8 ? 0 : 4);
        jt::FieldReader in(element.data(), element.size(), true, "element");
        // The length does not count its own four bytes. The reads below must keep this order,
        // since the reader moves forward field by field.
        EXPECT_EQ(in.i32("length"), static_cast<int32_t>(element.size() - 4));
        EXPECT_EQ(in.guid("type"), jt::types::kJTBRep);
        EXPECT_EQ(in.u8("base type"), 9);
        const std::vector<uint8_t> data = ObjectData(e);
        // Must come before std::equal, which would otherwise run past the end of a shorter
        // element.
        ASSERT_EQ(element.size(), header + data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), element.begin() + header));
    }
}

// Compares two decoded elements, not bytes: the sample is read, written by our writer and read
// again. The writer may therefore choose another encoding than the sample's, as long as the values
// agree.
TEST(BrepRoundTripTest, RealSamplesComeBackExactlyThroughTheWriter)
{
#ifdef ZYL_BREP_SAMPLES_DIR
    const std::string dir = ZYL_BREP_SAMPLES_DIR;
#else
    const std::string dir;
#endif
    if (dir.empty() || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "the B-rep sample folder is absent";
    // Counted so that the test cannot pass by finding no B-rep segment at all; the four files
    // together must give four.
    int segments = 0;
    for (const char* name : {"button.jt", "drag_knob.jt", "spool.jt", "body.jt"})
    {
        SCOPED_TRACE(name);
        std::ifstream file(dir + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
        jt::JtHeader header;
        std::vector<jt::TocEntry> toc;
        std::string error;
        ASSERT_TRUE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << error;
        ASSERT_TRUE(jt::ReadJtToc(bytes.data(), bytes.size(), header, toc, error)) << error;
        // One budget per file, shared by opening and decoding its segments.
        jt::ReadBudget budget(uint64_t(1) << 30);
        for (const jt::TocEntry& entry : toc)
        {
            if (entry.type() != jt::segment_type::kJtBrep)
                continue;
            jt::SegmentData segment;
            ASSERT_TRUE(
                jt::OpenSegment(bytes.data(), bytes.size(), header, entry, budget, segment, error));
            BrepElement first;
            std::string note;
            ASSERT_TRUE(ReadBrepSegment(segment, header, budget, first, note, error)) << error;
            BrepElement second;
            ASSERT_TRUE(Read(ObjectData(first), second, error)) << error;
            ExpectElementsEqual(first, second);
            ++segments;
        }
    }
    EXPECT_EQ(segments, 4);
}

// A trivial vector is clamped on 0 to 1, with its count - degree - 1 interior knots in evenly
// spaced pairs. Degree 2 with 7 points has 4 interior knots, hence pairs at 1/3 and 2/3; degree 1
// with 4 points has one pair at 0.5. With no interior knots the degree does not matter, as the
// first row shows for 3.
TEST(BrepRoundTripTest, TrivialKnotPatterns)
{
    struct Pattern
    {
        int32_t degree, count;
        bool exists;
        std::vector<double> knots;
    };
    const Pattern patterns[] = {
        {3, 4, true, {0, 0, 0, 0, 1, 1, 1, 1}},
        {1, 2, true, {0, 0, 1, 1}},
        // Three 120-degree arcs of a full circle.
        {2, 7, true, {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1}},
        {1, 4, true, {0, 0, 0.5, 0.5, 1, 1}},
        {1, 3, false, {}}, // one interior knot cannot be paired
        {3, 6, false, {}}, // pairs only below degree 3
        {2, 2, false, {}}, // fewer points than the degree needs
    };
    for (const Pattern& p : patterns)
    {
        std::vector<double> knots;
        EXPECT_EQ(TrivialKnots(p.degree, p.count, knots), p.exists)
            << "degree " << p.degree << ", " << p.count << " points";
        // When no pattern exists the contents of knots are not looked at.
        if (p.exists)
        {
            EXPECT_EQ(knots, p.knots);
            EXPECT_TRUE(IsTrivialKnots(p.degree, p.count, p.knots));
        }
    }
    // The right number of knots for degree 1 and 4 points, but 0.4 and 0.6 are not a pair at 0.5.
    EXPECT_FALSE(IsTrivialKnots(1, 4, {0, 0, 0.4, 0.6, 1, 1}));
}

// Forms 0 and 1 store an interior knot once and double it; forms 2 and 3 store interior knots
// singly. Forms 0 and 2 imply the ends 0 and 1, while 1 and 3 store them too. So form 1 turns {-1,
// 3, 7} at degree 1 into {-1, -1, 3, 3, 7, 7}, with each end repeated degree + 1 times.
TEST(BrepRoundTripTest, StoredKnotFormsRebuild)
{
    struct Form
    {
        int form;
        int32_t degree, count;
        std::vector<double> values;
        std::vector<double> knots;
    };
    const Form forms[] = {
        {0, 2, 5, {0.25}, {0, 0, 0, 0.25, 0.25, 1, 1, 1}},
        {1, 1, 4, {-1, 3, 7}, {-1, -1, 3, 3, 7, 7}},
        {2, 2, 5, {0.2, 0.7}, {0, 0, 0, 0.2, 0.7, 1, 1, 1}},
        {3, 3, 5, {2, 2.5, 4}, {2, 2, 2, 2, 2.5, 4, 4, 4, 4}},
        {3, 1, 2, {-5, 5}, {-5, -5, 5, 5}},
    };
    for (const Form& f : forms)
    {
        SCOPED_TRACE("form " + std::to_string(f.form));
        std::vector<double> values = f.values;
        // Values of several entities share one list, so the decoder must stop at its own. Taking
        // this extra one would show in at, which has to end at the form's own value count.
        values.push_back(99.0); // the next entity's
        size_t at = 0;
        std::vector<double> knots;
        std::string why;
        ASSERT_TRUE(DecodeKnots(f.form, f.degree, f.count, values, at, knots, why)) << why;
        EXPECT_EQ(knots, f.knots);
        EXPECT_EQ(at, f.values.size());
    }
    std::vector<double> knots;
    std::string why;
    size_t at = 0;
    // Form 3 with degree 2 and 6 points needs two ends and 6 - 2 - 1 = 3 interior knots, five
    // values where two are given.
    EXPECT_FALSE(DecodeKnots(3, 2, 6, {0, 1}, at, knots, why)) << "values run short";
    EXPECT_NE(why.find("run short"), std::string::npos) << why;
    // A failed call may have moved the position, so it is set back before the next one.
    at = 0;
    EXPECT_FALSE(DecodeKnots(0, 2, 4, {0.5}, at, knots, why)) << "one interior knot, paired";
}

// Two packets are written back to back, the second one empty. Reading both and finding nothing
// left shows that each read consumes exactly its own bytes and that an empty packet clears the old
// contents of back.
TEST(BrepRoundTripTest, Float64PacketsOutOfBandAndHuffman)
{
    const std::vector<double> values = {1.5, -0.0, 1e300, -7.25, 0.1};
    jt::ByteWriter w;
    jt::WriteFloat64Cdp(w, values);
    jt::WriteFloat64Cdp(w, {});
    jt::FieldReader in(w.bytes().data(), w.size(), true, "packets");
    jt::ReadBudget budget(1 << 20);
    std::vector<double> back;
    ASSERT_TRUE(jt::ReadFloat64Cdp(in, budget, back, "first")) << in.error();
    EXPECT_EQ(back, values);
    // -0.0 == 0.0 holds, so the vector comparison cannot see a lost sign.
    EXPECT_TRUE(std::signbit(back[1]));
    ASSERT_TRUE(jt::ReadFloat64Cdp(in, budget, back, "second")) << in.error();
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(in.remaining(), 0u);

    // One Huffman table: 1.5 (2 occurrences), the escape (1) and -2.25 (1). The producers' tree
    // gives 1.5 the code 1, the escape 01 and -2.25 00; the code text 1 01 00 1 stands for
    // 1.5, the out-of-band 7.0, -2.25, 1.5.
    jt::ByteWriter h;
    h.u8(2);
    h.i32(1);
    h.i32(3);
    const struct
    {
        int32_t symbol, occurrences;
        double value;
    } entries[] = {{0, 2, 1.5}, {-2, 1, 0.0}, {1, 1, -2.25}};
    // Symbol -2 is the escape. The 0.0 beside it never reaches the result: where its code occurs,
    // the out-of-band 7.0 is taken instead.
    for (const auto& e : entries)
    {
        h.i32(e.symbol);
        h.i32(e.occurrences);
        h.f64(e.value);
        h.i32(0);
    }
    h.f64(-2.25);
    h.f64(7.0);
    h.i32(1);
    h.i32(1);
    h.f64(7.0);
    // The code text 101001 is 1 + 2 + 2 + 1 = 6 bits long and holds 4 codes.
    h.i32(6);
    h.i32(4);
    h.i32(1);
    // Bits are taken from the top of the word: 101001 padded with zeros is 1010 0100, or 0xA4, in
    // the highest byte.
    h.u32(0xA4000000u);
    jt::FieldReader hin(h.bytes().data(), h.size(), true, "Huffman packet");
    ASSERT_TRUE(jt::ReadFloat64Cdp(hin, budget, back, "Huffman")) << hin.error();
    EXPECT_EQ(back, (std::vector<double>{1.5, 7.0, -2.25, 1.5}));
}

// Tries each proper prefix, from no bytes up to one byte short. The message must give an offset,
// so that damage can be located. Every cut is a buffer of its own, which lets a memory checker
// notice a read beyond its end.
TEST(BrepRoundTripTest, EveryTruncationFailsCleanly)
{
    const std::vector<uint8_t> data = ObjectData(brep_fixtures::Mixed());
    for (size_t n = 0; n < data.size(); ++n)
    {
        const std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        BrepElement out;
        std::string error;
        ASSERT_FALSE(Read(cut, out, error)) << "cut at " << n;
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
    }
}

// Overwrites the I32 at offset of the object data.
std::vector<uint8_t> Patched(std::vector<uint8_t> data, size_t offset, int32_t value)
{
    // Writes the low byte first, so it suits object data made little-endian, the default of
    // ObjectData. The unsigned cast gives -1 the bytes FF FF FF FF. The vector came by value, so
    // the caller's copy stays whole; offset + 4 must not exceed its size.
    for (int k = 0; k < 4; ++k)
        data[offset + static_cast<size_t>(k)] = static_cast<uint8_t>(uint32_t(value) >> (8 * k));
    return data;
}

TEST(BrepRoundTripTest, DamagedFieldsAreNamed)
{
    const std::vector<uint8_t> good = ObjectData(brep_fixtures::Square(false));
    // Header: version 0, reserved 4, 7 topology counts from 8, 4 geometry counts from 36.
    struct Damage
    {
        const char* what;
        size_t offset;
        int32_t value;
        const char* expected;
    };
    // Counts are four bytes each: faces are the third topology count, at 8 + 2 * 4 = 16, and edge
    // curves the third geometry count, at 36 + 2 * 4 = 44. A change in the header's layout moves
    // these offsets.
    const Damage damages[] = {
        {"version", 0, 7, "B-rep version 7"},
        {"a negative face count", 16, -1, "face count -1"},
        {"a huge region count", 8, 0x7fffffff, "region"},
        {"more surfaces than stored", 36, 2, "surface"},
        {"a huge p-curve count", 40, 0x40000000, "p-curve"},
        // Counts are proven by the entities' own vectors before anything is sized by them.
        {"a huge surface count", 36, 0x7fffffff, "surface"},
        {"a huge edge curve count", 44, 0x7fffffff, "edge curve"},
    };
    for (const Damage& d : damages)
    {
        BrepElement out;
        std::string error;
        EXPECT_FALSE(Read(Patched(good, d.offset, d.value), out, error)) << d.what;
        EXPECT_NE(error.find(d.expected), std::string::npos) << d.what << ": " << error;
    }

    // A face naming a surface that does not exist is refused by the writer and by the reader.
    BrepElement bad = brep_fixtures::Square(false);
    // The square has one surface, index 0, so index 1 is the first one out of range.
    bad.faces[0].surface = 1;
    std::string why;
    EXPECT_FALSE(CanWriteBrep(bad, why));
    EXPECT_NE(why.find("face 0: surface 1"), std::string::npos) << why;
    jt::ByteWriter w;
    // Called directly because ObjectData would fail the test on CanWriteBrep. The function still
    // writes the bad index, which is what lets the reader's own check be tried.
    WriteBrepObjectData(bad, w);
    BrepElement out;
    std::string error;
    EXPECT_FALSE(Read(w.take(), out, error));
    EXPECT_NE(error.find("face 0: surface 1 of 1"), std::string::npos) << error;

    // The budget bounds what a valid file may make the reader allocate.
    EXPECT_FALSE(Read(ObjectData(brep_fixtures::Mixed()), out, error, 256));
    // The same element reads back under the default budget, so it is the limit of 256 that stops
    // it.
    EXPECT_NE(error.find("memory limit"), std::string::npos) << error;
}

// Each case damages one thing in a fresh Mixed element and expects the reason to name it. The
// damage is a plain function pointer, so these lambdas cannot capture. Curve 4 is the rational arc
// and surface 1 the cylinder; reordering Mixed would aim the damage elsewhere.
TEST(BrepRoundTripTest, WriterRefusesWhatTheFormatCannotCarry)
{
    struct Refusal
    {
        const char* what;
        void (*damage)(BrepElement&);
        const char* expected;
    };
    const Refusal refusals[] = {
        {"unclamped knots", [](BrepElement& e) { e.xyzCurves[4].knots = {0, 1, 2, 3, 4, 5, 6}; },
         "not clamped"},
        {"decreasing knots",
         [](BrepElement& e) { e.xyzCurves[4].knots = {0, 0, 0, 0.5, 0.3, 2, 2}; }, "decreases"},
        {"knot count",
         [](BrepElement& e) {
             e.surfaces[0].uKnots = {0, 0, 1};
         },
         "3 knots"},
        {"weights", [](BrepElement& e) { e.surfaces[1].weights.pop_back(); }, "8 weights"},
        {"trivial curve that is no line",
         [](BrepElement& e)
         {
             // Degree, count and knots agree with each other, 3 + 2 + 1 = 6, so the curve is at
             // odds with its side code, which can stand for a straight two-point side and nothing
             // else.
             e.uvCurves[0].degree = 2;
             e.uvCurves[0].count = 3;
             e.uvCurves[0].knots = {0, 0, 0, 1, 1, 1};
             e.uvCurves[0].trivialSide = 0;
         },
         "two-point line"},
    };
    for (const Refusal& r : refusals)
    {
        // Built anew per case, so that one damage does not carry over into the next.
        BrepElement e = brep_fixtures::Mixed();
        r.damage(e);
        std::string why;
        EXPECT_FALSE(CanWriteBrep(e, why)) << r.what;
        EXPECT_NE(why.find(r.expected), std::string::npos) << r.what << ": " << why;
    }
}

// The seeds of the B-rep decoder's own fuzz target (tests/data/brep): a byte-order byte, then
// the object data of a hand-made element, once little- and once big-endian. ZYL_WRITE_SEEDS=DIR
// writes them afresh into DIR (the brep subfolder of the test data); otherwise the committed
// ones must still read to their element.
TEST(BrepRoundTripTest, FuzzSeedsRead)
{
    struct Seed
    {
        const char* name;
        BrepElement element;
        bool bigEndian;
    };
    const Seed seeds[] = {{"square_trivial_le.bin", brep_fixtures::Square(true), false},
                          {"mixed_le.bin", brep_fixtures::Mixed(), false},
                          {"mixed_be.bin", brep_fixtures::Mixed(), true}};
    for (const Seed& s : seeds)
    {
        SCOPED_TRACE(s.name);
        // Writing goes to DIR but the check below reads the test data folder, so fresh seeds are
        // checked in the same run if DIR is that brep folder. The temporary stream closes at the
        // end of its statement, before the file is opened for reading.
        if (const char* dir = std::getenv("ZYL_WRITE_SEEDS"))
        {
            std::vector<uint8_t> bytes = ObjectData(s.element, s.bigEndian);
            // The byte-order byte goes in front of the object data and is not part of it; the
            // reader below starts one byte later.
            bytes.insert(bytes.begin(), s.bigEndian ? 1 : 0);
            std::ofstream(std::string(dir) + "/" + s.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        std::ifstream file(std::string(ZYL_TEST_DATA_DIR) + "/brep/" + s.name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
        // A file that could not be opened gives no bytes and stops here, before bytes[0] and
        // size() - 1 are used.
        ASSERT_GT(bytes.size(), 1u);
        EXPECT_EQ(bytes[0], s.bigEndian ? 1 : 0);
        jt::FieldReader in(bytes.data() + 1, bytes.size() - 1, !s.bigEndian, "seed");
        jt::ReadBudget budget(uint64_t(1) << 30);
        BrepElement back;
        std::string note;
        ASSERT_TRUE(ReadBrepObjectData(in, budget, back, note)) << in.error();
        // An empty note means the seed holds nothing after its element.
        EXPECT_EQ(note, "");
        ExpectElementsEqual(s.element, back);
    }
}

} // namespace
