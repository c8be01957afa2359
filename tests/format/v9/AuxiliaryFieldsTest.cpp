// Auxiliary vertex fields (bit 63 of the vertex bindings): read past in both generations, so the
// shape's geometry is kept and a note says what was left out; lists that do not fit the
// element are refused.
#include "platform/jtk/format/v9/AuxiliaryFields.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/PrimitiveListLod.h"
#include "platform/jtk/format/v9/ShapeLodElement.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "platform/jtk/format/v9/VertexArrays.h"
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
using testing::TriStripBody;

constexpr uint64_t kAux = uint64_t(1) << 63;

// An element read through the shape reader's dispatch.
struct ElementRead
{
    bool ok = false;
    std::string error, note;
    Shape shape;
};

ElementRead ReadElement(const Guid& type, FormatGeneration generation,
                        const std::vector<uint8_t>& bytes)
{
    ElementRead r;
    ByteReader in(bytes.data(), bytes.size());
    r.ok = ReadShapeLodElement(type, in, generation, r.shape, r.error, UINT64_MAX, &r.note);
    return r;
}

void FieldId(PacketWriter& w, uint8_t n)
{
    w.u32(0xa0b0c0d0u + n).i16(1).i16(2);
    for (uint8_t k = 0; k < 8; ++k)
        w.u8(static_cast<uint8_t>(k + n));
}

// A 9.x list of `fields` fields of three small packets each, the hash after every field or
// only after the last.
std::vector<uint8_t> Fields9(uint32_t fields, bool hashPerField)
{
    PacketWriter w;
    w.u32(fields);
    for (uint32_t f = 0; f < fields; ++f)
    {
        FieldId(w, static_cast<uint8_t>(f));
        w.u8(33); // one single-precision component
        w.raw(testing::FixedWidthPacket({127, 128, 126}))
            .raw(testing::FixedWidthPacket({0, 4096, 77}))
            .raw(testing::FixedWidthPacket({1, 2, 3}));
        if (hashPerField || f + 1 == fields)
            w.u32(0x1234u + f);
    }
    return w.bytes();
}

TriStripBody TwoTrianglesWith(const std::vector<uint8_t>& fields)
{
    TriStripBody body;
    body.streams = testing::SeparateTriangles(2);
    body.coordinates = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    body.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    body.bindings = 0x0A | kAux;
    body.tailBindings = 0x0A | kAux;
    body.afterTail = fields;
    return body;
}

TEST(AuxiliaryFields, Jt9MeshKeepsItsGeometry)
{
    const struct
    {
        uint32_t fields;
        bool hashPerField;
    } cases[] = {{0, true}, {1, true}, {3, true}, {3, false}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bytes =
            testing::WriteTriStripBody(TwoTrianglesWith(Fields9(c.fields, c.hashPerField)));
        ByteReader in(bytes.data(), bytes.size());
        TriStripSetLod lod;
        DecodeBudget budget;
        std::string error;
        ASSERT_TRUE(ReadTriStripSetLod(in, FormatGeneration::V9, lod, error, budget))
            << c.fields << " " << c.hashPerField << ": " << error;
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(lod.arrays.auxiliaryFields, c.fields);
        Shape shape;
        ASSERT_TRUE(BuildTriangleShape(lod, shape, error)) << error;
        ASSERT_EQ(shape.sets.size(), 2u);
        EXPECT_EQ(shape.sets[1].vertices, (std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1, 1}));
    }
}

TEST(AuxiliaryFields, ShapeReaderNotesWhatItLeftOut)
{
    const ElementRead r =
        ReadElement(types::kTriStripSetShapeLOD, FormatGeneration::V9,
                    testing::WriteTriStripBody(TwoTrianglesWith(Fields9(2, true))));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.shape.sets.size(), 2u);
    EXPECT_NE(r.note.find("2 auxiliary vertex field(s)"), std::string::npos) << r.note;
}

TEST(AuxiliaryFields, Jt9ListsThatDoNotFitTheElementAreRefused)
{
    std::vector<uint8_t> tooMany = Fields9(1, true);
    tooMany[0] = 200; // 200 fields in the bytes of one
    std::vector<uint8_t> cut = Fields9(2, true);
    cut.pop_back();
    std::vector<uint8_t> longer = Fields9(2, false);
    longer.push_back(0);
    std::vector<uint8_t> hugePacket = Fields9(1, true);
    hugePacket[21] = 0xFF; // the first packet's value count, 0x7FFFFF03 values
    hugePacket[22] = 0xFF;
    hugePacket[23] = 0xFF;
    hugePacket[24] = 0x7F;
    const struct
    {
        const char* what;
        std::vector<uint8_t> fields;
    } cases[] = {{"no list at all", {}},
                 {"more fields than bytes", tooMany},
                 {"a list cut short", cut},
                 {"a byte after the list", longer},
                 {"a packet beyond the budget", hugePacket}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bytes = testing::WriteTriStripBody(TwoTrianglesWith(c.fields));
        ByteReader in(bytes.data(), bytes.size());
        TriStripSetLod lod;
        DecodeBudget budget = DecodeBudget::ForElement(bytes.size());
        std::string error;
        EXPECT_FALSE(ReadTriStripSetLod(in, FormatGeneration::V9, lod, error, budget)) << c.what;
        EXPECT_NE(error.find("offset"), std::string::npos) << c.what << ": " << error;
    }
}

