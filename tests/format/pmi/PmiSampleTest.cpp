// The PMI Manager elements of the real sample files (read from the shared sample folder, skipped
// when it is absent): every element a node links to through JT_LLPROP_PMI reads to its exact end,
// and each file holds the entities per kind, associations, strings, model views and CAD tags
// recorded for it.
#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/pmi/PmiReader.h"
#include "platform/jtk/format/pmi/PmiSegments.h"
#include "platform/jtk/format/pmi/PmiWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace
{

using jt::pmi::EntityKind;

std::string samplePath(const std::string& name)
{
#ifdef ZYL_SAMPLES_DIR
    std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + name;
    if (std::filesystem::is_regular_file(path))
        return path;
#endif
    (void)name;
    return {};
}

std::vector<uint8_t> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the managers of one file hold, summed.
struct Figures
{
    int managers = 0;
    std::map<std::string, size_t> kinds; // typed kinds by name, generic ones by type name
    size_t associations = 0;
    size_t userAttributes = 0;
    size_t strings = 0;
    size_t modelViews = 0;
    size_t cadTags = 0;
    size_t vertices = 0;
    std::map<int, int> versions; // local version * 100 + PMI version -> managers
};

struct Expected
{
    const char* file;
    Figures figures;
};

Figures Zero(int managers, int version)
{
    Figures f;
    f.managers = managers;
    f.versions[version] = managers;
    return f;
}

Figures Fan()
{
    Figures f = Zero(2, 108);
    f.strings = 16;
    f.modelViews = 16;
    f.cadTags = 16;
    return f;
}

Figures Pump()
{
    Figures f = Zero(5, 206);
    f.kinds = {{"dimension", 25},
               {"note", 21},
               {"datum feature symbol", 2},
               {"feature control frame", 2},
               {"surface finish", 2},
               {"measurement point", 4},
               {"locator", 2},
               {"reference geometry", 2},
               {"design group", 12},
               {"coordinate system", 4}};
    f.associations = 377;
    f.userAttributes = 42;
    f.strings = 195;
    f.modelViews = 13;
    // 2D vertices in the typed 2D records and the measurement points (648), and the two
    // reference geometries' five 3D vertices each.
    f.vertices = 658;
    return f;
}

Figures RadialEngine()
{
    Figures f = Zero(25, 208);
    f.kinds = {{"Dimension", 22}, {"Note", 6}, {"CoordinateSystem", 25}};
    f.associations = 1045;
    f.strings = 336;
    f.modelViews = 6;
    f.vertices = 7705;
    return f;
}

const Expected kSamples[] = {
    {"butterflyvalve_v8.0.jt", Zero(9, 5)},    {"Fan_v9.0.jt", Fan()},
    {"butterflyvalve_v9.5.jt", Zero(9, 206)},  {"Pump_v9.5.jt", Pump()},
    {"Radial_Engine_v9.5.jt", RadialEngine()},
};

void Add(const jt::pmi::Manager& m, Figures& f)
{
    ++f.managers;
    ++f.versions[m.localVersion * 100 + m.version];
    for (const jt::pmi::Entity& e : m.entities)
    {
        ++f.kinds[jt::pmi::EntityKindName(e.kind)];
        f.vertices += e.polylines.vertexCount();
    }
    for (const jt::pmi::Entity& e : m.generic)
    {
        ++f.kinds[m.string(e.typeNameId)];
        f.vertices += e.polylines.vertexCount();
    }
    f.associations += m.associations.size();
    f.userAttributes += m.userAttributes.size();
    f.strings += m.strings.size();
    f.modelViews += m.modelViews.size();
    f.cadTags += m.cadTagIndices.size();
}

class PmiSampleTest : public ::testing::TestWithParam<Expected>
{
};

TEST_P(PmiSampleTest, EveryLinkedManagerReadsWithTheRecordedContent)
{
    const Expected& expected = GetParam();
    const std::string path = samplePath(expected.file);
    if (path.empty())
        GTEST_SKIP() << expected.file << " is not in the shared sample folder";
    const std::vector<uint8_t> bytes = load(path);
    std::vector<std::string> messages;
    jt::ReadNotes notes(messages);
    jt::ReadBudget budget(uint64_t(1) << 30);
    jt::JtDocument doc(budget, notes);
    std::string error;
    ASSERT_TRUE(doc.open(bytes.data(), bytes.size(), error)) << error;

    Figures got;
    for (const jt::LsgNode& node : doc.graph().nodes)
    {
        jt::pmi::LinkedPmi linked;
        jt::pmi::ReadLinkedPmi(doc, node.id, linked);
        if (!linked.linked)
            continue;
        ASSERT_TRUE(linked.read) << linked.problem;
        Add(linked.manager, got);
    }
    const Figures& want = expected.figures;
    EXPECT_EQ(got.managers, want.managers);
    EXPECT_EQ(got.versions, want.versions);
    EXPECT_EQ(got.kinds, want.kinds);
    EXPECT_EQ(got.associations, want.associations);
    EXPECT_EQ(got.userAttributes, want.userAttributes);
    EXPECT_EQ(got.strings, want.strings);
    EXPECT_EQ(got.modelViews, want.modelViews);
    EXPECT_EQ(got.cadTags, want.cadTags);
    EXPECT_EQ(got.vertices, want.vertices);
}

// Written again, every sample manager gives back the bytes it was read from: the writer mirrors
// the reader field for field in each layout the samples use (8.0, 9.0, 9.5 with typed and with
// generic entities, CAD tags kept as they were).
TEST_P(PmiSampleTest, EveryManagerWrittenAgainGivesItsOwnBytes)
{
    const Expected& expected = GetParam();
    const std::string path = samplePath(expected.file);
    if (path.empty())
        GTEST_SKIP() << expected.file << " is not in the shared sample folder";
    const std::vector<uint8_t> bytes = load(path);
    std::vector<std::string> messages;
    jt::ReadNotes notes(messages);
    jt::ReadBudget budget(uint64_t(1) << 30);
    jt::JtDocument doc(budget, notes);
    std::string error;
    ASSERT_TRUE(doc.open(bytes.data(), bytes.size(), error)) << error;
    const size_t header = doc.header().generation() == jt::JtGeneration::V8 ? 21 : 25;
    int compared = 0;
    for (const jt::TocEntry& entry : doc.toc())
    {
        if (entry.type() != jt::segment_type::kPmi && entry.type() != jt::segment_type::kMetaData)
            continue;
        jt::SegmentData segment;
        ASSERT_TRUE(doc.openSegment(entry, segment, error)) << error;
        jt::pmi::Manager m;
        std::string note;
        ASSERT_TRUE(jt::pmi::ReadPmiSegment(segment, doc.header(), budget, m, note, error))
            << error;
        if (!note.empty())
            continue; // a meta data segment of properties
        std::vector<uint8_t> written;
        ASSERT_TRUE(jt::pmi::WriteManager(m, written, error)) << error;
        int32_t length = 0;
        std::memcpy(&length, segment.data, 4);
        const std::vector<uint8_t> original(segment.data + header, segment.data + 4 + length);
        EXPECT_EQ(written, original) << segment.describe();
        ++compared;
    }
    EXPECT_EQ(compared, expected.figures.managers);
}

INSTANTIATE_TEST_SUITE_P(Samples, PmiSampleTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Expected>& info)
                         {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
