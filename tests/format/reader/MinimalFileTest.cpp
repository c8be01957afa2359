// The minimal files built byte by byte read back into the scene the bytes describe, in every
// byte order, primitive-list codec and vertex storage, and with the variations real producers
// show (missing header line-end bytes, base type 0, end markers inside, outside or absent,
// NUL-terminated strings, shininess out of range, duplicate attributes, short segment lengths).
#include "platform/jtk/format/JtReader.h"
#include "tests/format/reader/JtTestFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using jttest::Codec;
using jttest::EndMarker;
using jttest::Options;

bool read(const std::vector<uint8_t>& bytes, jt::JtScene& scene, std::string& last)
{
    std::vector<std::string> messages;
    bool ok = jt::ReadJt(bytes.data(), bytes.size(), scene, messages);
    last = messages.empty() ? "" : messages.back();
    return ok;
}

// Checks the tetrahedron part as built by BuildPartFile.
void expectTetrahedronPart(const jt::JtScene& scene, const jt::Node& part, const Options& o)
{
    EXPECT_EQ(part.kind, jt::Node::Kind::Part);
    EXPECT_EQ(part.name, o.partName);
    EXPECT_EQ(part.units, 2); // Millimeters
    ASSERT_EQ(part.lods.size(), 1u);
    ASSERT_EQ(part.lods[0].size(), 1u);
    const jt::Shape& shape = part.lods[0][0];
    EXPECT_EQ(shape.kind, jt::Shape::Kind::TriStripSet);
    EXPECT_EQ(shape.normalBinding, o.normals ? 1 : 0);
    EXPECT_EQ(shape.colourBinding, o.colours ? 1 : 0);
    EXPECT_EQ(shape.textureBinding, o.texture ? 1 : 0);
    ASSERT_EQ(shape.sets.size(), 4u);
    auto verts = jttest::TetrahedronVertices();
    for (size_t s = 0; s < 4; ++s)
    {
        const jt::ShapeSet& set = shape.sets[s];
        ASSERT_EQ(set.vertices.size(), 9u);
        for (size_t v = 0; v < 3; ++v)
            for (size_t a = 0; a < 3; ++a)
                EXPECT_EQ(set.vertices[3 * v + a], verts[3 * s + v][a]);
        EXPECT_EQ(set.normals.size(), o.normals ? 9u : 0u);
        EXPECT_EQ(set.colours.size(), o.colours ? 9u : 0u);
        EXPECT_EQ(set.texCoords.size(), o.texture ? 6u : 0u);
    }
    if (o.normals)
    {
        EXPECT_FLOAT_EQ(shape.sets[1].normals[1], -1.0f);
    }
    if (o.colours)
    {
        EXPECT_FLOAT_EQ(shape.sets[2].colours[1], 0.5f);
    }
    if (o.texture)
    {
        EXPECT_FLOAT_EQ(shape.sets[3].texCoords[5], 0.75f);
    }
    ASSERT_GE(shape.material, 0);
    const jt::Material& m = scene.materials[static_cast<size_t>(shape.material)];
    EXPECT_FLOAT_EQ(m.diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(m.ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(m.specular[1], 0.5f);
    EXPECT_FLOAT_EQ(m.shininess, std::min(o.shininess, 128.0f));
}

struct Variant
{
    const char* name;
    Options options;
};

std::vector<Variant> variants()
{
    std::vector<Variant> out;
    for (bool be : {false, true})
        for (Codec codec : {Codec::Null, Codec::Bitlength})
            for (bool zlib : {false, true})
            {
                Options o;
                o.bigEndian = be;
                o.codec = codec;
                o.zlibVertices = zlib;
                out.push_back({"encoding", o});
            }
    auto add = [&](const char* name, auto change)
    {
        Options o;
        change(o);
        out.push_back({name, o});
    };
    add("no header line-end bytes", [](Options& o) { o.noDetectionBytes = true; });
    add("base type 0 everywhere", [](Options& o) { o.baseTypeZero = true; });
    add("end marker absent", [](Options& o) { o.marker = EndMarker::Absent; });
    add("end marker outside the length", [](Options& o) { o.marker = EndMarker::Outside; });
    add("NUL-terminated strings", [](Options& o) { o.nulStrings = true; });
    add("shininess 131072", [](Options& o) { o.shininess = 131072.0f; });
    add("duplicate attribute", [](Options& o) { o.duplicateAttribute = true; });
    add("LSG not compressed", [](Options& o) { o.lsgUncompressed = true; });
    add("LSG length one byte short", [](Options& o) { o.lsgOneByteShort = true; });
    add("no normals", [](Options& o) { o.normals = false; });
    add("colours and texture",
        [](Options& o)
        {
            o.colours = true;
            o.texture = true;
            o.bigEndian = true;
        });
    return out;
}

TEST(MinimalFiles, OnePartFileIsThePart)
{
    for (const auto& v : variants())
    {
        SCOPED_TRACE(v.name + std::string(v.options.bigEndian ? " BE" : " LE") +
                     (v.options.codec == Codec::Null ? " null" : " bitlength") +
                     (v.options.zlibVertices ? " zlib" : " raw"));
        jt::JtScene scene;
        std::string last;
        ASSERT_TRUE(read(jttest::BuildPartFile(v.options), scene, last)) << last;
        ASSERT_EQ(scene.nodes.size(), 1u);
        ASSERT_EQ(scene.root, 0);
        expectTetrahedronPart(scene, scene.nodes[0], v.options);
        EXPECT_EQ(scene.materials.size(), 1u); // deduplicated
    }
}

TEST(MinimalFiles, LossyVerticesInEveryCodec)
{
    // Coordinates in Huffman, arithmetic and bitlength packets, Deering normals and StripIndex
    // vertex indices, in both byte orders.
    for (bool be : {false, true})
    {
        Options o;
        o.lossy = true;
        o.bigEndian = be;
        jt::JtScene scene;
        std::string last;
        ASSERT_TRUE(read(jttest::BuildPartFile(o), scene, last)) << last;
        const jt::Shape& shape = scene.nodes.at(0).lods.at(0).at(0);
        ASSERT_EQ(shape.sets.size(), 4u);
        auto verts = jttest::TetrahedronVertices();
        for (size_t s = 0; s < 4; ++s)
        {
            ASSERT_EQ(shape.sets[s].vertices.size(), 9u);
            ASSERT_EQ(shape.sets[s].normals.size(), 9u);
            for (size_t v = 0; v < 3; ++v)
            {
                for (size_t a = 0; a < 3; ++a)
                    EXPECT_FLOAT_EQ(shape.sets[s].vertices[3 * v + a], verts[3 * s + v][a]);
                EXPECT_NEAR(shape.sets[s].normals[3 * v], 1.0f, 1e-6f);
            }
        }
    }
}

TEST(MinimalFiles, PolylinesAndPoints)
{
    struct Case
    {
        const char* name;
        jttest::ShapeKind kind;
        bool emptyList, shortNode;
        jt::Shape::Kind expected;
        size_t sets;
    };
    const Case cases[] = {
        {"polylines", jttest::ShapeKind::Polylines, false, false, jt::Shape::Kind::LineStripSet, 4},
        {"points", jttest::ShapeKind::Points, false, false, jt::Shape::Kind::PointSet, 4},
        // Without a primitive list every vertex is a point: one run of all twelve.
        {"points, no list", jttest::ShapeKind::Points, true, false, jt::Shape::Kind::PointSet, 1},
        {"points, short node", jttest::ShapeKind::Points, true, true, jt::Shape::Kind::PointSet, 1},
        {"polygons", jttest::ShapeKind::Polygons, false, false, jt::Shape::Kind::PolygonSet, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Options o;
        o.shape = c.kind;
        o.emptyPrimitiveList = c.emptyList;
        o.shortPointSetNode = c.shortNode;
        o.normals = false;
        o.bigEndian = c.shortNode;
        jt::JtScene scene;
        std::string last;
        ASSERT_TRUE(read(jttest::BuildPartFile(o), scene, last)) << last;
        const jt::Shape& shape = scene.nodes.at(0).lods.at(0).at(0);
        EXPECT_EQ(shape.kind, c.expected);
        ASSERT_EQ(shape.sets.size(), c.sets);
        size_t vertices = 0;
        for (const auto& set : shape.sets)
            vertices += set.vertices.size() / 3;
        EXPECT_EQ(vertices, 12u);
        EXPECT_FLOAT_EQ(shape.sets.back().vertices.back(), 10.0f);
    }
}

TEST(MinimalFiles, RangeLodChildrenAreTheLodsInOrder)
{
    Options o;
    o.lods = 3;
    jt::JtScene scene;
    std::string last;
    ASSERT_TRUE(read(jttest::BuildPartFile(o), scene, last)) << last;
    const jt::Node& part = scene.nodes.at(0);
    ASSERT_EQ(part.lods.size(), 3u);
    for (const auto& lod : part.lods)
    {
        ASSERT_EQ(lod.size(), 1u);
        EXPECT_EQ(lod[0].sets.size(), 4u);
        EXPECT_EQ(lod[0].material, 0); // one material attribute, shared by all three
    }
    EXPECT_EQ(scene.materials.size(), 1u);
}

TEST(MinimalFiles, LossyColoursAndTextureCoordinates)
{
    // Corner i of the tetrahedron, in the order the strips use them.
    const int corner[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    for (bool packed : {false, true})
    {
        SCOPED_TRACE(packed ? "packed colour codes" : "colour component arrays");
        Options o;
        o.lossy = true;
        o.colours = true;
        o.texture = true;
        o.packedColours = packed;
        jt::JtScene scene;
        std::string last;
        ASSERT_TRUE(read(jttest::BuildPartFile(o), scene, last)) << last;
        const jt::Shape& shape = scene.nodes.at(0).lods.at(0).at(0);
        EXPECT_EQ(shape.colourBinding, 1);
        EXPECT_EQ(shape.textureBinding, 1);
        ASSERT_EQ(shape.sets.size(), 4u);
        for (size_t s = 0; s < 4; ++s)
        {
            const jt::ShapeSet& set = shape.sets[s];
            ASSERT_EQ(set.colourSize, 4);
            ASSERT_EQ(set.colours.size(), 12u);
            ASSERT_EQ(set.texCoords.size(), 6u);
            for (size_t v = 0; v < 3; ++v)
            {
                int i = corner[3 * s + v];
                EXPECT_NEAR(set.colours[4 * v], i / 3.0f, 1e-6f);
                EXPECT_NEAR(set.colours[4 * v + 1], 1.0f - i / 3.0f, 1e-6f);
                EXPECT_NEAR(set.colours[4 * v + 2], 128.0f / 255.0f, 1e-6f);
                EXPECT_NEAR(set.colours[4 * v + 3], 1.0f, 1e-6f);
                EXPECT_FLOAT_EQ(set.texCoords[2 * v], static_cast<float>(i & 1));
                EXPECT_FLOAT_EQ(set.texCoords[2 * v + 1], static_cast<float>(i >> 1));
            }
        }
    }
}

TEST(MinimalFiles, AssemblyPlacesTheSharedPartTwice)
{
    for (bool be : {false, true})
    {
        Options o;
        o.bigEndian = be;
        jt::JtScene scene;
        std::string last;
        ASSERT_TRUE(read(jttest::BuildAssemblyFile(o), scene, last)) << last;
        const jt::Node& root = scene.nodes.at(static_cast<size_t>(scene.root));
        EXPECT_EQ(root.kind, jt::Node::Kind::Assembly);
        EXPECT_EQ(root.name, "assembly");
        EXPECT_EQ(root.units, 2);
        ASSERT_EQ(root.children.size(), 2u);
        const jt::Node& a = scene.nodes.at(static_cast<size_t>(root.children[0]));
        const jt::Node& b = scene.nodes.at(static_cast<size_t>(root.children[1]));
        EXPECT_EQ(a.kind, jt::Node::Kind::Instance);
        EXPECT_EQ(b.kind, jt::Node::Kind::Instance);
        EXPECT_EQ(a.name, "part");
        EXPECT_EQ(a.target, b.target); // one part, placed twice
        ASSERT_TRUE(a.transform && b.transform);
        EXPECT_EQ(*a.transform, jt::kIdentity);
        EXPECT_EQ((*b.transform)[12], 20.0);
        EXPECT_EQ((*b.transform)[13], 0.0);
        expectTetrahedronPart(scene, scene.nodes.at(static_cast<size_t>(a.target)), o);
    }
}

TEST(MinimalFiles, PropertiesTextureAndMetadata)
{
    Options o;
    o.userProperties = true;
    o.metadata = true;
    o.texture = true;
    jt::JtScene scene;
    std::string last;
    ASSERT_TRUE(read(jttest::BuildAssemblyFile(o), scene, last)) << last;
    const jt::Node* part = nullptr;
    for (const auto& n : scene.nodes)
        if (n.kind == jt::Node::Kind::Part)
            part = &n;
    ASSERT_NE(part, nullptr);
    auto find = [&](const std::string& key) -> const jt::Property*
    {
        for (const auto& p : part->properties)
            if (p.key == key)
                return &p;
        return nullptr;
    };
    // Format keys become the name and units; the rest are properties, dates with 0-11 months.
    EXPECT_EQ(find("JT_PROP_NAME"), nullptr);
    EXPECT_EQ(find("JT_LLPROP_SHAPEIMPL"), nullptr);
    const jt::Property* rev = find("Revision::");
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->kind, jt::Property::Kind::Int);
    EXPECT_EQ(rev->intValue, -7);
    const jt::Property* density = find("Density::");
    ASSERT_NE(density, nullptr);
    EXPECT_FLOAT_EQ(density->floatValue, 7.85f);
    const jt::Property* date = find("Translation Date::");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->date.year, 2024);
    EXPECT_EQ(date->date.month, 11);
    EXPECT_EQ(date->date.day, 31);
    EXPECT_EQ(date->date.second, 58);
    const jt::Property* author = find("Author::");
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->text, "Tester");
    const jt::Property* lines = find("Lines::");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->intValue, 42);
    const jt::Property* saved = find("Last Save Date::");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->date.month, 1);
    const jt::Property* weight = find("Weight::");
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->floatValue, 2.5f);

    ASSERT_EQ(scene.textures.size(), 1u);
    const jt::TextureImage& t = scene.textures[0];
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.channels, 3);
    EXPECT_EQ(t.pixels,
              (std::vector<uint8_t>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220}));
    EXPECT_EQ(t.wrapU, 2);
    EXPECT_EQ(t.wrapV, 1);
    EXPECT_EQ(part->lods.at(0).at(0).texture, 0);
}

} // namespace
