// A part's B-rep through whole files: the writer puts it in a compressed B-rep segment linked
// from the part by JT_LLPROP_BREP with JT_PROP_ORIGINATING_BREPTYPE "JtBrep", the reader gives
// it back on the part, and a damaged B-rep segment costs the B-rep only, not the file.
#include "BrepFixtures.h"

#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SegmentReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

jt::JtScene PartWithBrep(const jt::brep::BrepElement& element,
                         std::vector<float> strip = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})
{
    jt::JtScene scene;
    jt::Node part;
    part.kind = jt::Node::Kind::Part;
    part.name = "plate";
    part.units = 2;
    jt::Shape shape;
    shape.kind = jt::Shape::Kind::TriStripSet;
    jt::ShapeSet set;
    set.vertices = std::move(strip);
    shape.sets.push_back(set);
    part.lods.push_back({shape});
    // A value read from another file must not survive beside the one the writer sets.
    jt::Property stale;
    stale.key = "JT_PROP_ORIGINATING_BREPTYPE";
    stale.text = "None";
    part.properties.push_back(stale);
    part.brep.element = element;
    scene.nodes.push_back(part);
    scene.root = 0;
    return scene;
}

std::vector<jt::TocEntry> Toc(const std::vector<uint8_t>& bytes)
{
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    EXPECT_TRUE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << error;
    EXPECT_TRUE(jt::ReadJtToc(bytes.data(), bytes.size(), header, toc, error)) << error;
    return toc;
}

std::vector<std::string> TextValues(const jt::Node& node, const std::string& key)
{
    std::vector<std::string> values;
    for (const jt::Property& p : node.properties)
        if (p.key == key)
            values.push_back(p.text);
    return values;
}

// In every version written: 9.x and 10.x bodies in the 8.x element layout under the newer
// element header, the segment deflated in 9.x and in an .xz stream in 10.x.
TEST(BrepFileTest, PartBrepGoesThroughAFileAndComesBack)
{
    const jt::brep::BrepElement element = brep_fixtures::Mixed();
    for (int version : {19, 21, 23, 25})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        jt::WriteOptions options;
        options.version = version;
        ASSERT_TRUE(jt::WriteJt(PartWithBrep(element), options, bytes, messages));
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("B-rep"), std::string::npos) << m;

        const std::vector<jt::TocEntry> toc = Toc(bytes);
        EXPECT_EQ(std::count_if(toc.begin(), toc.end(),
                                [](const jt::TocEntry& e)
                                { return e.type() == jt::segment_type::kJtBrep; }),
                  1);

        jt::JtScene back;
        messages.clear();
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), back, messages)) << messages.back();
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("JT_LLPROP_BREP"), std::string::npos)
                << "the link is read, not skipped";
        ASSERT_EQ(back.nodes.size(), 1u);
        const jt::Node& part = back.nodes[0];
        ASSERT_TRUE(part.brep.element.has_value());
        brep_fixtures::ExpectElementsEqual(element, *part.brep.element);
        EXPECT_EQ(TextValues(part, "JT_PROP_ORIGINATING_BREPTYPE"),
                  std::vector<std::string>{"JtBrep"});
        ASSERT_EQ(part.lods.size(), 1u);
        EXPECT_EQ(part.lods[0].size(), 1u);
    }
}

TEST(BrepFileTest, ABrepTheWriterCannotCarryIsLeftOutAndReported)
{
    jt::brep::BrepElement bad = brep_fixtures::Square(false);
    bad.surfaces[0].uKnots = {0, 1, 1, 1}; // not clamped at the start
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::WriteJt(PartWithBrep(bad), jt::WriteOptions{}, bytes, messages));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find("B-rep not written"), std::string::npos) << messages.front();
    const std::vector<jt::TocEntry> toc = Toc(bytes);
    EXPECT_TRUE(std::none_of(toc.begin(), toc.end(),
                             [](const jt::TocEntry& e)
                             { return e.type() == jt::segment_type::kJtBrep; }));
    jt::JtScene back;
    ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), back, messages));
    EXPECT_FALSE(back.nodes[0].brep.element.has_value());
    // The part keeps its own value: the writer claims nothing it did not write.
    EXPECT_EQ(TextValues(back.nodes[0], "JT_PROP_ORIGINATING_BREPTYPE"),
              std::vector<std::string>{"None"});
}

