// JT 9.x and 10.x files built in the test (see NewerJtTestFile): every layout variant producers
// show reads to the same scene (names, units, placement, materials, meta data, triangles), the
// file-structure view gives the same census, a damaged shape costs only that shape, hostile
// truncations and byte flips fail cleanly, and the fuzz seeds made from these files read.
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"
#include "tests/format/newer/NewerJtTestFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace
{

using jttest::BuildNewerFile;
using jttest::NewerOptions;

// One row of the variant table: a label for failure messages and the change that turns default
// options into that layout.
struct Variant
{
    const char* what;
    // Runs on freshly constructed options, so a row names only what differs from the default,
    // which is 9.5 (its own row changes nothing).
    std::function<void(NewerOptions&)> set;
};

// The tests that loop over this table hold each row to the same expectations, so a new row may
// change how the file is laid out but not what it contains. A 10.0 row must set both numbers, as
// changing the major alone would give 10.5.
const Variant kVariants[] = {
    {"9.5", [](NewerOptions&) {}},
    {"9.0", [](NewerOptions& o) { o.minor = 0; }},
    {"9.5 with F32 transform values", [](NewerOptions& o) { o.f64Transform = false; }},
    {"9.5 stored plain", [](NewerOptions& o) { o.compressed = false; }},
    {"9.5 partition without its trailing box",
     [](NewerOptions& o) { o.partitionTrailingBox = false; }},
    {"9.5 without a segment of unknown type", [](NewerOptions& o) { o.unknownSegment = false; }},
    {"10.0", [](NewerOptions& o) { o.major = 10, o.minor = 0; }},
    {"10.0 stored plain", [](NewerOptions& o) { o.major = 10, o.minor = 0, o.compressed = false; }},
    {"10.0 partition without its version byte",
     [](NewerOptions& o) { o.major = 10, o.minor = 0, o.partitionVersion = false; }},
};

// Counts triangles by treating each set as one strip, where n vertices make n - 2 triangles: 9
// floats are 3 vertices and 1 triangle. The subtraction is unsigned, so a set must hold at least
// two vertices or the sum wraps.
uint64_t triangles(const jt::Shape& shape)
{
    uint64_t t = 0;
    for (const auto& set : shape.sets)
        t += set.vertices.size() / 3 - 2;
    return t;
}

TEST(NewerFiles, EveryLayoutVariantReadsToTheSameScene)
{
    for (const Variant& v : kVariants)
    {
        SCOPED_TRACE(v.what);
        NewerOptions o;
        v.set(o);
        // Set after the variant's own change, so no row can override it. Three triangles give the
        // three planes counted at the end of the loop.
        o.triangles = 3;
        std::vector<uint8_t> bytes = BuildNewerFile(o);
        jt::JtScene scene;
        std::vector<std::string> messages;
        // The streamed message is evaluated only when the assertion fails, so an empty list does
        // no harm on success.
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        const jt::Node& root = scene.nodes[static_cast<size_t>(scene.root)];
        ASSERT_EQ(root.kind, jt::Node::Kind::Assembly);
        EXPECT_EQ(root.name, "assembly");
        ASSERT_EQ(root.children.size(), 1u);
        const jt::Node& inst = scene.nodes[static_cast<size_t>(root.children[0])];
        ASSERT_EQ(inst.kind, jt::Node::Kind::Instance);
        ASSERT_TRUE(inst.transform.has_value());
        // Sixteen values row by row with the move in the last row, so m[12] to m[14] are the
        // translation. The builder stores only some of them: m[0] = 0 is read from the file, while
        // m[13] = 0 has to come from the identity.
        const jt::Matrix4& m = *inst.transform;
        EXPECT_EQ(m[1], 1.0);
        EXPECT_EQ(m[4], -1.0);
        EXPECT_EQ(m[0], 0.0);
        EXPECT_EQ(m[12], 20.0);
        EXPECT_EQ(m[13], 0.0);
        EXPECT_EQ(m[14], 5.0);
        // This is attribute 8, which the builder hangs on the instance node; the shape's own
        // material is attribute 6, checked further down. Both must survive without one replacing
        // the other.
        ASSERT_EQ(inst.materials.size(), 1u);
        EXPECT_EQ(scene.materials[static_cast<size_t>(inst.materials[0])].diffuse[0], 0.5f);

        const jt::Node& part = scene.nodes[static_cast<size_t>(inst.target)];
        ASSERT_EQ(part.kind, jt::Node::Kind::Part);
        EXPECT_EQ(part.name, "bracket");
        EXPECT_NE(part.units, 0);
        // Keyed by the property key, trailing "::" included. Each lookup below is preceded by a
        // count check, because operator[] on an absent key would insert a null pointer and the
        // dereference would crash the test run.
        std::map<std::string, const jt::Property*> props;
        for (const jt::Property& p : part.properties)
            props[p.key] = &p;
        ASSERT_TRUE(props.count("Material::"));
        EXPECT_EQ(props["Material::"]->text, "Steel");
        ASSERT_TRUE(props.count("Revision::"));
        EXPECT_EQ(props["Revision::"]->intValue, 3);
        ASSERT_TRUE(props.count("Mass::"));
        EXPECT_EQ(props["Mass::"]->floatValue, 1.5f);
        ASSERT_TRUE(props.count("Last Save Date::"));
        EXPECT_EQ(props["Last Save Date::"]->date.month, 2); // the file's 3, counted from 0
        EXPECT_EQ(props["Last Save Date::"]->date.second, 53);

        ASSERT_EQ(part.lods.size(), 1u);
        ASSERT_EQ(part.lods[0].size(), 1u);
        const jt::Shape& shape = part.lods[0][0];
        EXPECT_EQ(triangles(shape), 3u);
        EXPECT_EQ(shape.normalBinding, 1);
        ASSERT_GE(shape.material, 0);
        // The builder writes the colours in groups of four: 0.1 0.1 0.1 1.0, then 0.2 0.4 0.6 1.0.
        // Diffuse is the second group, so its component 1 is 0.4. Exact comparison works because
        // the value is stored as the same 32-bit float.
        const jt::Material& mat = scene.materials[static_cast<size_t>(shape.material)];
        EXPECT_EQ(mat.diffuse[1], 0.4f);
        EXPECT_EQ(mat.shininess, 20.0f);
        // The triangles keep their positions: each lies in the plane z = its number.
        std::map<float, int> planes;
        // Starting at 2 and stepping by 3 picks the z of each vertex. Three corners per plane show
        // that no vertex was lost, repeated or moved to another triangle.
        for (const auto& set : shape.sets)
            for (size_t i = 2; i < set.vertices.size(); i += 3)
                ++planes[set.vertices[i]];
        EXPECT_EQ(planes, (std::map<float, int>{{0.0f, 3}, {1.0f, 3}, {2.0f, 3}}));
    }
}

// The triangle count is left at its default here, which is why 2 is expected below and not the 3
// of the scene test.
TEST(NewerFiles, FileInfoGivesTheCensusOfEveryVariant)
{
    for (const Variant& v : kVariants)
    {
        SCOPED_TRACE(v.what);
        NewerOptions o;
        v.set(o);
        std::vector<uint8_t> bytes = BuildNewerFile(o);
        jt::JtFileInfo info;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages))
            << messages.back();
        EXPECT_TRUE(messages.empty()) << messages.front();
        // A kind that never occurs reads as 0 through operator[], so a missing node shows up as a
        // failed count.
        std::map<jt::InfoNodeKind, int> kinds;
        for (const auto& n : info.nodes)
            ++kinds[n.kind];
        EXPECT_EQ(kinds[jt::InfoNodeKind::Partition], 1);
        EXPECT_EQ(kinds[jt::InfoNodeKind::Instance], 1);
        EXPECT_EQ(kinds[jt::InfoNodeKind::Part], 1);
        EXPECT_EQ(kinds[jt::InfoNodeKind::Lod], 1);
        EXPECT_EQ(kinds[jt::InfoNodeKind::Shape], 1);
        // Attributes 6 and 8 are the materials and attribute 7 is the transform.
        EXPECT_EQ(info.materials, 2);
        EXPECT_EQ(info.transforms, 1);
        ASSERT_EQ(info.lods.size(), 1u);
        EXPECT_EQ(info.lods[0].placedTriangles, 2u);
        std::map<std::string, std::string> elements;
        // Segments that share a type name would overwrite one another here; the builder writes at
        // most one of each type.
        for (const auto& s : info.segments)
            elements[s.typeName] = s.element;
        EXPECT_EQ(elements["MetaData"], "Property Proxy Meta Data");
        // Type 31 has no name of its own in the report, yet its contents are still parsed far
        // enough to name the element, a string atom. One variant leaves the segment out, hence the
        // condition.
        if (o.unknownSegment)
        {
            EXPECT_EQ(elements["type 31"], "String Property Atom");
        }
    }
}

