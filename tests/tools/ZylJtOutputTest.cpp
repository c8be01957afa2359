// What zyl-jt writes: every output whole or not at all, placements baked into OBJ, STL and PLY
// without turning triangles inside out or bending their normals, glTF and GLB keeping every
// transform exactly.
#include "tests/tools/MeshFiles.h"
#include "tests/tools/ToolRunner.h"
#include "tools/zyl-jt/GltfScene.h"
#include "tools/zyl-jt/OutputFiles.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using tooltest::run;
using tooltest::ToolRun;
using tooltest::Vec3;

class ZylJtOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("zyl_jt_output_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Convert(const std::vector<std::string>& args)
    {
        ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    fs::path dir_;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::array<double, 16> Matrix(const std::array<double, 9>& rows, const Vec3& t)
{
    return {rows[0], rows[3], rows[6], 0, rows[1], rows[4], rows[7], 0,
            rows[2], rows[5], rows[8], 0, t[0],    t[1],    t[2],    1};
}

const std::array<double, 16> kIdentity = Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});

TEST_F(ZylJtOutput, AFailedWriteLeavesTheTargetAsItWasAndNothingBeside)
{
    // A strip of 100 triangles: every output is larger than the one block the limit allows.
    tooltest::ObjObject strip{"strip", "grey", {0.5, 0.5, 0.5}, {}, {}};
    for (int i = 0; i <= 50; ++i)
    {
        strip.vertices.push_back({double(i), 0, 0});
        strip.vertices.push_back({double(i), 1, 0});
    }
    for (int i = 0; i + 2 < int(strip.vertices.size()); ++i)
        strip.faces.push_back({i, i + 1, i + 2});
    tooltest::WriteObj(Path("strip.obj"), {strip});
    Convert({"export", Path("strip.obj"), "-o", Path("strip.jt")});
    const std::string before = "what was there before\n";
    struct Case
    {
        std::vector<std::string> args;
        std::string target;
        std::string failed; // the file whose write is reported
    };
    const Case cases[] = {
        {{"export", Path("strip.obj"), "-o", Path("keep.jt")}, "keep.jt", "keep.jt"},
        {{"import", Path("strip.jt"), "-o", Path("keep.obj")}, "keep.obj", "keep.obj"},
        {{"import", Path("strip.jt"), "-o", Path("keep.stl")}, "keep.stl", "keep.stl"},
        {{"import", Path("strip.jt"), "-o", Path("keep.ply")}, "keep.ply", "keep.ply"},
        {{"import", Path("strip.jt"), "-o", Path("keep.glb")}, "keep.glb", "keep.glb"},
        {{"import", Path("strip.jt"), "-o", Path("keep.gltf")}, "keep.gltf", "keep.bin"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        std::ofstream(Path(c.target)) << before;
        // The shell's file size limit (one block) makes the writes fail as a full disk would.
        ToolRun r = run(c.args, "ulimit -f 1;");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "zyl-jt " + c.args[0] + ": cannot write \"" + Path(c.failed) +
                             "\": File too large\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Contents(Path(c.target)), before);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"keep.glb", "keep.gltf", "keep.jt", "keep.obj", "keep.ply",
                                        "keep.stl", "strip.jt", "strip.mtl", "strip.obj"}));
    // Without the limit the same runs replace the targets.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(Contents(Path(c.target)), before);
    }
}

