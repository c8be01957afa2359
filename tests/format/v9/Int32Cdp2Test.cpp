/*
 * Feeds hand-assembled and helper-built packets to the decoder and compares the result with what
 * the bytes were built to mean. Decode drives the 9.x entry point and Decode10 the one that takes
 * a format; both give back a Decoded with the values, the error and whether the input was used up.
 * Expected values are written out or kept from the encoder's input, so the decoder is never
 * checked against itself. Bit-level tests spell out the fields in the order they are read, so
 * moving one put call changes the meaning of those after it.
 */
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "tests/format/v9/PacketWriter.h"

#include <gtest/gtest.h>

#include <random>

namespace jt
{
namespace v9
{
namespace
{

using testing::ArithmeticPacket;
using testing::BitWriter;
using testing::FixedWidthPacket;
using testing::PacketWriter;
using testing::TestEntry;

struct Decoded
{
    bool ok = false;
    std::vector<int32_t> values;
    std::string error;
    // Packets are stored back to back, so a decoder that gets the values right but stops early or
    // late would misread whatever follows. This flag catches that.
    bool consumedAll = false;
};

// The budget caps how many values a packet may claim. The default of 1048576 leaves room for the
// valid packets here and is exceeded by the 2000000 count in RefusesCorruptPackets.
Decoded Decode(const std::vector<uint8_t>& bytes, uint64_t budgetValues = 1 << 20)
{
    Decoded d;
    ByteReader in(bytes.data(), bytes.size());
    DecodeBudget budget;
    budget.values = budgetValues;
    d.ok = ReadInt32Cdp2(in, d.values, d.error, budget);
    d.consumedAll = in.atEnd();
    return d;
}

// A count of zero or less is a complete packet of four bytes. No codec byte follows, so the reader
// has to stop right after the count and still report success.
TEST(Int32Cdp2, EmptyAndNegativeCountsEndThePacket)
{
    for (int32_t count : {0, -1, -100000})
    {
        Decoded d = Decode(PacketWriter().i32(count).bytes());
        EXPECT_TRUE(d.ok) << d.error;
        EXPECT_TRUE(d.values.empty());
        EXPECT_TRUE(d.consumedAll);
    }
}

TEST(Int32Cdp2, BitlengthFixedWidthByHand)
{
    // min 5 and max 7 in 4-bit fields, then offsets of 2 bits each.
    BitWriter bits;
    // Mode bit 0 selects fixed width, and the two 6-bit fields give the widths of the signed
    // bounds. Four bits are needed because 7 in three bits would read as -1. The offset width is
    // not stored: it follows from 7 - 5 = 2, which takes two bits.
    bits.put(0, 1);
    bits.put(4, 6);
    bits.put(4, 6);
    bits.put(5, 4);
    bits.put(7, 4);
    for (uint32_t offset : {0u, 2u, 0u, 1u})
        bits.put(offset, 2);
    Decoded d = Decode(PacketWriter().i32(4).u8(1).codeText(bits).bytes());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{5, 7, 5, 6}));
    EXPECT_TRUE(d.consumedAll);
}

TEST(Int32Cdp2, BitlengthFixedWidthCases)
{
    // When both bounds are equal the offsets take no bits, so the values come from the count and
    // the minimum alone. The fourth case spans 3 * 2^30, which needs full 32-bit offsets and
    // overflows a signed 32-bit subtraction.
    const std::vector<std::vector<int32_t>> cases = {
        {9, 9, 9, 9, 9, 9},            // min = max: zero-width offsets
        {0, 0, 0},                     // all zero: zero-width bounds too
        {-3, -1, -2, -3},              // negative minimum
        {-2147483647 - 1, 0, 1 << 30}, // widest bounds
        {1},
    };
    for (const std::vector<int32_t>& values : cases)
    {
        Decoded d = Decode(FixedWidthPacket(values));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.values, values);
        EXPECT_TRUE(d.consumedAll);
    }
}