// The damage is one vertex valence too few. The element's framing stays intact, so the read as a
// whole must succeed and keep the part, with a message that names the shape node by its object ID,
// 5.
TEST(NewerFiles, ADamagedShapeCostsOnlyThatShape)
{
    for (int major : {9, 10})
    {
        NewerOptions o;
        o.major = major;
        o.minor = major == 9 ? 5 : 0;
        o.damagedShape = true;
        std::vector<uint8_t> bytes = BuildNewerFile(o);
        jt::JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        bool noted = false;
        // Both fragments must be in the same message; two unrelated messages holding one each
        // would not count.
        for (const std::string& m : messages)
            noted = noted || (m.find("shape node 5") != std::string::npos &&
                              m.find("not read") != std::string::npos);
        EXPECT_TRUE(noted) << major;
        for (const jt::Node& n : scene.nodes)
            if (n.kind == jt::Node::Kind::Part)
            {
                EXPECT_EQ(n.name, "bracket");
                // Passes for a part with no LODs as well as for one whose LODs hold no shapes: the
                // rule is that no half-decoded shape is kept.
                for (const auto& lod : n.lods)
                    EXPECT_TRUE(lod.empty());
            }
    }
}

// Damaged input may be accepted or refused, since a changed byte can still form a readable file.
// What is required is that the readers return at all and that a refusal comes with at least one
// message.
TEST(NewerFiles, TruncatedAndFlippedBytesFailCleanly)
{
    for (int major : {9, 10})
    {
        NewerOptions o;
        o.major = major;
        o.minor = major == 9 ? 5 : 0;
        o.compressed = false; // so that flips reach the elements and not just the compressor
        const std::vector<uint8_t> bytes = BuildNewerFile(o);
        // Starts with an empty file; the step of 7 keeps the number of reads down while still
        // cutting inside fields of different widths.
        for (size_t size = 0; size < bytes.size(); size += 7)
        {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
            jt::JtScene scene;
            std::vector<std::string> messages;
            if (!jt::ReadJt(cut.data(), cut.size(), scene, messages))
            {
                EXPECT_FALSE(messages.empty()) << size;
            }
        }
        for (size_t at = 0; at < bytes.size(); ++at)
        {
            std::vector<uint8_t> flipped = bytes;
            // XOR with a nonzero constant changes the byte whatever it was, for example 0x00 to
            // 0xA5 and 0x0A to 0xAF. The copy is made afresh for each position, so exactly one
            // byte is wrong at a time.
            flipped[at] ^= 0xA5;
            jt::JtScene scene;
            jt::JtFileInfo info;
            std::vector<std::string> messages;
            if (!jt::ReadJt(flipped.data(), flipped.size(), scene, messages))
            {
                EXPECT_FALSE(messages.empty()) << at;
            }
            // Without this, a message left by ReadJt would satisfy the check on ReadJtFileInfo.
            messages.clear();
            if (!jt::ReadJtFileInfo(flipped.data(), flipped.size(), info, messages))
            {
                EXPECT_FALSE(messages.empty()) << at;
            }
        }
    }
}

