// What the writer promises beyond the minimal files: the same scene gives the same bytes, other
// versions are refused, degenerate primitives are dropped and reported, and the sample scenes
// come out shaped and counted consistently (checked with an independent walk over the bytes).
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"
#include "tests/format/writer/JtFileWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

using jt::JtScene;
using jt::Node;
using jt::Shape;
using jt::ShapeSet;
using jtwalk::F32;
using jtwalk::I32;
using jtwalk::U16;
using jtwalk::U32;

// Element types are told apart by the first 32-bit group of their type GUID alone, which is what
// the file walk reports as an element's type.
constexpr uint32_t kPartition = 0x10dd103e;
constexpr uint32_t kMetaData = 0xce357245;
constexpr uint32_t kInstance = 0x10dd102a;
constexpr uint32_t kPart = 0xce357244;
constexpr uint32_t kRangeLod = 0x10dd104c;
constexpr uint32_t kGroup = 0x10dd101b;
constexpr uint32_t kTriStripNode = 0x10dd1077;
constexpr uint32_t kPolylineNode = 0x10dd1046;
constexpr uint32_t kPointNode = 0x98134716;
constexpr uint32_t kMaterial = 0x10dd1030;
constexpr uint32_t kTexture = 0x10dd1073;
constexpr uint32_t kTransform = 0x10dd1083;
constexpr uint32_t kLateLoaded = 0xe0b05be5;
constexpr uint32_t kDate = 0xce357246;

// Callers that pass no messages pointer have their reports collected in a local vector and
// dropped, so a test that cares about reports must pass its own. A failed write is recorded but
// does not stop the caller, which still gets whatever bytes came out.
std::vector<uint8_t> Write(const JtScene& scene, std::vector<std::string>* messages = nullptr)
{
    std::vector<uint8_t> out;
    std::vector<std::string> local;
    EXPECT_TRUE(jt::WriteJt(scene, jt::WriteOptions{}, out, messages ? *messages : local));
    return out;
}

bool IsShapeNode(uint32_t type)
{
    return type == kTriStripNode || type == kPolylineNode || type == kPointNode;
}

// Children and attribute IDs of a graph element that has Group Node Data (or Base Node Data).
std::vector<int32_t> Children(const jtwalk::Element& e)
{
    // The element data begins with ID, flags and attribute count, four bytes each, so attribute
    // IDs start at 12 and the child part follows them. With one attribute the child part begins at
    // 16.
    const int32_t attributes = I32(e.data, 8);
    const size_t at = 12 + 4 * static_cast<size_t>(attributes);
    // An instance stores its single child ID directly, with no count in front; reading it as a
    // group would take the child's ID for a count.
    if (e.type == kInstance)
        return {I32(e.data, at)};
    // Shape nodes are leaves: a bounding box follows their attributes, and its floats must not be
    // read as a child count.
    if (IsShapeNode(e.type))
        return {};
    std::vector<int32_t> out;
    const int32_t n = I32(e.data, at);
    for (int32_t i = 0; i < n; ++i)
        out.push_back(I32(e.data, at + 4 + 4 * static_cast<size_t>(i)));
    return out;
}

std::vector<int32_t> Attributes(const jtwalk::Element& e)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < I32(e.data, 8); ++i)
        out.push_back(I32(e.data, 12 + 4 * static_cast<size_t>(i)));
    return out;
}

std::string Property(const jtwalk::File& f, int32_t id, const std::string& key)
{
    auto found = f.properties.find(id);
    if (found == f.properties.end())
        return "<none>";
    for (const auto& pair : found->second)
        if (f.text(pair.first) == key)
            return f.text(pair.second);
    return "<none>";
}