// JT 10: the fields follow the vertex flags inside the records; one byte (the element version)
// follows them.
struct Field10
{
    uint8_t type;
    uint8_t bits;  // 0: lossless words
    uint8_t steps; // packets (pairs of packets for wide values)
    bool wide;     // high-word packets follow the low-word ones
    bool hash;     // the field ends with a hash
};

std::vector<uint8_t> Fields10(const std::vector<Field10>& fields)
{
    ByteWriter w;
    const PacketFormat format{FormatGeneration::V10, false};
    w.u32(static_cast<uint32_t>(fields.size()));
    uint8_t n = 0;
    for (const Field10& f : fields)
    {
        PacketWriter id;
        FieldId(id, n++);
        for (uint8_t b : id.bytes())
            w.u8(b);
        w.u8(f.type);
        w.u8(0);
        w.u8(f.bits);
        w.u8(f.steps);
        if (f.bits != 0)
        {
            w.f32(-1.0f);
            w.f32(1.0f);
            w.u8(f.bits);
        }
        for (uint8_t s = 0; s < f.steps; ++s)
        {
            EXPECT_TRUE(
                WriteVecI32(w, format, Predictor::Null, {1, 2, 3, static_cast<int32_t>(s)}));
            if (f.wide)
            {
                EXPECT_TRUE(WriteVecI32(w, format, Predictor::Null, {9, 8, 7, 6}));
            }
        }
        if (f.hash)
            w.u32(0xfeedu);
    }
    return w.take();
}

struct Read10Result
{
    bool ok = false;
    std::string error;
    VertexArrays arrays;
    size_t left = 0;
};

Read10Result Read10(const std::vector<uint8_t>& fields)
{
    VertexArrays coordinates;
    coordinates.coordinates = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ByteWriter w;
    std::string error;
    EXPECT_TRUE(WriteVertexArrays(w, FormatGeneration::V10, bindings::kCoordinates, coordinates,
                                  VertexQuantization{}, error))
        << error;
    std::vector<uint8_t> bytes = w.take();
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    bytes.push_back(1); // the element version
    Read10Result r;
    ByteReader in(bytes.data(), bytes.size());
    DecodeBudget budget = DecodeBudget::ForElement(bytes.size());
    r.ok = ReadVertexArrays(in, FormatGeneration::V10, bindings::kCoordinates | kAux, r.arrays,
                            r.error, budget);
    r.left = in.remaining();
    return r;
}

TEST(AuxiliaryFields, Jt10FieldsCloseTheRecords)
{
    const struct
    {
        const char* what;
        std::vector<Field10> fields;
    } cases[] = {
        {"none", {}},
        {"lossless single precision, no hash", {{33, 0, 1, false, false}}},
        {"lossless single precision with a hash", {{36, 0, 2, false, true}}},
        {"lossless 64-bit integers: low and high words", {{25, 0, 2, true, false}}},
        {"quantised double precision: low and high words", {{40, 12, 1, true, true}}},
        {"quantised single precision: low words only", {{35, 8, 3, false, true}}},
        {"a mix", {{1, 0, 1, false, false}, {46, 0, 1, true, false}, {37, 4, 2, false, true}}},
    };
    for (const auto& c : cases)
    {
        Read10Result r = Read10(Fields10(c.fields));
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.left, 1u) << c.what;
        EXPECT_EQ(r.arrays.auxiliaryFields, c.fields.size()) << c.what;
        EXPECT_EQ(r.arrays.coordinateCount(), 3u) << c.what;
    }
}

TEST(AuxiliaryFields, Jt10ListsThatDoNotFitAreRefused)
{
    std::vector<uint8_t> longer = Fields10({{33, 0, 1, false, false}});
    longer.push_back(0);
    std::vector<uint8_t> tooMany = Fields10({{33, 0, 1, false, false}});
    tooMany[1] = 1; // 257 fields
    const struct
    {
        const char* what;
        std::vector<uint8_t> fields;
    } cases[] = {
        {"unknown type 0", Fields10({{0, 0, 1, false, false}})},
        {"unknown type 47", Fields10({{47, 0, 1, false, false}})},
        // a 64-bit type whose high words are missing reads into the element version
        {"64-bit type without its high words", Fields10({{29, 0, 2, false, false}})},
        {"a byte after the list", longer},
        {"more fields than bytes", tooMany},
        {"no list at all", {}},
    };
    for (const auto& c : cases)
    {
        Read10Result r = Read10(c.fields);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find("auxiliary"), std::string::npos) << c.what << ": " << r.error;
    }
}

