// Integer packets: predictors, the null and bitlength codecs, and Huffman and arithmetic
// packets built by hand (probability contexts, out-of-band values, escapes, two contexts).
#include "platform/jtk/format/codec/Int32Cdp.h"
#include "tests/format/reader/JtTestFile.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

using jt::Int32Predictor;

using jttest::ArithmeticEncoder;
using Bits = jttest::BitString;
using Entry = jttest::TableEntry;

void putContexts(jttest::ByteWriter& w, const std::vector<std::vector<Entry>>& tables,
                 int32_t minValue)
{
    jttest::PutContexts(w, tables, minValue);
}
void putNull(jttest::ByteWriter& w, const std::vector<int32_t>& values)
{
    jttest::PutNullPacket(w, values);
}
void putCodeText(jttest::ByteWriter& w, const Bits& code)
{
    jttest::PutCodeText(w, code);
}

bool decode(const std::vector<uint8_t>& bytes, Int32Predictor p, std::vector<int32_t>& out,
            std::string& error, bool little = true)
{
    jt::FieldReader in(bytes.data(), bytes.size(), little, "packet");
    jt::ReadBudget budget(1 << 20);
    bool ok = jt::ReadInt32Cdp(in, p, budget, out, "test packet");
    error = in.error();
    return ok;
}

