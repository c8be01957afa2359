#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "tests/format/v9/ElementWriter.h"

#include "tests/support/FuzzSeed.h"

#include <gtest/gtest.h>

namespace jt
{
namespace v9
{
namespace
{

using testing::TriStripBody;
using testing::Vec3;

TriStripBody TwoTriangles()
{
    TriStripBody body;
    body.streams = testing::SeparateTriangles(2);
    body.coordinates = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    body.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    return body;
}

struct Result
{
    bool ok = false;
    std::string error;
    TriStripSetLod lod;
    bool consumedAll = false;
};

Result Read(const std::vector<uint8_t>& bytes, FormatGeneration generation = FormatGeneration::V9)
{
    Result r;
    ByteReader in(bytes.data(), bytes.size());
    DecodeBudget budget;
    r.ok = ReadTriStripSetLod(in, generation, r.lod, r.error, budget);
    r.consumedAll = in.atEnd();
    return r;
}

// Seeds of the shape-LOD fuzz target (a selector byte, then one element): strips whose
// composite hash is 0, so that mutated topology is decoded rather than refused by the hash.
TEST(TriStripSetLod, FuzzSeeds)
{
    TriStripBody body = TwoTriangles();
    body.zeroHash = true;
    const std::vector<uint8_t> element = testing::WriteTriStripBody(body);
    Result r = Read(element);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.consumedAll);
    std::vector<uint8_t> seed{0x00}; // tri-strip set, 9.x, little-endian
    seed.insert(seed.end(), element.begin(), element.end());
    CheckFuzzSeed("fuzz/v9_shape_lod", "tristrips_zero_hash.bin", seed);
}

TEST(TriStripSetLod, ReadsBothLayoutsIntoAShape)
{
    for (bool v2Tail : {false, true})
    {
        TriStripBody body = TwoTriangles();
        body.v2Tail = v2Tail;
        Result r = Read(testing::WriteTriStripBody(body));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.consumedAll);
        EXPECT_EQ(r.lod.topologicalVertices, 6);
        EXPECT_EQ(r.lod.vertexAttributes, 6);

        Shape shape;
        std::string error;
        ASSERT_TRUE(BuildTriangleShape(r.lod, shape, error)) << error;
        EXPECT_EQ(shape.kind, Shape::Kind::TriStripSet);
        EXPECT_EQ(shape.normalBinding, 1);
        ASSERT_EQ(shape.sets.size(), 2u);
        EXPECT_EQ(shape.sets[1].vertices, (std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1, 1}));
        EXPECT_EQ(shape.sets[1].normals, (std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1}));
        EXPECT_TRUE(shape.sets[0].colours.empty());
    }
}

TEST(TriStripSetLod, RefusesInconsistentElements)
{
    struct Case
    {
        const char* what;
        void (*mutate)(TriStripBody&);
    };
    const std::vector<Case> cases = {
        {"auxiliary fields", [](TriStripBody& b) { b.tailBindings |= uint64_t(1) << 63; }},
        {"unknown binding bit", [](TriStripBody& b) { b.bindings |= 0x80; }},
        {"records without coordinates", [](TriStripBody& b) { b.bindings = 0x08; }},
        {"more coordinates than faces", [](TriStripBody& b) { b.coordinates.push_back({}); }},
        {"fewer normals than records", [](TriStripBody& b) { b.normals.pop_back(); }},
        {"fewer records than the masks need",
         [](TriStripBody& b)
         {
             b.bindings = b.tailBindings = 0x02;
             b.attributeCount = 5;
         }},
        {"corrupt topology", [](TriStripBody& b) { b.streams.vertexValences.pop_back(); }},
        {"wrong composite hash", [](TriStripBody& b) { b.correctHash = false; }},
    };
    for (const Case& c : cases)
    {
        TriStripBody body = TwoTriangles();
        c.mutate(body);
        Result r = Read(testing::WriteTriStripBody(body));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find("offset"), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(TriStripSetLod, LosslessArraysMustMatchTheirHash)
{
    std::vector<uint8_t> bytes = testing::WriteTriStripBody(TwoTriangles());
    // The normal hash sits 16 bytes before the end: hash, V2 tail (10), element version (2).
    bytes[bytes.size() - 16] ^= 1;
    Result r = Read(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("hash"), std::string::npos) << r.error;
}

TEST(TriStripSetLod, EveryTruncationFailsCleanly)
{
    const std::vector<uint8_t> bytes = testing::WriteTriStripBody(TwoTriangles());
    for (size_t size = 0; size + 1 < bytes.size(); ++size)
    {
        // Without its V2 tail the body is a valid 9.0 body.
        if (size == bytes.size() - 10)
            continue;
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
        EXPECT_FALSE(Read(cut).ok) << size;
    }
}

TEST(TriStripSetLod, Jt10TopologyMustBeNested)
{
    testing::PacketWriter w;
    w.u8(1).u8(1).u64(0x0A);
    // A nested element of another type (the compressed LOD data of polylines) where the
    // topologically compressed one belongs.
    w.i32(21 + 6).u32(0x11c12d32).i16(0x38f9).i16(0x45ba);
    for (uint8_t b : {0x93, 0xba, 0x66, 0xf9, 0xd5, 0x38, 0xdd, 0xfb})
        w.u8(b);
    w.u8(9).i32(1).u8(1).u32(7).u8(1).u8(1);
    Result r = Read(w.bytes(), FormatGeneration::V10);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nested"), std::string::npos) << r.error;
}

} // namespace
} // namespace v9
} // namespace jt
