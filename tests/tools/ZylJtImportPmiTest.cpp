// zyl-jt import to glTF with PMI: annotations' polylines come out as line primitives in nodes
// of their own below the part's node, as many vertices as `info` counts; model views as cameras,
// one per view, placed at the view's eye, looking at its target, upright in the standard views;
// --no-pmi leaves both out; the glTF validator accepts the files (where it was fetched). Real
// samples skip when they are absent.
#include "tests/tools/ToolRunner.h"
#include "tools/zyl-jt/GltfScene.h"
#include "tools/zyl-jt/ImportPmi.h"

#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPart.h"
#include "session/JTUtilSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using tooltest::run;
using tooltest::ToolRun;
using Vec3 = std::array<double, 3>;

// Kinds `info` lists that the toolkit has no entity for: the import cannot carry them.
const std::set<std::string> kNotInToolkit = {
    "coordinate system", "design group", "measurement point", "locator",
    "surface finish",    "line weld",    "spot weld",         "generic"};

class ImportPmi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("zyl_jt_import_pmi_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// The node_list entries of info --json that carry PMI.
std::vector<json> InfoPmi(const std::string& file)
{
    ToolRun r = run({"info", "--json", file});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<json> out;
    const json j = json::parse(r.out, nullptr, false);
    if (j.is_discarded())
        return out;
    for (const json& n : j["node_list"])
        if (n.contains("pmi"))
            out.push_back(n["pmi"]);
    return out;
}

struct Counts
{
    uint64_t polylineVertices = 0; // of the kinds the toolkit carries
    uint64_t views = 0;
    uint64_t leftOut = 0; // entities of the kinds it does not
};

Counts Expected(const std::vector<json>& pmi)
{
    Counts c;
    for (const json& p : pmi)
    {
        c.views += p["model_views"].get<uint64_t>();
        for (const auto& [kind, n] : p["entities"].items())
            if (kNotInToolkit.count(kind) != 0)
                c.leftOut += n.get<uint64_t>();
        if (p.contains("polyline_vertices"))
            for (const auto& [kind, n] : p["polyline_vertices"].items())
                if (kNotInToolkit.count(kind) == 0)
                    c.polylineVertices += n.get<uint64_t>();
    }
    return c;
}

bool IsPmi(const json& node)
{
    return node.contains("extras") && node["extras"].contains("pmi");
}

// Vertices of the indexed line primitives of the PMI nodes' meshes, each mesh once.
uint64_t PolylineVertices(const json& gltf)
{
    std::set<int> meshes;
    for (const json& n : gltf["nodes"])
        if (IsPmi(n) && n.contains("mesh"))
            meshes.insert(n["mesh"].get<int>());
    uint64_t count = 0;
    for (int m : meshes)
        for (const json& p : gltf["meshes"][size_t(m)]["primitives"])
        {
            EXPECT_NE(p.value("mode", 4), 4) << "PMI drawn as triangles";
            if (p.value("mode", 4) == 1 && p.contains("indices"))
                count += gltf["accessors"][p["attributes"]["POSITION"].get<size_t>()]["count"]
                             .get<uint64_t>();
        }
    return count;
}

// A node's transform as a column-major matrix.
std::array<double, 16> Local(const json& node)
{
    std::array<double, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (node.contains("matrix"))
    {
        for (size_t i = 0; i < 16; ++i)
            m[i] = node["matrix"][i].get<double>();
        return m;
    }
    const std::vector<double> t = node.value("translation", std::vector<double>{0, 0, 0});
    const std::vector<double> q = node.value("rotation", std::vector<double>{0, 0, 0, 1});
    const std::vector<double> s = node.value("scale", std::vector<double>{1, 1, 1});
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                            {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                            {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    for (size_t c = 0; c < 3; ++c)
        for (size_t k = 0; k < 3; ++k)
            m[4 * c + k] = r[c][k] * s[c]; // r[c] is column c
    m[12] = t[0], m[13] = t[1], m[14] = t[2];
    return m;
}

std::array<double, 16> Times(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    std::array<double, 16> m{};
    for (size_t c = 0; c < 4; ++c)
        for (size_t r = 0; r < 4; ++r)
            for (size_t k = 0; k < 4; ++k)
                m[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return m;
}

Vec3 Apply(const std::array<double, 16>& m, const Vec3& v, double w)
{
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12] * w,
            m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13] * w,
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14] * w};
}

