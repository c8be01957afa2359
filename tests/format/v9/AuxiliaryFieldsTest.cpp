// Auxiliary vertex fields (bit 63 of the vertex bindings): read past in both generations, so the
// shape's geometry is kept and a note says what was left out; lists that do not fit the
// element are refused.
#include "platform/jtk/format/v9/AuxiliaryFields.h"
#include "platform/jtk/format/JtObjectTypes.h"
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
    const std::vector<uint8_t> bytes =
        testing::WriteTriStripBody(TwoTrianglesWith(Fields9(2, true)));
    ByteReader in(bytes.data(), bytes.size());
    Shape shape;
    std::string error, note;
    ASSERT_TRUE(ReadShapeLodElement(types::kTriStripSetShapeLOD, in, FormatGeneration::V9, shape,
                                    error, UINT64_MAX, &note))
        << error;
    EXPECT_EQ(shape.sets.size(), 2u);
    EXPECT_NE(note.find("2 auxiliary vertex field(s)"), std::string::npos) << note;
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

// Every byte of a list flipped, every cut of it: a clear error or a shape, never a crash.
TEST(AuxiliaryFields, FlippedAndCutListsFailCleanly)
{
    const std::vector<uint8_t> mesh =
        testing::WriteTriStripBody(TwoTrianglesWith(Fields9(3, false)));
    const std::vector<uint8_t> fields10 =
        Fields10({{1, 0, 1, false, false}, {46, 0, 1, true, false}, {37, 4, 2, false, true}});
    for (size_t i = 0; i < mesh.size(); ++i)
    {
        for (bool cut : {false, true})
        {
            std::vector<uint8_t> bad = mesh;
            if (cut)
                bad.resize(i);
            else
                bad[i] ^= 0xFF;
            ByteReader in(bad.data(), bad.size());
            Shape shape;
            std::string error, note;
            const bool read =
                ReadShapeLodElement(types::kTriStripSetShapeLOD, in, FormatGeneration::V9, shape,
                                    error, UINT64_MAX, &note);
            EXPECT_TRUE(read || !error.empty()) << i << " " << cut;
        }
    }
    for (size_t i = 0; i < fields10.size(); ++i)
    {
        for (bool cut : {false, true})
        {
            std::vector<uint8_t> bad = fields10;
            if (cut)
                bad.resize(i);
            else
                bad[i] ^= 0xFF;
            Read10Result r = Read10(bad);
            EXPECT_TRUE(r.ok || !r.error.empty()) << i << " " << cut;
            EXPECT_FALSE(cut && r.ok) << "cut to " << i;
        }
    }
}

// Seeds of the shape-LOD fuzz target: a 9.x mesh with auxiliary fields.
TEST(AuxiliaryFields, FuzzSeeds)
{
    const std::vector<uint8_t> element =
        testing::WriteTriStripBody(TwoTrianglesWith(Fields9(2, false)));
    std::vector<uint8_t> seed{0x20}; // element dispatch, tri-strip set, 9.x, little-endian
    seed.insert(seed.end(), element.begin(), element.end());
    ByteReader in(element.data(), element.size());
    Shape shape;
    std::string error, note;
    ASSERT_TRUE(ReadShapeLodElement(types::kTriStripSetShapeLOD, in, FormatGeneration::V9, shape,
                                    error, UINT64_MAX, &note))
        << error;
    EXPECT_FALSE(note.empty());
    CheckFuzzSeed("fuzz/v9_shape_lod", "tristrips_auxiliary_fields.bin", seed);
}

} // namespace
} // namespace v9
} // namespace jt
