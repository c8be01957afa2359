// The writer's output, byte for byte: a table of scenes against the size and a 64-bit FNV-1a
// digest of the image each gave when the table was made. Any change to the bytes, however the
// writer gets to them, shows up here; a deliberate format change updates the table.
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

uint64_t Digest(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string Hex(uint64_t v)
{
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

// One part with one shape of the given kind and sets, per-vertex normals and colours bound.
jt::JtScene OneShape(jt::Shape::Kind kind, std::vector<jt::ShapeSet> sets, int normals, int colours)
{
    jt::JtScene scene;
    jt::Node part;
    part.kind = jt::Node::Kind::Part;
    part.name = "one_shape";
    part.units = 5;
    jt::Shape shape;
    shape.kind = kind;
    shape.normalBinding = normals;
    shape.colourBinding = colours;
    shape.sets = std::move(sets);
    part.lods.push_back({shape});
    scene.nodes.push_back(part);
    scene.root = 0;
    return scene;
}

jt::ShapeSet Set(std::vector<float> xyz, std::vector<float> normals = {},
                 std::vector<float> colours = {})
{
    jt::ShapeSet s;
    s.vertices = std::move(xyz);
    s.normals = std::move(normals);
    s.colours = std::move(colours);
    return s;
}

// Polygons of every kind the triangulator tells apart: triangles, a convex quad and pentagon,
// a concave L, a polygon with a collinear corner, a degenerate one and one with too few corners.
jt::JtScene PolygonsScene()
{
    std::vector<jt::ShapeSet> sets;
    sets.push_back(Set({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}));
    sets.push_back(Set({0, 0, 1, 2, 0, 1, 2, 1, 1, 0, 1, 1}));
    sets.push_back(Set({0, 0, 2, 2, 0, 2, 3, 1, 2, 1, 3, 2, -1, 1, 2}, {},
                       {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1}));
    sets.push_back(Set({0, 0, 3, 2, 0, 3, 2, 1, 3, 1, 1, 3, 1, 2, 3, 0, 2, 3}));
    sets.push_back(Set({0, 0, 4, 1, 0, 4, 2, 0, 4, 2, 2, 4, 0, 2, 4}));
    sets.push_back(Set({0, 0, 5, 1, 1, 5, 2, 2, 5}));
    sets.push_back(Set({0, 0, 6, 1, 0, 6}));
    sets.push_back(Set({0.1f, 0.2f, 7.0f, 1.5f, 0.25f, 7.0f, 0.75f, 1.125f, 7.5f}));
    return OneShape(jt::Shape::Kind::PolygonSet, std::move(sets), 1, 1);
}

struct Expected
{
    const char* name;
    size_t size;
    uint64_t digest;
};

void Check(const jt::JtScene& scene, const Expected& expected)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::WriteJt(scene, jt::WriteOptions{}, bytes, messages)) << expected.name;
    EXPECT_EQ(bytes.size(), expected.size) << expected.name;
    EXPECT_EQ(Hex(Digest(bytes)), Hex(expected.digest)) << expected.name;
}

TEST(WriterBytes, TheSampleScenesKeepTheirBytes)
{
    const Expected table[] = {
        {"sample_assembly", 13207, 0x1984651003919d64ull},
        {"sample_part", 13034, 0xca117af44c5c3eb1ull},
        {"sample_wire", 1289, 0x3fbd5088520fc94dull},
        {"sample_properties", 1371, 0x166fb09e7bc8f4a4ull},
    };
    const std::vector<jt::samples::NamedScene> scenes = jt::samples::AllSampleScenes();
    ASSERT_EQ(scenes.size(), std::size(table));
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        ASSERT_EQ(scenes[i].name, table[i].name);
        Check(scenes[i].scene, table[i]);
    }
}

TEST(WriterBytes, AGridKeepsItsBytes)
{
    Check(jt::samples::GridScene(5000), {"grid", 15231, 0x75906341a8db3e6cull});
}

TEST(WriterBytes, PolygonsOfEveryKindKeepTheirBytes)
{
    Check(PolygonsScene(), {"polygons", 900, 0x76f2c78c8f6ceb99ull});
}

TEST(WriterBytes, StripsPolylinesAndPointsKeepTheirBytes)
{
    const std::vector<float> run = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0};
    Check(OneShape(jt::Shape::Kind::TriStripSet, {Set(run), Set({0, 0, 1, 1, 0, 1})}, 1, 0),
          {"strips", 707, 0x7781864a0397de01ull});
    Check(OneShape(jt::Shape::Kind::LineStripSet, {Set(run), Set({5, 5, 5})}, 0, 1),
          {"polylines", 705, 0x2f8f523d8c55ac8bull});
    Check(OneShape(jt::Shape::Kind::PointSet, {Set(run, {}, std::vector<float>(15, 0.5f))}, 0, 1),
          {"points", 723, 0x95ef2903519855bdull});
}

} // namespace
