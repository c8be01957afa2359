#include "platform/jtk/format/v9/VertexArrays.h"
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/v9/WordHash.h"
#include "tests/format/v9/ElementWriter.h"
#include "tests/support/FuzzSeed.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jt
{
namespace v9
{
namespace
{

using testing::FixedWidthPacket;
using testing::PacketWriter;

uint32_t ChainCodes(const std::vector<std::vector<int32_t>>& arrays)
{
    uint32_t hash = 0;
    for (const std::vector<int32_t>& a : arrays)
        hash = HashWords(reinterpret_cast<const uint32_t*>(a.data()), a.size(), hash);
    return hash;
}

// Lag1 residuals of short arrays (four values or fewer) are the values themselves.
void WriteCodes(PacketWriter& w, const std::vector<std::vector<int32_t>>& arrays, bool goodHash)
{
    for (const std::vector<int32_t>& a : arrays)
        w.raw(FixedWidthPacket(a));
    w.u32(ChainCodes(arrays) ^ (goodHash ? 0u : 1u));
}

struct Read
{
    bool ok = false;
    std::string error;
    VertexArrays arrays;
    bool consumedAll = false;
};

Read Decode(const std::vector<uint8_t>& bytes, uint64_t bindingBits)
{
    Read r;
    ByteReader in(bytes.data(), bytes.size());
    DecodeBudget budget;
    r.ok = ReadVertexArrays(in, FormatGeneration::V9, bindingBits, r.arrays, r.error, budget);
    r.consumedAll = in.atEnd();
    return r;
}

std::vector<uint8_t> QuantisedCoordinates(bool goodHash)
{
    PacketWriter w;
    w.i32(3).u8(3);
    w.f32(-1).f32(1).u8(8).f32(0).f32(10).u8(4).f32(5).f32(5).u8(2);
    WriteCodes(w, {{0, 255, 51}, {0, 15, 3}, {0, 1, 3}}, goodHash);
    return w.bytes();
}

TEST(VertexArrays, QuantisedCoordinatesSpanTheirRanges)
{
    Read r = Decode(QuantisedCoordinates(true), bindings::kCoordinates);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.consumedAll);
    ASSERT_EQ(r.arrays.coordinateCount(), 3u);
    EXPECT_FLOAT_EQ(r.arrays.coordinates[0], -1.0f);
    EXPECT_FLOAT_EQ(r.arrays.coordinates[3], 1.0f);
    EXPECT_FLOAT_EQ(r.arrays.coordinates[4], 10.0f);
    EXPECT_FLOAT_EQ(r.arrays.coordinates[7], 2.0f);
    EXPECT_FLOAT_EQ(r.arrays.coordinates[8], 5.0f); // min = max
    EXPECT_FALSE(Decode(QuantisedCoordinates(false), bindings::kCoordinates).ok);
}

// The octant's bits give the signs of x, y and z; every code lands on the unit sphere.
TEST(VertexArrays, QuantisedNormalsAreSignedUnitVectors)
{
    PacketWriter w;
    w.i32(4).u8(3).u8(6);
    WriteCodes(w, {{0, 1, 4, 5}, {7, 0, 5, 2}, {0, 17, 40, 63}, {0, 9, 30, 64}}, true);
    Read r = Decode(w.bytes(), bindings::kNormals);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.arrays.normalCount(), 4u);
    const int octants[4] = {7, 0, 5, 2};
    for (size_t i = 0; i < 4; ++i)
    {
        const float* n = &r.arrays.normals[3 * i];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5) << i;
        for (int c = 0; c < 3; ++c)
        {
            const bool positive = (octants[i] & (4 >> c)) != 0;
            EXPECT_TRUE(positive ? n[c] >= 0 : n[c] <= 0) << i << "," << c;
        }
    }
}

TEST(VertexArrays, HsvColoursBecomeRgb)
{
    PacketWriter w;
    w.i32(3).u8(3).u8(8).u8(1); // three records, RGB, quantised, HSV
    w.u8(8).u8(8).u8(8).u8(8);
    // Hue 0, 2 and 4 of the six sectors (codes of 255 steps), full saturation and value.
    WriteCodes(w, {{0, 85, 170}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}, true);
    Read r = Decode(w.bytes(), 0x10);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.arrays.colourSize, 3);
    const std::vector<float> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(r.arrays.colours.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(r.arrays.colours[i], expected[i], 1e-5) << i;
}

