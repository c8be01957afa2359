// The attribute elements and vertex records hold their fields in the format's order. A field
// swapped alike in writer and reader would survive a round trip, so these look at the bytes.
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"
#include "tests/format/writer/JtFileWalk.h"

#include <gtest/gtest.h>

namespace
{

using jtwalk::F32;
using jtwalk::I32;
using jtwalk::U16;
using jtwalk::U32;

std::vector<uint8_t> Write(const jt::JtScene& scene, const jt::WriteOptions& options = {})
{
    std::vector<uint8_t> out;
    std::vector<std::string> messages;
    EXPECT_TRUE(jt::WriteJt(scene, options, out, messages));
    return out;
}

std::vector<float> Floats(const std::vector<uint8_t>& d, size_t at, size_t n)
{
    std::vector<float> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(F32(d, at + 4 * i));
    return out;
}

TEST(JtWriterAttributes, MaterialKeepsAllFourColoursInFileOrder)
{
    const jt::JtScene scene = jt::samples::AssemblyScene();
    const jtwalk::File f = jtwalk::Walk(Write(scene));
    const auto materials = f.graphOf(0x10dd1030);
    ASSERT_EQ(materials.size(), 1u);
    const std::vector<uint8_t>& d = materials[0]->data;
    ASSERT_EQ(d.size(), 79u);
    EXPECT_EQ(U16(d, 9), 0) << "opaque: no blending, no single-value patterns";
    const jt::Material& m = scene.materials[0];
    EXPECT_EQ(Floats(d, 11, 4), std::vector<float>(m.ambient.begin(), m.ambient.end()));
    EXPECT_EQ(Floats(d, 27, 4), std::vector<float>(m.diffuse.begin(), m.diffuse.end()));
    EXPECT_EQ(Floats(d, 43, 4), std::vector<float>(m.specular.begin(), m.specular.end()));
    EXPECT_EQ(Floats(d, 59, 4), std::vector<float>(m.emission.begin(), m.emission.end()));
    EXPECT_EQ(F32(d, 75), m.shininess);
}

TEST(JtWriterAttributes, TextureImageIsAVersionOneRgbImage)
{
    const jt::JtScene scene = jt::samples::SinglePartScene();
    const jtwalk::File f = jtwalk::Walk(Write(scene));
    const auto textures = f.graphOf(0x10dd1073);
    ASSERT_EQ(textures.size(), 1u);
    const std::vector<uint8_t>& d = textures[0]->data;
    const jt::TextureImage& t = scene.textures[0];
    size_t at = 9;
    EXPECT_EQ(U16(d, at), 1); // version
    EXPECT_EQ(I32(d, at + 2), 8 * 8 * 3);
    EXPECT_EQ(U32(d, at + 6), 1u);  // RGB
    EXPECT_EQ(U32(d, at + 10), 3u); // U8
    EXPECT_EQ(U16(d, at + 14), 2);
    EXPECT_EQ(I32(d, at + 16), 8);
    EXPECT_EQ(I32(d, at + 20), 8);
    EXPECT_EQ(U32(d, at + 24), 0u); // no mipmaps
    EXPECT_EQ(U32(d, at + 28), 0u);
    at += 32;
    ASSERT_GE(d.size(), at + t.pixels.size());
    EXPECT_TRUE(std::equal(t.pixels.begin(), t.pixels.end(), d.begin() + static_cast<long>(at)));
    at += t.pixels.size();
    EXPECT_EQ(I32(d, at), 2);      // linear magnification
    EXPECT_EQ(I32(d, at + 4), 2);  // linear minification
    EXPECT_EQ(I32(d, at + 8), 2);  // repeat in s, as the image asks
    EXPECT_EQ(I32(d, at + 12), 2); // and in t
    EXPECT_EQ(I32(d, at + 16), 2); // modulate
    at += 20 + 16;
    ASSERT_EQ(d.size(), at + 64);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(Floats(d, at, 16), identity);

    // Every shape of the part carries the material, then the texture.
    const int32_t material = f.graphOf(0x10dd1030)[0]->id();
    for (const jtwalk::Element* shape : f.graphOf(0x10dd1077))
    {
        ASSERT_EQ(I32(shape->data, 8), 2);
        EXPECT_EQ(I32(shape->data, 12), material);
        EXPECT_EQ(I32(shape->data, 16), textures[0]->id());
    }
}

TEST(JtWriterAttributes, TextureTransformScalesRotatesAboutTheCentreThenOffsets)
{
    jt::JtScene scene = jt::samples::SinglePartScene();
    jt::TextureImage& t = scene.textures[0];
    t.scale = {2.0f, 3.0f};
    t.rotation = 1.5707963f;
    t.centre = {0.5f, 0.5f};
    t.offset = {0.25f, 0.0f};
    const jtwalk::File f = jtwalk::Walk(Write(scene));
    const std::vector<uint8_t>& d = f.graphOf(0x10dd1073)[0]->data;
    const std::vector<float> m = Floats(d, d.size() - 64, 16);
    // Row vectors: (u, v, 0, 1) M. The centre stays put before the offset; (1.5, 0.5), one step
    // right of it in u, is scaled to 2 and turned a quarter to (0.5, 2.5), then offset.
    auto apply = [&](float u, float v) {
        return std::array<float, 2>{u * m[0] + v * m[4] + m[12], u * m[1] + v * m[5] + m[13]};
    };
    const auto centre = apply(0.5f, 0.5f);
    EXPECT_NEAR(centre[0], 0.75f, 1e-6);
    EXPECT_NEAR(centre[1], 0.5f, 1e-6);
    const auto right = apply(1.5f, 0.5f);
    EXPECT_NEAR(right[0], 0.75f, 1e-6);
    EXPECT_NEAR(right[1], 2.5f, 1e-6);
}

TEST(JtWriterAttributes, VerticesWithoutColoursTakeTheMaterialDiffuse)
{
    jt::Shape shape;
    shape.kind = jt::Shape::Kind::PolygonSet;
    shape.colourBinding = 1;
    shape.material = 0;
    jt::ShapeSet coloured;
    coloured.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    coloured.colours = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    jt::ShapeSet plain;
    plain.vertices = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    shape.sets = {coloured, plain};
    jt::Node part;
    part.name = "colours";
    part.lods.push_back({shape});
    jt::JtScene scene;
    jt::Material m;
    m.diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    scene.materials.push_back(m);
    scene.nodes.push_back(part);
    scene.root = 0;

    for (bool withMaterial : {true, false})
    {
        scene.nodes[0].lods[0][0].material = withMaterial ? 0 : -1;
        const jtwalk::File f = jtwalk::Walk(Write(scene));
        ASSERT_EQ(f.shapeElements.size(), 1u);
        jtwalk::LosslessLod lod;
        ASSERT_TRUE(jtwalk::ReadLosslessLod(f.shapeElements[0].data, lod));
        ASSERT_EQ(lod.list, (std::vector<int64_t>{0, 3, 6})); // the triangles share no vertex
        ASSERT_EQ(lod.records.size(), 6u * 6u);
        // Records are r g b x y z. The strips may come in either order; the one at z = 0 keeps
        // its colours, the one at z = 1 takes the fallback.
        const std::vector<float> expected =
            withMaterial ? std::vector<float>{0.25f, 0.5f, 0.75f} : std::vector<float>{1, 1, 1};
        for (size_t v = 0; v < 6; ++v)
        {
            const std::vector<float> r(lod.records.begin() + 6 * v,
                                       lod.records.begin() + 6 * v + 6);
            if (r[5] == 0.0f) // (0,0,0) red, (1,0,0) green, (0,1,0) blue
                EXPECT_EQ(std::vector<float>(r.begin(), r.begin() + 3),
                          (std::vector<float>{r[3] == 0 && r[4] == 0 ? 1.0f : 0.0f, r[3], r[4]}))
                    << v;
            else
                EXPECT_EQ(std::vector<float>(r.begin(), r.begin() + 3), expected) << v;
        }
    }
}

TEST(JtWriterAttributes, FileNameComesFromTheOptionOrTheSafeRootName)
{
    struct Case
    {
        std::string root;
        std::string option;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bracket", "", "bracket.jt"},       {"../up/and\\away", "", "___up_and_away.jt"},
        {"tab\there", "", "tab_here.jt"},    {"", "", "untitled.jt"},
        {"bracket", "named.jt", "named.jt"},
    };
    for (const Case& c : cases)
    {
        jt::JtScene scene = jt::samples::WireScene();
        scene.nodes[0].name = c.root;
        jt::WriteOptions options;
        options.fileName = c.option;
        const jtwalk::File f = jtwalk::Walk(Write(scene, options));
        const std::vector<uint8_t>& d = f.graph.at(0).data; // the partition
        const size_t at = 12 + 4 + 4 + 4; // no attributes, one child, then the flags
        std::string name;
        for (int32_t i = 0; i < I32(d, at); ++i)
            name += static_cast<char>(U16(d, at + 4 + 2 * static_cast<size_t>(i)));
        EXPECT_EQ(name, c.expected);
    }
}

} // namespace
