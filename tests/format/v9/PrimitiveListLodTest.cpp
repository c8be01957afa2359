#include "platform/jtk/format/v9/PrimitiveListLod.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/ShapeLodElement.h"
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
    bool groups = true; // polygons: with a face group list (polylines always, points never)
    // Offset lists counted as other writers count them, without their closing entry (the face
    // group list then closes too: {0, primitives}).
    bool countsWithoutClosing = false;
    std::vector<uint8_t> tail; // after the V2 tail's bindings (auxiliary fields)
    uint64_t tailBindings = 0; // 0: the records' bindings
};

std::vector<uint8_t> Write(const ListBody& b)
{
    const bool groups = b.kind == PrimitiveListLod::Kind::Polyline ||
                        (b.kind == PrimitiveListLod::Kind::Polygon && b.groups);
    const uint64_t bindings = b.colours.empty() ? 0x02 : 0x12;
    const int32_t closing = b.countsWithoutClosing ? 1 : 0;
    const int32_t primitives = static_cast<int32_t>(b.primitives.size());
    PacketWriter w;
    w.i16(1).i16(1).u64(bindings).i16(2).i32(9).i16(2);
    if (groups)
        w.i32(1);
    w.i32(primitives - (primitives > 0 ? closing : 0)).i32(static_cast<int32_t>(b.vertices.size()));
    if (groups)
        w.raw(testing::FixedWidthPacket(b.countsWithoutClosing
                                            ? std::vector<int32_t>{0, primitives - 1}
                                            : std::vector<int32_t>{0}));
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
    w.i16(1).u64(b.tailBindings != 0 ? b.tailBindings : bindings).raw(b.tail).i16(1);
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

TEST(PrimitiveListLod, OffsetListsCountWithOrWithoutTheirClosingEntry)
{
    for (bool withoutClosing : {false, true})
    {
        ListBody body = TwoPolylines();
        body.countsWithoutClosing = withoutClosing;
        Shape shape;
        std::string error;
        ASSERT_TRUE(Read(Write(body), body.kind, shape, error)) << withoutClosing << ": " << error;
        ASSERT_EQ(shape.sets.size(), 2u);
        EXPECT_EQ(shape.sets[1].vertices, (std::vector<float>{1, 0, 0, 0, 1, 0}));
    }
    // A count two short of the entries is neither.
    ListBody body = TwoPolylines();
    body.primitives = {0, 1, 3, 5};
    std::vector<uint8_t> bytes = Write(body);
    bytes[24] = 2; // the primitive count (after the 20 framing bytes and the group count)
    Shape shape;
    std::string error;
    EXPECT_FALSE(Read(bytes, body.kind, shape, error));
    EXPECT_NE(error.find("primitive list holds 4 entries"), std::string::npos) << error;
}

// A quad and a triangle over four coordinates; the triangle's records 1 and 4 are records of
// their own at the positions of records 0 and 3.
ListBody QuadAndTriangle()
{
    ListBody b;
    b.kind = PrimitiveListLod::Kind::Polygon;
    b.primitives = {0, 4, 7};
    b.vertices = {0, 2, 3, 5, 1, 5, 4};
    b.runs = {2, 1, 2, 1};
    b.coordinates = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    return b;
}

TEST(PolygonSetLod, Jt9ElementReadsWithOrWithoutFaceGroups)
{
    for (bool groups : {true, false})
    {
        for (bool withoutClosing : {false, true})
        {
            ListBody body = QuadAndTriangle();
            body.groups = groups;
            body.countsWithoutClosing = withoutClosing;
            Shape shape;
            std::string error;
            ASSERT_TRUE(Read(Write(body), body.kind, shape, error))
                << groups << withoutClosing << ": " << error;
            EXPECT_EQ(shape.kind, Shape::Kind::PolygonSet);
            ASSERT_EQ(shape.sets.size(), 2u);
            EXPECT_EQ(shape.sets[0].vertices,
                      (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
            EXPECT_EQ(shape.sets[1].vertices, (std::vector<float>{0, 0, 0, 0, 1, 0, 1, 1, 0}));
        }
    }
}

// Through the element dispatch of the shape reader, in the 10.x layout (the polyline's: the
// lists nested, Lag1 index lists, face groups always), as the writer lays it out.
TEST(PolygonSetLod, Jt10ElementBecomesAPolygonSetShape)
{
    PrimitiveListLod lod;
    lod.kind = PrimitiveListLod::Kind::Polygon;
    lod.bindings = 0x02 | 0x08; // coordinates, normals
    lod.faceGroups = {0, 2};
    lod.primitives = {0, 4, 7};
    lod.vertexRecords = {0, 1, 2, 3, 0, 3, 4};
    lod.recordCount = 5;
    lod.recordStarts = {0, 1, 2, 3, 4, 5};
    lod.arrays.coordinates = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 3, 0};
    lod.arrays.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    ByteWriter w;
    std::string error;
    ASSERT_TRUE(WritePrimitiveListLod(w, FormatGeneration::V10, lod, VertexQuantization{}, error))
        << error;
    const std::vector<uint8_t> bytes = w.take();
    ByteReader in(bytes.data(), bytes.size());
    Shape shape;
    std::string note = "stale";
    ASSERT_TRUE(ReadShapeLodElement(types::kPolygonSetShapeLOD, in, FormatGeneration::V10, shape,
                                    error, UINT64_MAX, &note))
        << error;
    EXPECT_TRUE(note.empty()) << note;
    EXPECT_EQ(shape.kind, Shape::Kind::PolygonSet);
    EXPECT_EQ(shape.normalBinding, 1);
    ASSERT_EQ(shape.sets.size(), 2u);
    EXPECT_EQ(shape.sets[0].vertices, (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}));
    EXPECT_EQ(shape.sets[1].vertices, (std::vector<float>{0, 0, 0, 0, 2, 0, 1, 3, 0}));
    EXPECT_EQ(shape.sets[1].normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // A 9.x reading of the same bytes fails cleanly.
    ByteReader again(bytes.data(), bytes.size());
    EXPECT_FALSE(
        ReadShapeLodElement(types::kPolygonSetShapeLOD, again, FormatGeneration::V9, shape, error));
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
                 {"points_coloured.bin", 0x03, points},
                 // through the element dispatch (0x20), polygon set (3 << 1), 9.x
                 {"polygons_9x.bin", 0x26, QuadAndTriangle()}};
    for (const auto& s : seeds)
    {
        const std::vector<uint8_t> element = Write(s.body);
        Shape shape;
        std::string error;
        ASSERT_TRUE(Read(element, s.body.kind, shape, error)) << s.name << ": " << error;
        ASSERT_FALSE(shape.sets.empty()) << s.name;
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
    lod.faceGroups = {0, 2};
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
        // The counts leave out the offset lists' closing entries, as other writers count them:
        // one face group, two polylines, five vertices.
        const size_t counts = generation == FormatGeneration::V9 ? 20 : 10 + 25 + 6;
        ByteReader fields(bytes.data(), bytes.size());
        fields.seek(counts);
        int32_t groups = 0, primitives = 0, vertices = 0;
        ASSERT_TRUE(fields.readI32(groups) && fields.readI32(primitives) &&
                    fields.readI32(vertices));
        EXPECT_EQ(std::vector<int32_t>({groups, primitives, vertices}),
                  std::vector<int32_t>({1, 2, 5}));
        ByteReader in(bytes.data(), bytes.size());
        PrimitiveListLod back;
        DecodeBudget budget;
        ASSERT_TRUE(ReadPrimitiveListLod(in, generation, lod.kind, back, error, budget)) << error;
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back.faceGroups, lod.faceGroups);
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