// The world transform of every node of the default scene.
std::map<size_t, std::array<double, 16>> World(const json& gltf)
{
    std::map<size_t, std::array<double, 16>> out;
    std::vector<std::pair<size_t, std::array<double, 16>>> todo;
    const std::array<double, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const json& n : gltf["scenes"][0]["nodes"])
        todo.push_back({n.get<size_t>(), identity});
    while (!todo.empty())
    {
        auto [index, parent] = todo.back();
        todo.pop_back();
        const json& node = gltf["nodes"][index];
        out[index] = Times(parent, Local(node));
        if (node.contains("children"))
            for (const json& c : node["children"])
                todo.push_back({c.get<size_t>(), out[index]});
    }
    return out;
}

Vec3 Unit(const Vec3& v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

void ExpectNear(const Vec3& a, const Vec3& b, double tolerance, const std::string& what)
{
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tolerance) << what << " [" << k << "]";
}

// The validator's verdict on files (errors and warnings per file), or empty when it is absent.
std::string Validate(const std::vector<std::string>& files)
{
    const fs::path validator =
        fs::path(ZYL_FETCHED_DATA_DIR) / "npm" / "node_modules" / "gltf-validator";
    if (!fs::exists(validator / "package.json") || std::system("node --version >/dev/null 2>&1"))
        return "";
    std::string command =
        "node " + tooltest::quote(std::string(ZYL_SOURCE_DIR) + "/tests/tools/validate-gltf.js") +
        " " + tooltest::quote(validator.string());
    for (const std::string& f : files)
        command += " " + tooltest::quote(f);
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

void ExpectValid(const std::vector<std::string>& files)
{
    const std::string verdict = Validate(files);
    if (verdict.empty())
        return; // the validator was not fetched: the other checks still hold
    for (const std::string& f : files)
        EXPECT_NE(verdict.find("0 0 " + f), std::string::npos) << verdict;
}

struct Sample
{
    const char* file;
    uint64_t views;                   // model views the file holds (its PMI figures)
    bool hasPolylines;                // whether the toolkit's kinds carry polylines
    std::vector<const char*> upright; // views that show the model with +z up
};

TEST_F(ImportPmi, SamplesGivePolylinesAndCamerasAsInfoCountsThem)
{
    const Sample samples[] = {
        {"Fan_v9.0.jt",
         16,
         false,
         {"\"Front\"", "\"Right\"", "\"Back\"", "\"Left\"", "\"Isometric\"", "\"Trimetric\""}},
        {"Pump_v9.5.jt", 13, true, {}},
        {"Radial_Engine_v9.5.jt", 6, true, {}},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(s.file);
        const fs::path sample = fs::path(ZYL_SAMPLES_DIR) / s.file;
        if (!fs::exists(sample))
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        const Counts expected = Expected(InfoPmi(sample.string()));
        EXPECT_EQ(expected.views, s.views);
        EXPECT_EQ(expected.polylineVertices > 0, s.hasPolylines);

        const std::string gltf = Path(fs::path(s.file).stem().string() + ".gltf");
        const std::string glb = Path(fs::path(s.file).stem().string() + ".glb");
        ToolRun r = run({"import", sample.string(), "-o", gltf});
        ASSERT_EQ(r.status, 0) << r.err;
        // The PMI links are read; what the toolkit cannot hold is said once, with its total.
        EXPECT_EQ(r.err.find("JT_LLPROP_PMI"), std::string::npos) << r.err;
        const std::string leftOut = std::to_string(expected.leftOut) +
                                    " PMI entities of kinds the toolkit has no entity for are "
                                    "left out: ";
        EXPECT_EQ(r.err.find(leftOut) != std::string::npos, expected.leftOut > 0) << r.err;
        EXPECT_EQ(r.err.find("more like it"), std::string::npos) << r.err;
        ASSERT_EQ(run({"import", sample.string(), "-o", glb}).status, 0);
        const json doc = ReadJson(gltf);
        ASSERT_FALSE(doc.is_discarded());
        EXPECT_EQ(PolylineVertices(doc), expected.polylineVertices);
        ASSERT_TRUE(doc.contains("cameras"));
        EXPECT_EQ(doc["cameras"].size(), expected.views);

        // Every camera node looks from its translation along -z turned by its rotation; the
        // PMI nodes hang below the node that places their part, never at the top.
        std::set<std::string> seen;
        for (size_t i = 0; i < doc["nodes"].size(); ++i)
        {
            const json& n = doc["nodes"][i];
            if (!IsPmi(n))
                continue;
            for (const json& top : doc["scenes"][0]["nodes"])
                EXPECT_NE(top.get<size_t>(), i);
            if (!n.contains("camera"))
                continue;
            const std::string name = n["name"].get<std::string>();
            const std::array<double, 16> m = Local(n);
            const Vec3 up = Apply(m, {0, 1, 0}, 0);
            if (std::find_if(s.upright.begin(), s.upright.end(),
                             [&](const char* v) { return name == v; }) != s.upright.end())
            {
                EXPECT_GT(up[2], 0.5) << name << " is not upright";
                seen.insert(name);
            }
            if (name == "\"Top\"")
                ExpectNear(up, {0, 1, 0}, 1e-9, "Top's up");
            if (name == "\"Bottom\"")
                ExpectNear(up, {0, -1, 0}, 1e-9, "Bottom's up");
        }
        EXPECT_EQ(seen.size(), s.upright.size());
        ExpectValid({gltf, glb});
    }
}

TEST_F(ImportPmi, CamerasSitAtTheViewsEyeLookingAtTheTarget)
{
    // Fan's views, as `info` prints them: "Front" looks from (40, -154.943, 12.5497) at
    // (40, 0, 12.5497); "Isometric" from (162.327, -82.327, 134.877) at (35.8168, 44.1832,
    // 8.36646). The file is in millimetres: glTF's root scales to metres.
    const fs::path sample = fs::path(ZYL_SAMPLES_DIR) / "Fan_v9.0.jt";
    if (!fs::exists(sample))
        GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
    const std::string gltf = Path("fan.gltf");
    ASSERT_EQ(run({"import", sample.string(), "-o", gltf}).status, 0);
    const json doc = ReadJson(gltf);
    const auto world = World(doc);
    struct View
    {
        const char* name;
        Vec3 eye, target;
    };
    const View views[] = {
        {"\"Front\"", {40, -154.943, 12.5497}, {40, 0, 12.5497}},
        {"\"Isometric\"", {162.327, -82.327, 134.877}, {35.8168, 44.1832, 8.36646}}};
    for (const View& v : views)
    {
        SCOPED_TRACE(v.name);
        size_t found = 0;
        for (const auto& [index, m] : world)
        {
            const json& n = doc["nodes"][index];
            if (!n.contains("camera") || n["name"] != v.name)
                continue;
            ++found;
            // The camera's local place is the eye in the part's coordinates.
            const Vec3 local = {n["translation"][0], n["translation"][1], n["translation"][2]};
            ExpectNear(local, v.eye, 1e-3, "eye");
            // In the world: the same point through the part's placement and the unit scaling.
            const Vec3 eye = Apply(m, {0, 0, 0}, 1);
            const Vec3 expectedEye = Apply(
                Times(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -local[0], -local[1], -local[2], 1}),
                v.eye, 1);
            ExpectNear(eye, expectedEye, 1e-6, "world eye");
            const Vec3 forward = Unit(Apply(Local(n), {0, 0, -1}, 0));
            const Vec3 toTarget =
                Unit({v.target[0] - v.eye[0], v.target[1] - v.eye[1], v.target[2] - v.eye[2]});
            ExpectNear(forward, toTarget, 1e-5, "direction of view");
            const json& camera = doc["cameras"][n["camera"].get<size_t>()];
            EXPECT_EQ(camera["type"], "orthographic");
            EXPECT_EQ(camera["name"], v.name);
            EXPECT_GT(camera["orthographic"]["ymag"].get<double>(), 0);
            EXPECT_GT(camera["orthographic"]["zfar"].get<double>(),
                      camera["orthographic"]["znear"].get<double>());
        }
        EXPECT_EQ(found, 2u); // the file's two nodes with views
    }
}