TEST(JtWriter, SameSceneGivesSameBytesAndDistinctSegmentIds)
{
    // Gathers the LSG segment ID of every sample scene. The size check after the loop names a
    // fixed count, so it has to follow the sample list when a scene is added or removed.
    std::set<std::vector<uint8_t>> lsgIds;
    for (const auto& named : jt::samples::AllSampleScenes())
    {
        const std::vector<uint8_t> first = Write(named.scene);
        // The scene is written a second time from scratch, so anything that varies between runs,
        // such as a random ID or an unordered container's order, would show up here.
        EXPECT_EQ(Write(named.scene), first) << named.name;
        const jtwalk::File f = jtwalk::Walk(first);
        std::set<std::vector<uint8_t>> ids;
        for (const auto& s : f.segments)
            ids.insert(s.guid);
        EXPECT_EQ(ids.size(), f.segments.size()) << named.name;
        lsgIds.insert(f.segments.at(0).guid);
    }
    EXPECT_EQ(lsgIds.size(), 4u) << "different scenes give different LSG segment IDs";
}

TEST(JtWriter, RefusesEveryVersionButJt81)
{
    const JtScene scene = jt::samples::SinglePartScene();
    for (int version : {0, 18, 20, 21, 23, 25})
    {
        jt::WriteOptions options;
        options.version = version;
        // The output starts out non-empty so that the check below proves a refused write clears
        // it, rather than finding it empty because nothing was touched.
        std::vector<uint8_t> out{1, 2, 3};
        std::vector<std::string> messages;
        EXPECT_FALSE(jt::WriteJt(scene, options, out, messages));
        EXPECT_TRUE(out.empty());
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find(std::to_string(version)), std::string::npos)
            << messages.back();
    }
}

ShapeSet Points(std::vector<float> xyz)
{
    ShapeSet s;
    s.vertices = std::move(xyz);
    return s;
}

TEST(JtWriter, DropsAndReportsDegeneratePrimitives)
{
    Shape polygons;
    polygons.kind = Shape::Kind::PolygonSet;
    // Polygon 0 has two vertices, polygon 1 has three on one line, polygon 2 is a proper triangle
    // and polygon 3 is a single point. Only polygon 2 may survive, and the reports must still
    // count by the original index, so the last one is called polygon 3.
    polygons.sets = {Points({0, 0, 0, 1, 0, 0}), Points({0, 0, 0, 1, 1, 1, 2, 2, 2}),
                     Points({0, 0, 0, 1, 0, 0, 0, 1, 0}), Points({5, 5, 5})};
    Shape strips;
    strips.kind = Shape::Kind::TriStripSet;
    // The only strip is too short, so the shape loses everything. That gives two reports, one for
    // the strip and one for the shape left without vertices.
    strips.sets = {Points({0, 0, 0, 1, 0, 0})};
    Shape lines;
    lines.kind = Shape::Kind::LineStripSet;
    lines.sets = {Points({0, 0, 0}), Points({0, 0, 0, 1, 1, 1}),
                  Points({0, 0, 0, std::nanf(""), 1, 1})};
    Node part;
    part.name = "degenerate";
    part.lods.push_back({polygons, strips, lines});
    JtScene scene;
    scene.nodes.push_back(part);
    scene.root = 0;

    std::vector<std::string> messages;
    const jtwalk::File f = jtwalk::Walk(Write(scene, &messages));
    // Listed in the order the writer reports: shape by shape, and primitive by primitive within
    // each shape. The shape's own report comes after those of its primitives.
    const std::vector<std::string> expected = {
        "polygon 0 of shape 0 of LOD 0 of node 0 \"degenerate\" has fewer than three vertices",
        "polygon 1 of shape 0 of LOD 0 of node 0 \"degenerate\" has no area",
        "polygon 3 of shape 0 of LOD 0 of node 0 \"degenerate\" has fewer than three vertices",
        "triangle strip 0 of shape 1 of LOD 0 of node 0 \"degenerate\" has fewer than three",
        "shape 1 of LOD 0 of node 0 \"degenerate\" has no vertices left to write",
        "polyline 0 of shape 2 of LOD 0 of node 0 \"degenerate\" has fewer than two vertices",
        "polyline 2 of shape 2 of LOD 0 of node 0 \"degenerate\" has a coordinate that is not a "
        "finite number",
    };
    ASSERT_EQ(messages.size(), expected.size());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and a message may carry more text after the expected part.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(messages[i].rfind(expected[i], 0), 0u) << messages[i];

    // The one good triangle and the one good polyline are written; the empty shape is not.
    ASSERT_EQ(f.shapeElements.size(), 2u);
    EXPECT_EQ(f.graphOf(kTriStripNode).size(), 1u);
    EXPECT_EQ(f.graphOf(kPolylineNode).size(), 1u);
}