TEST(Int32Cdp2, BitlengthVariableWidthRuns)
{
    // Mean 100, 3-bit width deltas (+3 and -4 continue), 2-bit runs.
    BitWriter bits;
    // Mode bit 1 selects variable width. After the 32-bit mean come the sizes of the width-delta
    // field (3) and of the run field (2). A delta at either end of its signed range means that
    // another delta follows and is added to it.
    bits.put(1, 1);
    bits.put(100, 32);
    bits.put(3, 3);
    bits.put(2, 3);
    // Width 0 + 3 (continues) + 2 = 5; a run of 2 values.
    bits.put(3, 3);
    bits.put(2, 3);
    bits.put(2, 2);
    // Residuals are signed in the current width: -7 is stored as 25 in five bits and has to be
    // sign-extended before the mean is added, giving 100 - 7 = 93. The next one gives 100 + 12 =
    // 112.
    bits.put(static_cast<uint32_t>(-7) & 31u, 5);
    bits.put(12, 5);
    // Width 5 - 4 (continues) - 1 = 0; a run of 3 values of zero width.
    bits.put(4, 3);
    bits.put(7, 3);
    bits.put(3, 2);
    Decoded d = Decode(PacketWriter().i32(5).u8(1).codeText(bits).bytes());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{93, 112, 100, 100, 100}));
}

TEST(Int32Cdp2, NullCodecAcceptsBitAndByteLengths)
{
    // The length of three values may be given as 3 * 32 = 96 bits or 3 * 4 = 12 bytes.
    for (int32_t length : {96, 12})
    {
        Decoded d =
            Decode(PacketWriter().i32(3).u8(0).i32(length).i32(-1).i32(7).i32(1 << 30).bytes());
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.values, (std::vector<int32_t>{-1, 7, 1 << 30}));
    }
    // 50 matches neither unit for three values, so the packet is refused although the twelve data
    // bytes are present.
    EXPECT_FALSE(Decode(PacketWriter().i32(3).u8(0).i32(50).i32(1).i32(2).i32(3).bytes()).ok);
}

TEST(Int32Cdp2, ChopperJoinsHighAndLowParts)
{
    // Nothing chopped: the nested packet is the data.
    const std::vector<int32_t> plain = {4, 8, 15, 16, 23, 42};
    // With a chop count of zero, neither bias nor span is stored; the nested packet starts right
    // after that byte.
    Decoded whole = Decode(PacketWriter().i32(6).u8(4).u8(0).raw(FixedWidthPacket(plain)).bytes());
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.values, plain);

    // 12 span bits, the top 4 chopped off, bias -1000: value = (high << 8 | low) - 1000.
    const std::vector<int32_t> high = {0, 1, 15, 3};
    const std::vector<int32_t> low = {0, 255, 7, 128};
    // The shift is derived, not stored: 12 span bits less 4 chopped bits leave 8 low bits. The
    // third value is 15 * 256 + 7 = 3847 before the bias. The high packet comes before the low
    // one, and swapping them would change the values.
    Decoded chopped = Decode(PacketWriter()
                                 .i32(4)
                                 .u8(4)
                                 .u8(4)
                                 .i32(-1000)
                                 .u8(12)
                                 .raw(FixedWidthPacket(high))
                                 .raw(FixedWidthPacket(low))
                                 .bytes());
    ASSERT_TRUE(chopped.ok) << chopped.error;
    EXPECT_EQ(chopped.values, (std::vector<int32_t>{-1000, 511 - 1000, 3847 - 1000, 896 - 1000}));
    EXPECT_TRUE(chopped.consumedAll);
}

TEST(Int32Cdp2, ArithmeticWithEscapes)
{
    // Symbols are indexes into this table, whose entries hold the escape flag, the value and the
    // occurrence count. Each escape takes the next out-of-band value, so the two uses of entry 1
    // yield 1000 and then -77; the 0 stored with the escape is not used.
    const std::vector<TestEntry> table = {{false, 0, 5}, {true, 0, 1}, {false, -3, 2}};
    const std::vector<size_t> symbols = {0, 0, 2, 1, 0, 1, 2, 2, 0};
    Decoded d = Decode(ArithmeticPacket(table, symbols, {1000, -77}));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{0, 0, -3, 1000, 0, -77, -3, -3, 0}));
    EXPECT_TRUE(d.consumedAll);
}

