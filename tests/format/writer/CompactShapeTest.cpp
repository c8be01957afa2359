// Compact shapes: strips built from connectivity, deflated lossless records, and the integer
// packets of the primitive list.
//
// Triangles are compared as oriented triangles: each rotated to start at its smallest corner
// (a rotation keeps the winding), so that a triangle written with its winding reversed does not
// compare equal. Strips are turned back into triangles with the rule the readers use: triangle
// j of a strip takes vertices j, j+1, j+2, the first two swapped for odd j.
#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/JtLayout.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/ShapeLodWriter.h"
#include "platform/jtk/format/StripBuilder.h"
#include "platform/jtk/format/VertexDataReader.h"
#include "platform/jtk/format/codec/Int32Cdp.h"
#include "tests/format/writer/JtFileWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using Triangle = std::array<uint32_t, 3>;

Triangle Oriented(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Triangle> Sorted(std::vector<Triangle> t)
{
    std::sort(t.begin(), t.end());
    return t;
}

std::vector<Triangle> TrianglesOf(const std::vector<uint32_t>& corners)
{
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        out.push_back(Oriented(corners[i], corners[i + 1], corners[i + 2]));
    return out;
}

std::vector<Triangle> Unstrip(const jt::TriangleStrips& s)
{
    std::vector<Triangle> out;
    for (size_t k = 0; k + 1 < s.starts.size(); ++k)
    {
        const uint32_t* v = s.indices.data() + s.starts[k];
        const size_t n = s.starts[k + 1] - s.starts[k];
        for (size_t j = 0; j + 2 < n; ++j)
            out.push_back(j % 2 == 0 ? Oriented(v[j], v[j + 1], v[j + 2])
                                     : Oriented(v[j + 1], v[j], v[j + 2]));
    }
    return out;
}

// A grid of columns x rows quads, two triangles each, wound counter-clockwise seen from +z.
std::vector<uint32_t> Grid(uint32_t columns, uint32_t rows)
{
    std::vector<uint32_t> t;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            const uint32_t a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            t.insert(t.end(), {a, b, e, a, e, d});
        }
    return t;
}

struct StripCase
{
    const char* name;
    std::vector<uint32_t> corners;
    uint32_t vertices;
};

