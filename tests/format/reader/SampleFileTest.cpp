// Real JT 8.x, 9.x and 10.x files from CAD producers (read from the shared sample folder at test
// time, skipped when it is absent): the scene-graph census, the segment table and the placed
// LOD-0 triangle counts equal the reference figures, every shape decodes (8.x: lossy
// coordinates, Deering normals, Huffman, arithmetic and bitlength packets; 9.x / 10.x: the
// dual-mesh topology), and each part's per-LOD triangle counts equal its own _nTrisLODs property
// where the producer kept that up to date.
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace
{

// Returns an empty string both when the build defines no sample folder and when the file isn't
// there. Callers treat the two alike and skip.
std::string samplePath(const std::string& name)
{
#ifdef ZYL_SAMPLES_DIR
    std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + name;
    if (std::filesystem::is_regular_file(path))
        return path;
#endif
    (void)name;
    // Without the macro the parameter is otherwise unused; the cast keeps the compiler from
    // warning.
    return {};
}

std::vector<uint8_t> load(const std::string& path)
{
    // Binary mode prevents newline translation, which would change bytes and shift offsets on
    // Windows. A file that can't be opened gives an empty vector, so callers check samplePath()
    // first.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reference figures for one file. The shapes field counts shape nodes once, while the placed
// figures count a shape again for each placement: the 8.2 radial engine has 31 shapes but 287
// placed ones. The table below fills the fields by position, so their order must not change
// without it.
struct Census
{
    const char* file;
    std::map<std::string, int> segments;
    int instances, parts, shapes, materials, transforms;
    uint64_t placedTriangles, placedShapes;
};

// Placed figures cover LOD 0 only. The pump has 3 + 3 + 3 + 2 + 1 = 12 shapes over five LODs and
// no instances, so just the 3 shapes of its first LOD are placed.
const Census kCensus[] = {
    {"butterflyvalve_v8.0.jt",
     {{"LSG", 1}, {"MetaData", 9}, {"ShapeLOD0", 9}},
     5,
     9,
     9,
     18,
     14,
     12554,
     12},
    {"Radial_Engine_v8.2.jt",
     {{"LSG", 1}, {"MetaData", 25}, {"ShapeLOD0", 31}},
     224,
     24,
     31,
     231,
     223,
     547519,
     287},
    {"Fan_v9.0.jt",
     {{"LSG", 1}, {"MetaData", 4}, {"PMI", 2}, {"Shape", 12}, {"XTBRep", 2}},
     1,
     2,
     12,
     4,
     1,
     11778,
     4},
    {"MachineVice_9.5.jt", {{"LSG", 1}, {"MetaData", 2}, {"Shape", 8}}, 1, 1, 8, 9, 1, 37458, 8},
    {"Pump_v9.5.jt",
     {{"LSG", 1},
      {"MetaData", 5},
      {"PMI", 5},
      {"ShapeLOD0", 3},
      {"ShapeLOD1", 3},
      {"ShapeLOD2", 3},
      {"ShapeLOD3", 2},
      {"ShapeLOD4", 1}},
     0,
     3,
     12,
     3,
     0,
     42308,
     3},
    {"Radial_Engine_v9.5.jt",
     {{"LSG", 1}, {"MetaData", 25}, {"PMI", 25}, {"ShapeLOD0", 31}},
     224,
     24,
     31,
     242,
     223,
     468768,
     287},
    // The independent reader behind the figures gave no triangle count for the butterfly valves (a
    // segment type it does not know, and 10.x): they hold one model, so they must agree with each
    // other.
    {"butterflyvalve_v9.5.jt",
     {{"LSG", 1}, {"MetaData", 21}, {"PMI", 9}, {"ShapeLOD0", 9}, {"type 31", 1}},
     12,
     9,
     9,
     15,
     12,
     10534,
     12},
    {"butterflyvalve_v10.0.jt",
     {{"LSG", 1}, {"MetaData", 21}, {"ShapeLOD0", 9}, {"type 31", 1}},
     12,
     9,
     9,
     15,
     12,
     10534,
     12},
};

TEST(SampleFiles, CensusAndPlacedTrianglesMatchTheReference)
{
    for (const Census& c : kCensus)
    {
        std::string path = samplePath(c.file);
        // The skip leaves the whole test, not just this pass of the loop, so files later in the
        // table aren't checked either.
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = load(path);
        jt::JtFileInfo info;
        std::vector<std::string> messages;
        // The message is only evaluated on failure, and then relies on the reader having left at
        // least one.
        ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages))
            << messages.back();
        std::map<std::string, int> segments;
        for (const auto& s : info.segments)
            ++segments[s.typeName];
        // Whole maps are compared, so a segment type the table doesn't list fails just as a wrong
        // count does.
        EXPECT_EQ(segments, c.segments);
        std::map<jt::InfoNodeKind, int> kinds;
        for (const auto& n : info.nodes)
        {
            ++kinds[n.kind];
            if (n.kind == jt::InfoNodeKind::Shape)
            {
                // Each shape node must have no note, be a triangle strip set and hold triangles;
                // an undecoded shape would otherwise only show up in the totals.
                EXPECT_TRUE(n.note.empty()) << n.note;
                EXPECT_EQ(n.shapeKind, "tri-strip set");
                EXPECT_GT(n.counts.triangles, 0u);
            }
        }
        // A kind that never occurred reads as 0 from the map, which is what the pump's zero
        // instances need.
        EXPECT_EQ(kinds[jt::InfoNodeKind::Instance], c.instances);
        EXPECT_EQ(kinds[jt::InfoNodeKind::Part], c.parts);
        EXPECT_EQ(kinds[jt::InfoNodeKind::Shape], c.shapes);
        EXPECT_EQ(info.materials, c.materials);
        EXPECT_EQ(info.transforms, c.transforms);
        // Fatal because the next lines index the first LOD.
        ASSERT_FALSE(info.lods.empty());
        EXPECT_EQ(info.lods[0].placedTriangles, c.placedTriangles);
        EXPECT_EQ(info.lods[0].placedShapes, c.placedShapes);

        // The scene reader places the same triangles.
        jt::JtScene scene;
        messages.clear();
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        // Follows instances to their target each time they occur, so a part placed twice is
        // counted twice. It needs no transforms, since only the number of triangles matters.
        std::function<uint64_t(int)> placed = [&](int i) -> uint64_t
        {
            const jt::Node& n = scene.nodes[static_cast<size_t>(i)];
            if (n.kind == jt::Node::Kind::Instance)
                return placed(n.target);
            uint64_t t = 0;
            for (int child : n.children)
                t += placed(child);
            // A strip of n vertices makes n - 2 triangles: 12 floats are 4 vertices, hence 2
            // triangles. The subtraction is unsigned, so each set must hold at least three
            // vertices.
            if (n.kind == jt::Node::Kind::Part && !n.lods.empty())
                for (const auto& shape : n.lods[0])
                    for (const auto& set : shape.sets)
                        t += set.vertices.size() / 3 - 2;
            return t;
        };
        // The same reference figure now checks the second reader, so the summary and the full
        // scene must agree with each other too.
        EXPECT_EQ(placed(scene.root), c.placedTriangles);
    }
}

