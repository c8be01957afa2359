// Round trips through the writer and the reader: scenes built here are written as JT and read
// back, and what the format keeps must come back. Skipped while the writer reports that it is
// not available.
//
// Compared by the format's own rules: transforms in single precision (1e-5), shininess clamped
// into 1..128, vertex colours as RGB, polygons as the triangles they are split into (the inputs
// here are triangles, so the triangle set does not depend on how a polygon is split), strips
// and polygons compared as triangle sets (vertex order inside a triangle ignored).
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace
{

using jt::JtScene;
using jt::Matrix4;
using jt::Node;
using jt::Shape;

// Matrices are column-major: element 4 * column + row, so the translation sits in 12 to 14.
Matrix4 translation(double x, double y, double z)
{
    Matrix4 m = jt::kIdentity;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    // The product accumulates with +=, so m has to start zeroed. The result is a * b: a point goes
    // through b first, then a, which is why occurrences() passes the parent's world transform as
    // a.
    Matrix4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return m;
}

// A textured, coloured mesh of `triangles` triangles as one polygon set (one triangle each)
// and one strip.
Shape mesh(int triangles, float size)
{
    Shape s;
    s.kind = Shape::Kind::PolygonSet;
    s.normalBinding = s.colourBinding = s.textureBinding = 1;
    for (int t = 0; t < triangles; ++t)
    {
        jt::ShapeSet set;
        float x = size * static_cast<float>(t);
        // Right triangles side by side along x. With size 1, triangle 2 has corners (2,0,0),
        // (3,0,0) and (2,1,0).
        const float p[3][3] = {{x, 0, 0}, {x + size, 0, 0}, {x, size, 0}};
        for (int v = 0; v < 3; ++v)
        {
            set.vertices.insert(set.vertices.end(), p[v], p[v] + 3);
            set.normals.insert(set.normals.end(), {0, 0, 1});
            // Every vertex gets its own normal, colour and texture coordinate, so a mix-up between
            // vertices shows in the records that triangles() builds. Blue falls by 0.1 per
            // triangle, which stays within 0..1 for up to ten triangles; the largest mesh used
            // here has eight. colourSize keeps the default of ShapeSet, which has to agree with
            // the three floats stored per vertex.
            set.colours.insert(set.colours.end(), {0.25f * v, 0.5f, 1.0f - 0.1f * t});
            set.texCoords.insert(set.texCoords.end(), {0.5f * v, 0.1f * t});
        }
        s.sets.push_back(set);
    }
    // Indices into the scene's materials and textures, so the scene that takes this shape must
    // hold at least one of each.
    s.material = 0;
    s.texture = 0;
    return s;
}

JtScene texturedPart(bool asAssembly)
{
    JtScene scene;
    jt::Material m;
    m.diffuse = {0.9f, 0.1f, 0.1f, 1};
    m.ambient = {0.1f, 0.1f, 0.1f, 1};
    m.specular = {0.5f, 0.5f, 0.5f, 1};
    m.emission = {0, 0, 0, 1};
    m.shininess = 0.0f; // narrowed to 1 by the format
    scene.materials.push_back(m);
    jt::TextureImage tex;
    tex.width = 2;
    tex.height = 1;
    tex.channels = 3;
    // Two RGB pixels, red then green: width 2 * height 1 * 3 channels = 6 bytes.
    tex.pixels = {255, 0, 0, 0, 255, 0};
    scene.textures.push_back(tex);
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "bracket";
    part.units = 2;
    // Three LODs that cover the same width of 8 (8 * 1, 4 * 2, 2 * 4) with different triangle
    // counts, so swapped or merged LODs can't compare equal.
    part.lods = {{mesh(8, 1.0f)}, {mesh(4, 2.0f)}, {mesh(2, 4.0f)}};
    scene.nodes.push_back(part);
    if (!asAssembly)
    {
        scene.root = 0;
        return scene;
    }
    // Nodes refer to each other by index, so the order of the push_back calls matters: the part is
    // 0, the instances are 1 and 2, and the assembly is 3. The literals in target, children and
    // root depend on it. The second instance is moved 30 along y, the first stays at the origin.
    for (int i = 0; i < 2; ++i)
    {
        Node inst;
        inst.kind = Node::Kind::Instance;
        inst.name = "bracket." + std::to_string(i + 1);
        inst.target = 0;
        inst.transform = translation(0, 30.0 * i, 0);
        scene.nodes.push_back(inst);
    }
    Node assembly;
    assembly.kind = Node::Kind::Assembly;
    assembly.name = "assembly";
    assembly.units = 2;
    assembly.children = {1, 2};
    scene.nodes.push_back(assembly);
    scene.root = 3;
    return scene;
}

JtScene linesAndPoints()
{
    JtScene scene;
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "wires";
    part.units = 8;
    Shape lines;
    lines.kind = Shape::Kind::LineStripSet;
    // Strips of different length, three points and two, so the boundary between the sets has to
    // survive the trip.
    lines.sets.push_back({{0, 0, 0, 1, 0, 0, 1, 1, 0}, {}, {}, 3, {}});
    lines.sets.push_back({{5, 5, 5, 6, 6, 6}, {}, {}, 3, {}});
    Shape points;
    points.kind = Shape::Kind::PointSet;
    points.sets.push_back({{1, 2, 3, 4, 5, 6}, {}, {}, 3, {}});
    part.lods = {{lines, points}};
    scene.nodes.push_back(part);
    scene.root = 0;
    return scene;
}

JtScene everyProperty()
{
    JtScene scene = linesAndPoints();
    // A reference into scene.nodes: adding a node while it is in use could move the storage and
    // leave it dangling.
    auto& props = scene.nodes[0].properties;
    jt::Property text;
    text.key = "Author::";
    // The non-ASCII letter checks that text survives the writer's and reader's character encoding,
    // not just plain ASCII.
    text.text = "Zoë";
    jt::Property integer;
    integer.key = "Lines::";
    integer.kind = jt::Property::Kind::Int;
    integer.intValue = -42;
    jt::Property real;
    real.key = "Mass::";
    real.kind = jt::Property::Kind::Float;
    real.floatValue = 2.5f;
    jt::Property date;
    date.key = "Saved::";
    date.kind = jt::Property::Kind::Date;
    date.date = {2024, 0, 31, 23, 59, 58}; // January: month 0 here, 1 in the file
    props = {text, integer, real, date};
    return scene;
}

// The part pointer refers to a node inside the scene passed to occurrences(), so that scene must
// outlive the list and its nodes must not be moved.
struct Occurrence
{
    std::vector<std::string> path;
    Matrix4 world;
    const Node* part;
};

// Every placement of a part, with its path of names and its world transform. An instance's
// transform replaces the placed node's own.
std::vector<Occurrence> occurrences(const JtScene& s)
{
    std::vector<Occurrence> out;
    // A lambda can't call itself by name, hence the std::function. Path and world are passed by
    // value, so what one branch appends or multiplies never leaks into its siblings. The walk
    // needs a graph without cycles.
    std::function<void(int, std::vector<std::string>, Matrix4, bool)> walk =
        [&](int i, std::vector<std::string> path, Matrix4 world, bool placed)
    {
        const Node& n = s.nodes.at(static_cast<size_t>(i));
        path.push_back(n.name);
        // The instance adds its own name and transform, then hands over to its target with placed
        // set. In the textured assembly the second placement gets the path assembly, bracket.2,
        // bracket and a world translation of 30 in y. The node's children are not visited.
        if (n.kind == Node::Kind::Instance)
        {
            Matrix4 w = n.transform ? multiply(world, *n.transform) : world;
            walk(n.target, path, w, true);
            return;
        }
        // A node reached through an instance skips its own transform, even when the instance
        // carries none. Children start again with placed false, so their own transforms do count.
        if (!placed && n.transform)
            world = multiply(world, *n.transform);
        // Parts are recorded before their children, in depth-first order. expectSameScene() pairs
        // the two lists by index, so a changed child order counts as a difference.
        if (n.kind == Node::Kind::Part)
            out.push_back({path, world, &n});
        for (int c : n.children)
            walk(c, path, world, false);
    };
    walk(s.root, {}, jt::kIdentity, false);
    return out;
}

// A shape's triangles as sorted vertex records (position, normal, colour RGB, texcoord).
std::vector<std::vector<float>> triangles(const Shape& shape)
{
    std::vector<std::vector<float>> out;
    for (const auto& set : shape.sets)
    {
        size_t n = set.vertices.size() / 3;
        // Absent attributes add nothing to the record, so a vertex that lost its normal gives a
        // shorter record and the comparison fails.
        auto record = [&](size_t v)
        {
            std::vector<float> r(set.vertices.begin() + 3 * v, set.vertices.begin() + 3 * v + 3);
            if (!set.normals.empty())
                r.insert(r.end(), set.normals.begin() + 3 * v, set.normals.begin() + 3 * v + 3);
            // Steps by colourSize but copies only three floats, which drops an alpha value if
            // there is one.
            if (!set.colours.empty())
                r.insert(r.end(), set.colours.begin() + set.colourSize * v,
                         set.colours.begin() + set.colourSize * v + 3);
            if (!set.texCoords.empty())
                r.insert(r.end(), set.texCoords.begin() + 2 * v, set.texCoords.begin() + 2 * v + 2);
            // Rounding to steps of 0.0001 hides small numeric noise, because the records are later
            // compared exactly: 0.33333 and 0.33334 both become 0.3333. It has to come before the
            // sorting, or noise could change the order.
            for (float& f : r)
                f = std::round(f * 1e4f) / 1e4f;
            return r;
        };
        // Written as j + 2 < n because n is unsigned: n - 2 would wrap for a set with fewer than
        // three vertices, which here gives no triangles.
        for (size_t j = 0; j + 2 < n; ++j)
        {
            std::vector<std::vector<float>> tri = {record(j), record(j + 1), record(j + 2)};
            // A polygon is fanned from its first vertex, other kinds are read as strips. Four
            // vertices give (0,1,2) and (0,2,3) as a polygon, but (0,1,2) and (1,2,3) as a strip.
            if (shape.kind == Shape::Kind::PolygonSet)
                tri = {record(0), record(j + 1), record(j + 2)};
            // Sorting the corners means a strip's alternating winding needs no correction before
            // it is compared with a polygon.
            std::sort(tri.begin(), tri.end());
            std::vector<float> flat;
            for (const auto& r : tri)
                flat.insert(flat.end(), r.begin(), r.end());
            out.push_back(flat);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool roundTrip(const JtScene& in, JtScene& out)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    if (!jt::WriteJt(in, jt::WriteOptions{}, bytes, messages))
    {
        // An unavailable writer is told apart only by the text of its last message, so the wording
        // here must match the writer's. That case returns false with no failure recorded, and the
        // caller skips.
        if (!messages.empty() && messages.back().find("not available yet") != std::string::npos)
            return false;
        // A real write error also returns false, but the failure recorded here stays with the
        // test, so the caller's skip doesn't turn it into a skipped result.
        ADD_FAILURE() << "write failed: " << (messages.empty() ? "" : messages.back());
        return false;
    }
    // Cleared so that the last message, if any, comes from the reader and not from the writer.
    messages.clear();
    bool ok = jt::ReadJt(bytes.data(), bytes.size(), out, messages);
    EXPECT_TRUE(ok) << (messages.empty() ? "" : messages.back());
    return ok;
}

void expectSameScene(const JtScene& in, const JtScene& out)
{
    auto a = occurrences(in);
    auto b = occurrences(out);
    // Fatal because the loop indexes b with a's size. A fatal assertion returns from this function
    // only; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].path, b[i].path);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(a[i].world[k], b[i].world[k], 1e-5) << "element " << k;
        const Node& pa = *a[i].part;
        const Node& pb = *b[i].part;
        EXPECT_EQ(pa.units, pb.units);
        ASSERT_EQ(pa.lods.size(), pb.lods.size());
        for (size_t l = 0; l < pa.lods.size(); ++l)
        {
            // Triangles of all shapes in one LOD are pooled and sorted, so they may be grouped
            // into shapes or sets differently after the trip and still match.
            std::vector<std::vector<float>> ta, tb;
            for (const auto& s : pa.lods[l])
                for (auto& t : triangles(s))
                    ta.push_back(t);
            for (const auto& s : pb.lods[l])
                for (auto& t : triangles(s))
                    tb.push_back(t);
            std::sort(ta.begin(), ta.end());
            std::sort(tb.begin(), tb.end());
            EXPECT_EQ(ta, tb) << "LOD " << l;
            // Materials and textures are compared shape by shape in index order, as far as the
            // shorter list goes.
            for (size_t k = 0; k < pa.lods[l].size() && k < pb.lods[l].size(); ++k)
            {
                const Shape& sa = pa.lods[l][k];
                const Shape& sb = pb.lods[l][k];
                if (sa.material >= 0 && sb.material >= 0)
                {
                    const jt::Material& ma = in.materials[static_cast<size_t>(sa.material)];
                    const jt::Material& mb = out.materials[static_cast<size_t>(sb.material)];
                    EXPECT_EQ(ma.diffuse, mb.diffuse);
                    EXPECT_EQ(ma.ambient, mb.ambient);
                    EXPECT_EQ(ma.specular, mb.specular);
                    EXPECT_EQ(ma.emission, mb.emission);
                    // An input shininess of 0 is expected back as 1, the lower bound of the clamp.
                    EXPECT_FLOAT_EQ(std::clamp(ma.shininess, 1.0f, 128.0f), mb.shininess);
                }
                EXPECT_EQ(sa.material >= 0, sb.material >= 0);
                if (sa.texture >= 0)
                {
                    // Must stop here on a negative index: cast to size_t it would become a huge
                    // subscript.
                    ASSERT_GE(sb.texture, 0);
                    EXPECT_EQ(in.textures[static_cast<size_t>(sa.texture)].pixels,
                              out.textures[static_cast<size_t>(sb.texture)].pixels);
                }
            }
        }
    }
}

TEST(RoundTrip, AssemblyWithTwoInstancesOfATexturedPart)
{
    JtScene in = texturedPart(true), out;
    if (!roundTrip(in, out))
        GTEST_SKIP() << "the JT writer is not available yet";
    expectSameScene(in, out);
    // The occurrences hold names, transforms and parts, but not the kind of the nodes above a
    // part, so the root is checked separately.
    EXPECT_EQ(out.nodes.at(static_cast<size_t>(out.root)).kind, Node::Kind::Assembly);
}

TEST(RoundTrip, SinglePartIsTheRoot)
{
    JtScene in = texturedPart(false), out;
    if (!roundTrip(in, out))
        GTEST_SKIP() << "the JT writer is not available yet";
    expectSameScene(in, out);
    EXPECT_EQ(out.nodes.at(static_cast<size_t>(out.root)).kind, Node::Kind::Part);
}

TEST(RoundTrip, PolylinesAndPoints)
{
    JtScene in = linesAndPoints(), out;
    if (!roundTrip(in, out))
        GTEST_SKIP() << "the JT writer is not available yet";
    // Checked directly rather than through expectSameScene(), which compares triangles and would
    // not see the two-point strip or the points.
    const Node& part = out.nodes.at(static_cast<size_t>(out.root));
    ASSERT_EQ(part.lods.size(), 1u);
    ASSERT_EQ(part.lods[0].size(), 2u);
    EXPECT_EQ(part.lods[0][0].kind, Shape::Kind::LineStripSet);
    EXPECT_EQ(part.lods[0][0].sets.size(), 2u);
    // Exact comparison works because these small whole numbers are represented exactly as floats.
    EXPECT_EQ(part.lods[0][0].sets[1].vertices, (std::vector<float>{5, 5, 5, 6, 6, 6}));
    EXPECT_EQ(part.lods[0][1].kind, Shape::Kind::PointSet);
    // Points carry no connectivity, so the reader may return them in one set or several; only the
    // joined coordinates and their order count. The strips above must keep their two sets.
    std::vector<float> points;
    for (const auto& set : part.lods[0][1].sets)
        points.insert(points.end(), set.vertices.begin(), set.vertices.end());
    EXPECT_EQ(points, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(part.units, 8);
}

TEST(RoundTrip, PropertiesOfEveryKind)
{
    JtScene in = everyProperty(), out;
    if (!roundTrip(in, out))
        GTEST_SKIP() << "the JT writer is not available yet";
    const Node& part = out.nodes.at(static_cast<size_t>(out.root));
    EXPECT_EQ(part.name, "wires");
    // Looked up by key, so neither the order of the properties nor extra ones added on the way
    // matter.
    for (const jt::Property& want : in.nodes[0].properties)
    {
        auto it = std::find_if(part.properties.begin(), part.properties.end(),
                               [&](const jt::Property& p) { return p.key == want.key; });
        ASSERT_NE(it, part.properties.end()) << want.key;
        // The value fields are compared whatever the kind is, so those a kind doesn't use must
        // come back with the values they had in the input, such as an empty text for the integer.
        EXPECT_EQ(it->kind, want.kind) << want.key;
        EXPECT_EQ(it->text, want.text);
        EXPECT_EQ(it->intValue, want.intValue);
        EXPECT_FLOAT_EQ(it->floatValue, want.floatValue);
        EXPECT_EQ(it->date.year, want.date.year);
        EXPECT_EQ(it->date.month, want.date.month);
        EXPECT_EQ(it->date.day, want.date.day);
        EXPECT_EQ(it->date.second, want.date.second);
    }
}

} // namespace