// Every shape node agrees with its LOD element: bindings, vertex count (the primitive list's
// last entry), the raw vertex size, the triangle count and the bounding box.
void CheckShapes(const jtwalk::File& f, const std::string& name)
{
    // Maps a segment ID to its index in the TOC, which is how a shape node's late loaded atom is
    // followed to its geometry below.
    std::map<std::vector<uint8_t>, size_t> segmentOf;
    for (size_t i = 0; i < f.segments.size(); ++i)
        segmentOf[f.segments[i].guid] = i;
    for (const jtwalk::Element& node : f.graph)
    {
        if (!IsShapeNode(node.type))
            continue;
        SCOPED_TRACE(name + " shape " + std::to_string(node.id()));
        // A shape node carries exactly one property, the link to its LOD segment. The lookup
        // throws if the node has no property entry at all.
        const auto pairs = f.properties.at(node.id());
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(f.text(pairs[0].first), "JT_LLPROP_SHAPEIMPL");
        const jtwalk::Element* link = f.atom(pairs[0].second);
        ASSERT_TRUE(link && link->type == kLateLoaded);
        // The atom's data is ID and flags, eight bytes, then the 16-byte segment ID, then the
        // segment type at 24. That type must agree with the type of the segment the ID leads to.
        const std::vector<uint8_t> guid(link->data.begin() + 8, link->data.begin() + 24);
        ASSERT_EQ(segmentOf.count(guid), 1u);
        const jtwalk::Segment& segment = f.segments[segmentOf[guid]];
        EXPECT_EQ(I32(link->data, 24), segment.type);
        EXPECT_GE(segment.type, 7);

        // Shape elements are kept in TOC order, after the LSG segment.
        const jtwalk::Element& lod = f.shapeElements.at(segmentOf[guid] - 1);
        const std::vector<uint8_t>& d = lod.data;
        // Shape data starts after the attribute IDs. Two boxes of 24 bytes and a 4-byte area put
        // the first vertex count at 52; the triangle count is at 68 and the three bindings are at
        // 84, 88 and 92.
        const size_t base = 12 + 4 * Attributes(node).size();
        const int32_t nodeVertices = I32(node.data, base + 52);
        const int32_t nodeTriangles = I32(node.data, base + 68);
        const int32_t normals = I32(node.data, base + 84);
        const int32_t textures = I32(node.data, base + 88);
        const int32_t colours = I32(node.data, base + 92);
        // The LOD element packs the bindings into one word, a byte apart: normals alone give 1,
        // normals with colours give 0x10001. The same three values are repeated as single bytes at
        // 14 to 16.
        EXPECT_EQ(U32(d, 2), uint32_t(normals | textures << 8 | colours << 16));
        EXPECT_EQ(d.at(14), normals);
        EXPECT_EQ(d.at(15), textures);
        EXPECT_EQ(d.at(16), colours);
        jtwalk::LosslessLod data;
        ASSERT_TRUE(jtwalk::ReadLosslessLod(d, data));
        const std::vector<int64_t>& list = data.list;
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list.front(), 0);
        EXPECT_EQ(list.back(), nodeVertices);
        // A strip of n vertices makes n - 2 triangles, so the list 0 3 6 9 12 gives 1 + 1 + 1 + 1
        // = 4. The lower limit of zero keeps short polylines and single points from pulling the
        // sum below zero.
        int64_t triangles = 0;
        for (size_t i = 1; i < list.size(); ++i)
        {
            EXPECT_GE(list[i] - list[i - 1], 1);
            triangles += std::max<int64_t>(0, list[i] - list[i - 1] - 2);
        }
        if (node.type == kTriStripNode)
        {
            EXPECT_EQ(triangles, nodeTriangles);
        }
        EXPECT_GT(data.compressedSize, 0) << "the records are deflated";
        // Floats per vertex record: three each for position, normal and colour, two for a texture
        // coordinate. With normals only that is 6. The sum relies on each binding being 0 or 1.
        const int stride = 3 + 3 * normals + 3 * colours + 2 * textures;
        ASSERT_EQ(data.records.size(), static_cast<size_t>(stride * nodeVertices));
        EXPECT_EQ(d.size(), data.end);
        for (int32_t v = 0; v < nodeVertices; ++v)
        {
            for (int k = 0; k < 3; ++k)
            {
                // The position is the last three floats of a record, after any other values. With
                // a stride of 6, vertex 1 has its x at index 6 + 6 - 3 = 9.
                const float c = data.records[static_cast<size_t>(v * stride + stride - 3 + k)];
                EXPECT_GE(c, F32(node.data, base + 4 * static_cast<size_t>(k)));
                EXPECT_LE(c, F32(node.data, base + 12 + 4 * static_cast<size_t>(k)));
            }
        }
    }
}