std::vector<StripCase> StripCases()
{
    return {
        {"one triangle", {0, 1, 2}, 3},
        {"closed tetrahedron", {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 4},
        {"open grid", Grid(7, 5), 8 * 6},
        // Three triangles on one edge (0, 1): no strip can pass that edge twice.
        {"non-manifold edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}, 5},
        {"duplicate triangles", {0, 1, 2, 0, 1, 2, 1, 3, 2, 1, 3, 2}, 4},
        // Neighbours wound against each other share an edge in the same direction.
        {"mixed windings", {0, 1, 2, 1, 2, 3, 2, 3, 4, 4, 3, 5}, 6},
        {"separate triangles", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 9},
        {"separate triangles beside unused vertices", {7, 1, 2, 0, 8, 5}, 10},
    };
}

TEST(StripBuilder, StripsHoldExactlyTheTrianglesWithTheirWinding)
{
    for (const StripCase& c : StripCases())
    {
        SCOPED_TRACE(c.name);
        jt::TriangleStrips strips;
        jt::BuildStrips(c.corners.data(), c.corners.size() / 3, c.vertices, strips);
        ASSERT_EQ(strips.starts.front(), 0u);
        ASSERT_EQ(strips.starts.back(), strips.indices.size());
        ASSERT_LE(strips.indices.size(), jt::StripIndexBound(c.corners.size() / 3));
        for (size_t k = 0; k + 1 < strips.starts.size(); ++k)
            EXPECT_GE(strips.starts[k + 1] - strips.starts[k], 3u) << "strip " << k;
        EXPECT_EQ(Sorted(Unstrip(strips)), Sorted(TrianglesOf(c.corners)));
    }
}

TEST(StripBuilder, StripsFollowSharedEdges)
{
    // 2 x 40 x 30 triangles: strips along the grid hold many triangles each, where
    // one strip per triangle would hold one.
    const std::vector<uint32_t> grid = Grid(40, 30);
    jt::TriangleStrips strips;
    jt::BuildStrips(grid.data(), grid.size() / 3, 41 * 31, strips);
    const size_t count = strips.starts.size() - 1;
    EXPECT_LT(count, grid.size() / 3 / 10) << count << " strips for 2400 triangles";
    EXPECT_LT(strips.indices.size(), grid.size() / 2);
}

// One shape of polygons, bound per vertex as given, read back through the reader.
struct Mesh
{
    std::vector<float> positions; // 3 per vertex
    std::vector<float> normals;   // 3 per vertex or empty
    std::vector<float> colours;   // 3 per vertex or empty
    std::vector<float> texCoords; // 2 per vertex or empty
    std::vector<uint32_t> corners;
};

jt::Shape PolygonShape(const Mesh& m)
{
    jt::Shape shape;
    shape.kind = jt::Shape::Kind::PolygonSet;
    shape.normalBinding = m.normals.empty() ? 0 : 1;
    shape.colourBinding = m.colours.empty() ? 0 : 1;
    shape.textureBinding = m.texCoords.empty() ? 0 : 1;
    for (size_t t = 0; t + 2 < m.corners.size(); t += 3)
    {
        jt::ShapeSet set;
        for (size_t k = 0; k < 3; ++k)
        {
            const size_t v = m.corners[t + k];
            set.vertices.insert(set.vertices.end(), &m.positions[3 * v], &m.positions[3 * v] + 3);
            if (!m.normals.empty())
                set.normals.insert(set.normals.end(), &m.normals[3 * v], &m.normals[3 * v] + 3);
            if (!m.colours.empty())
                set.colours.insert(set.colours.end(), &m.colours[3 * v], &m.colours[3 * v] + 3);
            if (!m.texCoords.empty())
                set.texCoords.insert(set.texCoords.end(), &m.texCoords[2 * v],
                                     &m.texCoords[2 * v] + 2);
        }
        shape.sets.push_back(std::move(set));
    }
    return shape;
}

jt::JtScene OnePart(std::vector<jt::Shape> shapes)
{
    jt::JtScene scene;
    jt::Node part;
    part.kind = jt::Node::Kind::Part;
    part.name = "mesh";
    part.lods.push_back(std::move(shapes));
    scene.nodes.push_back(part);
    scene.root = 0;
    return scene;
}

// A triangle as the values of its three corners, rotated to start at the smallest corner.
using Corner = std::vector<float>;
using ValueTriangle = std::array<Corner, 3>;

ValueTriangle OrientedValues(Corner a, Corner b, Corner c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

Corner CornerOf(const jt::ShapeSet& s, size_t v)
{
    Corner c(s.vertices.begin() + 3 * v, s.vertices.begin() + 3 * v + 3);
    if (!s.normals.empty())
        c.insert(c.end(), s.normals.begin() + 3 * v, s.normals.begin() + 3 * v + 3);
    if (!s.colours.empty())
        c.insert(c.end(), s.colours.begin() + 3 * v, s.colours.begin() + 3 * v + 3);
    if (!s.texCoords.empty())
        c.insert(c.end(), s.texCoords.begin() + 2 * v, s.texCoords.begin() + 2 * v + 2);
    return c;
}

std::vector<ValueTriangle> ValueTriangles(const jt::Shape& shape)
{
    std::vector<ValueTriangle> out;
    for (const jt::ShapeSet& s : shape.sets)
    {
        const size_t n = s.vertices.size() / 3;
        if (shape.kind == jt::Shape::Kind::PolygonSet)
        {
            out.push_back(OrientedValues(CornerOf(s, 0), CornerOf(s, 1), CornerOf(s, 2)));
            continue;
        }
        for (size_t j = 0; j + 2 < n; ++j)
            out.push_back(
                j % 2 == 0
                    ? OrientedValues(CornerOf(s, j), CornerOf(s, j + 1), CornerOf(s, j + 2))
                    : OrientedValues(CornerOf(s, j + 1), CornerOf(s, j), CornerOf(s, j + 2)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> Write(const jt::JtScene& scene)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    EXPECT_TRUE(jt::WriteJt(scene, jt::WriteOptions{}, bytes, messages));
    return bytes;
}

jt::JtScene Read(const std::vector<uint8_t>& bytes)
{
    jt::JtScene scene;
    std::vector<std::string> messages;
    EXPECT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages));
    return scene;
}

Mesh Sphere(int slices, int stacks)
{
    Mesh m;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j)
        {
            const double theta = M_PI * i / stacks, phi = 2 * M_PI * j / slices;
            const float n[3] = {float(std::sin(theta) * std::cos(phi)),
                                float(std::sin(theta) * std::sin(phi)), float(std::cos(theta))};
            m.positions.insert(m.positions.end(), {3 * n[0], 3 * n[1], 3 * n[2]});
            m.normals.insert(m.normals.end(), n, n + 3);
            m.texCoords.insert(m.texCoords.end(), {float(j) / slices, float(i) / stacks});
        }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
        {
            const uint32_t a = uint32_t(i * (slices + 1) + j), b = a + 1;
            const uint32_t c = a + uint32_t(slices + 1), d = c + 1;
            if (i > 0)
                m.corners.insert(m.corners.end(), {a, c, b});
            if (i + 1 < stacks)
                m.corners.insert(m.corners.end(), {b, c, d});
        }
    return m;
}

// A cube with a normal per face: every corner has three normals (a crease on every edge).
Mesh CreasedCube()
{
    Mesh m;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces)
    {
        // The two axes that lie in the face.
        const int a = n[0] != 0 ? 1 : 0, b = n[2] != 0 ? 1 : 2;
        const uint32_t base = static_cast<uint32_t>(m.positions.size() / 3);
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
        {
            float p[3] = {n[0], n[1], n[2]};
            p[a] = su[k];
            p[b] = sv[k];
            m.positions.insert(m.positions.end(), p, p + 3);
            m.normals.insert(m.normals.end(), n, n + 3);
            m.colours.insert(m.colours.end(), {0.5f + 0.5f * n[0], 0.5f, 0.25f * (k + 1)});
        }
        m.corners.insert(m.corners.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

TEST(CompactShape, RoundTripsKeepEveryTriangleWithItsWindingAndValues)
{
    struct Case
    {
        const char* name;
        std::vector<jt::Shape> shapes;
    };
    Mesh grid;
    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c <= 7; ++c)
        {
            grid.positions.insert(grid.positions.end(), {0.5f * c, 0.25f * r, 0.1f * c * r});
            grid.colours.insert(grid.colours.end(), {c / 7.0f, r / 5.0f, 0.5f});
        }
    grid.corners = Grid(7, 5);
    Mesh nonManifold{{0, 0, 0, 1, 0, 0, 0.5f, 1, 0, 0.5f, -1, 0, 0.5f, 0, 1},
                     {},
                     {},
                     {},
                     {0, 1, 2, 1, 0, 3, 0, 1, 4}};
    Mesh one{{0.1f, 0.2f, 0.3f, 1.7f, 0.2f, 0.3f, 0.1f, 1.9f, -0.3f},
             {0, 0, 1, 0, 0, 1, 0, 0, 1},
             {},
             {0.125f, 0.5f, 0.75f, 0.5f, 0, 1},
             {0, 1, 2}};
    Mesh duplicates = grid;
    duplicates.corners.insert(duplicates.corners.end(), {0, 1, 9, 0, 1, 9});
    Mesh mixed = grid;
    for (size_t t = 0; t < mixed.corners.size(); t += 9)
        std::swap(mixed.corners[t], mixed.corners[t + 1]);
    const Case cases[] = {
        {"closed sphere with normals and texture coordinates", {PolygonShape(Sphere(16, 9))}},
        {"open coloured grid", {PolygonShape(grid)}},
        {"non-manifold edge", {PolygonShape(nonManifold)}},
        {"one triangle", {PolygonShape(one)}},
        {"duplicate triangles", {PolygonShape(duplicates)}},
        {"mixed windings", {PolygonShape(mixed)}},
        {"creases: a corner with three normals", {PolygonShape(CreasedCube())}},
        {"several shapes", {PolygonShape(grid), PolygonShape(Sphere(8, 5)), PolygonShape(one)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Write(OnePart(c.shapes));
        const jt::JtScene back = Read(bytes);
        ASSERT_EQ(back.nodes.size(), 1u);
        ASSERT_EQ(back.nodes[0].lods.size(), 1u);
        const std::vector<jt::Shape>& shapes = back.nodes[0].lods[0];
        ASSERT_EQ(shapes.size(), c.shapes.size());
        for (size_t s = 0; s < shapes.size(); ++s)
        {
            EXPECT_EQ(shapes[s].kind, jt::Shape::Kind::TriStripSet);
            EXPECT_EQ(ValueTriangles(shapes[s]), ValueTriangles(c.shapes[s])) << "shape " << s;
        }
        EXPECT_EQ(Write(OnePart(c.shapes)), bytes) << "the same scene gives the same bytes";
    }
}

TEST(CompactShape, WeldedVerticesMakeFewerRecordsThanCorners)
{
    // 2 x 14 x 8 triangles of a sphere share their vertices: the strips repeat far fewer
    // vertices than the 3 per triangle the polygons hold, and the records are deflated.
    const jt::Shape sphere = PolygonShape(Sphere(16, 9));
    const jtwalk::File f = jtwalk::Walk(Write(OnePart({sphere})));
    ASSERT_EQ(f.shapeElements.size(), 1u);
    jtwalk::LosslessLod lod;
    ASSERT_TRUE(jtwalk::ReadLosslessLod(f.shapeElements[0].data, lod));
    const size_t corners = 3 * sphere.sets.size();
    const size_t expanded = static_cast<size_t>(lod.list.back());
    EXPECT_LT(expanded, corners / 2);
    EXPECT_GT(lod.compressedSize, 0);
    EXPECT_LT(static_cast<size_t>(lod.compressedSize), 4 * lod.records.size());
}

// A wavy grid of columns x rows quads with normals per vertex; facets: every triangle its own
// three corners carrying its facet normal instead (nothing to weld).
Mesh WavyGrid(uint32_t columns, uint32_t rows, bool facets)
{
    Mesh m;
    for (uint32_t r = 0; r <= rows; ++r)
        for (uint32_t c = 0; c <= columns; ++c)
        {
            const float z = std::sin(0.3f * c) * std::cos(0.2f * r);
            m.positions.insert(m.positions.end(), {float(c), float(r), z});
            m.normals.insert(m.normals.end(), {0.0f, 0.6f, 0.8f});
        }
    m.corners = Grid(columns, rows);
    if (!facets)
        return m;
    Mesh f;
    for (size_t t = 0; t < m.corners.size(); t += 3)
    {
        const float* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = &m.positions[3 * m.corners[t + k]];
        const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                            u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k)
        {
            f.corners.push_back(static_cast<uint32_t>(f.positions.size() / 3));
            f.positions.insert(f.positions.end(), p[k], p[k] + 3);
            f.normals.insert(f.normals.end(), n, n + 3);
        }
    }
    return f;
}

// Large meshes are welded in shares on the worker threads. That may lose or change no triangle,
// and a mesh that welds must weld throughout, facets before it or not.
TEST(CompactShape, LargeMeshesWeldAcrossWindowsAndFacetMeshesKeepEveryTriangle)
{
    // 2 x 200 x 130 triangles: 156,000 corners, more than two windows.
    const jt::Shape smooth = PolygonShape(WavyGrid(200, 130, false));
    const jt::JtScene back = Read(Write(OnePart({smooth})));
    ASSERT_EQ(back.nodes.size(), 1u);
    const jt::Shape& strips = back.nodes[0].lods.at(0).at(0);
    size_t expanded = 0;
    for (const jt::ShapeSet& strip : strips.sets)
        expanded += strip.vertices.size() / 3;
    // Strips of a welded grid repeat about one vertex per triangle; unwelded, three.
    EXPECT_LT(expanded, 2 * smooth.sets.size());
    EXPECT_EQ(ValueTriangles(strips), ValueTriangles(smooth));

    // Facets first (nothing welds), then the smooth grid again in the same shape: every
    // triangle comes back with its values and winding.
    jt::Shape mixed = PolygonShape(WavyGrid(200, 130, true));
    mixed.sets.insert(mixed.sets.end(), smooth.sets.begin(), smooth.sets.end());
    const std::vector<uint8_t> mixedBytes = Write(OnePart({mixed}));
    EXPECT_EQ(ValueTriangles(Read(mixedBytes).nodes[0].lods[0][0]), ValueTriangles(mixed));
    EXPECT_EQ(Write(OnePart({mixed})), mixedBytes) << "the same scene gives the same bytes";
}

// Equal records are one record however far apart they come: a smooth grid, a mesh of facets
// long enough that nothing welds for hundreds of thousands of records, then the smooth grid
// again. The quantised element stores its unique records: exactly the distinct corners.
TEST(CompactShape, EqualRecordsAreOneRecordHoweverFarApart)
{
    const jt::Shape smooth = PolygonShape(WavyGrid(200, 130, false));
    jt::Shape shape = smooth;
    const jt::Shape facets = PolygonShape(WavyGrid(300, 200, true));
    shape.sets.insert(shape.sets.end(), facets.sets.begin(), facets.sets.end());
    shape.sets.insert(shape.sets.end(), smooth.sets.begin(), smooth.sets.end());
    // The distinct corners, by their bits: normal, then position.
    std::set<std::array<uint32_t, 6>> distinct;
    for (const jt::ShapeSet& set : shape.sets)
        for (size_t v = 0; v < set.vertices.size() / 3; ++v)
        {
            std::array<uint32_t, 6> bits;
            std::memcpy(bits.data(), &set.normals[3 * v], 12);
            std::memcpy(bits.data() + 3, &set.vertices[3 * v], 12);
            distinct.insert(bits);
        }
    ASSERT_GT(distinct.size(), 6u * 300 * 200) << "the facets weld nothing";

    jt::EncodedShapeLod lod;
    std::vector<std::string> messages;
    jt::ShapeLodOptions options;
    options.compressionLevel = 0.2;
    ASSERT_TRUE(jt::EncodeShapeLod(shape, {1, 1, 1, 1}, "grid", lod, messages, options));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(lod.triangleCount, static_cast<int32_t>(shape.sets.size()));
    // Past the element's header, its vertex shape data and bindings: the primitive list, then
    // the lossy records.
    constexpr size_t kHeader = 4 + 16 + 1 + (2 + 4 + 4) + 2 + (2 + 3 + 4);
    jt::FieldReader in(lod.element.data() + kHeader, lod.element.size() - kHeader, true, "element",
                       0);
    jt::ReadBudget budget(uint64_t(1) << 30);
    std::vector<int32_t> list;
    ASSERT_TRUE(jt::ReadInt32Cdp(in, jt::Int32Predictor::Stride1, budget, list, "list"))
        << in.error();
    jt::VertexBindings bindings;
    bindings.normal = 1;
    jt::VertexRecords records;
    ASSERT_TRUE(jt::ReadLossyVertices(in, bindings, budget, records)) << in.error();
    EXPECT_EQ(records.pos.size() / 3, distinct.size());
    EXPECT_EQ(records.index.size(), static_cast<size_t>(lod.vertexCount));
}

TEST(Int32Packet, BitlengthEncodesTheWorkedExample)
{
    // 0 | 1110 0101 | 0 0101 | 101 11 | 101: widths 0, 4, 4, 2, 0.
    std::vector<uint32_t> words;
    uint64_t bits = 0;
    jt::EncodeBitlength({0, 5, 5, -1, 0}, words, bits);
    EXPECT_EQ(bits, 22u);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x7296F400u}));
}

TEST(Int32Packet, WrittenPacketsReadBackUnderEveryPredictor)
{
    std::mt19937 random(7);
    const std::vector<std::vector<int32_t>> inputs = [&]
    {
        std::vector<std::vector<int32_t>> v = {
            {},
            {0},
            {INT32_MIN, INT32_MAX, -1, 0, 1},
            {0, 3, 6, 9, 12, 15, 18},
        };
        std::vector<int32_t> ramp, noise, wide;
        for (int i = 0; i < 3000; ++i)
        {
            ramp.push_back(3 * i + (i % 7 == 0 ? 2 : 0));
            noise.push_back(static_cast<int32_t>(random() % 64) - 32);
            wide.push_back(static_cast<int32_t>(random()));
        }
        v.push_back(ramp);
        v.push_back(noise);
        v.push_back(wide);
        return v;
    }();
    const jt::Int32Predictor predictors[] = {
        jt::Int32Predictor::Lag1,    jt::Int32Predictor::Lag2,       jt::Int32Predictor::Stride1,
        jt::Int32Predictor::Stride2, jt::Int32Predictor::StripIndex, jt::Int32Predictor::Ramp,
        jt::Int32Predictor::Xor1,    jt::Int32Predictor::Xor2,       jt::Int32Predictor::Null};
    for (const std::vector<int32_t>& values : inputs)
        for (jt::Int32Predictor p : predictors)
        {
            SCOPED_TRACE(std::to_string(values.size()) + " values, predictor " +
                         std::to_string(static_cast<int>(p)));
            jt::ByteWriter w;
            jt::WriteInt32Cdp(w, p, values);
            jt::FieldReader in(w.bytes().data(), w.size(), true, "packet", 0);
            jt::ReadBudget budget(uint64_t(1) << 26);
            std::vector<int32_t> back;
            ASSERT_TRUE(jt::ReadInt32Cdp(in, p, budget, back, "values")) << in.error();
            EXPECT_EQ(back, values);
            EXPECT_EQ(in.remaining(), 0u);
            // The smallest codec: random words null; a few small values bitlength; many values
            // from a small set an entropy codec: noise in -32..31 (six bits a value either way)
            // Huffman or arithmetic; the ramp's steps (3 five times in seven, 5 and 1 once each:
            // 1.15 bits of information a value) arithmetic, where Huffman's codes of 1, 2 and 2
            // bits spend 1.29.
            if (p == jt::Int32Predictor::Lag1)
            {
                if (&values == &inputs[6])
                {
                    EXPECT_EQ(w.bytes()[0], 0);
                }
                if (&values == &inputs[3])
                {
                    EXPECT_EQ(w.bytes()[0], 1);
                }
                if (&values == &inputs[4])
                {
                    EXPECT_EQ(w.bytes()[0], 3);
                }
                if (&values == &inputs[5])
                {
                    EXPECT_TRUE(w.bytes()[0] == 2 || w.bytes()[0] == 3) << int(w.bytes()[0]);
                }
            }
        }
}

// Arithmetic packets read back through the reader's decoder whatever the spread of the values:
// a single value, odds near even (the coder's held-back bits), heavy skew, more distinct values
// than a table holds (escapes out of band), counts far over the coder's 16-bit interval (scaled
// occurrences), and words seen once each (all but out of band).
TEST(Int32Packet, ArithmeticPacketsReadBackThroughTheDecoder)
{
    std::mt19937 random(11);
    struct Case
    {
        const char* name;
        std::vector<int32_t> values;
    };
    std::vector<Case> cases(6);
    cases[0].name = "one value";
    cases[0].values.assign(10000, -7);
    cases[1].name = "two values at even odds";
    cases[2].name = "999 to 1";
    cases[3].name = "5000 distinct values";
    cases[4].name = "200000 values of a wide spread";
    cases[5].name = "words seen once";
    for (int i = 0; i < 100000; ++i)
    {
        cases[1].values.push_back(random() % 2 == 0 ? 4 : 9);
        cases[2].values.push_back(random() % 1000 == 0 ? 1 : 0);
    }
    for (int i = 0; i < 30000; ++i)
        cases[3].values.push_back(static_cast<int32_t>(random() % 5000) - 2500);
    for (int i = 0; i < 200000; ++i)
    {
        // Small values common, large ones rare: counts from a few to tens of thousands.
        const uint32_t r = static_cast<uint32_t>(random());
        cases[4].values.push_back(static_cast<int32_t>((r & 0xFF) >> ((r >> 8) % 8)));
    }
    for (int i = 0; i < 3000; ++i)
        cases[5].values.push_back(static_cast<int32_t>(random()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        jt::ByteWriter w;
        ASSERT_TRUE(jt::WriteEntropyPacket(w, c.values, jt::Int32Codec::Arithmetic));
        EXPECT_EQ(w.bytes()[0], 3);
        jt::FieldReader in(w.bytes().data(), w.size(), true, "packet", 0);
        jt::ReadBudget budget(uint64_t(1) << 26);
        std::vector<int32_t> back;
        ASSERT_TRUE(jt::ReadInt32Cdp(in, jt::Int32Predictor::Null, budget, back, "values"))
            << in.error();
        EXPECT_EQ(back, c.values);
        EXPECT_EQ(in.remaining(), 0u);
    }
    // Less than a bit a value where one value is all but certain: what no Huffman code can do.
    jt::ByteWriter skewed;
    ASSERT_TRUE(jt::WriteEntropyPacket(skewed, cases[2].values, jt::Int32Codec::Arithmetic));
    EXPECT_LT(skewed.size(), cases[2].values.size() / 8 / 4);
}

} // namespace

namespace
{

TEST(CompactShape, DeeringCodesComeBackWithinTheirAngleStep)
{
    // One step of n bits is at most psiMax / 2^n of angle along either direction; the nearest
    // code lies within about that of any normal.
    std::mt19937 random(3);
    std::normal_distribution<float> gauss;
    for (unsigned bits : {3u, 6u, 7u, 13u})
    {
        const double step = 0.615479709 / std::ldexp(1.0, static_cast<int>(bits));
        double worst = 0;
        for (int i = 0; i < 4000; ++i)
        {
            float n[3] = {gauss(random), gauss(random), gauss(random)};
            if (i < 6) // the axes themselves
                for (int k = 0; k < 3; ++k)
                    n[k] = (k == i % 3) ? (i < 3 ? 1.0f : -1.0f) : 0.0f;
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const jt::DeeringCodes c = jt::EncodeDeeringNormal(n, bits);
            const std::array<float, 3> d =
                jt::DecodeDeeringNormal(c.sextant, c.octant, c.theta, c.psi, bits);
            // The angle from its sine and cosine: acos alone loses it near 1 to rounding.
            const double dot = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / len;
            const double cx = (double(d[1]) * n[2] - double(d[2]) * n[1]) / len;
            const double cy = (double(d[2]) * n[0] - double(d[0]) * n[2]) / len;
            const double cz = (double(d[0]) * n[1] - double(d[1]) * n[0]) / len;
            worst = std::max(worst, std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot));
        }
        EXPECT_LT(worst, 1.5 * step) << bits << " bits";
    }
}

// The nearest input corner (position, normal, colour, texture coordinate together) of every
// vertex read back, so that quantised triangles can be compared with the input's by corner.
size_t Nearest(const Mesh& m, const jt::ShapeSet& s, size_t v)
{
    size_t best = 0;
    double bestD = 1e300;
    for (size_t i = 0; i < m.positions.size() / 3; ++i)
    {
        double d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::pow(double(s.vertices[3 * v + k]) - m.positions[3 * i + k], 2);
        if (!m.normals.empty())
            for (int k = 0; k < 3; ++k)
                d += std::pow(double(s.normals[3 * v + k]) - m.normals[3 * i + k], 2);
        if (!m.colours.empty())
            for (int k = 0; k < 3; ++k)
                d += std::pow(double(s.colours[3 * v + k]) - m.colours[3 * i + k], 2);
        if (!m.texCoords.empty())
            for (int k = 0; k < 2; ++k)
                d += std::pow(double(s.texCoords[2 * v + k]) - m.texCoords[2 * i + k], 2);
        if (d < bestD)
            bestD = d, best = i;
    }
    return best;
}

// Half a quantizer step of the values of component k (of stride) in values: the bound the
// format's rounding keeps every value within, with room for the float result.
double HalfStep(const std::vector<float>& values, size_t stride, size_t k, int bits)
{
    float lo = values[k], hi = values[k];
    for (size_t i = k; i < values.size(); i += stride)
        lo = std::min(lo, values[i]), hi = std::max(hi, values[i]);
    return (double(hi) - lo) / (2.0 * (std::ldexp(1.0, bits) - 1)) * (1 + 1e-6) +
           4 * std::numeric_limits<float>::epsilon() * std::max(std::fabs(lo), std::fabs(hi));
}

TEST(CompactShape, QuantisedRoundTripsKeepTrianglesAndStayWithinTheStatedBound)
{
    // Bits per coordinate, per texture coordinate and per colour component that producers use
    // at each level.
    struct Level
    {
        double level;
        int vertexBits, texBits, colourBits;
    };
    const Level levels[] = {{0.2, 21, 14, 7}, {0.5, 17, 11, 6}, {1.0, 9, 6, 4}};
    Mesh grid;
    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c <= 7; ++c)
        {
            grid.positions.insert(grid.positions.end(), {0.5f * c, 0.25f * r, 0.1f * c * r});
            grid.colours.insert(grid.colours.end(), {c / 7.0f, r / 5.0f, 0.5f});
        }
    grid.corners = Grid(7, 5);
    const std::pair<const char*, Mesh> meshes[] = {
        {"sphere with normals and texture coordinates", Sphere(16, 9)},
        {"coloured grid", grid},
        {"creased cube", CreasedCube()},
    };
    for (const Level& l : levels)
        for (const auto& [name, mesh] : meshes)
        {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(l.level));
            jt::WriteOptions options;
            options.compressionLevel = l.level;
            std::vector<uint8_t> bytes;
            std::vector<std::string> messages;
            ASSERT_TRUE(jt::WriteJt(OnePart({PolygonShape(mesh)}), options, bytes, messages));
            std::vector<uint8_t> again;
            ASSERT_TRUE(jt::WriteJt(OnePart({PolygonShape(mesh)}), options, again, messages));
            EXPECT_EQ(again, bytes) << "the same scene gives the same bytes";
            if (mesh.positions.size() / 3 > 100) // beyond the fixed cost of the lossy arrays
            {
                EXPECT_LT(bytes.size(), Write(OnePart({PolygonShape(mesh)})).size());
            }
            const jt::JtScene back = Read(bytes);
            ASSERT_EQ(back.nodes.size(), 1u);
            const jt::Shape& shape = back.nodes[0].lods.at(0).at(0);

            std::vector<Triangle> triangles;
            for (const jt::ShapeSet& s : shape.sets)
            {
                std::vector<uint32_t> at(s.vertices.size() / 3);
                for (size_t v = 0; v < at.size(); ++v)
                {
                    const size_t i = Nearest(mesh, s, v);
                    at[v] = static_cast<uint32_t>(i);
                    for (size_t k = 0; k < 3; ++k)
                        EXPECT_LE(std::fabs(s.vertices[3 * v + k] - mesh.positions[3 * i + k]),
                                  HalfStep(mesh.positions, 3, k, l.vertexBits));
                    for (size_t k = 0; k < 2 && !mesh.texCoords.empty(); ++k)
                        EXPECT_LE(std::fabs(s.texCoords[2 * v + k] - mesh.texCoords[2 * i + k]),
                                  HalfStep(mesh.texCoords, 2, k, l.texBits));
                    for (size_t k = 0; k < 3 && !mesh.colours.empty(); ++k)
                        EXPECT_LE(std::fabs(s.colours[3 * v + k] - mesh.colours[3 * i + k]),
                                  HalfStep(mesh.colours, 3, k, l.colourBits));
                    if (!mesh.normals.empty())
                    {
                        double dot = 0;
                        for (size_t k = 0; k < 3; ++k)
                            dot += s.normals[3 * v + k] * mesh.normals[3 * i + k];
                        EXPECT_GT(dot, std::cos(0.2)) << "normal of vertex " << v;
                    }
                }
                for (size_t j = 0; j + 2 < at.size(); ++j)
                    triangles.push_back(j % 2 == 0 ? Oriented(at[j], at[j + 1], at[j + 2])
                                                   : Oriented(at[j + 1], at[j], at[j + 2]));
            }
            EXPECT_EQ(Sorted(triangles), Sorted(TrianglesOf(mesh.corners)));
        }
}

} // namespace