TEST_F(ZylJtOutput, AFullFileSystemLeavesTheTargetAsItWas)
{
    // A small file system of its own, filled up, in a mount namespace of the test's own.
    if (std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user and mount namespaces here to mount a small file system in";
    tooltest::ObjObject strip{"strip", "grey", {0.5, 0.5, 0.5}, {}, {}};
    for (int i = 0; i <= 50; ++i)
    {
        strip.vertices.push_back({double(i), 0, 0});
        strip.vertices.push_back({double(i), 1, 0});
    }
    for (int i = 0; i + 2 < int(strip.vertices.size()); ++i)
        strip.faces.push_back({i, i + 1, i + 2});
    tooltest::WriteObj(Path("strip.obj"), {strip});
    Convert({"export", Path("strip.obj"), "-o", Path("strip.jt")});
    fs::create_directory(Path("small"));
    const std::string script =
        "set -u; D=" + tooltest::quote(Path("small")) +
        "; mount -t tmpfs -o size=64k tmpfs \"$D\" || exit 99"
        "; printf 'what was there before\\n' > \"$D/keep.obj\""
        "; dd if=/dev/zero of=\"$D/fill\" bs=1024 >/dev/null 2>&1"
        "; " +
        tooltest::quote(tooltest::tool()) + " import " + tooltest::quote(Path("strip.jt")) +
        " -o \"$D/keep.obj\" 2>" + tooltest::quote(Path("err.txt")) +
        "; echo \"status $?\"; rm \"$D/fill\"; ls -A \"$D\"; cat \"$D/keep.obj\"";
    FILE* p = ::popen(
        ("unshare --user --map-root-user --mount sh -c " + tooltest::quote(script)).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(p);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    // The failed import, then what the folder holds: the target alone, as it was.
    EXPECT_EQ(out, "status 1\nkeep.obj\nwhat was there before\n");
    EXPECT_EQ(Contents(Path("err.txt")), "zyl-jt import: cannot write \"" + Path("small") +
                                             "/keep.obj\": No space left on device\n");
}

// Every triangle of an Assimp scene in root coordinates, with its corners' normals and whether
// its placement mirrors (glTF's rule: then the clockwise side is the front).
struct PlacedTriangle
{
    std::array<aiVector3D, 3> corners;
    std::array<aiVector3D, 3> normals;
    bool mirrored = false;
};

std::vector<PlacedTriangle> PlacedTriangles(const aiScene& scene)
{
    std::vector<PlacedTriangle> out;
    std::function<void(const aiNode&, const aiMatrix4x4&)> walk =
        [&](const aiNode& node, const aiMatrix4x4& parent)
    {
        const aiMatrix4x4 world = parent * node.mTransformation;
        aiMatrix3x3 normalMatrix(world);
        normalMatrix.Inverse().Transpose();
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
        {
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
            for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            {
                PlacedTriangle t;
                t.mirrored = world.Determinant() < 0;
                for (int c = 0; c < 3; ++c)
                {
                    const unsigned v = mesh.mFaces[f].mIndices[c];
                    t.corners[size_t(c)] = world * mesh.mVertices[v];
                    t.normals[size_t(c)] = mesh.mNormals
                                               ? (normalMatrix * mesh.mNormals[v]).Normalize()
                                               : aiVector3D();
                }
                out.push_back(t);
            }
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            walk(*node.mChildren[i], world);
    };
    walk(*scene.mRootNode, aiMatrix4x4());
    return out;
}

TEST_F(ZylJtOutput, BakedPlacementsKeepWindingAndNormalsAtRightAnglesToTheSurface)
{
    // One triangle in the plane x + y = 1, its front (counter-clockwise) side facing (1, 1, 0),
    // placed as it is, mirrored in x, and stretched four times along y. The normal of the
    // stretched plane x + y / 4 = 1 is (1, 1/4, 0), not the (1, 4, 0) the stretch itself gives.
    const std::vector<tooltest::GltfNode> nodes = {
        {"root", kIdentity, -1, {1, 2, 3}},
        {"plain", kIdentity, 0, {}},
        {"mirrored", Matrix({-1, 0, 0, 0, 1, 0, 0, 0, 1}, {5, 0, 0}), 0, {}},
        {"stretched", Matrix({1, 0, 0, 0, 4, 0, 0, 0, 1}, {0, 10, 0}), 0, {}}};
    const std::vector<tooltest::GltfMesh> meshes = {
        {{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}, {0, 1, 2}, {0.2, 0.4, 0.6, 1}}};
    tooltest::WriteGltf(Path("in.gltf"), nodes, meshes, 0);
    Convert({"export", Path("in.gltf"), "-o", Path("placed.jt")});
    for (const char* format : {"stl", "obj", "ply", "glb"})
    {
        SCOPED_TRACE(format);
        const std::string out = Path(std::string("placed.") + format);
        Convert({"import", Path("placed.jt"), "-o", out});
        Assimp::Importer reader;
        const aiScene* scene = reader.ReadFile(out, 0);
        ASSERT_NE(scene, nullptr) << reader.GetErrorString();
        const std::vector<PlacedTriangle> triangles = PlacedTriangles(*scene);
        ASSERT_EQ(triangles.size(), 3u);
        for (const PlacedTriangle& t : triangles)
        {
            aiVector3D face =
                ((t.corners[1] - t.corners[0]) ^ (t.corners[2] - t.corners[0])).Normalize();
            if (t.mirrored)
                face = -face;
            for (const aiVector3D& n : t.normals)
                EXPECT_NEAR(face * n, 1.0, 1e-5)
                    << "face (" << face.x << ", " << face.y << ", " << face.z << "), normal ("
                    << n.x << ", " << n.y << ", " << n.z << ")";
        }
    }
}

TEST_F(ZylJtOutput, GltfKeepsSmallPlacementsExactly)
{
    // A metre file: a second placement 5 mm beside the first, a third turned by 0.3 degrees
    // about z, a fourth mirrored; small offsets and angles must not be taken for the identity.
    const double a = 0.3 * M_PI / 180;
    const std::vector<tooltest::GltfNode> nodes = {
        {"root", kIdentity, -1, {1, 2, 3, 4}},
        {"first", kIdentity, 0, {}},
        {"beside", Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.005, 0, 0}), 0, {}},
        {"turned",
         Matrix({std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1},
                {0, 0.002, 0}),
         0,
         {}},
        {"mirrored", Matrix({1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0.001}), 0, {}}};
    const std::vector<tooltest::GltfMesh> meshes = {
        {{{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}}, {0, 1, 2}, {1, 1, 1, 1}}};
    tooltest::WriteGltf(Path("in.gltf"), nodes, meshes, 0);
    Convert({"export", Path("in.gltf"), "-o", Path("small.jt")});
    for (const char* format : {"glb", "gltf"})
    {
        SCOPED_TRACE(format);
        const std::string out = Path(std::string("small.") + format);
        Convert({"import", Path("small.jt"), "-o", out});
        Assimp::Importer reader;
        const aiScene* scene = reader.ReadFile(out, 0);
        ASSERT_NE(scene, nullptr) << reader.GetErrorString();
        const aiNode* root = scene->mRootNode;
        ASSERT_EQ(root->mNumChildren, 4u);
        for (unsigned i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(nodes[i + 1].name);
            const aiMatrix4x4& m = root->mChildren[i]->mTransformation;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(m[r][c], nodes[i + 1].matrix[size_t(4 * c + r)], 1e-7);
        }
    }
}

// The alpha of an Assimp material: its opacity, else its base or diffuse colour's alpha.
float Alpha(const aiMaterial& material)
{
    float opacity = 1;
    if (material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS)
        return opacity;
    aiColor4D color(1, 1, 1, 1);
    if (material.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS)
        material.Get(AI_MATKEY_COLOR_DIFFUSE, color);
    return color.a;
}

TEST_F(ZylJtOutput, TransparencyGoesIntoTheJtAsAMaterialAndComesBack)
{
    // A tinted glass pane (alpha 0.25) beside an opaque plate.
    const std::vector<tooltest::GltfNode> nodes = {
        {"root", kIdentity, -1, {1, 2}}, {"glass", kIdentity, 0, {}}, {"plate", kIdentity, 1, {}}};
    const std::vector<tooltest::GltfMesh> meshes = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0.2, 0.4, 0.6, 0.25}},
        {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {0, 1, 2}, {0.9, 0.1, 0.1, 1}}};
    tooltest::WriteGltf(Path("in.gltf"), nodes, meshes, 0);
    Convert({"export", Path("in.gltf"), "-o", Path("glass.jt")});
    ToolRun info = run({"info", "--json", Path("glass.jt")});
    EXPECT_NE(info.out.find("\"materials\":2,"), std::string::npos) << info.out;
    for (const char* format : {"glb", "obj"})
    {
        SCOPED_TRACE(format);
        const std::string out = Path(std::string("glass.") + format);
        Convert({"import", Path("glass.jt"), "-o", out});
        Assimp::Importer reader;
        const aiScene* scene = reader.ReadFile(out, 0);
        ASSERT_NE(scene, nullptr) << reader.GetErrorString();
        std::vector<std::pair<float, float>> seen; // (z of the first vertex, alpha)
        std::function<void(const aiNode&)> walk = [&](const aiNode& node)
        {
            for (unsigned i = 0; i < node.mNumMeshes; ++i)
            {
                const aiMesh& mesh = *scene->mMeshes[node.mMeshes[i]];
                seen.emplace_back(mesh.mVertices[0].z,
                                  Alpha(*scene->mMaterials[mesh.mMaterialIndex]));
            }
            for (unsigned i = 0; i < node.mNumChildren; ++i)
                walk(*node.mChildren[i]);
        };
        walk(*scene->mRootNode);
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), 2u);
        // Colours are kept in 1/255 steps.
        EXPECT_NEAR(seen[0].second, 0.25, 0.5 / 255);
        EXPECT_EQ(seen[1].second, 1.0f);
    }
}