// "3::3608::950::360": three LODs of 3608, 950 and 360 triangles.
std::vector<uint64_t> parseTrisLods(const std::string& text)
{
    std::vector<uint64_t> out;
    std::stringstream in(text);
    std::string field;
    bool first = true;
    // Splitting at single colons turns each "::" into an empty field, which is skipped. The first
    // non-empty field is the number of LODs and is dropped; the example leaves 3608, 950 and 360.
    // A field that doesn't start with a number makes stoull throw.
    while (std::getline(in, field, ':'))
    {
        if (field.empty())
            continue;
        if (!first)
            out.push_back(std::stoull(field));
        first = false;
    }
    return out;
}

// The butterfly valves' producer kept _nTrisLODs in step with the shapes, in all three versions.
TEST(SampleFiles, PartTriangleCountsMatchTheirOwnProperty)
{
    for (const char* file :
         {"butterflyvalve_v8.0.jt", "butterflyvalve_v9.5.jt", "butterflyvalve_v10.0.jt"})
    {
        SCOPED_TRACE(file);
        std::string path = samplePath(file);
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        std::vector<uint8_t> bytes = load(path);
        jt::JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        // Counts the comparisons made, so a file whose parts had lost the property can't pass by
        // checking nothing.
        int checked = 0;
        for (const jt::Node& n : scene.nodes)
        {
            if (n.kind != jt::Node::Kind::Part)
                continue;
            for (const jt::Property& p : n.properties)
            {
                if (p.key != "_nTrisLODs")
                    continue;
                std::vector<uint64_t> expected = parseTrisLods(p.text);
                std::vector<uint64_t> actual;
                for (const auto& lod : n.lods)
                {
                    uint64_t t = 0;
                    for (const auto& shape : lod)
                        for (const auto& set : shape.sets)
                            t += set.vertices.size() / 3 - 2;
                    // One total per LOD, in LOD order, so a missing or extra LOD also makes the
                    // vectors differ.
                    actual.push_back(t);
                }
                EXPECT_EQ(actual, expected) << n.name;
                ++checked;
            }
            // Lossy normals decode to unit vectors.
            for (const auto& lod : n.lods)
                for (const auto& shape : lod)
                    for (const auto& set : shape.sets)
                        for (size_t i = 0; i + 2 < set.normals.size(); i += 3)
                        {
                            // The squared length saves a square root. Near 1 its error is about
                            // twice that of the length, so 1e-4 here allows roughly 5e-5 in the
                            // length.
                            float len2 = set.normals[i] * set.normals[i] +
                                         set.normals[i + 1] * set.normals[i + 1] +
                                         set.normals[i + 2] * set.normals[i + 2];
                            ASSERT_NEAR(len2, 1.0f, 1e-4f);
                        }
        }
        EXPECT_EQ(checked, 9);
    }
}

