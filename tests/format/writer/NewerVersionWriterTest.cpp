// The JT 9.5, 10.0 and 10.5 writer against the reader: every sample scene written in a newer
// version must read back as the 8.1 round trip of the same scene reads back (same nodes, names,
// transforms, properties, materials, texture images and the same triangles with the same
// attributes).
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"
#include "platform/jtk/format/ShapeLodWriter.h"
#include "platform/jtk/format/Triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace jt
{
namespace
{

struct Version
{
    int option;
    const char* header;
};

const Version kVersions[] = {
    {21, "Version 9.5 JT"}, {23, "Version 10.0 JT"}, {25, "Version 10.5 JT"}};

JtScene WriteAndRead(const JtScene& scene, int option, std::vector<uint8_t>& bytes,
                     std::vector<std::string>& messages)
{
    WriteOptions options;
    options.version = option;
    EXPECT_TRUE(WriteJt(scene, options, bytes, messages))
        << "version " << option << ": " << (messages.empty() ? "" : messages.back());
    JtScene back;
    std::vector<std::string> notes;
    EXPECT_TRUE(ReadJt(bytes.data(), bytes.size(), back, notes))
        << "version " << option << ": " << (notes.empty() ? "" : notes.back());
    return back;
}

// A triangle as its corners' attribute values, turned to start at its least corner.
using Triangle = std::vector<float>;

std::vector<Triangle> Triangles(const Shape& shape)
{
    std::vector<Triangle> out;
    for (const ShapeSet& set : shape.sets)
    {
        const size_t n = set.vertices.size() / 3;
        auto corner = [&](size_t v)
        {
            std::vector<float> c(set.vertices.begin() + 3 * v, set.vertices.begin() + 3 * v + 3);
            if (!set.normals.empty())
                c.insert(c.end(), set.normals.begin() + 3 * v, set.normals.begin() + 3 * v + 3);
            if (!set.colours.empty())
            {
                const size_t k = static_cast<size_t>(set.colourSize);
                c.insert(c.end(), set.colours.begin() + k * v, set.colours.begin() + k * v + 3);
            }
            if (!set.texCoords.empty())
                c.insert(c.end(), set.texCoords.begin() + 2 * v, set.texCoords.begin() + 2 * v + 2);
            return c;
        };
        for (size_t i = 0; i + 2 < n; ++i)
        {
            std::array<std::vector<float>, 3> c = {corner(i), corner(i + 1 + i % 2),
                                                   corner(i + 2 - i % 2)};
            std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
            Triangle t;
            for (const auto& x : c)
                t.insert(t.end(), x.begin(), x.end());
            out.push_back(t);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void ExpectSameScene(const JtScene& expected, const JtScene& actual, const std::string& what)
{
    ASSERT_EQ(actual.nodes.size(), expected.nodes.size()) << what;
    EXPECT_EQ(actual.root, expected.root) << what;
    ASSERT_EQ(actual.materials.size(), expected.materials.size()) << what;
    for (size_t m = 0; m < expected.materials.size(); ++m)
    {
        EXPECT_EQ(actual.materials[m].diffuse, expected.materials[m].diffuse) << what;
        EXPECT_EQ(actual.materials[m].shininess, expected.materials[m].shininess) << what;
    }
    ASSERT_EQ(actual.textures.size(), expected.textures.size()) << what;
    for (size_t t = 0; t < expected.textures.size(); ++t)
    {
        const TextureImage& e = expected.textures[t];
        const TextureImage& a = actual.textures[t];
        EXPECT_EQ(a.name, e.name) << what;
        EXPECT_EQ(std::tie(a.width, a.height, a.channels, a.wrapU, a.wrapV),
                  std::tie(e.width, e.height, e.channels, e.wrapU, e.wrapV))
            << what;
        EXPECT_EQ(a.pixels, e.pixels) << what;
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_FLOAT_EQ(a.offset[k], e.offset[k]) << what;
            EXPECT_FLOAT_EQ(a.scale[k], e.scale[k]) << what;
        }
        EXPECT_FLOAT_EQ(a.rotation, e.rotation) << what;
    }
    for (size_t i = 0; i < expected.nodes.size(); ++i)
    {
        const Node& e = expected.nodes[i];
        const Node& a = actual.nodes[i];
        const std::string where = what + ", node " + e.name;
        EXPECT_EQ(a.name, e.name) << where;
        EXPECT_EQ(a.kind, e.kind) << where;
        EXPECT_EQ(a.units, e.units) << where;
        EXPECT_EQ(a.children, e.children) << where;
        EXPECT_EQ(a.target, e.target) << where;
        EXPECT_EQ(a.materials, e.materials) << where;
        ASSERT_EQ(a.transform.has_value(), e.transform.has_value()) << where;
        for (size_t k = 0; e.transform && k < 16; ++k)
            EXPECT_NEAR((*a.transform)[k], (*e.transform)[k], 1e-5) << where;
        ASSERT_EQ(a.properties.size(), e.properties.size()) << where;
        for (size_t p = 0; p < e.properties.size(); ++p)
        {
            EXPECT_EQ(a.properties[p].key, e.properties[p].key) << where;
            EXPECT_EQ(a.properties[p].text, e.properties[p].text) << where;
            EXPECT_EQ(a.properties[p].intValue, e.properties[p].intValue) << where;
            EXPECT_EQ(a.properties[p].floatValue, e.properties[p].floatValue) << where;
            const Date& ad = a.properties[p].date;
            const Date& ed = e.properties[p].date;
            EXPECT_EQ(std::tie(ad.year, ad.month, ad.day, ad.hour, ad.minute, ad.second),
                      std::tie(ed.year, ed.month, ed.day, ed.hour, ed.minute, ed.second))
                << where;
        }
        ASSERT_EQ(a.lods.size(), e.lods.size()) << where;
        for (size_t l = 0; l < e.lods.size(); ++l)
        {
            ASSERT_EQ(a.lods[l].size(), e.lods[l].size()) << where << ", LOD " << l;
            for (size_t s = 0; s < e.lods[l].size(); ++s)
            {
                const Shape& es = e.lods[l][s];
                const Shape& as = a.lods[l][s];
                EXPECT_EQ(as.material, es.material) << where;
                EXPECT_EQ(as.texture, es.texture) << where;
                ASSERT_EQ(as.kind, es.kind) << where;
                if (es.kind == Shape::Kind::TriStripSet)
                {
                    EXPECT_EQ(Triangles(as), Triangles(es))
                        << where << ", LOD " << l << ", shape " << s;
                    continue;
                }
                // Polylines and points: every primitive with its vertices in order.
                ASSERT_EQ(as.sets.size(), es.sets.size()) << where;
                for (size_t k = 0; k < es.sets.size(); ++k)
                {
                    EXPECT_EQ(as.sets[k].vertices, es.sets[k].vertices) << where;
                    EXPECT_EQ(as.sets[k].normals, es.sets[k].normals) << where;
                    EXPECT_EQ(as.sets[k].colours, es.sets[k].colours) << where;
                }
            }
        }
    }
}

TEST(NewerVersionWriter, SampleScenesReadBackAsTheir81RoundTrip)
{
    for (const samples::NamedScene& named : samples::AllSampleScenes())
    {
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        JtScene reference = WriteAndRead(named.scene, 19, bytes, messages);
        for (const Version& v : kVersions)
        {
            const std::string what = named.name + " as " + v.header;
            messages.clear();
            const JtScene back = WriteAndRead(named.scene, v.option, bytes, messages);
            ASSERT_GE(bytes.size(), 80u);
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(bytes.data()), std::strlen(v.header)),
                v.header);
            for (const std::string& m : messages)
                EXPECT_EQ(m.find("left out"), std::string::npos) << what << ": " << m;
            ExpectSameScene(reference, back, what);
        }
    }
}

// Quantised shapes: every vertex read back lies within half a quantiser step of an original
// vertex, every normal within a few degrees of an original normal, and the file is smaller.
TEST(NewerVersionWriter, QuantisedShapesStayWithinHalfAStep)
{
    const JtScene scene = samples::SinglePartScene();
    const Shape& original = scene.nodes[static_cast<size_t>(scene.root)].lods[0][0];
    std::vector<const float*> positions, normals;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const ShapeSet& set : original.sets)
    {
        for (size_t v = 0; v < set.vertices.size() / 3; ++v)
        {
            positions.push_back(&set.vertices[3 * v]);
            normals.push_back(&set.normals[3 * v]);
            for (int c = 0; c < 3; ++c)
            {
                lo[c] = std::min(lo[c], set.vertices[3 * v + c]);
                hi[c] = std::max(hi[c], set.vertices[3 * v + c]);
            }
        }
    }
    auto nearest = [](const std::vector<const float*>& points, const float* p)
    {
        double best = 1e30;
        for (const float* q : points)
        {
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::fabs(double(p[c]) - q[c]));
            best = std::min(best, d);
        }
        return best;
    };
    for (const Version& v : kVersions)
    {
        std::vector<uint8_t> lossless, quantised;
        std::vector<std::string> messages;
        WriteAndRead(scene, v.option, lossless, messages);
        WriteOptions options;
        options.version = v.option;
        options.coordinateBits = 12;
        options.normalBits = 8;
        ASSERT_TRUE(WriteJt(scene, options, quantised, messages)) << v.header;
        EXPECT_LT(quantised.size(), lossless.size()) << v.header;
        JtScene back;
        ASSERT_TRUE(ReadJt(quantised.data(), quantised.size(), back, messages)) << v.header;
        const Shape& shape = back.nodes[static_cast<size_t>(back.root)].lods[0][0];
        double worstPosition = 0, worstNormal = 0;
        for (const ShapeSet& set : shape.sets)
        {
            for (size_t k = 0; k < set.vertices.size() / 3; ++k)
            {
                worstPosition = std::max(worstPosition, nearest(positions, &set.vertices[3 * k]));
                worstNormal = std::max(worstNormal, nearest(normals, &set.normals[3 * k]));
            }
        }
        const double step = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) / 4095.0;
        EXPECT_LE(worstPosition, 0.5 * step + 1e-6) << v.header;
        EXPECT_LE(worstNormal, 0.02) << v.header;
        EXPECT_GT(worstPosition, 0.0) << v.header << ": nothing was quantised";
    }
}