// A 10.x polygon set element laid out field by field: one triangle, its three records at three
// coordinates, and the given auxiliary field list after the coordinates.
std::vector<uint8_t> PolygonElement10(const std::vector<uint8_t>& fields)
{
    const PacketFormat format{FormatGeneration::V10, false};
    const uint64_t bindingBits = bindings::kCoordinates | kAux;
    ByteWriter w;
    w.u8(1); // base shape LOD version
    w.u8(1); // vertex shape LOD version
    w.u64(bindingBits);
    const size_t nested = w.beginElement(kCompressedLodData, 9);
    w.i32(1);
    w.u8(1);
    w.u32(0);
    w.u8(1);
    w.i32(1); // face groups
    w.i32(1); // primitives
    w.i32(3); // vertices
    EXPECT_TRUE(WriteVecI32(w, format, Predictor::Lag1, {0, 1}));
    EXPECT_TRUE(WriteVecI32(w, format, Predictor::Lag1, {0, 3}));
    EXPECT_TRUE(WriteVecI32(w, format, Predictor::Lag1, {0, 1, 2}));
    w.u32(0); // list hash, not checked
    w.u64(bindingBits);
    w.u32(0); // quantisation
    w.i32(3); // records
    EXPECT_TRUE(WriteVecI32(w, format, Predictor::Null, {1, 1, 1}));
    w.u32(0); // map hash
    VertexArrays arrays;
    arrays.coordinates = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::string error;
    EXPECT_TRUE(WriteVertexArrays(w, FormatGeneration::V10, bindings::kCoordinates, arrays,
                                  VertexQuantization{}, error))
        << error;
    for (uint8_t b : fields)
        w.u8(b);
    w.endElement(nested);
    w.u8(1); // element version
    return w.take();
}

TEST(AuxiliaryFields, Jt10PolygonSetKeepsItsPolygons)
{
    const ElementRead r = ReadElement(
        types::kPolygonSetShapeLOD, FormatGeneration::V10,
        PolygonElement10(Fields10({{33, 0, 1, false, false}, {40, 16, 1, true, true}})));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.shape.kind, Shape::Kind::PolygonSet);
    ASSERT_EQ(r.shape.sets.size(), 1u);
    EXPECT_EQ(r.shape.sets[0].vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_NE(r.note.find("2 auxiliary vertex field(s)"), std::string::npos) << r.note;
}

// Calls check with every copy of bytes that has one byte flipped or is cut short at one place.
template <class Check> void ForEachDamaged(const std::vector<uint8_t>& bytes, Check check)
{
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        for (bool cut : {false, true})
        {
            std::vector<uint8_t> bad = bytes;
            if (cut)
                bad.resize(i);
            else
                bad[i] ^= 0xFF;
            check(bad, i, cut);
        }
    }
}

// Every byte of a list flipped, every cut of it: a clear error or a shape, never a crash.
TEST(AuxiliaryFields, FlippedAndCutListsFailCleanly)
{
    ForEachDamaged(testing::WriteTriStripBody(TwoTrianglesWith(Fields9(3, false))),
                   [](const std::vector<uint8_t>& bad, size_t i, bool cut)
                   {
                       const ElementRead r =
                           ReadElement(types::kTriStripSetShapeLOD, FormatGeneration::V9, bad);
                       EXPECT_TRUE(r.ok || !r.error.empty()) << i << " " << cut;
                   });
    ForEachDamaged(
        Fields10({{1, 0, 1, false, false}, {46, 0, 1, true, false}, {37, 4, 2, false, true}}),
        [](const std::vector<uint8_t>& bad, size_t i, bool cut)
        {
            Read10Result r = Read10(bad);
            EXPECT_TRUE(r.ok || !r.error.empty()) << i << " " << cut;
            EXPECT_FALSE(cut && r.ok) << "cut to " << i;
        });
}

// Seeds of the shape-LOD fuzz target: a 9.x mesh and a 10.x polygon set with auxiliary fields.
TEST(AuxiliaryFields, FuzzSeeds)
{
    const struct
    {
        const char* name;
        uint8_t selector; // element dispatch (0x20), the type in bits 1-2, 10.x in bit 0
        Guid type;
        FormatGeneration generation;
        std::vector<uint8_t> element;
    } seeds[] = {
        {"tristrips_auxiliary_fields.bin", 0x20, types::kTriStripSetShapeLOD, FormatGeneration::V9,
         testing::WriteTriStripBody(TwoTrianglesWith(Fields9(2, false)))},
        {"polygons_10x_auxiliary_fields.bin", 0x27, types::kPolygonSetShapeLOD,
         FormatGeneration::V10,
         PolygonElement10(Fields10({{1, 0, 1, false, true}, {45, 3, 1, true, true}}))},
    };
    for (const auto& s : seeds)
    {
        const ElementRead r = ReadElement(s.type, s.generation, s.element);
        ASSERT_TRUE(r.ok) << s.name << ": " << r.error;
        EXPECT_NE(r.note.find("2 auxiliary vertex field(s)"), std::string::npos) << s.name;
        std::vector<uint8_t> seed{s.selector};
        seed.insert(seed.end(), s.element.begin(), s.element.end());
        CheckFuzzSeed("fuzz/v9_shape_lod", s.name, seed);
    }
}

} // namespace
} // namespace v9
} // namespace jt
