// Real JT 8.0 files with JT B-rep segments (read from the shared sample folder, skipped when it
// is absent): every B-rep segment decodes to its end, the counts are those the files were
// surveyed with, the topology holds together (edges used by two coedges, or one on an open
// boundary; loops close; p-curves land on their edges; Euler-Poincare per closed shell), and
// the part's own LOD-0 tessellation lies on the decoded surfaces, which only right geometry
// (control point order, knots, weights) can give.
#include "BrepChecks.h"

#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/brep/BrepReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

std::string brepSample(const std::string& name)
{
#ifdef ZYL_BREP_SAMPLES_DIR
    const std::string path = std::string(ZYL_BREP_SAMPLES_DIR) + "/" + name;
    if (std::filesystem::is_regular_file(path))
        return path;
#endif
    return {};
}

std::vector<uint8_t> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Survey
{
    const char* file;
    size_t regions, shells, faces, loops, coedges, edges, surfaces, uvCurves, xyzCurves;
    size_t edgesUsedOnce; // the open boundary
    bool closed;          // one closed shell: V - E + 2F - L = 2
};

// Counts as the files were surveyed with an independent decoder.
const Survey kSurveys[] = {
    {"button.jt", 2, 2, 4, 4, 10, 5, 4, 10, 5, 0, true},
    {"drag_knob.jt", 2, 2, 6, 6, 20, 10, 6, 20, 10, 0, true},
    {"spool.jt", 2, 2, 13, 15, 42, 21, 13, 42, 21, 0, true},
    {"body.jt", 2, 2, 101, 104, 475, 249, 101, 475, 249, 23, false},
};

class BrepSampleTest : public ::testing::TestWithParam<Survey>
{
};

TEST_P(BrepSampleTest, DecodesConsistentTopologyAndGeometryOnTheTessellation)
{
    const Survey& survey = GetParam();
    const std::string path = brepSample(survey.file);
    if (path.empty())
        GTEST_SKIP() << "the B-rep sample folder is absent: " << survey.file << " not read";
    const std::vector<uint8_t> bytes = load(path);

    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    ASSERT_TRUE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << error;
    ASSERT_TRUE(jt::ReadJtToc(bytes.data(), bytes.size(), header, toc, error)) << error;
    jt::ReadBudget budget(uint64_t(1) << 30);
    std::vector<jt::brep::BrepElement> breps;
    for (const jt::TocEntry& entry : toc)
    {
        if (entry.type() != jt::segment_type::kJtBrep)
            continue;
        jt::SegmentData segment;
        ASSERT_TRUE(
            jt::OpenSegment(bytes.data(), bytes.size(), header, entry, budget, segment, error))
            << error;
        jt::brep::BrepElement element;
        std::string note;
        ASSERT_TRUE(jt::brep::ReadBrepSegment(segment, header, budget, element, note, error))
            << error;
        EXPECT_EQ(note, "") << "the element must be read to its last byte";
        breps.push_back(std::move(element));
    }
    ASSERT_EQ(breps.size(), 1u);
    const jt::brep::BrepElement& e = breps.front();
    EXPECT_EQ(e.version, 4);
    EXPECT_EQ(e.regions.size(), survey.regions);
    EXPECT_EQ(e.shells.size(), survey.shells);
    EXPECT_EQ(e.faces.size(), survey.faces);
    EXPECT_EQ(e.loops.size(), survey.loops);
    EXPECT_EQ(e.coedges.size(), survey.coedges);
    EXPECT_EQ(e.edges.size(), survey.edges);
    EXPECT_EQ(e.surfaces.size(), survey.surfaces);
    EXPECT_EQ(e.uvCurves.size(), survey.uvCurves);
    EXPECT_EQ(e.xyzCurves.size(), survey.xyzCurves);

    // The part's LOD-0 tessellation, in the part's own coordinates like the B-rep.
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
    std::vector<jt::brep::Point3> vertices;
    jt::brep::Point3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    for (const jt::Node& node : scene.nodes)
    {
        if (node.kind != jt::Node::Kind::Part || node.lods.empty())
            continue;
        for (const jt::Shape& shape : node.lods[0])
        {
            for (const jt::ShapeSet& set : shape.sets)
            {
                for (size_t k = 0; k + 2 < set.vertices.size(); k += 3)
                {
                    const jt::brep::Point3 p{set.vertices[k], set.vertices[k + 1],
                                             set.vertices[k + 2]};
                    vertices.push_back(p);
                    for (size_t a = 0; a < 3; ++a)
                    {
                        low[a] = std::min(low[a], p[a]);
                        high[a] = std::max(high[a], p[a]);
                    }
                }
            }
        }
    }
    ASSERT_FALSE(vertices.empty());
    const double size = brep_checks::Distance(low, high);

    const brep_checks::Report r = brep_checks::Measure(e, 1e-5 * size);
    EXPECT_EQ(r.edgesUsedOnce, survey.edgesUsedOnce);
    EXPECT_EQ(r.edgesUsedMore, 0u);
    EXPECT_EQ(r.edgesUnused, 0u);
    EXPECT_EQ(r.edgesUsedTwice, survey.edges - survey.edgesUsedOnce);
    // The producer's modelling tolerance is about 1e-6 of the size.
    EXPECT_LT(r.loopGap, 1e-5 * size);
    EXPECT_LT(r.pcurveGap, 1e-5 * size);
    ASSERT_EQ(r.euler.size(), e.shells.size());
    if (survey.closed)
    {
        EXPECT_EQ(r.euler.front(), 2);
    }
    for (size_t s = 0; s < e.shells.size(); ++s)
    {
        if (e.shells[s].faces.empty())
        {
            EXPECT_EQ(r.euler[s], 0) << "empty shell " << s;
        }
    }

    const jt::brep::SurfaceDistance nearest(e.surfaces);
    double worst = 0.0;
    for (const jt::brep::Point3& p : vertices)
        worst = std::max(worst, nearest.distance(p));
    EXPECT_LT(worst, 1e-3 * size);
    RecordProperty("max_tessellation_distance_over_size", std::to_string(worst / size));
}

INSTANTIATE_TEST_SUITE_P(Samples, BrepSampleTest, ::testing::ValuesIn(kSurveys),
                         [](const ::testing::TestParamInfo<Survey>& info)
                         {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