TEST_F(ImportPmi, DemoModelsPlaneAndFrontViewAndNoPmiLeavesThemOut)
{
    // The demo's bracket has the work plane "Base plane" and the active view "Front", looking
    // from 1 m in front (y = -1000 mm) at (50, 0, 50) mm.
    ToolRun demo = run({"demo", "-o", Path("demo")});
    ASSERT_EQ(demo.status, 0) << demo.err;
    const std::string gltf = Path("demo.gltf");
    const std::string plain = Path("plain.gltf");
    ASSERT_EQ(run({"import", Path("demo/machine.jt"), "-o", gltf}).status, 0);
    ASSERT_EQ(run({"import", Path("demo/machine.jt"), "-o", plain, "--no-pmi"}).status, 0);
    const json doc = ReadJson(gltf);
    const json without = ReadJson(plain);
    const auto world = World(doc);
    std::map<size_t, size_t> parent;
    for (size_t i = 0; i < doc["nodes"].size(); ++i)
        for (const json& c : doc["nodes"][i].value("children", json::array()))
            parent[c.get<size_t>()] = i;
    std::map<size_t, size_t> planeHolders; // node placing a plane -> planes below it
    size_t planes = 0, fronts = 0;
    for (const auto& [index, m] : world)
    {
        const json& n = doc["nodes"][index];
        if (n.value("name", "") == "Base plane")
        {
            ++planes;
            ++planeHolders[parent.at(index)];
            EXPECT_EQ(n["extras"]["pmi"]["kind"], "reference plane");
            const json& p = doc["meshes"][n["mesh"].get<size_t>()]["primitives"][0];
            EXPECT_EQ(p["mode"], 2); // a closed outline
            EXPECT_EQ(doc["accessors"][p["attributes"]["POSITION"].get<size_t>()]["count"], 4);
        }
        if (n.contains("camera") && n["name"] == "Front" &&
            n["extras"]["pmi"]["members"] == json::array({"Base plane"}))
        {
            ++fronts;
            EXPECT_TRUE(n["extras"]["pmi"]["active"].get<bool>());
            // Placed with the bracket, beside its plane: the eye is 1 m in front of the
            // bracket wherever the bracket stands.
            const size_t holder = parent.at(index);
            EXPECT_EQ(planeHolders.count(holder), 1u) << "no plane beside the view";
            const Vec3 local = {n["translation"][0], n["translation"][1], n["translation"][2]};
            ExpectNear(local, {50, -1000, 50}, 1e-6, "eye in millimetres");
            ExpectNear(Apply(m, {0, 0, 0}, 1), Apply(world.at(holder), {50, -1000, 50}, 1), 1e-9,
                       "eye in the world");
            ExpectNear(Unit(Apply(Local(n), {0, 0, -1}, 0)), {0, 1, 0}, 1e-9, "looks along +y");
            ExpectNear(Apply(Local(n), {0, 1, 0}, 0), {0, 0, 1}, 1e-9, "up is +z");
        }
    }
    // The machine's own "Front" view (at its root, the root in metres): the eye 1 m in front,
    // in the world's metres.
    size_t machineViews = 0;
    for (const auto& [index, m] : world)
    {
        const json& n = doc["nodes"][index];
        if (!n.contains("camera") || n["extras"]["pmi"].contains("members"))
            continue;
        ++machineViews;
        EXPECT_EQ(n["name"], "Front");
        ExpectNear(Apply(m, {0, 0, 0}, 1), {0.05, -1, 0.05}, 1e-6, "machine's eye");
    }
    EXPECT_EQ(machineViews, 1u);
    EXPECT_GE(planes, 1u);
    EXPECT_EQ(planes, fronts); // each placement of the bracket has both
    for (const json& n : without["nodes"])
        EXPECT_FALSE(IsPmi(n)) << n.dump();
    EXPECT_FALSE(without.contains("cameras"));
    // The plane's outline is one mesh, shared by the bracket's placements.
    EXPECT_EQ(doc["meshes"].size(), without["meshes"].size() + 1);
    ExpectValid({gltf, plain});
}