// At a compression level the colours and texture coordinates are quantised too: every one read
// back lies within half a step (of the level's bits over the component's range) of an original
// one, some are not exact, and the file is smaller than with the same coordinates and normals
// and lossless colours and texture coordinates.
TEST(NewerVersionWriter, QuantisedColoursAndTextureCoordinatesStayWithinHalfAStep)
{
    const JtScene scene = samples::SinglePartScene();
    const Shape& original = scene.nodes[static_cast<size_t>(scene.root)].lods[0][0];
    ASSERT_EQ(original.colourBinding, 1);
    ASSERT_EQ(original.textureBinding, 1);
    const VertexQuantisation bits = QuantisationFor(1.0);
    ASSERT_GT(bits.colourBits, 0);
    ASSERT_GT(bits.texCoordBits, 0);
    // Each original value of an array of width components, and each component's range.
    struct Values
    {
        size_t width;
        std::vector<const float*> values;
        std::vector<float> lo, hi;
    };
    auto gather = [&](bool colours)
    {
        Values v{colours ? 3u : 2u, {}, {}, {}};
        v.lo.assign(v.width, 1e30f);
        v.hi.assign(v.width, -1e30f);
        for (const ShapeSet& set : original.sets)
        {
            const std::vector<float>& a = colours ? set.colours : set.texCoords;
            for (size_t k = 0; k + v.width <= a.size(); k += v.width)
            {
                v.values.push_back(&a[k]);
                for (size_t c = 0; c < v.width; ++c)
                {
                    v.lo[c] = std::min(v.lo[c], a[k + c]);
                    v.hi[c] = std::max(v.hi[c], a[k + c]);
                }
            }
        }
        return v;
    };
    const Values colours = gather(true), uv = gather(false);
    ASSERT_EQ(original.sets[0].colours.size(), original.sets[0].vertices.size());
    // The worst distance, in steps of the component's range, from a value read back to the
    // nearest original value, and whether any value came back inexact.
    auto worst = [](const Values& v, const std::vector<float>& back, unsigned b, bool& inexact)
    {
        const double steps = double((1u << b) - 1);
        double worstSteps = 0;
        for (size_t k = 0; k + v.width <= back.size(); k += v.width)
        {
            double best = 1e30;
            bool exact = false;
            for (const float* q : v.values)
            {
                double d = 0;
                bool same = true;
                for (size_t c = 0; c < v.width; ++c)
                {
                    const double range = double(v.hi[c]) - v.lo[c];
                    const double diff = std::fabs(double(back[k + c]) - q[c]);
                    same = same && back[k + c] == q[c];
                    d = std::max(d, range > 0 ? diff / range * steps : diff);
                }
                best = std::min(best, d);
                exact = exact || same;
            }
            inexact = inexact || !exact;
            worstSteps = std::max(worstSteps, best);
        }
        return worstSteps;
    };
    for (const Version& v : kVersions)
    {
        WriteOptions options;
        options.version = v.option;
        options.compressionLevel = 1.0;
        std::vector<uint8_t> quantised, coarseOnly;
        std::vector<std::string> messages;
        ASSERT_TRUE(WriteJt(scene, options, quantised, messages)) << v.header;
        WriteOptions explicitBits;
        explicitBits.version = v.option;
        explicitBits.coordinateBits = bits.vertexBits;
        explicitBits.normalBits = bits.normalBits;
        ASSERT_TRUE(WriteJt(scene, explicitBits, coarseOnly, messages)) << v.header;
        EXPECT_LT(quantised.size(), coarseOnly.size()) << v.header;
        JtScene back;
        ASSERT_TRUE(ReadJt(quantised.data(), quantised.size(), back, messages)) << v.header;
        const Shape& shape = back.nodes[static_cast<size_t>(back.root)].lods[0][0];
        ASSERT_EQ(shape.colourBinding, 1) << v.header;
        ASSERT_EQ(shape.textureBinding, 1) << v.header;
        bool inexactColour = false, inexactUv = false;
        double worstColour = 0, worstUv = 0;
        for (const ShapeSet& set : shape.sets)
        {
            worstColour =
                std::max(worstColour, worst(colours, set.colours, bits.colourBits, inexactColour));
            worstUv = std::max(worstUv, worst(uv, set.texCoords, bits.texCoordBits, inexactUv));
        }
        EXPECT_LE(worstColour, 0.5 + 1e-3) << v.header;
        EXPECT_LE(worstUv, 0.5 + 1e-3) << v.header;
        EXPECT_TRUE(inexactColour) << v.header << ": the colours were not quantised";
        EXPECT_TRUE(inexactUv) << v.header << ": the texture coordinates were not quantised";
    }
}