TEST(JtWriter, SampleScenesAreConsistentAndChildrenFollowParents)
{
    for (const auto& named : jt::samples::AllSampleScenes())
    {
        const jtwalk::File f = jtwalk::Walk(Write(named.scene));
        ASSERT_FALSE(f.graph.empty());
        EXPECT_EQ(f.graph.front().type, kPartition);
        EXPECT_EQ(f.graph.front().id(), 0);
        // Graph elements and property atoms share one ID space. Both go into this map, and a
        // repeated ID makes emplace report false. Atoms get the position just past the graph.
        std::map<int32_t, size_t> position;
        for (size_t i = 0; i < f.graph.size(); ++i)
            EXPECT_TRUE(position.emplace(f.graph[i].id(), i).second) << "IDs are unique";
        for (const jtwalk::Element& a : f.atoms)
            EXPECT_TRUE(position.emplace(a.id(), f.graph.size()).second) << "atom IDs are unique";
        for (size_t i = 0; i < f.graph.size(); ++i)
        {
            // Attribute elements such as materials and transforms have no child list, so reading
            // one from their data would give nonsense.
            if (f.graph[i].base == 3)
                continue; // attributes
            // Every child must come later in the file than each element listing it. This holds for
            // shared children too, which must follow the last of their parents, and it leaves no
            // room for a cycle. An ID that was never written makes the lookup throw.
            for (int32_t c : Children(f.graph[i]))
                EXPECT_GT(position.at(c), i) << named.name << ": child " << c;
            for (int32_t a : Attributes(f.graph[i]))
                EXPECT_EQ(position.count(a), 1u);
        }
        for (const auto& entry : f.properties)
        {
            EXPECT_EQ(position.count(entry.first), 1u);
            for (const auto& pair : entry.second)
                EXPECT_TRUE(f.atom(pair.first) && f.atom(pair.second));
        }
        for (const jtwalk::Element& e : f.graph)
        {
            if (e.type == kPart || e.type == kMetaData)
            {
                EXPECT_NE(Property(f, e.id(), "JT_PROP_MEASUREMENT_UNITS"), "<none>");
            }
        }
        // A failed ASSERT in CheckShapes ends that call only; the loop then goes on with the next
        // scene.
        CheckShapes(f, named.name);
    }
}