namespace
{

// The fuzz corpus holds files of the compact writer (tests/data/jt/written_*.jt): lossless and
// quantised strips of a textured sphere and a coloured creased cube, and the top and part
// files of a per-part layout. ZYL_WRITE_SEEDS=DIR writes them afresh into DIR; otherwise the
// committed ones must still read, with their triangles.
TEST(CompactShape, FuzzSeedsRead)
{
    jt::JtScene scene = OnePart({PolygonShape(Sphere(12, 7)), PolygonShape(CreasedCube())});
    jt::Node top;
    top.kind = jt::Node::Kind::Assembly;
    top.name = "top";
    top.children = {0, 0};
    scene.nodes.push_back(top);
    const int assembly = static_cast<int>(scene.nodes.size()) - 1;
    const size_t triangles = 2 * 12 * 6 + 12; // the sphere's, then the cube's

    std::map<std::string, std::vector<uint8_t>> seeds;
    std::vector<std::string> messages;
    jt::WriteOptions lossless, quantised;
    quantised.compressionLevel = 0.5;
    ASSERT_TRUE(jt::WriteJt(scene, lossless, seeds["written_lossless.jt"], messages));
    ASSERT_TRUE(jt::WriteJt(scene, quantised, seeds["written_quantised.jt"], messages));
    scene.root = assembly;
    ASSERT_TRUE(jt::WriteJtFiles(
        scene, quantised, jt::JtStructure::PerPart, "top.jt",
        [](const std::string& name) { return jt::DefaultFileName(name); },
        [&](jt::LayoutFile&& f)
        {
            seeds[f.path == "top.jt" ? "written_per_part_top.jt" : "written_per_part_part.jt"] =
                std::move(f.bytes);
            return true;
        },
        messages));
    const std::map<std::string, size_t> expected = {{"written_lossless.jt", triangles},
                                                    {"written_quantised.jt", triangles},
                                                    {"written_per_part_top.jt", 0},
                                                    {"written_per_part_part.jt", triangles}};
    if (const char* dir = std::getenv("ZYL_WRITE_SEEDS"))
        for (const auto& [name, bytes] : seeds)
            std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
    for (const auto& [name, count] : expected)
    {
        SCOPED_TRACE(name);
        const std::string path = std::string(ZYL_TEST_DATA_DIR) + "/jt/" + name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const jt::JtScene back = Read(bytes);
        size_t t = 0;
        for (const jt::Node& n : back.nodes)
            for (const auto& lod : n.lods)
                for (const jt::Shape& shape : lod)
                    t += ValueTriangles(shape).size();
        EXPECT_EQ(t, count);
    }
}

} // namespace
