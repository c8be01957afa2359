// Real JT 9.x and 10.x files, read, written again as JT 9.5 and 10.0 and read back: every
// placement of a part keeps its path of names, its placement and its LOD-0 triangle count, as
// in the 8.1 round trip of the same scene (the writer names the instance nodes it adds, so the
// paths are compared with that round trip's), and the placed LOD-0 triangles add up to the
// original file's. Skipped when the sample files are absent.
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace jt
{
namespace
{

std::string SamplePath(const std::string& name)
{
#ifdef ZYL_SAMPLES_DIR
    const std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + name;
    if (std::filesystem::exists(path))
        return path;
#endif
    return std::string();
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return m;
}

struct Placement
{
    std::string path; // names from the root down
    Matrix4 world;
    size_t triangles = 0; // LOD 0
};

void Walk(const JtScene& scene, int index, const std::string& path, const Matrix4& parent,
          std::vector<Placement>& out, int depth = 0)
{
    if (index < 0 || index >= static_cast<int>(scene.nodes.size()) || depth > 64)
        return;
    const Node& n = scene.nodes[static_cast<size_t>(index)];
    const Matrix4 world = n.transform ? Multiply(parent, *n.transform) : parent;
    const std::string here = path + "/" + n.name;
    if (n.kind == Node::Kind::Instance)
        return Walk(scene, n.target, here, world, out, depth + 1);
    for (int c : n.children)
        Walk(scene, c, here, world, out, depth + 1);
    if (n.kind != Node::Kind::Part || n.lods.empty())
        return;
    Placement p{here, world, 0};
    for (const Shape& s : n.lods[0])
        for (const ShapeSet& set : s.sets)
            p.triangles += set.vertices.size() / 3 >= 3 ? set.vertices.size() / 3 - 2 : 0;
    out.push_back(p);
}

std::vector<Placement> Placements(const JtScene& scene)
{
    std::vector<Placement> out;
    Walk(scene, scene.root, "", kIdentity, out);
    std::sort(out.begin(), out.end(),
              [](const Placement& a, const Placement& b)
              { return std::tie(a.path, a.triangles) < std::tie(b.path, b.triangles); });
    return out;
}

TEST(NewerSampleRewrite, PlacementsAndTriangleCountsSurviveARewrite)
{
    const char* files[] = {"Fan_v9.0.jt",
                           "MachineVice_9.5.jt",
                           "Pump_v9.5.jt",
                           "butterflyvalve_v9.5.jt",
                           "butterflyvalve_v10.0.jt",
                           "Radial_Engine_v9.5.jt"};
    if (SamplePath(files[0]).empty())
        GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
    for (const char* file : files)
    {
        JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadJtFile(SamplePath(file), scene, messages)) << file;
        size_t placed = 0;
        for (const Placement& p : Placements(scene))
            placed += p.triangles;
        std::vector<Placement> expected;
        for (int option : {19, 21, 23})
        {
            const std::string what = std::string(file) + " as option " + std::to_string(option);
            WriteOptions options;
            options.version = option;
            std::vector<uint8_t> bytes;
            messages.clear();
            ASSERT_TRUE(WriteJt(scene, options, bytes, messages)) << what;
            // Every real mesh goes through the vertex-sharing encoder, never its fallback.
            for (const std::string& m : messages)
                EXPECT_EQ(m.find("one triangle per component"), std::string::npos) << m;
            JtScene back;
            messages.clear();
            ASSERT_TRUE(ReadJt(bytes.data(), bytes.size(), back, messages)) << what;
            for (const std::string& m : messages)
                ADD_FAILURE() << what << ": " << m;
            const std::vector<Placement> actual = Placements(back);
            size_t total = 0;
            for (const Placement& p : actual)
                total += p.triangles;
            EXPECT_EQ(total, placed) << what;
            if (option == 19)
            {
                expected = actual;
                continue;
            }
            ASSERT_EQ(actual.size(), expected.size()) << what;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ(actual[i].path, expected[i].path) << what;
                EXPECT_EQ(actual[i].triangles, expected[i].triangles)
                    << what << ": " << expected[i].path;
                for (size_t k = 0; k < 16; ++k)
                    EXPECT_NEAR(actual[i].world[k], expected[i].world[k],
                                1e-6 * (1 + std::fabs(expected[i].world[k])))
                        << what << ": " << expected[i].path;
            }
        }
    }
}

} // namespace
} // namespace jt