// Where the format leaves the predictor and the hash of lossless texture coordinates open,
// both readings decode, the hash telling them apart when it is there.
TEST(VertexArrays, LosslessTextureCoordinatesInEitherReading)
{
    const std::vector<std::vector<float>> uv = {{0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                                                {1.0f, 0.5f, 0.25f, 0.125f, 0.0f}};
    for (Predictor predictor : {Predictor::Null, Predictor::Lag1})
    {
        for (bool withHash : {true, false})
        {
            if (predictor == Predictor::Lag1 && !withHash)
                continue; // without a hash only the preferred reading is possible
            PacketWriter w;
            w.i32(5).u8(2).u8(0);
            testing::WriteLossless(w, uv, predictor, withHash);
            Read r = Decode(w.bytes(), bindings::TextureChannel(0) & 0x300);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_TRUE(r.consumedAll);
            EXPECT_EQ(r.arrays.texSize[0], 2);
            ASSERT_EQ(r.arrays.texCoords[0].size(), 10u);
            EXPECT_EQ(r.arrays.texCoords[0][2], 0.25f);
            EXPECT_EQ(r.arrays.texCoords[0][7], 0.125f);
        }
    }
}

// A seed of the shape-LOD fuzz target (a selector byte, then one element): every array the
// target's bindings name, among them colours and texture coordinates.
TEST(VertexArrays, FuzzSeed)
{
    PacketWriter w;
    w.raw(QuantisedCoordinates(true));
    w.i32(4).u8(3).u8(6);
    WriteCodes(w, {{0, 1, 4, 5}, {7, 0, 5, 2}, {0, 17, 40, 63}, {0, 9, 30, 64}}, true);
    w.i32(3).u8(3).u8(8).u8(1).u8(8).u8(8).u8(8).u8(8);
    WriteCodes(w, {{0, 85, 170}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}, true);
    w.i32(3).u8(2).u8(0);
    testing::WriteLossless(w, {{0.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.0f}}, Predictor::Null, true);
    w.i32(3).raw(FixedWidthPacket({0, 1, 0}));
    // What the target asks for with selector bit 0x40: the low bindings and texture channel 0.
    const uint64_t targetBindings = 0x7F | (uint64_t(0x40) << 2);
    Read r = Decode(w.bytes(), targetBindings);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.consumedAll);
    EXPECT_EQ(r.arrays.texCoords[0].size(), 6u);
    EXPECT_EQ(r.arrays.colours.size(), 9u);
    std::vector<uint8_t> seed{0x46}; // vertex arrays, 9.x, little-endian, with bit 0x40
    const std::vector<uint8_t> element = w.bytes();
    seed.insert(seed.end(), element.begin(), element.end());
    CheckFuzzSeed("fuzz/v9_shape_lod", "vertex_arrays_textured.bin", seed);
}

TEST(VertexArrays, RefusesBindingsItDoesNotKnow)
{
    const std::vector<uint8_t> bytes = QuantisedCoordinates(true);
    // (Bit 63, auxiliary fields, is no unknown binding: 9.x keeps those fields in the tail.)
    for (uint64_t bits : {uint64_t(0x82), uint64_t(0x02) | (uint64_t(1) << 62),
                          uint64_t(0x02) | (uint64_t(1) << 45)})
    {
        Read r = Decode(bytes, bits);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("bindings"), std::string::npos) << r.error;
    }
}

// A 10.x colour array of packed codes: the quantizer's fields side by side, the first in the
// highest bits, each as wide as its quantizer.
Read DecodeColours10(const std::vector<uint8_t>& head, const std::vector<int32_t>& codes)
{
    ByteWriter packet;
    EXPECT_TRUE(
        WriteVecI32(packet, PacketFormat{FormatGeneration::V10, false}, Predictor::Lag1, codes));
    std::vector<uint8_t> bytes = head;
    bytes.insert(bytes.end(), packet.bytes().begin(), packet.bytes().end());
    PacketWriter hash;
    hash.u32(HashWords(reinterpret_cast<const uint32_t*>(codes.data()), codes.size(), 0));
    bytes.insert(bytes.end(), hash.bytes().begin(), hash.bytes().end());
    Read r;
    ByteReader in(bytes.data(), bytes.size());
    DecodeBudget budget;
    r.ok =
        ReadVertexArrays(in, FormatGeneration::V10, bindings::kColours, r.arrays, r.error, budget);
    r.consumedAll = in.atEnd();
    return r;
}

TEST(VertexArrays, QuantisedJt10ColoursArePackedHighestFieldFirst)
{
    {
        // HSV at eight bits each: hue 0, 2 and 4 of the six sectors, full saturation and value.
        PacketWriter w;
        w.i32(3).u8(3).u8(8).u8(1).u8(8).u8(8).u8(8).u8(8);
        const int32_t full = 0x00FFFFFF;
        Read r = DecodeColours10(w.bytes(), {full, (85 << 24) | full, int32_t(170u << 24) | full});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.consumedAll);
        const std::vector<float> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        ASSERT_EQ(r.arrays.colours.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(r.arrays.colours[i], expected[i], 1e-5) << i;
    }
    {
        // RGBA of uneven widths: red 3 bits, green 5, blue none (its minimum), alpha 1.
        PacketWriter w;
        w.i32(2).u8(4).u8(3).u8(0);
        w.f32(0).f32(1).u8(3).f32(0).f32(1).u8(5).f32(0.5f).f32(0.5f).u8(0).f32(0).f32(1).u8(1);
        Read r = DecodeColours10(w.bytes(), {(7 << 6) | (0 << 1) | 1, (0 << 6) | (31 << 1) | 0});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.arrays.colourSize, 4);
        const std::vector<float> expected = {1, 0, 0.5f, 1, 0, 1, 0.5f, 0};
        ASSERT_EQ(r.arrays.colours.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(r.arrays.colours[i], expected[i], 1e-6) << i;
    }
    {
        // Fields wider than one code in all are refused.
        PacketWriter w;
        w.i32(1).u8(3).u8(9).u8(1).u8(9).u8(8).u8(8).u8(8);
        Read r = DecodeColours10(w.bytes(), {0});
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("more than 32 bits"), std::string::npos) << r.error;
    }
}

} // namespace
} // namespace v9
} // namespace jt
