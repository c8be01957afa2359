// zyl-jt info on parts with a JT B-rep: the counts, surface kinds, size and the largest distance
// from the LOD-0 vertices to the nearest face, in text and as the "brep" object of the part's
// node_list entry; parts without a B-rep get none.
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace
{

using tooltest::run;
using tooltest::ToolRun;

std::string ownFile(const char* name)
{
    return std::string(ZYL_TEST_DATA_DIR) + "/jt/" + name;
}

// The node_list entries of the file's parts.
std::vector<nlohmann::json> Parts(const std::string& file)
{
    ToolRun r = run({"info", "--json", file});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> parts;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.out;
    if (j.is_discarded())
        return parts;
    for (const nlohmann::json& n : j["node_list"])
        if (n["kind"] == "part")
            parts.push_back(n);
    return parts;
}

TEST(ZylJtInfoBrep, PlateWithATriangleCornerAboveIt)
{
    // One unit square face on the plane z = 0, four edges; its tessellation has a corner 0.25
    // above the plate.
    const std::vector<nlohmann::json> parts = Parts(ownFile("brep_plate.jt"));
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_TRUE(parts[0].contains("brep"));
    const nlohmann::json& b = parts[0]["brep"];
    EXPECT_EQ(b["regions"], 1);
    EXPECT_EQ(b["shells"], 1);
    EXPECT_EQ(b["faces"], 1);
    EXPECT_EQ(b["loops"], 1);
    EXPECT_EQ(b["edges"], 4);
    EXPECT_EQ(b["vertices"], 0);
    EXPECT_EQ(b["surface_kinds"], nlohmann::json({{"plane", 1}}));
    EXPECT_NEAR(b["size"].get<double>(), std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(b["max_tessellation_distance"].get<double>(), 0.25, 1e-6);

    ToolRun text = run({"info", ownFile("brep_plate.jt")});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("B-rep: 1 regions, 1 shells, 1 faces, 1 loops, 4 edges, 0 vertices"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("surfaces: plane 1"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("nearest face: at most 0.25"), std::string::npos) << text.out;
}

TEST(ZylJtInfoBrep, PartsWithoutBrepHaveNone)
{
    const std::vector<nlohmann::json> parts = Parts(ownFile("part_le_null_raw.jt"));
    ASSERT_FALSE(parts.empty());
    for (const nlohmann::json& p : parts)
        EXPECT_FALSE(p.contains("brep"));
}

TEST(ZylJtInfoBrep, RealPartsLieOnTheirFaces)
{
#ifdef ZYL_BREP_SAMPLES_DIR
    const std::string path = std::string(ZYL_BREP_SAMPLES_DIR) + "/button.jt";
#else
    const std::string path;
#endif
    if (path.empty() || !std::filesystem::is_regular_file(path))
        GTEST_SKIP() << "the B-rep sample folder is absent";
    const std::vector<nlohmann::json> parts = Parts(path);
    ASSERT_EQ(parts.size(), 1u);
    const nlohmann::json& b = parts[0]["brep"];
    EXPECT_EQ(b["regions"], 2);
    EXPECT_EQ(b["faces"], 4);
    EXPECT_EQ(b["loops"], 4);
    EXPECT_EQ(b["edges"], 5);
    // Two flat ends and two rational side faces.
    EXPECT_EQ(b["surface_kinds"], nlohmann::json({{"plane", 2}, {"rational NURBS", 2}}));
    const double size = b["size"].get<double>();
    EXPECT_GT(size, 10.0);
    EXPECT_LT(b["max_tessellation_distance"].get<double>(), 1e-3 * size);
}

} // namespace