TEST(Int32Cdp2, ArithmeticWithEverythingOutOfBand)
{
    // No code text at all: the values are the out-of-band packet.
    BitWriter context;
    // One table entry, with one bit each for symbol and occurrence count, no bits for the value,
    // and a minimum of 0. As the escape is the sole entry, each symbol is certain and costs no
    // code bits, which is why the code text length can be 0 for three values.
    context.put(1, 16);
    context.put(1, 6);
    context.put(1, 6);
    context.put(0, 6);
    context.put(0, 32);
    context.put(0, 1); // the escape
    context.put(1, 1);
    std::vector<uint8_t> bytes = PacketWriter().i32(3).u8(3).i32(0).raw(context.bytes()).bytes();
    const std::vector<uint8_t> outOfBand = FixedWidthPacket({7, 8, 9});
    bytes.insert(bytes.end(), outOfBand.begin(), outOfBand.end());
    Decoded d = Decode(bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_TRUE(d.consumedAll);
}

TEST(Int32Cdp2, ArithmeticRoundTripsRandomSymbols)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(17);
    for (int round = 0; round < 50; ++round)
    {
        std::vector<TestEntry> table;
        const size_t entries = 1 + random() % 12;
        // Entry 0 is the escape, so both paths get exercised. Twelve entries of at most 300
        // occurrences total 3600, far below the coder's 16-bit range, so each entry keeps a
        // non-empty interval after scaling.
        for (size_t j = 0; j < entries; ++j)
            table.push_back({j == 0, static_cast<int32_t>(random() % 2001) - 1000,
                             1 + static_cast<uint32_t>(random() % 300)});
        std::vector<size_t> symbols;
        std::vector<int32_t> expected, outOfBand;
        const size_t n = 1 + random() % 400;
        for (size_t k = 0; k < n; ++k)
        {
            const size_t s = random() % entries;
            symbols.push_back(s);
            if (table[s].escape)
            {
                outOfBand.push_back(static_cast<int32_t>(random()));
                expected.push_back(outOfBand.back());
            }
            else
            {
                expected.push_back(table[s].value);
            }
        }
        Decoded d = Decode(ArithmeticPacket(table, symbols, outOfBand));
        ASSERT_TRUE(d.ok) << "round " << round << ": " << d.error;
        EXPECT_EQ(d.values, expected) << "round " << round;
    }
}