// A scene given up to the writer loses its shapes' vertex arrays before the image is put
// together, in every version: when the image's buffer is asked for, the arrays of a shape's
// sets are gone and the owner of its packed sets has let them go. The bytes are those of the
// scene written as it stands.
TEST(NewerVersionWriter, AGivenUpSceneLosesItsGeometryBeforeTheImageIsPutTogether)
{
    const auto build = [](std::weak_ptr<const void>& packedArrays)
    {
        JtScene scene = samples::AssemblyScene();
        // One more part whose shape holds its triangles as packed sets.
        auto arrays = std::make_shared<std::vector<float>>(
            std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        auto starts = std::make_shared<std::vector<PackedSets::Start>>(
            std::vector<PackedSets::Start>{{0, 0, 0, 0}, {9, 0, 0, 0}});
        Shape shape;
        shape.kind = Shape::Kind::PolygonSet;
        shape.packed.vertices = {arrays->data(), arrays->size()};
        shape.packed.starts = {starts->data(), starts->size()};
        shape.packed.owner =
            std::make_shared<std::pair<std::shared_ptr<std::vector<float>>,
                                       std::shared_ptr<std::vector<PackedSets::Start>>>>(arrays,
                                                                                         starts);
        packedArrays = shape.packed.owner;
        Node part;
        part.kind = Node::Kind::Part;
        part.name = "packed_part";
        part.lods.push_back({std::move(shape)});
        scene.nodes.push_back(std::move(part));
        scene.nodes[static_cast<size_t>(scene.root)].children.push_back(
            static_cast<int>(scene.nodes.size() - 1));
        return scene;
    };
    for (int option : {19, 21, 23, 25})
    {
        std::weak_ptr<const void> packedArrays;
        const JtScene reference = build(packedArrays);
        WriteOptions options;
        options.version = option;
        std::vector<uint8_t> expected;
        std::vector<std::string> messages;
        ASSERT_TRUE(WriteJt(reference, options, expected, messages)) << option;

        JtScene scene = build(packedArrays);
        ASSERT_FALSE(packedArrays.expired());
        size_t setsLeft = 0;
        bool asked = false;
        std::vector<uint8_t> image;
        const std::function<uint8_t*(size_t)> allocate = [&](size_t size)
        {
            asked = true;
            for (const Node& node : scene.nodes)
                for (const std::vector<Shape>& shapes : node.lods)
                    for (const Shape& shape : shapes)
                        setsLeft += shape.sets.size() + shape.packed.starts.size();
            image.resize(size);
            return image.data();
        };
        size_t length = 0;
        ASSERT_TRUE(WriteJt(std::move(scene), options, allocate, length, messages)) << option;
        EXPECT_TRUE(asked) << option;
        EXPECT_EQ(setsLeft, 0u) << option
                                << ": geometry still held when the image was put together";
        EXPECT_TRUE(packedArrays.expired()) << option;
        EXPECT_EQ(length, expected.size()) << option;
        EXPECT_EQ(image, expected) << option;
    }
}

// Thin triangles near the triangulator's collinearity bound, at the origin and far from it:
// the newer versions keep exactly the ones the triangulator keeps (and so the 8.1 writer),
// whether or not they take a shortcut for polygons of three corners.
TEST(NewerVersionWriter, KeepsTheThinTrianglesTheTriangulatorKeeps)
{
    Shape shape;
    shape.kind = Shape::Kind::PolygonSet;
    size_t kept = 0;
    for (const float offset : {0.0f, 1000.0f, -3.0e5f})
    {
        for (int k = 0; k < 160; ++k)
        {
            // Heights from an eighth to eight times the bound, about 1e-6 of the base plus the
            // coordinates' magnitude.
            const float base = 10.0f;
            const float bound = 1e-6f * (2.0f * base + std::fabs(offset));
            const float height = bound * std::pow(2.0f, -3.0f + 6.0f * k / 159.0f);
            ShapeSet set;
            set.vertices = {offset,
                            offset,
                            offset,
                            offset + base,
                            offset,
                            offset,
                            offset + 0.3f * base,
                            offset + height,
                            offset};
            PolygonTriangles pieces;
            if (TriangulatePolygon(set.vertices.data(), 3, pieces))
                ++kept;
            shape.sets.push_back(std::move(set));
        }
    }
    // Collinear and repeated corners, and one plain triangle so that the shape is never empty.
    shape.sets.push_back({{0, 0, 0, 1, 1, 1, 2, 2, 2}, {}, {}, 3, {}});
    shape.sets.push_back({{5, 5, 5, 5, 5, 5, 6, 7, 8}, {}, {}, 3, {}});
    shape.sets.push_back({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, 3, {}});
    ++kept;
    ASSERT_GT(kept, 100u);
    ASSERT_LT(kept, shape.sets.size() - 100) << "the heights do not reach across the bound";

    JtScene scene;
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "thin";
    part.lods.push_back({std::move(shape)});
    scene.nodes.push_back(std::move(part));
    scene.root = 0;
    for (int option : {19, 21, 23, 25})
    {
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        const JtScene back = WriteAndRead(scene, option, bytes, messages);
        ASSERT_EQ(back.nodes.size(), 1u) << option;
        ASSERT_EQ(back.nodes[0].lods.size(), 1u) << option;
        size_t triangles = 0;
        for (const Shape& s : back.nodes[0].lods[0])
            triangles += Triangles(s).size();
        EXPECT_EQ(triangles, kept) << option;
    }
}

TEST(NewerVersionWriter, OutputIsDeterministic)
{
    const JtScene scene = samples::AssemblyScene();
    for (const Version& v : kVersions)
    {
        std::vector<uint8_t> a, b;
        std::vector<std::string> messages;
        WriteOptions options;
        options.version = v.option;
        ASSERT_TRUE(WriteJt(scene, options, a, messages));
        ASSERT_TRUE(WriteJt(scene, options, b, messages));
        EXPECT_EQ(a, b) << v.header;
    }
}

} // namespace
} // namespace jt