TEST_F(ZylJtOutput, GlbChunksAndBufferViewsHoldTheSceneArraysAlignedAndPadded)
{
    // Sizes that are not multiples of four bytes once summed (3 indices of one mesh, colours
    // of another), a normal of no length, colours out of range, a mesh shown twice.
    zyljt::MeshScene scene;
    scene.materials.push_back({"grey", true, {0.5f, 0.5f, 0.5f, 1}});
    zyljt::SceneMesh a;
    a.name = "a";
    a.positions = {0, 0, 0, 1, 0, 0, 0, 2, 0};
    a.normals = {0, 0, 3, 0, 0, 0, 0, 0, -1}; // the second has no length: the facet's (+z)
    a.indices = {0, 1, 2};
    a.material = 0;
    zyljt::SceneMesh b;
    b.name = "b";
    b.positions = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    b.colors = {2, 0.5f, -1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0.25f, 0.25f, 0.25f, 0.5f};
    b.indices = {0, 1, 2, 0, 2, 3};
    scene.meshes = {a, b};
    scene.root.children.resize(3);
    // Names that must be escaped, and names beyond ASCII.
    scene.meshes[0].name = "a \"quoted\" \\ tab\t bell\x07 \xc3\xa9 \xe6\x97\xa5";
    scene.root.children[0].name = "first\nline";
    scene.root.children[1].name = "\xf0\x9f\x94\xa7 tool";
    scene.root.children[2].transform = Matrix({0, -1, 0, 1, 0, 0, 0, 0, 1}, {0.1, -2.5e-7, 3e20});
    scene.root.children[0].meshes = {0};
    scene.root.children[1].meshes = {1};
    scene.root.children[2].meshes = {0};
    std::string error;
    ASSERT_TRUE(zyljt::WriteGltfFile(scene, Path("s.glb"), error)) << error;
    const std::string file = Contents(Path("s.glb"));
    auto word = [&](size_t at)
    {
        uint32_t v = 0;
        std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    ASSERT_GE(file.size(), 28u);
    EXPECT_EQ(file.substr(0, 4), "glTF");
    EXPECT_EQ(word(4), 2u);
    EXPECT_EQ(word(8), file.size());
    const uint32_t jsonLength = word(12);
    EXPECT_EQ(word(16), 0x4E4F534Au);
    EXPECT_EQ(jsonLength % 4, 0u);
    ASSERT_LE(20 + jsonLength + 8, file.size());
    std::string json = file.substr(20, jsonLength);
    const nlohmann::json doc = nlohmann::json::parse(json);
    // The document is in the one canonical print (keys in order, numbers shortest) that
    // printing its parse gives; only the chunk's padding follows it.
    json.erase(json.find_last_not_of(' ') + 1);
    EXPECT_EQ(doc.dump(), json);
    EXPECT_EQ(doc["meshes"][0]["name"], scene.meshes[0].name);
    EXPECT_EQ(doc["nodes"][1]["name"], "first\nline");
    EXPECT_EQ(doc["nodes"][2]["name"], scene.root.children[1].name);
    EXPECT_EQ(doc["nodes"][3]["translation"], (std::vector<double>{0.1, -2.5e-7, 3e20}));
    const size_t bin = 20 + jsonLength;
    const uint32_t binLength = word(bin);
    EXPECT_EQ(word(bin + 4), 0x004E4942u);
    EXPECT_EQ(binLength % 4, 0u);
    EXPECT_EQ(bin + 8 + binLength, file.size());
    const size_t byteLength = doc["buffers"][0]["byteLength"];
    EXPECT_LE(byteLength, binLength);
    EXPECT_GT(byteLength + 4, binLength);
    // Each mesh once however often shown: positions, normals and indices of a, positions,
    // colours and indices of b.
    ASSERT_EQ(doc["bufferViews"].size(), 6u);
    auto floats = [&](int view)
    {
        const auto& v = doc["bufferViews"][size_t(view)];
        const size_t offset = v.value("byteOffset", size_t(0)), length = v["byteLength"];
        EXPECT_EQ(offset % 4, 0u);
        EXPECT_LE(offset + length, byteLength);
        std::vector<float> out(length / 4);
        std::memcpy(out.data(), file.data() + bin + 8 + offset, length);
        return out;
    };
    auto attribute = [&](int mesh, const char* name)
    {
        return int(doc["accessors"][size_t(
            doc["meshes"][size_t(mesh)]["primitives"][0]["attributes"][name])]["bufferView"]);
    };
    auto indexView = [&](int mesh)
    {
        return int(doc["accessors"][size_t(doc["meshes"][size_t(mesh)]["primitives"][0]["indices"])]
                      ["bufferView"]);
    };
    EXPECT_EQ(floats(attribute(0, "POSITION")), a.positions);
    EXPECT_EQ(floats(attribute(0, "NORMAL")), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, -1}));
    EXPECT_EQ(floats(attribute(1, "POSITION")), b.positions);
    EXPECT_EQ(
        floats(attribute(1, "COLOR_0")),
        (std::vector<float>{1, 0.5f, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0.25f, 0.25f, 0.25f, 0.5f}));
    for (int mesh = 0; mesh < 2; ++mesh)
    {
        const std::vector<float> raw = floats(indexView(mesh));
        std::vector<uint32_t> indices(raw.size());
        std::memcpy(indices.data(), raw.data(), raw.size() * 4);
        EXPECT_EQ(indices, mesh == 0 ? a.indices : b.indices);
    }
    EXPECT_EQ(doc["nodes"][1]["mesh"], doc["nodes"][3]["mesh"]);
}