// LOD-0 triangles of every part of a scene, by part name, each part once.
std::map<std::string, uint64_t> partTriangles(const jt::JtScene& scene)
{
    std::map<std::string, uint64_t> out;
    // Goes over the node list instead of walking from the root, so the number of instances of a
    // part has no influence.
    for (const jt::Node& n : scene.nodes)
    {
        if (n.kind != jt::Node::Kind::Part || n.lods.empty())
            continue;
        uint64_t t = 0;
        for (const auto& shape : n.lods[0])
            for (const auto& set : shape.sets)
                t += set.vertices.size() / 3 - 2;
        // Parts that share a name are added together rather than overwriting each other.
        out[n.name] += t;
    }
    return out;
}

TEST(SampleFiles, TwoBuildsOfOneModelAgreePartByPart)
{
    std::map<std::string, uint64_t> parts[2];
    // The two files differ in format version, so their meshes are encoded differently, yet each
    // part must decode to the same number of triangles.
    const char* files[2] = {"butterflyvalve_v9.5.jt", "butterflyvalve_v10.0.jt"};
    for (int i = 0; i < 2; ++i)
    {
        std::string path = samplePath(files[i]);
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        std::vector<uint8_t> bytes = load(path);
        jt::JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        parts[i] = partTriangles(scene);
    }
    // Nine entries also means nine distinct part names. Without this check two empty maps would
    // compare equal.
    EXPECT_EQ(parts[0].size(), 9u);
    EXPECT_EQ(parts[0], parts[1]);
}

TEST(SampleFiles, NewerFilesKeepNamesUnitsPlacementsAndMetadata)
{
    std::string path = samplePath("butterflyvalve_v10.0.jt");
    if (path.empty())
        GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
    std::vector<uint8_t> bytes = load(path);
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
    int named = 0, placed = 0, withUnits = 0, withMetadata = 0;
    for (const jt::Node& n : scene.nodes)
    {
        // The bool adds 0 or 1, so this counts the nodes with a name; the next line does the same
        // for units.
        named += !n.name.empty();
        withUnits += n.units != 0;
        if (n.kind == jt::Node::Kind::Instance && n.transform)
        {
            ++placed;
            // A placement is a rigid motion: its rotation columns are unit vectors.
            const jt::Matrix4& m = *n.transform;
            // Columns start at elements 0, 4 and 8. Squared lengths of 1 rule out scaling; whether
            // the columns are perpendicular isn't tested.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] +
                                m[4 * c + 2] * m[4 * c + 2],
                            1.0, 1e-6);
        }
        // Counts properties rather than nodes, picking out keys that contain "::".
        for (const jt::Property& p : n.properties)
            withMetadata += p.key.find("::") != std::string::npos;
    }
    EXPECT_GT(named, 20);
    // The census lists 12 instances for this file, so every one of them must carry a transform.
    EXPECT_EQ(placed, 12);
    EXPECT_GT(withUnits, 0);
    EXPECT_GT(withMetadata, 0);
    for (const jt::Material& m : scene.materials)
        for (float c : m.diffuse)
            EXPECT_TRUE(c >= 0.0f && c <= 1.0f);
}

TEST(SampleFiles, SkippedSegmentsAreRecognisedByTheirFraming)
{
    struct Case
    {
        const char* file;
        // Expected number of segments per element name, as ReadJtFileInfo reports it.
        std::map<std::string, int> elements;
    };
    // The counts line up with the census: the fan has 2 XTBRep, 2 PMI and 4 MetaData segments, the
    // 10.0 valve 21 MetaData segments and one of type 31.
    const Case cases[] = {
        {"Fan_v9.0.jt",
         {{"XT B-Rep", 2}, {"PMI Manager Meta Data", 2}, {"Property Proxy Meta Data", 4}}},
        // Type 31 holds string atoms naming the producing tool chain, LZMA-compressed in 10.x.
        {"butterflyvalve_v10.0.jt",
         {{"String Property Atom", 1}, {"Property Proxy Meta Data", 21}}},
    };
    for (const Case& c : cases)
    {
        std::string path = samplePath(c.file);
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = load(path);
        jt::JtFileInfo info;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages))
            << messages.back();
        // A successful read isn't enough here: a segment that is skipped on purpose must not leave
        // a message behind.
        EXPECT_TRUE(messages.empty()) << messages.front();
        std::map<std::string, int> elements;
        for (const auto& s : info.segments)
            if (!s.element.empty())
                ++elements[s.element];
        EXPECT_EQ(elements, c.elements);
    }
}

} // namespace