TEST(Int32Cdp2, Lag1KeepsTheFirstFourValues)
{
    // From the fifth value on, each residual is added to the value just decoded: 1 + 40 = 41, then
    // -2 + 41 = 39. The last sum passes the 32-bit maximum and has to wrap around to the negative
    // end.
    std::vector<int32_t> values = {10, 20, 30, 40, 1, -2, 2147483647};
    UnpackResiduals(Predictor::Lag1, values);
    EXPECT_EQ(values, (std::vector<int32_t>{10, 20, 30, 40, 41, 39, -2147483647 - 1 + 38}));
    std::vector<int32_t> same = {1, 2, 3, 4, 5};
    UnpackResiduals(Predictor::Null, same);
    EXPECT_EQ(same, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// Wraps a one-value packet in the given number of chopper layers that chop nothing. Each layer
// adds six bytes and one level of recursion, so depth is the one thing that varies.
std::vector<uint8_t> Nested(int depth)
{
    PacketWriter w;
    for (int k = 0; k < depth; ++k)
        w.i32(1).u8(4).u8(0);
    return w.raw(FixedWidthPacket({5})).bytes();
}

TEST(Int32Cdp2, RefusesCorruptPackets)
{
    // One mode bit and two zero 6-bit widths already make a complete packet, 13 bits in all.
    BitWriter leftover; // a fixed-width packet of one zero, with three bits to spare
    leftover.put(0, 13);
    leftover.put(0, 3);
    BitWriter wideBounds;
    wideBounds.put(0, 1);
    wideBounds.put(40, 6);
    BitWriter longRun; // a run of 3 where 2 values are due
    // The delta 0 keeps the width at zero, so the run length 3 is the only thing wrong with this
    // packet. The 10.x grammar differs here: its variable-width test accepts a final run longer
    // than the values still due.
    longRun.put(1, 1);
    longRun.put(0, 32);
    longRun.put(2, 3);
    longRun.put(2, 2);
    longRun.put(0, 2);
    longRun.put(3, 2);
    std::vector<uint8_t> truncated = FixedWidthPacket({1, 2, 3, 4, 5});
    truncated.pop_back();

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one rule. The last one is well-formed apart from its size: 13 zero bits
    // describe zero-width values, so a few bytes would expand to two million zeros, and the budget
    // alone refuses it.
    const std::vector<Case> cases = {
        {"bits left over", PacketWriter().i32(1).u8(1).codeText(leftover).bytes()},
        {"field wider than 32 bits", PacketWriter().i32(1).u8(1).codeText(wideBounds).bytes()},
        {"run past the count", PacketWriter().i32(2).u8(1).codeText(longRun).bytes()},
        {"code text cut short", truncated},
        {"code text longer than the data", PacketWriter().i32(1).u8(1).i32(1 << 30).bytes()},
        {"negative code text length", PacketWriter().i32(1).u8(1).i32(-5).bytes()},
        {"unknown codec", PacketWriter().i32(1).u8(2).i32(0).bytes()},
        {"chopper parts of other lengths", PacketWriter()
                                               .i32(2)
                                               .u8(4)
                                               .u8(2)
                                               .i32(0)
                                               .u8(8)
                                               .raw(FixedWidthPacket({1}))
                                               .raw(FixedWidthPacket({1, 2}))
                                               .bytes()},
        {"chop wider than the span", PacketWriter()
                                         .i32(1)
                                         .u8(4)
                                         .u8(9)
                                         .i32(0)
                                         .u8(8)
                                         .raw(FixedWidthPacket({1}))
                                         .raw(FixedWidthPacket({1}))
                                         .bytes()},
        {"nested too deeply", Nested(12)},
        {"escape without value", ArithmeticPacket({{true, 0, 1}, {false, 3, 1}}, {0, 1, 0}, {4})},
        {"out-of-band values left over", ArithmeticPacket({{false, 3, 1}}, {0, 0}, {4})},
        {"count above the budget", PacketWriter().i32(2000000).u8(1).i32(13).i32(0).bytes()},
    };
    for (const Case& c : cases)
    {
        Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.ok) << c.what;
        // A refusal also has to say where in the input it happened.
        EXPECT_NE(d.error.find("offset"), std::string::npos) << c.what << ": " << d.error;
    }
    // Three layers decode, which shows that the twelve-layer case fails for its depth and not for
    // nesting as such.
    EXPECT_TRUE(Decode(Nested(3)).ok);
}

} // namespace
} // namespace v9
} // namespace jt

namespace jt
{
namespace v9
{
namespace
{

using testing::ArithmeticPacket;
using testing::BitWriter;
using testing::NullPacket;
using testing::PacketWriter;

// The false flag means that out-of-band values arrive as a nested packet; with true they are a
// count followed by plain integers.
const PacketFormat kJt10{FormatGeneration::V10, false};

Decoded Decode10(const std::vector<uint8_t>& bytes, const PacketFormat& format = kJt10)
{
    Decoded d;
    ByteReader in(bytes.data(), bytes.size());
    DecodeBudget budget;
    d.ok = ReadInt32Cdp(in, format, d.values, d.error, budget);
    d.consumedAll = in.atEnd();
    return d;
}

// JT 10 numbers: four-bit groups, least significant first, each followed by a "more" bit.
void PutNibbled(BitWriter& bits, std::initializer_list<uint32_t> groups)
{
    size_t k = 0;
    for (uint32_t g : groups)
    {
        // Each group costs five bits. {0xC, 0x9} goes out as 0xC, 1, 0x9, 0 and reads back as
        // 0x9C, whose top bit is the sign, giving -100.
        bits.put(g, 4);
        bits.put(++k < groups.size() ? 1 : 0, 1);
    }
}

TEST(Int32Cdp10, BitlengthFixedWidthWithNibbledBounds)
{
    // min -100 (0x9C in two groups), max -93 (0xA3): offsets of 3 bits.
    BitWriter bits;
    // Unlike the 9.x form, no bound widths follow the mode bit, since the nibbled numbers mark
    // their own end.
    bits.put(0, 1);
    PutNibbled(bits, {0xC, 0x9});
    PutNibbled(bits, {0x3, 0xA});
    for (uint32_t offset : {0u, 7u, 3u})
        bits.put(offset, 3);
    Decoded d = Decode10(PacketWriter().i32(3).u8(1).codeText(bits).bytes());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{-100, -93, -97}));
    EXPECT_TRUE(d.consumedAll);
}

TEST(Int32Cdp10, BitlengthVariableWidthRuns)
{
    BitWriter bits;
    // Deltas and runs are four bits wide in this grammar, so no field sizes are stored. Deltas of
    // 7 and -8 are the ones that continue.
    bits.put(1, 1);
    PutNibbled(bits, {0x4}); // mean 4
    // Width 0 + 7 (continues) + 2 = 9; a run of 2.
    bits.put(7, 4);
    bits.put(2, 4);
    bits.put(2, 4);
    // 200 needs nine signed bits, as eight end at 127. With the mean added, the two residuals give
    // 204 and -1.
    bits.put(200, 9);
    bits.put(static_cast<uint32_t>(-5) & 0x1FF, 9);
    // Width 9 - 9 = 0 (-8 continues, then -1); a run of 15 of which one value is still due.
    bits.put(static_cast<uint32_t>(-8) & 0xF, 4);
    bits.put(static_cast<uint32_t>(-1) & 0xF, 4);
    bits.put(15, 4);
    Decoded d = Decode10(PacketWriter().i32(3).u8(1).codeText(bits).bytes());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{204, -1, 4}));
}