TEST(BrepFileTest, ADamagedBrepSegmentCostsOnlyTheBrep)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    ASSERT_TRUE(
        jt::WriteJt(PartWithBrep(brep_fixtures::Mixed()), jt::WriteOptions{}, bytes, messages));
    const std::vector<jt::TocEntry> toc = Toc(bytes);
    const auto brep =
        std::find_if(toc.begin(), toc.end(),
                     [](const jt::TocEntry& e) { return e.type() == jt::segment_type::kJtBrep; });
    ASSERT_NE(brep, toc.end());
    // Inside the deflated stream, past the segment header and zlib prefix: a damaged stream.
    const size_t at = static_cast<size_t>(brep->offset) + 24 + 9 + 20;
    ASSERT_LT(at, bytes.size());
    bytes[at] ^= 0xFF;
    bytes[at + 1] ^= 0x5A;
    jt::JtScene back;
    messages.clear();
    ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), back, messages))
        << (messages.empty() ? "" : messages.back());
    EXPECT_FALSE(back.nodes[0].brep.element.has_value());
    EXPECT_EQ(back.nodes[0].lods.size(), 1u);
    const bool noted = std::any_of(messages.begin(), messages.end(),
                                   [](const std::string& m)
                                   { return m.find("B-rep not read") != std::string::npos; });
    EXPECT_TRUE(noted);
}

TEST(BrepFileTest, RealSamplesGiveTheirPartABrep)
{
#ifdef ZYL_BREP_SAMPLES_DIR
    const std::string path = std::string(ZYL_BREP_SAMPLES_DIR) + "/spool.jt";
#else
    const std::string path;
#endif
    if (path.empty() || !std::filesystem::is_regular_file(path))
        GTEST_SKIP() << "the B-rep sample folder is absent";
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJtFile(path, scene, messages)) << messages.back();
    int parts = 0;
    for (const jt::Node& node : scene.nodes)
    {
        if (node.kind != jt::Node::Kind::Part)
            continue;
        ++parts;
        ASSERT_TRUE(node.brep.element.has_value());
        EXPECT_EQ(node.brep.element->faces.size(), 13u);
    }
    EXPECT_EQ(parts, 1);
}

// The fuzz corpus holds these files (tests/data/jt/brep_*.jt), so that fuzzing reaches the B-rep
// decoder through whole files; zyl-jt info's test reads brep_plate.jt, whose one triangle has a
// corner 0.25 above the plate. ZYL_WRITE_SEEDS=DIR writes them afresh into DIR; otherwise the
// committed ones must still read to the same B-rep.
TEST(BrepFileTest, FuzzSeedsRead)
{
    struct Seed
    {
        const char* name;
        jt::brep::BrepElement element;
        std::vector<float> strip;
    };
    const Seed seeds[] = {
        {"brep_plate.jt", brep_fixtures::Square(true), {0, 0, 0, 1, 0, 0, 0, 1, 0.25f}},
        {"brep_mixed.jt", brep_fixtures::Mixed(), {0, 0, 0, 1, 0, 0, 0, 1, 0}},
    };
    if (const char* dir = std::getenv("ZYL_WRITE_SEEDS"))
    {
        for (const Seed& s : seeds)
        {
            std::vector<uint8_t> bytes;
            std::vector<std::string> messages;
            ASSERT_TRUE(
                jt::WriteJt(PartWithBrep(s.element, s.strip), jt::WriteOptions{}, bytes, messages));
            std::ofstream(std::string(dir) + "/" + s.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    for (const Seed& s : seeds)
    {
        SCOPED_TRACE(s.name);
        const std::string path = std::string(ZYL_TEST_DATA_DIR) + "/jt/" + s.name;
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        jt::JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJtFile(path, scene, messages)) << messages.back();
        ASSERT_EQ(scene.nodes.size(), 1u);
        ASSERT_TRUE(scene.nodes[0].brep.element.has_value());
        brep_fixtures::ExpectElementsEqual(s.element, *scene.nodes[0].brep.element);
    }
}

} // namespace