TEST(JtWriter, AssemblyStoresThePartOnceAndInstancesReplaceItsTransform)
{
    const jtwalk::File f = jtwalk::Walk(Write(jt::samples::AssemblyScene()));
    EXPECT_EQ(f.graphOf(kMetaData).size(), 1u);
    EXPECT_EQ(f.graphOf(kPart).size(), 1u);
    EXPECT_EQ(f.graphOf(kRangeLod).size(), 1u);
    EXPECT_EQ(f.graphOf(kGroup).size(), 3u);
    EXPECT_EQ(f.graphOf(kTriStripNode).size(), 9u);
    // One segment for the LSG and one for each of the nine shape nodes. A second placement adds no
    // segments, since both instances point at the same part.
    EXPECT_EQ(f.segments.size(), 10u);
    EXPECT_EQ(f.graphOf(kMaterial).size(), 1u);
    EXPECT_EQ(f.graphOf(kTexture).size(), 1u);

    const auto instances = f.graphOf(kInstance);
    ASSERT_EQ(instances.size(), 2u);
    const int32_t part = f.graphOf(kPart)[0]->id();
    EXPECT_EQ(Children(*instances[0]), std::vector<int32_t>{part});
    EXPECT_EQ(Children(*instances[1]), std::vector<int32_t>{part});
    // The last number counts the placements of the target, starting from 1. The part itself takes
    // 0.
    EXPECT_EQ(Property(f, instances[0]->id(), "JT_PROP_NAME"), "bracket.part;0;1:");
    EXPECT_EQ(Property(f, instances[1]->id(), "JT_PROP_NAME"), "bracket.part;0;2:");
    EXPECT_EQ(Property(f, part, "JT_PROP_NAME"), "bracket.part;0;0:");
    EXPECT_TRUE(Attributes(*f.graphOf(kPart)[0]).empty()) << "the part's own transform is replaced";

    const auto transforms = f.graphOf(kTransform);
    ASSERT_EQ(transforms.size(), 2u);
    // Instance A: translation x = -30 only. Instance B: a quarter turn about z and (30, 10, 5).
    EXPECT_EQ(U16(transforms[0]->data, 9), 0x0008);
    EXPECT_EQ(F32(transforms[0]->data, 11), -30.0f);
    // The mask has the highest bit for element 0, so element n is bit 15 - n, and stored values
    // follow in element order. Here 0xCC0E is bits 15, 14, 11, 10, 3, 2 and 1. Only the required
    // bits are compared, so further stored elements are accepted.
    const uint16_t mask = U16(transforms[1]->data, 9);
    EXPECT_EQ(mask & 0xCC0E, 0xCC0E) << std::hex << mask; // elements 0, 1, 4, 5, 12, 13, 14
    const size_t values = static_cast<size_t>(__builtin_popcount(mask));
    ASSERT_EQ(transforms[1]->data.size(), 11 + 4 * values);
    // As element 15 is not stored, the last three values are elements 12, 13 and 14. Counting from
    // the end finds the translation however many rotation values stand before it.
    EXPECT_EQ(F32(transforms[1]->data, 11 + 4 * (values - 3)), 30.0f);
    EXPECT_EQ(F32(transforms[1]->data, 11 + 4 * (values - 1)), 5.0f);
}