TEST(Int32Cdp10, MoveToFrontReplaysTheWindow)
{
    // An offset of -1 takes the next new value; any other picks from the window, and the value
    // used moves to the front. After 10, 20 the window is {20, 10}; offset 0 gives 20, offset 1
    // gives 10 and leaves {10, 20}; the new 30 makes {30, 10, 20}, where offset 2 is 20.
    std::vector<uint8_t> bytes = PacketWriter().i32(6).u8(5).raw(NullPacket({10, 20, 30})).bytes();
    const std::vector<uint8_t> offsets = NullPacket({-1, -1, 0, 1, -1, 2});
    bytes.insert(bytes.end(), offsets.begin(), offsets.end());
    Decoded d = Decode10(bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.values, (std::vector<int32_t>{10, 20, 20, 10, 30, 20}));
    EXPECT_TRUE(d.consumedAll);
    // The same bytes mean nothing to a 9.x reader.
    EXPECT_FALSE(Decode(bytes).ok);
}

TEST(Int32Cdp10, OutOfBandValuesOnlyWithAnEscape)
{
    // Without an escape in the table, a 10.x packet ends after its probability context. A reader
    // that still expected an out-of-band count would run off the end.
    const std::vector<TestEntry> plain = {{false, 1, 3}, {false, 9, 1}};
    Decoded none = Decode10(ArithmeticPacket(plain, {0, 1, 0, 0}, {}, true));
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.values, (std::vector<int32_t>{1, 9, 1, 1}));
    EXPECT_TRUE(none.consumedAll);

    const std::vector<TestEntry> escaping = {{false, 1, 3}, {true, 0, 1}};
    Decoded nested = Decode10(ArithmeticPacket(escaping, {1, 0, 1}, {-7, 8}, true));
    ASSERT_TRUE(nested.ok) << nested.error;
    EXPECT_EQ(nested.values, (std::vector<int32_t>{-7, 1, 8}));
    EXPECT_TRUE(nested.consumedAll);

    Decoded raw = Decode10(ArithmeticPacket(escaping, {1, 0, 1}, {-7, 8}, true, true),
                           PacketFormat{FormatGeneration::V10, true});
    ASSERT_TRUE(raw.ok) << raw.error;
    EXPECT_EQ(raw.values, (std::vector<int32_t>{-7, 1, 8}));
    EXPECT_TRUE(raw.consumedAll);
}

TEST(Int32Cdp10, RefusesBrokenMoveToFront)
{
    // Each pair holds the new values and then the offsets, under a packet count of 2.
    const std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> cases = {
        {{10}, {-1, 1}},     // offset past the window
        {{10}, {-1, -1}},    // new values run out
        {{10, 20}, {-1, 0}}, // new values left over
        {{10}, {-1}},        // fewer offsets than values
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = PacketWriter().i32(2).u8(5).raw(NullPacket(c.first)).bytes();
        const std::vector<uint8_t> offsets = NullPacket(c.second);
        bytes.insert(bytes.end(), offsets.begin(), offsets.end());
        EXPECT_FALSE(Decode10(bytes).ok);
    }
}

} // namespace
} // namespace v9
} // namespace jt