TEST(ImportPmiUnits, TwistTurnsTheUpFromTheWorldsReference)
{
    struct Case
    {
        Vec3 forward;
        double twist;
        Vec3 up;
    };
    const Case cases[] = {
        {{0, 0, -1}, 0, {0, 1, 0}},   // looking down -z, untwisted: y up
        {{0, 0, -1}, -90, {1, 0, 0}}, // turned a quarter clockwise: x up
        {{0, 0, -1}, 90, {-1, 0, 0}}, {{0, 0, -1}, 180, {0, -1, 0}},
        {{0, 1, 0}, 0, {0, 0, -1}}, // along y the reference is -z
        {{0, -1, 0}, 0, {0, 0, 1}}, // along -y, +z
        {{1, 0, 0}, 0, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.twist);
        ExpectNear(zyljt::UpFromTwist(c.forward, c.twist), c.up, 1e-12, "up");
    }
}

TEST_F(ImportPmi, ColouredTwoDimensionalPolylinesPlacedThroughTheirFrame)
{
    // A note whose two polylines are 2D in a frame at (10, 0, 0) with axes z and y; one red,
    // one green; a view without a target (looking along its eye direction) and one with a
    // point that is not a number.
    ZYL::JTUtilSession session;
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart("plate", 0, -1);
    auto* note = dynamic_cast<JtkPMINote*>(JtkEntityFactory::createPMI(112, part.get()));
    ASSERT_NE(note, nullptr);
    note->setName("N1");
    note->setDescription("hello");
    note->setVisualFrame(10, 0, 0, 10, 0, 5, 10, 2, 0);
    const int offsets[] = {0, 2, 5};
    const int groups[] = {2, 0};
    const double points[] = {0, 0, 1, 0, 0, 0, 0, 1, 1, 1};
    const double colours[] = {1, 0, 0, 0, 1, 0};
    ASSERT_EQ(
        note->setVisualPolylines(2, 3, 2, offsets, groups, points, nullptr, nullptr, 3, colours),
        1);
    auto* view = dynamic_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(124, part.get()));
    ASSERT_NE(view, nullptr);
    view->setName("persp");
    view->setCameraType(0);
    view->setEyePosition(0, 0, 10);
    view->setEyeDirection(0, 0, -1, 0);
    auto* bad = dynamic_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(124, part.get()));
    ASSERT_NE(bad, nullptr);
    bad->setEyePosition(std::nan(""), 0, 0);

    zyljt::MeshScene scene;
    zyljt::PmiImport pmi(scene);
    scene.root.name = "plate";
    scene.root.pmi = pmi.Of(part.get());
    EXPECT_EQ(pmi.Of(part.get()), scene.root.pmi); // made once
    ASSERT_EQ(scene.pmi.size(), 1u);
    const std::string path = Path("note.gltf");
    std::string error;
    ASSERT_TRUE(zyljt::WriteGltfFile(scene, path, error)) << error;
    const json doc = ReadJson(path);
    ASSERT_EQ(doc["cameras"].size(), 1u); // the view at no finite eye has none
    const json& camera = doc["cameras"][0];
    EXPECT_EQ(camera["type"], "perspective");
    // 45 degrees: the file gives no field of view.
    EXPECT_NEAR(camera["perspective"]["yfov"].get<double>(), std::acos(-1.0) / 4, 1e-12);
    EXPECT_GT(camera["perspective"]["znear"].get<double>(), 0);
    std::map<std::string, std::vector<float>> byMaterial;
    std::ifstream bin(Path("note.bin"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(bin)),
                                  std::istreambuf_iterator<char>());
    size_t primitives = 0;
    for (const json& n : doc["nodes"])
    {
        if (!IsPmi(n) || !n.contains("mesh"))
            continue;
        EXPECT_EQ(n["name"], "N1");
        EXPECT_EQ(n["extras"]["pmi"]["text"], "hello");
        for (const json& p : doc["meshes"][n["mesh"].get<size_t>()]["primitives"])
        {
            ++primitives;
            EXPECT_EQ(p["mode"], 1);
            const json& material = doc["materials"][p["material"].get<size_t>()];
            EXPECT_TRUE(material["extensions"].contains("KHR_materials_unlit"));
            const json& a = doc["accessors"][p["attributes"]["POSITION"].get<size_t>()];
            const json& v = doc["bufferViews"][a["bufferView"].get<size_t>()];
            std::vector<float> xyz(a["count"].get<size_t>() * 3);
            std::memcpy(xyz.data(), bytes.data() + v.value("byteOffset", 0), xyz.size() * 4);
            const auto rgba = material["pbrMetallicRoughness"]["baseColorFactor"];
            byMaterial[rgba[0] == 1 ? "red" : "green"] = xyz;
        }
    }
    EXPECT_EQ(primitives, 2u);
    // (x, y) in the frame is (10, 0, 0) + x (0, 0, 1) + y (0, 1, 0).
    EXPECT_EQ(byMaterial["red"], (std::vector<float>{10, 0, 0, 10, 0, 1}));
    EXPECT_EQ(byMaterial["green"], (std::vector<float>{10, 0, 0, 10, 1, 0, 10, 1, 1}));
    ExpectValid({path});
}

} // namespace