TEST_F(ZylJtOutput, AFileWrittenPieceByPieceIsWholeOrNotThere)
{
    // Pieces smaller and larger than what is gathered for one write of the file.
    std::string expected;
    {
        zyljt::OutputFiles out;
        std::string error;
        const std::string big(3 << 20, 'b');
        ASSERT_TRUE(out.Add(
            Path("pieces.bin"),
            [&](zyljt::OutputSink& sink)
            {
                for (int i = 0; i < 3; ++i)
                {
                    const std::string small(1000 + i, char('0' + i));
                    expected += small + big;
                    if (!sink.Write(small.data(), small.size()) ||
                        !sink.Write(big.data(), big.size()))
                        return false;
                }
                return true;
            },
            error))
            << error;
        EXPECT_FALSE(fs::exists(Path("pieces.bin")));
        ASSERT_TRUE(out.Commit(error)) << error;
    }
    EXPECT_EQ(Contents(Path("pieces.bin")), expected);
    // A producer that gives up leaves the target as it was and nothing beside it.
    {
        zyljt::OutputFiles out;
        std::string error;
        EXPECT_FALSE(out.Add(
            Path("pieces.bin"),
            [&](zyljt::OutputSink& sink) { return sink.Write("x", 1) && false; }, error));
        EXPECT_EQ(error, "cannot write \"" + Path("pieces.bin") + "\": the writer gave up");
    }
    EXPECT_EQ(Contents(Path("pieces.bin")), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(ZylJtGltfTransforms, DecomposeTrsWithinFloatNoiseAndRefusesWhatIsNoTrs)
{
    const double h = std::sqrt(0.5);
    struct Case
    {
        const char* what;
        std::array<double, 16> matrix;
        bool trs;
        zyljt::Trs expected;
    };
    std::array<double, 16> noisy = Matrix({0, -1, 0, 1, 0, 0, 0, 0, 1}, {1, 2, 3});
    noisy[3] = 1e-10; // a bottom row as some JT writers leave it
    noisy[15] = 1 - 1e-9;
    std::array<double, 16> projection = kIdentity;
    projection[7] = 0.25;
    const Case cases[] = {
        {"quarter turn about z, scale 2",
         Matrix({0, -2, 0, 2, 0, 0, 0, 0, 2}, {1, 2, 3}),
         true,
         {{1, 2, 3}, {0, 0, h, h}, {2, 2, 2}}},
        {"noisy bottom row", noisy, true, {{1, 2, 3}, {0, 0, h, h}, {1, 1, 1}}},
        {"mirror in y",
         Matrix({1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0}),
         true,
         // -x scale and a half turn about z make the mirror in y
         {{0, 0, 0}, {0, 0, 1, 0}, {-1, 1, 1}}},
        {"shear", Matrix({1, 0.5, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}), false, {}},
        {"projection", projection, false, {}},
        {"singular", Matrix({1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0}), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::optional<zyljt::Trs> trs = zyljt::DecomposeTrs(c.matrix);
        ASSERT_EQ(trs.has_value(), c.trs);
        if (!trs)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(trs->translation[size_t(k)], c.expected.translation[size_t(k)], 1e-12);
            EXPECT_NEAR(trs->scale[size_t(k)], c.expected.scale[size_t(k)], 1e-9);
        }
        // q and -q are one rotation.
        double same = 0;
        for (int k = 0; k < 4; ++k)
            same += trs->rotation[size_t(k)] * c.expected.rotation[size_t(k)];
        EXPECT_NEAR(std::fabs(same), 1.0, 1e-9);
    }
}

// The matrix of a TRS, T * R * S (column-major), from the quaternion's standard form.
std::array<double, 16> Compose(const zyljt::Trs& t)
{
    const auto [x, y, z, w] = t.rotation;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    std::array<double, 16> m = kIdentity;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[size_t(4 * c + row)] = r[row][c] * t.scale[size_t(c)];
    for (int row = 0; row < 3; ++row)
        m[size_t(12 + row)] = t.translation[size_t(row)];
    return m;
}

std::array<double, 16> Product(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    std::array<double, 16> m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[size_t(4 * c + r)] += a[size_t(4 * k + r)] * b[size_t(4 * c + k)];
    return m;
}

TEST(ZylJtGltfTransforms, AShearBecomesTwoTrsWhoseProductIsExact)
{
    const std::array<double, 16> cases[] = {
        Matrix({1, 0.5, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}),
        Matrix({-1, 0.5, 0.25, 0, 2, 0, 0.1, 0, 3}, {0, 0, 0}), // mirrored too
        // a bone of a real animation file: a rotation with shear of 1e-4
        Matrix({0.974186, -0.219619, 0.052939, 0.181443, 0.900294, 0.395521, -0.134557, -0.375777,
                0.91695},
               {1.959595, 3.6e-05, 0.000113}),
    };
    for (const auto& m : cases)
    {
        auto parts = zyljt::DecomposeAffine(m);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->second.translation, (std::array<double, 3>{0, 0, 0}));
        EXPECT_EQ(parts->second.scale, (std::array<double, 3>{1, 1, 1}));
        const std::array<double, 16> back = Product(Compose(parts->first), Compose(parts->second));
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(back[i], m[i], 1e-12) << i;
    }
    std::array<double, 16> singular = Matrix({1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0});
    EXPECT_FALSE(zyljt::DecomposeAffine(singular).has_value());
}

} // namespace
