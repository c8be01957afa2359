#include "platform/jtk/format/v9/PrimitiveListLod.h"
#include "tests/format/v9/ElementWriter.h"

#include "tests/support/FuzzSeed.h"

#include <gtest/gtest.h>

namespace jt
{
namespace v9
{
namespace
{

using testing::PacketWriter;
using testing::Vec3;

struct ListBody
{
    PrimitiveListLod::Kind kind = PrimitiveListLod::Kind::Polyline;
    std::vector<int32_t> primitives;
    std::vector<int32_t> vertices; // record numbers
    std::vector<int32_t> runs;     // records per unique coordinate
    std::vector<Vec3> coordinates;
    std::vector<std::vector<float>> colours; // per component, one value per record
    Predictor colourPredictor = Predictor::Lag1;
};

std::vector<uint8_t> Write(const ListBody& b)
{
    const bool polyline = b.kind == PrimitiveListLod::Kind::Polyline;
    const uint64_t bindings = b.colours.empty() ? 0x02 : 0x12;
    PacketWriter w;
    w.i16(1).i16(1).u64(bindings).i16(2).i32(9).i16(2);
    if (polyline)
        w.i32(1);
    w.i32(static_cast<int32_t>(b.primitives.size())).i32(static_cast<int32_t>(b.vertices.size()));
    if (polyline)
        w.raw(testing::FixedWidthPacket({0}));
    w.raw(testing::FixedWidthPacket(b.primitives)).raw(testing::FixedWidthPacket(b.vertices));
    int32_t records = 0;
    for (int32_t run : b.runs)
        records += run;
    w.u32(0).u64(bindings).u8(0).u8(0).u8(0).u8(0).i32(records);
    w.i32(static_cast<int32_t>(b.runs.size())).raw(testing::FixedWidthPacket(b.runs)).u32(0);
    testing::WriteLosslessCoordinates(w, b.coordinates);
    if (!b.colours.empty())
    {
        w.i32(records).u8(static_cast<uint8_t>(b.colours.size())).u8(0);
        testing::WriteLossless(w, b.colours, b.colourPredictor);
    }
    w.i16(1).u64(bindings).i16(1);
    return w.bytes();
}

bool Read(const std::vector<uint8_t>& bytes, PrimitiveListLod::Kind kind, Shape& shape,
          std::string& error)
{
    ByteReader in(bytes.data(), bytes.size());
    PrimitiveListLod lod;
    DecodeBudget budget;
    return ReadPrimitiveListLod(in, kind, lod, error, budget) && in.atEnd() &&
           BuildPrimitiveShape(lod, shape, error);
}

// Two polylines over four coordinates; coordinate 1 carries two records of different colour.
ListBody TwoPolylines()
{
    ListBody b;
    b.primitives = {0, 3, 5};
    b.vertices = {0, 1, 3, 2, 4};
    b.runs = {1, 2, 1, 1};
    b.coordinates = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    b.colours = {{0.0f, 0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}};
    return b;
}

TEST(PrimitiveListLod, PolylinesShareCoordinatesBetweenRecords)
{
    // The colour predictor is not settled by the format; the stored hash tells them apart.
    for (Predictor predictor : {Predictor::Lag1, Predictor::Null})
    {
        ListBody body = TwoPolylines();
        body.colourPredictor = predictor;
        Shape shape;
        std::string error;
        ASSERT_TRUE(Read(Write(body), body.kind, shape, error)) << error;
        EXPECT_EQ(shape.kind, Shape::Kind::LineStripSet);
        EXPECT_EQ(shape.colourBinding, 1);
        ASSERT_EQ(shape.sets.size(), 2u);
        EXPECT_EQ(shape.sets[0].vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
        EXPECT_EQ(shape.sets[1].vertices, (std::vector<float>{1, 0, 0, 0, 1, 0}));
        EXPECT_EQ(shape.sets[1].colours, (std::vector<float>{0.2f, 1, 0.5f, 0.4f, 1, 0.5f}));
    }
}

TEST(PrimitiveListLod, PointsWithoutPrimitiveListFormOneRun)
{
    ListBody body;
    body.kind = PrimitiveListLod::Kind::Point;
    body.vertices = {2, 0, 1};
    body.runs = {1, 1, 1};
    body.coordinates = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    Shape shape;
    std::string error;
    ASSERT_TRUE(Read(Write(body), body.kind, shape, error)) << error;
    EXPECT_EQ(shape.kind, Shape::Kind::PointSet);
    ASSERT_EQ(shape.sets.size(), 1u);
    EXPECT_EQ(shape.sets[0].vertices, (std::vector<float>{7, 8, 9, 1, 2, 3, 4, 5, 6}));
}

// Seeds of the shape-LOD fuzz target (a selector byte, then one element): coloured polylines
// and points.
TEST(PrimitiveListLod, FuzzSeeds)
{
    ListBody points;
    points.kind = PrimitiveListLod::Kind::Point;
    points.vertices = {2, 0, 1};
    points.runs = {1, 1, 1};
    points.coordinates = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    points.colours = {{0.1f, 0.2f, 0.3f}, {1, 1, 1}, {0, 0.5f, 1}};
    const struct
    {
        const char* name;
        uint8_t selector; // primitive lists, 9.x, little-endian; bit 0 picks points
        ListBody body;
    } seeds[] = {{"polylines_coloured.bin", 0x02, TwoPolylines()},
                 {"points_coloured.bin", 0x03, points}};
    for (const auto& s : seeds)
    {
        const std::vector<uint8_t> element = Write(s.body);
        Shape shape;
        std::string error;
        ASSERT_TRUE(Read(element, s.body.kind, shape, error)) << s.name << ": " << error;
        std::vector<uint8_t> seed{s.selector};
        seed.insert(seed.end(), element.begin(), element.end());
        CheckFuzzSeed("fuzz/v9_shape_lod", s.name, seed);
    }
}

// The writer's elements read back in both generations; a 9.x element is no 10.x element.
TEST(PrimitiveListLod, WrittenElementsReadBackInBothGenerations)
{
    PrimitiveListLod lod;
    lod.kind = PrimitiveListLod::Kind::Polyline;
    lod.bindings = 0x02 | 0x10; // coordinates, RGB colours
    lod.faceGroups = {0};
    lod.primitives = {0, 3, 5};
    lod.vertexRecords = {0, 2, 3, 1, 3};
    lod.recordCount = 4;
    lod.recordStarts = {0, 2, 3, 4}; // records 0 and 1 share coordinate 0
    lod.arrays.coordinates = {0, 0, 0, 1, 0, 0, 1, 1, 0.5f};
    lod.arrays.colourSize = 3;
    lod.arrays.colours = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f};
    const std::vector<std::vector<float>> expected = {{0, 0, 0, 1, 0, 0, 1, 1, 0.5f},
                                                      {0, 0, 0, 1, 1, 0.5f}};
    for (FormatGeneration generation : {FormatGeneration::V9, FormatGeneration::V10})
    {
        ByteWriter w;
        std::string error;
        ASSERT_TRUE(WritePrimitiveListLod(w, generation, lod, VertexQuantization{}, error))
            << error;
        const std::vector<uint8_t> bytes = w.take();
        ByteReader in(bytes.data(), bytes.size());
        PrimitiveListLod back;
        DecodeBudget budget;
        ASSERT_TRUE(ReadPrimitiveListLod(in, generation, lod.kind, back, error, budget)) << error;
        EXPECT_TRUE(in.atEnd());
        Shape shape;
        ASSERT_TRUE(BuildPrimitiveShape(back, shape, error)) << error;
        ASSERT_EQ(shape.sets.size(), 2u);
        EXPECT_EQ(shape.sets[0].vertices, expected[0]);
        EXPECT_EQ(shape.sets[1].vertices, expected[1]);
        EXPECT_EQ(shape.sets[1].colours, (std::vector<float>{0, 1, 0, 0.5f, 0.5f, 0.5f}));

        const FormatGeneration other =
            generation == FormatGeneration::V9 ? FormatGeneration::V10 : FormatGeneration::V9;
        ByteReader wrong(bytes.data(), bytes.size());
        EXPECT_FALSE(ReadPrimitiveListLod(wrong, other, lod.kind, back, error, budget));
    }
}

TEST(PrimitiveListLod, RefusesListsThatPointOutside)
{
    struct Case
    {
        const char* what;
        void (*mutate)(ListBody&);
    };
    const std::vector<Case> cases = {
        {"record past the runs", [](ListBody& b) { b.vertices[1] = 5; }},
        {"negative record", [](ListBody& b) { b.vertices[0] = -1; }},
        {"primitives out of order",
         [](ListBody& b) {
             b.primitives = {0, 4, 3};
         }},
        {"primitive past the vertices",
         [](ListBody& b) {
             b.primitives = {0, 9};
         }},
        {"runs not covering the records", [](ListBody& b) { b.runs[0] = -1; }},
        {"fewer coordinates than runs", [](ListBody& b) { b.coordinates.pop_back(); }},
    };
    for (const Case& c : cases)
    {
        ListBody body = TwoPolylines();
        c.mutate(body);
        Shape shape;
        std::string error;
        EXPECT_FALSE(Read(Write(body), body.kind, shape, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
} // namespace v9
} // namespace jt
