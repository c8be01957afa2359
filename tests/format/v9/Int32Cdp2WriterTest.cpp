#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

namespace jt
{
namespace v9
{
namespace
{

std::vector<uint8_t> Packet(const PacketFormat& format, Predictor predictor,
                            const std::vector<int32_t>& values)
{
    ByteWriter w;
    EXPECT_TRUE(WriteVecI32(w, format, predictor, values));
    return w.take();
}

std::vector<int32_t> ReadBack(const std::vector<uint8_t>& bytes, const PacketFormat& format,
                              Predictor predictor, size_t& left)
{
    ByteReader in(bytes.data(), bytes.size());
    std::vector<int32_t> out;
    std::string error;
    DecodeBudget budget;
    EXPECT_TRUE(ReadVecI32(in, format, predictor, out, error, budget)) << error;
    left = in.remaining();
    return out;
}

TEST(Int32Cdp2Writer, PacketsReadBackInBothGenerations)
{
    std::mt19937 rng(7);
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    auto random = [&](size_t n, int32_t lo, int32_t hi)
    {
        std::uniform_int_distribution<int32_t> d(lo, hi);
        std::vector<int32_t> v(n);
        for (int32_t& x : v)
            x = d(rng);
        return v;
    };
    // Mostly one value, now and then far off: what valences and split symbols look like.
    std::vector<int32_t> skewed(500, 3);
    for (size_t i = 0; i < skewed.size(); i += 37)
        skewed[i] = 40 + static_cast<int32_t>(i % 7);
    const struct
    {
        const char* name;
        std::vector<int32_t> values;
    } cases[] = {
        {"empty", {}},
        {"one zero", {0}},
        {"constant", std::vector<int32_t>(100, -5)},
        {"small range", random(300, 0, 7)},
        {"negative range", random(300, -1000, -900)},
        {"full range", random(300, kMin, kMax)},
        {"extremes", {kMin, kMax, 0, -1, kMax, kMin}},
        {"skewed", skewed},
        {"float bit patterns", random(200, 0x3F000000, 0x40800000)},
    };
    for (v9::FormatGeneration generation : {FormatGeneration::V9, FormatGeneration::V10})
    {
        const PacketFormat format{generation, false};
        for (const auto& c : cases)
        {
            for (Predictor predictor : {Predictor::Null, Predictor::Lag1})
            {
                const std::vector<uint8_t> bytes = Packet(format, predictor, c.values);
                size_t left = 1;
                EXPECT_EQ(ReadBack(bytes, format, predictor, left), c.values)
                    << c.name << (generation == FormatGeneration::V10 ? " (10.x)" : " (9.x)");
                EXPECT_EQ(left, 0u) << c.name;
            }
        }
    }
}

TEST(Int32Cdp2Writer, PicksTheShorterBitlengthForm)
{
    const PacketFormat format{FormatGeneration::V9, false};
    // 0..7 in fixed width: 1 mode bit, two 6-bit widths, min 0 in no bits, max 7 in 4 bits,
    // then 3 bits per value; the code text is padded to whole words.
    std::vector<int32_t> ramp;
    for (int i = 0; i < 64; ++i)
        ramp.push_back(i % 8);
    const size_t bits = 1 + 12 + 0 + 4 + 3 * 64;
    EXPECT_EQ(Packet(format, Predictor::Null, ramp).size(), 4 + 1 + 4 + 4 * ((bits + 31) / 32));

    // Mostly 3 with rare 60s: runs of zero-width residuals beat 6 bits per value (a quarter
    // of the fixed form is ample).
    std::vector<int32_t> skewed(1000, 3);
    skewed[100] = 60;
    skewed[700] = 60;
    EXPECT_LT(Packet(format, Predictor::Null, skewed).size(), 1000u * 6 / 8 / 4);
}

// Arrays of few values with a skewed spread (face degrees, normal octants) go out with the
// arithmetic codec, well under their entropy-free fixed width, and read back in both grammars.
TEST(Int32Cdp2Writer, FewSkewedValuesGoOutArithmeticallyCoded)
{
    std::mt19937 rng(11);
    std::discrete_distribution<int> pick({70, 10, 10, 5, 3, 2});
    std::vector<int32_t> degrees(20000);
    for (int32_t& d : degrees)
        d = 6 + (pick(rng) % 2 == 0 ? pick(rng) / 2 : -pick(rng) / 2);
    // a single value, and two values
    const std::vector<std::vector<int32_t>> arrays = {
        degrees, std::vector<int32_t>(5000, -7), {1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 2}};
    for (FormatGeneration generation : {FormatGeneration::V9, FormatGeneration::V10})
    {
        const PacketFormat format{generation, false};
        for (const std::vector<int32_t>& values : arrays)
        {
            const std::vector<uint8_t> bytes = Packet(format, Predictor::Null, values);
            size_t left = 1;
            EXPECT_EQ(ReadBack(bytes, format, Predictor::Null, left), values);
            EXPECT_EQ(left, 0u);
        }
        const std::vector<uint8_t> packed = Packet(format, Predictor::Null, degrees);
        ASSERT_GT(packed.size(), 4u);
        EXPECT_EQ(packed[4], 3) << "codec";
        // The degrees span 4..8: three bits each in the fixed form; their entropy is near 1.6.
        EXPECT_LT(packed.size(), degrees.size() * 2 / 8);
    }
}

// Fixed fields between packets, the packets large enough to be encoded side by side: the
// stream's bytes are those of writing everything in order, on any number of threads, in both
// byte orders.
TEST(Int32Cdp2Writer, AStreamWritesWhatWritingInOrderGives)
{
    std::mt19937 rng(11);
    std::vector<std::vector<int32_t>> arrays;
    for (size_t n : {size_t(0), size_t(5), size_t(70000), size_t(3), size_t(120000)})
    {
        std::vector<int32_t> a(n);
        for (int32_t& v : a)
            v = static_cast<int32_t>(rng() % (n > 10 ? 9 : 100000)) - 4;
        arrays.push_back(std::move(a));
    }
    for (const FormatGeneration generation : {FormatGeneration::V9, FormatGeneration::V10})
        for (const bool bigEndian : {false, true})
        {
            const PacketFormat format{generation, false};
            ByteWriter expected;
            expected.setBigEndian(bigEndian);
            expected.u8(0xAB);
            for (size_t k = 0; k < arrays.size(); ++k)
            {
                const Predictor p = k % 2 == 0 ? Predictor::Lag1 : Predictor::Null;
                ASSERT_TRUE(WriteVecI32(expected, format, p, arrays[k]));
                expected.i32(static_cast<int32_t>(k));
            }
            for (unsigned threads : {1u, 4u})
            {
                SetWorkerThreads(threads);
                PacketStream stream(format, bigEndian);
                stream.bytes().u8(0xAB);
                for (size_t k = 0; k < arrays.size(); ++k)
                {
                    const Predictor p = k % 2 == 0 ? Predictor::Lag1 : Predictor::Null;
                    ASSERT_TRUE(stream.vecI32(p, arrays[k]));
                    stream.bytes().i32(static_cast<int32_t>(k));
                }
                ByteWriter out;
                out.setBigEndian(bigEndian);
                out.u8(0x01);
                stream.finish(out);
                SetWorkerThreads(0);
                ASSERT_EQ(out.size(), expected.size() + 1);
                EXPECT_TRUE(std::equal(expected.bytes().begin(), expected.bytes().end(),
                                       out.bytes().begin() + 1))
                    << threads << " threads";
            }
        }
}

} // namespace
} // namespace v9
} // namespace jt