TEST(JtWriter, PropertiesUnitsDatesAndMaterialsTakeTheFileForm)
{
    const jtwalk::File f = jtwalk::Walk(Write(jt::samples::PropertiesScene()));
    const auto meta = f.graphOf(kMetaData);
    ASSERT_EQ(meta.size(), 2u);
    EXPECT_EQ(Property(f, meta[0]->id(), "JT_PROP_MEASUREMENT_UNITS"), "Millimeters");
    EXPECT_EQ(Property(f, meta[0]->id(), "Author::"), "Zyl Sample");
    // A node whose unit is not known still gets the property, with the text "Unknown", rather than
    // going without it.
    EXPECT_EQ(Property(f, meta[1]->id(), "JT_PROP_MEASUREMENT_UNITS"), "Unknown");
    EXPECT_EQ(Property(f, f.graphOf(kPart)[0]->id(), "JT_PROP_MEASUREMENT_UNITS"), "Micrometers");

    std::vector<std::vector<int16_t>> dates;
    for (const jtwalk::Element& a : f.atoms)
    {
        if (a.type != kDate)
            continue;
        std::vector<int16_t> d;
        // A date atom holds six 16-bit values from offset 8: year, month, day, hour, minute and
        // second.
        for (size_t i = 0; i < 6; ++i)
            d.push_back(static_cast<int16_t>(U16(a.data, 8 + 2 * i)));
        dates.push_back(d);
    }
    const std::vector<std::vector<int16_t>> expected = {{2024, 1, 15, 10, 30, 0},
                                                        {2025, 12, 31, 23, 59, 59}};
    EXPECT_EQ(dates, expected) << "months go out counted from 1";

    // The translucent material turns blending on; its shininess is kept inside [1, 128].
    const auto materials = f.graphOf(kMaterial);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(U16(materials[0]->data, 9), 0x3990);
    // The four colours take 16 bytes each, so shininess follows 64 bytes after the first colour at
    // 11.
    EXPECT_EQ(F32(materials[0]->data, 11 + 64), 128.0f);

    // The part is placed three times (directly, by a named instance, inside the sub-assembly).
    std::multiset<std::string> names;
    // A multiset compares the names without regard to file order, yet would still notice one
    // written twice. The placement number runs per target: the part reaches 3 even though one of
    // its instances has another name, while the sub-assembly starts at 1.
    for (const jtwalk::Element* i : f.graphOf(kInstance))
        names.insert(Property(f, i->id(), "JT_PROP_NAME"));
    const std::multiset<std::string> placed = {"prop_part.part;0;1:", "prop_part_placed.part;0;2:",
                                               "prop_part.part;0;3:", "prop_sub.asm;0;1:"};
    EXPECT_EQ(names, placed);

    // "Grüße 𝄞": five BMP characters, a space and one surrogate pair.
    for (const jtwalk::Element& a : f.atoms)
    {
        // The count at 8 is in UTF-16 units, not characters. The text has seven characters, but
        // the last lies outside the BMP and takes two units, 0xD834 and 0xDD1E, at indices 6 and
        // 7, which makes 8.
        if (a.type == 0x10dd106e && I32(a.data, 8) == 8 && U16(a.data, 12) == 'G')
        {
            EXPECT_EQ(U16(a.data, 14 + 2 * 1), 0x00FC);
            EXPECT_EQ(U16(a.data, 12 + 2 * 6), 0xD834);
            EXPECT_EQ(U16(a.data, 12 + 2 * 7), 0xDD1E);
            // Finding the atom ends the test here, so the failure below is reached only when no
            // atom matched. A check added after the loop would not run.
            return;
        }
    }
    ADD_FAILURE() << "the UTF-16 description was not found";
}

TEST(JtWriter, WireSceneWritesPolylinesAndOnePrimitivePerPoint)
{
    const jtwalk::File f = jtwalk::Walk(Write(jt::samples::WireScene()));
    ASSERT_EQ(f.shapeElements.size(), 2u);
    // The polyline LOD element has a type of its own, unlike kPolylineNode, whereas the point
    // element below starts with the same group as kPointNode.
    EXPECT_EQ(f.shapeElements[0].type, 0x10dd10a1u);
    jtwalk::LosslessLod lines, points;
    ASSERT_TRUE(jtwalk::ReadLosslessLod(f.shapeElements[0].data, lines));
    // Each primitive runs from one entry to the next, so the polylines have 33 and 38 - 33 = 5
    // vertices.
    EXPECT_EQ(lines.list, (std::vector<int64_t>{0, 33, 38})); // two polylines
    EXPECT_EQ(f.shapeElements[1].type, 0x98134716u);
    ASSERT_TRUE(jtwalk::ReadLosslessLod(f.shapeElements[1].data, points));
    // With one primitive per point the list is simply 0 to 19: twenty entries for 19 points, as
    // the last entry is the end.
    std::vector<int64_t> each(20);
    for (size_t i = 0; i < each.size(); ++i)
        each[i] = static_cast<int64_t>(i);
    EXPECT_EQ(points.list, each);                 // 19 points, one primitive each
    EXPECT_EQ(f.shapeElements[1].data.at(16), 1); // colours per vertex
}

} // namespace