// The fuzz corpus holds these files (tests/data/jt/newer_*.jt): compressed and stored plain (so
// that mutations reach the elements rather than the inflater), and with a topology hash of 0
// (so that mutated topology reaches the dual-mesh decoder). ZYL_WRITE_SEEDS=DIR writes them
// afresh into DIR/jt; otherwise the committed ones must still read completely.
TEST(NewerFiles, FuzzSeedsRead)
{
    // Pairs a file name in the corpus with the options that produce it.
    struct Seed
    {
        const char* name;
        NewerOptions options;
    };
    NewerOptions v90, v95, v100, v100plain, v95plain, v95zero, v100zero;
    v90.minor = 0;
    v100.major = v100plain.major = v100zero.major = 10;
    v100.minor = v100plain.minor = v100zero.minor = 0;
    v100plain.compressed = v95plain.compressed = v95zero.compressed = false;
    v100zero.compressed = false;
    v95zero.zeroTopologyHash = v100zero.zeroTopologyHash = true;
    // The names serve both for writing and for reading, so renaming one here means renaming the
    // committed file too.
    const Seed seeds[] = {{"newer_v9.0.jt", v90},
                          {"newer_v9.5.jt", v95},
                          {"newer_v10.0.jt", v100},
                          {"newer_v10.0_plain.jt", v100plain},
                          {"newer_v9.5_plain.jt", v95plain},
                          {"newer_v9.5_zero_hash.jt", v95zero},
                          {"newer_v10.0_zero_hash.jt", v100zero}};
    // Writing does not redirect the check below, which still reads from ZYL_TEST_DATA_DIR. The
    // stream creates files but no folders, so DIR/jt must exist beforehand.
    if (const char* dir = std::getenv("ZYL_WRITE_SEEDS"))
    {
        for (const Seed& s : seeds)
        {
            std::vector<uint8_t> bytes = BuildNewerFile(s.options);
            // The temporary stream is flushed and closed at the end of this statement. Binary mode
            // keeps 0x0A bytes from being expanded on platforms that translate line ends.
            std::ofstream(std::string(dir) + "/jt/" + s.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    for (const Seed& s : seeds)
    {
        SCOPED_TRACE(s.name);
        std::string path = std::string(ZYL_TEST_DATA_DIR) + "/jt/" + s.name;
        // A missing seed is a failure and not a skip, so the corpus cannot shrink unnoticed.
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        jt::JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        // Sums over the LODs of the scene's nodes. The seeds keep the default triangle count, so
        // one readable shape gives 2.
        uint64_t t = 0;
        for (const jt::Node& n : scene.nodes)
            for (const auto& lod : n.lods)
                for (const auto& shape : lod)
                    t += triangles(shape);
        EXPECT_EQ(t, 2u);
    }
}

} // namespace