TEST(Int32Predictor, RebuildsValuesFromResiduals)
{
    struct Case
    {
        Int32Predictor predictor;
        std::vector<int32_t> residuals, values;
    };
    const Case cases[] = {
        {Int32Predictor::Lag1, {5, 1, 2, 3}, {5, 1, 2, 3}}, // fewer than five: stored as is
        {Int32Predictor::Lag1, {1, 2, 3, 4, 1, -2}, {1, 2, 3, 4, 5, 3}},
        {Int32Predictor::Stride1, {0, 3, 6, 9, 0, 0, 1}, {0, 3, 6, 9, 12, 15, 19}},
        {Int32Predictor::StripIndex, {0, 1, 2, 3, 0, 0}, {0, 1, 2, 3, 4, 5}},       // small step
        {Int32Predictor::StripIndex, {0, 0, 100, 0, 1, 0}, {0, 0, 100, 0, 103, 0}}, // big step
        {Int32Predictor::Xor1, {1, 2, 3, 4, 4, 1}, {1, 2, 3, 4, 0, 1}},
        {Int32Predictor::Null, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {Int32Predictor::Lag1,
         {INT32_MAX, 0, 0, INT32_MAX, 1},
         {INT32_MAX, 0, 0, INT32_MAX, INT32_MIN}},
    };
    for (const auto& c : cases)
    {
        std::vector<int32_t> v = c.residuals;
        jt::UnpackResiduals(c.predictor, v);
        EXPECT_EQ(v, c.values) << "predictor " << static_cast<int>(c.predictor);
    }
}

TEST(Bitlength, DecodesWhatTheEncoderWrites)
{
    const std::vector<std::vector<int32_t>> cases = {
        {},
        {0, 0, 0, 0, 0, 0, 0},
        {INT32_MAX},
        {INT32_MIN, INT32_MAX, -1},
        {1, -300, 2, 70000, 0, -1, 5, -5},
    };
    for (const auto& values : cases)
    {
        auto [bits, words] = jttest::EncodeBitlength(values);
        jttest::ByteWriter w;
        w.u8(1);
        w.i32(bits);
        w.i32(static_cast<int32_t>(values.size()));
        w.i32(static_cast<int32_t>(words.size()));
        for (uint32_t x : words)
            w.u32(x);
        std::vector<int32_t> out;
        std::string error;
        ASSERT_TRUE(decode(w.bytes, Int32Predictor::Null, out, error)) << error;
        EXPECT_EQ(out, values);
    }
}

TEST(Bitlength, WorkedExampleAndSpareWidth)
{
    // [0, 5, 5, -1, 0] in 22 bits: 0 1110 0101 0 0101 101 11 101.
    const std::vector<uint8_t> packet = {0x01, 22, 0, 0, 0,    5,    0,    0,   0,
                                         1,    0,  0, 0, 0x00, 0xF4, 0x96, 0x72};
    std::vector<int32_t> out;
    std::string error;
    ASSERT_TRUE(decode(packet, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, (std::vector<int32_t>{0, 5, 5, -1, 0}));
    // An encoder may keep a wider field than needed: the last 0 at width 2 ("0" + "00").
    std::vector<uint8_t> spare = packet;
    spare[13] = 0x00, spare[14] = 0xE0, spare[15] = 0x96, spare[16] = 0x72;
    ASSERT_TRUE(decode(spare, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, (std::vector<int32_t>{0, 5, 5, -1, 0}));
}

TEST(Bitlength, RefusesInconsistentPackets)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"length beyond its words",
         {1, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "exceeds its 1 words"},
        {"more values than declared",
         {1, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "holds more than its 1 values"},
        {"fewer values than declared",
         {1, 6, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x64},
         "2 values instead of 3"},
        {"width beyond 32 bits",
         {1, 32, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "leaves 0..32 bits"},
        {"unknown codec", {7, 0, 0, 0, 0}, "unknown codec type 7"},
        {"negative null count", {0, 0xFF, 0xFF, 0xFF, 0xFF}, "negative"},
        {"null count beyond the bytes", {0, 0xFF, 0xFF, 0xFF, 0x7F}, "exceeds"},
    };
    for (const auto& c : cases)
    {
        std::vector<int32_t> out;
        std::string error;
        EXPECT_FALSE(decode(c.bytes, Int32Predictor::Null, out, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(NullCodec, ReadsWordsInTheFileByteOrder)
{
    for (bool little : {true, false})
    {
        jttest::ByteWriter w(little);
        putNull(w, {0, 3, 6, 9, 0, 0});
        std::vector<int32_t> out;
        std::string error;
        ASSERT_TRUE(decode(w.bytes, Int32Predictor::Stride1, out, error, little)) << error;
        EXPECT_EQ(out, (std::vector<int32_t>{0, 3, 6, 9, 12, 15}));
    }
}

// Table {A: 4, B: 2, C: 1, D: 1} in entry order. The producers' heap pairs C with D, then B
// with (C, D), then A with the rest, and bit 1 goes left: A = 1, B = 01, C = 001, D = 000. A
// first-in-first-out queue would pair differently.
TEST(Huffman, BuildsTheProducersTreeWithTiedCounts)
{
    jttest::ByteWriter w;
    w.u8(2);
    putContexts(w, {{{0, 4, 10, 0}, {1, 2, 20, 0}, {2, 1, 30, 0}, {3, 1, 40, 0}}}, 0);
    w.i32(0); // no out-of-band values
    Bits code;
    code.putString("1 01 001 000 1 000");
    w.i32(static_cast<int32_t>(code.bits.size()));
    w.i32(6);
    putCodeText(w, code);
    std::vector<int32_t> out;
    std::string error;
    ASSERT_TRUE(decode(w.bytes, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, (std::vector<int32_t>{10, 20, 30, 40, 10, 40}));
}

// Two contexts and out-of-band values: an escape in context 0 emits the next out-of-band
// value, an escape in context 1 emits nothing and switches back.
TEST(Huffman, TwoContextsWithEscapesAndOutOfBandValues)
{
    jttest::ByteWriter w;
    w.u8(2);
    // Context 0: {7 -> value 0, next 1 (occ 3)}, {escape, next 0 (occ 1)}: escape = 1, 7 = 0.
    // Context 1: {7, next 1 (occ 1)}, {escape, next 0 (occ 3)}: 7 = 1, escape = 0.
    putContexts(w, {{{7, 3, 0, 1}, {-2, 1, 0, 0}}, {{7, 1, 0, 1}, {-2, 3, 0, 0}}}, -5);
    w.i32(2);
    putNull(w, {1000, -1000});
    Bits code;
    // ctx0: escape -> 1000; ctx0: 7 -> 0 (to ctx1); ctx1: 7 -> 0; ctx1: escape -> nothing
    // (to ctx0); ctx0: escape -> -1000.
    code.putString("1 0 1 0 1");
    w.i32(static_cast<int32_t>(code.bits.size()));
    w.i32(4); // values
    w.i32(5); // symbols
    putCodeText(w, code);
    std::vector<int32_t> out;
    std::string error;
    ASSERT_TRUE(decode(w.bytes, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, (std::vector<int32_t>{1000, 0, 0, -1000}));
}

TEST(Huffman, EveryValueOutOfBand)
{
    jttest::ByteWriter w;
    w.u8(2);
    putContexts(w, {{{-2, 1, 0, 0}}}, 0);
    w.i32(3);
    putNull(w, {4, 5, 6});
    w.i32(0); // no code text
    w.i32(3);
    w.i32(0);
    std::vector<int32_t> out;
    std::string error;
    ASSERT_TRUE(decode(w.bytes, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, (std::vector<int32_t>{4, 5, 6}));
}

TEST(Huffman, EscapeWithoutOutOfBandValueIsAnError)
{
    jttest::ByteWriter w;
    w.u8(2);
    putContexts(w, {{{0, 1, 9, 0}, {-2, 1, 0, 0}}}, 0);
    w.i32(0);
    Bits code;
    code.putString("0 1"); // the escape first (the second of two tied leaves goes right)
    w.i32(2);
    w.i32(2);
    putCodeText(w, code);
    std::vector<int32_t> out;
    std::string error;
    EXPECT_FALSE(decode(w.bytes, Int32Predictor::Null, out, error));
    EXPECT_NE(error.find("out-of-band"), std::string::npos) << error;
}

TEST(Arithmetic, DecodesOneAndTwoContextPackets)
{
    // One context: {value 3 (occ 5), value -8 (occ 2), value 100 (occ 1)}.
    const std::vector<int> symbols = {0, 0, 1, 2, 0, 1, 0, 0, 2, 2, 0};
    const uint32_t cum[] = {0, 5, 7, 8};
    ArithmeticEncoder enc;
    for (int s : symbols)
        enc.encode(cum[s], cum[s + 1], 8);
    Bits code = enc.finish();
    jttest::ByteWriter w;
    w.u8(3);
    putContexts(w, {{{0, 5, 3, 0}, {1, 2, -8, 0}, {2, 1, 100, 0}}}, -8);
    w.i32(0);
    w.i32(static_cast<int32_t>(code.bits.size()));
    w.i32(static_cast<int32_t>(symbols.size()));
    putCodeText(w, code);
    std::vector<int32_t> out;
    std::string error;
    ASSERT_TRUE(decode(w.bytes, Int32Predictor::Null, out, error)) << error;
    const int32_t values[] = {3, -8, 100};
    std::vector<int32_t> expected;
    for (int s : symbols)
        expected.push_back(values[s]);
    EXPECT_EQ(out, expected);

    // Two contexts: a run of zeros stays in context 1 until its escape.
    // ctx0: {0 -> next 1 (occ 1)}, {escape (occ 1)}; ctx1: {0 -> next 1 (occ 6)}, {escape (occ 2)}.
    ArithmeticEncoder enc2;
    enc2.encode(1, 2, 2); // ctx0 escape -> OOB 77, stays in 0
    enc2.encode(0, 1, 2); // ctx0: 0, to ctx1
    enc2.encode(0, 6, 8); // ctx1: 0
    enc2.encode(0, 6, 8); // ctx1: 0
    enc2.encode(6, 8, 8); // ctx1: escape, nothing, to ctx0
    enc2.encode(1, 2, 2); // ctx0 escape -> OOB 88
    Bits code2 = enc2.finish();
    jttest::ByteWriter w2;
    w2.u8(3);
    putContexts(w2, {{{0, 1, 0, 1}, {-2, 1, 0, 0}}, {{0, 6, 0, 1}, {-2, 2, 0, 0}}}, 0);
    w2.i32(2);
    putNull(w2, {77, 88});
    w2.i32(static_cast<int32_t>(code2.bits.size()));
    w2.i32(5);
    w2.i32(6);
    putCodeText(w2, code2);
    ASSERT_TRUE(decode(w2.bytes, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, (std::vector<int32_t>{77, 0, 0, 0, 88}));
}

TEST(Arithmetic, BoundsHostileSymbolCounts)
{
    // A one-entry table decodes without spending bits; a huge count must not spin.
    jttest::ByteWriter w;
    w.u8(3);
    putContexts(w, {{{0, 1, 5, 0}}}, 0);
    w.i32(0);
    w.i32(0);
    w.i32(INT32_MAX);
    w.i32(0);
    std::vector<int32_t> out;
    std::string error;
    EXPECT_FALSE(decode(w.bytes, Int32Predictor::Null, out, error));
    EXPECT_NE(error.find("cannot come from"), std::string::npos) << error;
    // A modest count is fine: ten values of 5 from no code text at all.
    jttest::ByteWriter ok;
    ok.u8(3);
    putContexts(ok, {{{0, 1, 5, 0}}}, 0);
    ok.i32(0);
    ok.i32(0);
    ok.i32(10);
    ok.i32(0);
    ASSERT_TRUE(decode(ok.bytes, Int32Predictor::Null, out, error)) << error;
    EXPECT_EQ(out, std::vector<int32_t>(10, 5));
}

} // namespace