namespace
{

Node Assembly(const std::string& name, std::vector<int> children)
{
    Node n;
    n.kind = Node::Kind::Assembly;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// Builds an instance without a name, shifted along x only, so the transform written for it holds
// one value that tells the placements apart.
Node Placing(int target, double x)
{
    Node n;
    n.kind = Node::Kind::Instance;
    n.target = target;
    jt::Matrix4 m = jt::kIdentity;
    m[12] = x;
    n.transform = m;
    return n;
}

TEST(JtWriter, InstanceChainsUseTheOutermostTransform)
{
    JtScene scene = jt::samples::WireScene(); // node 0: the part
    // The part gets a transform too, so that the single transform found below shows that neither
    // it nor the inner instance's was written.
    scene.nodes[0].transform = jt::Matrix4(jt::kIdentity);
    scene.nodes.push_back(Placing(0, 3.0));      // 1
    scene.nodes.push_back(Placing(1, 7.0));      // 2: places the instance 1
    scene.nodes.push_back(Assembly("top", {2})); // 3
    scene.root = 3;
    const jtwalk::File f = jtwalk::Walk(Write(scene));
    ASSERT_EQ(f.graphOf(kInstance).size(), 1u);
    const auto transforms = f.graphOf(kTransform);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(U16(transforms[0]->data, 9), 0x0008);
    // The outer 7 replaces the inner 3; a product of the two would give 10. The chain of two
    // instances also shrinks to one instance element.
    EXPECT_EQ(F32(transforms[0]->data, 11), 7.0f);
}

TEST(JtWriter, LeavesOutChildrenThatAreMissingOrMakeACycle)
{
    JtScene scene = jt::samples::WireScene();        // node 0: the part
    scene.nodes.push_back(Assembly("a", {2, 0, 9})); // 1: places b, the part, a missing node
    scene.nodes.push_back(Assembly("b", {1}));       // 2: places a again: a cycle
    scene.root = 1;
    std::vector<std::string> messages;
    const jtwalk::File f = jtwalk::Walk(Write(scene, &messages));
    // The walk goes down into b before it reaches a's last child, so the cycle is reported first
    // and the missing node 9 second.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("would make a cycle"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("child 9"), std::string::npos) << messages[1];
    // Node b stays in the file although its only child was left out.
    EXPECT_EQ(f.graphOf(kMetaData).size(), 2u);
    EXPECT_EQ(f.graphOf(kInstance).size(), 2u); // a -> b and a -> part
    EXPECT_EQ(f.graphOf(kPart).size(), 1u);
}

TEST(JtWriter, RefusesASceneWithoutRoot)
{
    // Three ways to have no root: -1 is below the range, 5 is beyond an empty node list, and 0 is
    // an existing instance whose target, node 3, does not exist.
    for (int root : {-1, 0, 5})
    {
        JtScene scene;
        if (root == 0)
            scene.nodes.push_back(Placing(3, 0.0)); // an instance of nothing
        scene.root = root;
        std::vector<uint8_t> out{1};
        std::vector<std::string> messages;
        EXPECT_FALSE(jt::WriteJt(scene, jt::WriteOptions{}, out, messages));
        EXPECT_TRUE(out.empty());
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find("no valid root"), std::string::npos);
    }
}

} // namespace
