// zyl-jt export, import and demo, run as a program: round trips through JT keep triangles,
// colours and the node tree; every error gives one line and its exit status; the real JT 8.x
// samples come out with the reference triangle counts.
#include "tests/tools/MeshFiles.h"
#include "tests/tools/ToolRunner.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>

namespace
{

namespace fs = std::filesystem;
using tooltest::ColoredTriangle;
using tooltest::run;
using tooltest::ToolRun;
using tooltest::Vec3;

// Every test in the suite works in a scratch directory of its own: SetUp makes it, Path names
// files inside it, Convert runs the tool on them, and TearDown deletes it.
class ZylJtConvert : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name keeps tests apart and the process id keeps two simultaneous runs of this
        // program apart, so neither deletes the other's files.
        dir_ = fs::temp_directory_path() /
               ("zyl_jt_convert_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // A killed run skips TearDown and process ids are reused. Leftovers would upset the tests
        // that list the directory or expect a file to be absent.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // This runs after a failed test too, so the files are gone by the time a failure is read. That
    // is why the checks stream the tool's output into their messages.
    void TearDown() override { fs::remove_all(dir_); }
    // This only joins names and creates nothing, so Path("missing/out.jt") names a file in a
    // folder that does not exist, which the error test relies on.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs zyl-jt and expects success with the output path as its one line of output.
    void Convert(const std::vector<std::string>& args, const std::string& output)
    {
        // A failed ASSERT leaves Convert alone, not the calling test, which then carries on with
        // an output that may be missing.
        ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The comparison is exact, so one extra line on standard output fails it. Text on standard
        // error is shown only when the status is wrong.
        EXPECT_EQ(r.out, output + "\n");
        ASSERT_TRUE(fs::exists(output));
    }

    fs::path dir_;
};

// Matrices here are flat and column by column: row r, column c is element 4 * c + r. The
// translation therefore sits in elements 12 to 14.
const std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::array<double, 16> Translation(double x, double y, double z)
{
    std::array<double, 16> m = kIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Every triangle of an Assimp scene in root coordinates, with its material's diffuse colour.
std::vector<ColoredTriangle> WorldTriangles(const aiScene& scene)
{
    // The walk visits a mesh once for each node that shows it. In the glTF tree test below, the
    // plate's 2 triangles count twice and the finger's 1 once, 5 in all.
    std::vector<ColoredTriangle> out;
    std::function<void(const aiNode&, const aiMatrix4x4&)> walk =
        [&](const aiNode& node, const aiMatrix4x4& parent)
    {
        // Assimp multiplies column vectors from the left, so the parent's matrix goes first.
        // Swapped, a child's offset would no longer be turned or scaled by its parent.
        const aiMatrix4x4 world = parent * node.mTransformation;
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
        {
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
            // Get leaves the colour untouched when the material has no diffuse entry, so such
            // triangles count as white.
            aiColor4D color(1, 1, 1, 1);
            scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, color);
            for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            {
                // Polygons of four or more corners are skipped as well. The files here are read
                // with no post-processing flags, so nothing would have split them.
                if (mesh.mFaces[f].mNumIndices != 3)
                    continue; // lines and points (a glTF import's PMI) are no triangles
                ColoredTriangle t{};
                for (int c = 0; c < 3; ++c)
                {
                    aiVector3D p = world * mesh.mVertices[mesh.mFaces[f].mIndices[c]];
                    t.corners[size_t(c)] = {p.x, p.y, p.z};
                }
                t.color = {color.r, color.g, color.b};
                out.push_back(t);
            }
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            walk(*node.mChildren[i], world);
    };
    // The walk starts above the root, so the root's own matrix is applied too. An imported file's
    // unit scale sits there.
    walk(*scene.mRootNode, aiMatrix4x4());
    return out;
}

TEST_F(ZylJtConvert, ObjAndPlyThroughJtBackToObjKeepTrianglesAndColours)
{
    // An OBJ with a quad (split into two triangles on reading) and two triangles of another
    // material; a PLY whose triangles are coloured per vertex, one colour per triangle.
    const Vec3 red = {0.8, 0.1, 0.1}, green = {0.1, 0.7, 0.2};
    tooltest::WriteObj(
        Path("in.obj"),
        {{"plate", "red", red, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}},
         {"fins",
          "green",
          green,
          {{0.1, 0.2, 0.3}, {1.5, 0.25, 0.3}, {0.75, 1.125, 2.5}, {-3, -2, -1}},
          {{0, 1, 2}, {2, 1, 3}}}});
    // The quad 0 1 2 3 must be split from its first corner, into 0 1 2 and 0 2 3. A split along
    // the other diagonal covers the same area but gives different triangles, and the comparison
    // would fail.
    const std::vector<ColoredTriangle> objExpected = {
        {{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}}, red},
        {{{{0, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, red},
        {{{{0.1, 0.2, 0.3}, {1.5, 0.25, 0.3}, {0.75, 1.125, 2.5}}}, green},
        {{{{0.75, 1.125, 2.5}, {1.5, 0.25, 0.3}, {-3, -2, -1}}}, green}};
    {
        // The braces end the stream's life, which flushes and closes the file before the tool, a
        // separate process, reads it.
        std::ofstream ply(Path("in.ply"));
        ply << "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\n"
               "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
               "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
               "0 0 0 255 0 0\n1 0 0 255 0 0\n0 1 0 255 0 0\n"
               "5 5 5 0 0 255\n6 5 5 0 0 255\n5 6 5 0 0 255\n3 0 1 2\n3 3 4 5\n";
    }
    const std::vector<ColoredTriangle> plyExpected = {
        {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {1, 0, 0}},
        {{{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}, {0, 0, 1}}};

    struct Case
    {
        const char* input;
        const std::vector<ColoredTriangle>* expected;
    };
    for (const Case& c : {Case{"in.obj", &objExpected}, Case{"in.ply", &plyExpected}})
    {
        SCOPED_TRACE(c.input);
        // The input's extension stays in the name, giving in.obj.jt and in.ply.jt, so the second
        // case cannot pass by reading files of the first.
        const std::string jt = Path(std::string(c.input) + ".jt");
        const std::string back = Path(std::string(c.input) + ".back.obj");
        Convert({"export", Path(c.input), "-o", jt}, jt);
        Convert({"import", jt, "-o", back}, back);
        std::vector<ColoredTriangle> triangles;
        ASSERT_TRUE(tooltest::ReadObj(back, triangles));
        std::string why;
        // The comparison runs before the message is streamed, so why is already filled in when a
        // failure prints it.
        EXPECT_TRUE(tooltest::SameTriangles(*c.expected, triangles, 1e-6, why)) << why;
    }
}

TEST_F(ZylJtConvert, TheNewerJtVersionsAreWrittenAndReadBackAndInfoNamesThem)
{
    const Vec3 grey = {0.5, 0.5, 0.5};
    tooltest::WriteObj(Path("box.obj"), {{"side",
                                          "grey",
                                          grey,
                                          {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {1, 0.5, 3}},
                                          {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}}});
    // The shape is an open pyramid: four sides that meet at vertex 4, (1, 0.5, 3), and no base.
    // Each expected triangle lists its corners in the face's own order.
    const std::vector<ColoredTriangle> expected = {{{{{0, 0, 0}, {2, 0, 0}, {1, 0.5, 3}}}, grey},
                                                   {{{{2, 0, 0}, {2, 1, 0}, {1, 0.5, 3}}}, grey},
                                                   {{{{2, 1, 0}, {0, 1, 0}, {1, 0.5, 3}}}, grey},
                                                   {{{{0, 1, 0}, {0, 0, 0}, {1, 0.5, 3}}}, grey}};
    // The version goes into the file names as well as the option, so each round reads back the
    // file it has just written.
    for (const char* version : {"9.5", "10.0", "10.5"})
    {
        SCOPED_TRACE(version);
        const std::string jt = Path(std::string("box") + version + ".jt");
        const std::string back = Path(std::string("box") + version + ".obj");
        Convert({"export", Path("box.obj"), "-o", jt, "--jt-version", version}, jt);
        const auto info = run({"info", jt});
        EXPECT_EQ(info.status, 0);
        // Matching the number together with the words around it ties the check to the file's
        // version statement, not to a stray "9.5" elsewhere in the output, such as in the file
        // name.
        EXPECT_NE(info.out.find(std::string("Version ") + version + " JT"), std::string::npos)
            << info.out;
        Convert({"import", jt, "-o", back}, back);
        std::vector<ColoredTriangle> triangles;
        ASSERT_TRUE(tooltest::ReadObj(back, triangles));
        std::string why;
        EXPECT_TRUE(tooltest::SameTriangles(expected, triangles, 1e-6, why)) << why;
    }
}

TEST_F(ZylJtConvert, GltfThroughJtBackToGltfKeepsTheNodeTreeTrianglesAndColours)
{
    //   root
    //   +- plate      (1, 2, 3)               mesh 0, red quad
    //   +- arm        quarter turn about z, then (0, 0, 5)
    //   |  +- finger  scale 2, then (1, 0, 0)   mesh 1, green triangle
    //   +- plate_copy (-4, 0, 0)              mesh 0 again
    std::array<double, 16> arm = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    // The scale leaves the offset alone: the finger's corner (0.5, 0, 0.25) doubles to (1, 0, 0.5)
    // and moves to (2, 0, 0.5). The arm then turns it to (0, 2, 0.5) and lifts it to (0, 2, 5.5).
    std::array<double, 16> finger = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    // Each node gives its name, matrix, mesh index and child indices. A mesh index of -1 marks a
    // node without a mesh, and children refer to positions in this same list.
    std::vector<tooltest::GltfNode> nodes = {{"root", kIdentity, -1, {1, 2, 4}},
                                             {"plate", Translation(1, 2, 3), 0, {}},
                                             {"arm", arm, -1, {3}},
                                             {"finger", finger, 1, {}},
                                             {"plate_copy", Translation(-4, 0, 0), 0, {}}};
    std::vector<tooltest::GltfMesh> meshes = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, {1, 0, 0, 1}},
        {{{0, 0, 0}, {0.5, 0, 0.25}, {0, 0.75, 0}}, {0, 1, 2}, {0, 0.5, 0, 1}}};
    const std::string input = Path("in.gltf"), jt = Path("scene.jt"), back = Path("back.gltf");
    tooltest::WriteGltf(input, nodes, meshes, 0);
    Convert({"export", input, "-o", jt}, jt);
    Convert({"import", jt, "-o", back}, back);

    // A scene belongs to its Importer, and the next ReadFile on that importer frees it. Comparing
    // two scenes therefore takes two importers that both outlive the checks.
    Assimp::Importer inReader, backReader;
    const aiScene* in = inReader.ReadFile(input, 0);
    const aiScene* out = backReader.ReadFile(back, 0);
    ASSERT_NE(in, nullptr) << inReader.GetErrorString();
    ASSERT_NE(out, nullptr) << backReader.GetErrorString();

    std::string why;
    EXPECT_TRUE(tooltest::SameTriangles(WorldTriangles(*in), WorldTriangles(*out), 1e-5, why))
        << why;

    // The tree: the root is named after the JT file; below it every node keeps its place,
    // transform and meshes. A mesh shown by two nodes is one part placed twice, so the second
    // placement carries the part's name (which the glTF writer makes unique with a suffix)
    // and shows the same mesh.
    const aiNode* root = out->mRootNode;
    EXPECT_STREQ(root->mName.C_Str(), "scene");
    EXPECT_TRUE(root->mTransformation.IsIdentity());
    // The loop and the lookups below index children 0 to 2, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(root->mNumChildren, 3u);
    const char* names[] = {"plate", "arm", "plate"};
    // These are positions in nodes. Entry 3, the finger, is left out because it hangs below the
    // arm and is checked separately; entry 4 is plate_copy, which comes back under the plate's
    // name.
    const int sources[] = {1, 2, 4};
    for (unsigned i = 0; i < 3; ++i)
    {
        const aiNode* node = root->mChildren[i];
        SCOPED_TRACE(node->mName.C_Str());
        // rfind with position 0 can match only at the start, so this is a prefix test. It accepts
        // the plain name as well as one with a suffix.
        EXPECT_EQ(std::string(node->mName.C_Str()).rfind(names[i], 0), 0u);
        const std::array<double, 16>& expected = nodes[size_t(sources[i])].matrix;
        // Assimp indexes by row and then column, while the expected matrix is stored by columns.
        // The x offset, for example, is [0][3] on one side and element 4 * 3 + 0 = 12 on the
        // other.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(node->mTransformation[r][c], expected[size_t(4 * c + r)], 1e-6);
    }
    const aiNode* arms = root->mChildren[1];
    ASSERT_EQ(arms->mNumChildren, 1u);
    EXPECT_STREQ(arms->mName.C_Str(), "arm");
    EXPECT_STREQ(arms->mChildren[0]->mName.C_Str(), "finger");
    // a1 is the first diagonal element, the scale of 2, and a4 the x offset of 1. Together they
    // show that the finger's own matrix was kept and not merged into the arm's.
    EXPECT_NEAR(arms->mChildren[0]->mTransformation.a1, 2.0, 1e-6);
    EXPECT_NEAR(arms->mChildren[0]->mTransformation.a4, 1.0, 1e-6);
    ASSERT_EQ(root->mChildren[0]->mNumMeshes, 1u);
    ASSERT_EQ(root->mChildren[2]->mNumMeshes, 1u);
    // Equal indices mean one stored mesh shown twice. Two identical copies would pass the triangle
    // comparison above but fail here.
    EXPECT_EQ(root->mChildren[0]->mMeshes[0], root->mChildren[2]->mMeshes[0]);
}

TEST_F(ZylJtConvert, StructureCompressionAndConfigurationReachTheToolkit)
{
    // root -> plate (mesh 0), arm -> finger (mesh 1): two parts, one sub-assembly.
    std::array<double, 16> arm = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    std::vector<tooltest::GltfNode> nodes = {{"root", kIdentity, -1, {1, 2}},
                                             {"plate", Translation(1, 2, 3), 0, {}},
                                             {"arm", arm, -1, {3}},
                                             {"finger", Translation(1, 0, 0), 1, {}}};
    std::vector<tooltest::GltfMesh> meshes = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, {1, 0, 0, 1}},
        {{{0, 0, 0}, {0.5, 0, 0.25}, {0, 0.75, 0}}, {0, 1, 2}, {0, 0.5, 0, 1}}};
    const std::string input = Path("in.gltf");
    tooltest::WriteGltf(input, nodes, meshes, 0);
    // This reader has to outlive the loop, since each case compares its result with the scene it
    // owns.
    Assimp::Importer inReader;
    const aiScene* in = inReader.ReadFile(input, 0);
    ASSERT_NE(in, nullptr) << inReader.GetErrorString();
    // The unnamed stream is destroyed at the end of the statement, so the file is complete before
    // the first export reads it.
    std::ofstream(Path("per-part.config")) << "# the toolkit's key\nstructureOption = perPart\n";

    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> files; // beside the output, sorted
        // Quantising rounds coordinates: over 5 units, 21 bits give steps of 5 / 2^21, about
        // 2.4e-6. That can exceed the 1e-6 used for the lossless cases but stays below 1e-5.
        double tolerance;
    } cases[] = {
        {"per_part",
         {"--structure", "per-part"},
         {"per_part.jt", "per_part/finger.jt", "per_part/plate.jt"},
         1e-6},
        {"shattered",
         {"--structure", "shattered"},
         {"shattered.jt", "shattered/arm.jt", "shattered/finger.jt", "shattered/plate.jt"},
         1e-6},
        {"config",
         {"--config", Path("per-part.config")},
         {"config.jt", "config/finger.jt", "config/plate.jt"},
         1e-6},
        // The command line's key comes after the file's, and wins.
        {"config_overridden",
         {"--config", Path("per-part.config"), "--structure", "monolithic"},
         {"config_overridden.jt"},
         1e-6},
        // 21 bits over a range of a few units.
        {"compressed", {"--compression", "0.2"}, {"compressed.jt"}, 1e-5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / c.name;
        // Each case gets a folder to itself, so the listing below holds that export's files and
        // nothing else.
        fs::create_directories(folder);
        const std::string jt = (folder / (std::string(c.name) + ".jt")).string();
        std::vector<std::string> args = {"export", input, "-o", jt};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Convert(args, jt);
        std::vector<std::string> files;
        // The listing has to be taken before the import, which writes back.glb into the same
        // folder.
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                files.push_back(fs::relative(e.path(), folder).string());
        // Directory iteration has no fixed order. After sorting, the main file comes first,
        // because '.' sorts before '/': "per_part.jt" precedes "per_part/finger.jt". That leaves a
        // part file last for the info call below.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files);

        const std::string back = (folder / "back.glb").string();
        Convert({"import", jt, "-o", back}, back);
        Assimp::Importer backReader;
        const aiScene* out = backReader.ReadFile(back, 0);
        ASSERT_NE(out, nullptr) << backReader.GetErrorString();
        std::string why;
        EXPECT_TRUE(
            tooltest::SameTriangles(WorldTriangles(*in), WorldTriangles(*out), c.tolerance, why))
            << why;
        // The shapes are in the part files when there are some (sorted, the last is a part).
        const ToolRun info =
            run({"info", files.size() > 1 ? (folder / files.back()).string() : jt});
        EXPECT_EQ(info.status, 0);
        // Only the compressed case may report quantised shapes. The others must say lossless, so a
        // compression setting that leaked into them would be noticed.
        const bool quantised = std::string(c.name) == "compressed";
        EXPECT_NE(info.out.find(quantised ? ", quantised" : ", lossless"), std::string::npos)
            << info.out;
    }

    // Bad values are usage errors; a configuration that cannot be read is a file error.
    EXPECT_EQ(run({"export", input, "-o", Path("x.jt"), "--structure", "flat"}).status, 2);
    // A number outside the accepted range and a word that is no number at all must both be refused
    // as usage errors.
    EXPECT_EQ(run({"export", input, "-o", Path("x.jt"), "--compression", "1.5"}).status, 2);
    EXPECT_EQ(run({"export", input, "-o", Path("x.jt"), "--compression", "high"}).status, 2);
    const ToolRun missing = run({"export", input, "-o", Path("x.jt"), "--config", Path("none")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read the configuration file"), std::string::npos);
    // All the failing exports above name the same output, so this one check covers each of them.
    EXPECT_FALSE(fs::exists(Path("x.jt")));
}

TEST_F(ZylJtConvert, UnitsAndPropertiesGoIntoTheJtFileAndGltfComesBackInMetres)
{
    tooltest::WriteObj(Path("part.obj"),
                       {{"t", "m", {1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}});
    tooltest::WriteGltf(Path("part.gltf"), {{"only", kIdentity, 0, {}}},
                        {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {1, 1, 1, 1}}}, 0);
    struct Case
    {
        const char* input;
        std::vector<std::string> options;
        const char* unitText;
        double metres;
    };
    // Without an option the unit follows the input format: millimetres for OBJ, metres for glTF.
    // The glTF case has to stay last, because every case overwrites units.jt and the check after
    // the loop reads the one it leaves.
    const Case cases[] = {{"part.obj", {}, "Millimeters", 0.001},
                          {"part.obj", {"--units", "in"}, "Inches", 0.0254},
                          {"part.gltf", {}, "Meters", 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " " + c.unitText);
        const std::string jt = Path("units.jt"), back = Path("units.glb");
        std::vector<std::string> args = {"export", Path(c.input), "-o", jt};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Convert(args, jt);
        ToolRun info = run({"info", jt});
        EXPECT_NE(info.out.find(std::string("JT_PROP_MEASUREMENT_UNITS = ") + c.unitText),
                  std::string::npos)
            << info.out;
        Convert({"import", jt, "-o", back}, back);
        Assimp::Importer reader;
        const aiScene* scene = reader.ReadFile(back, 0);
        ASSERT_NE(scene, nullptr);
        // The unit becomes a scale on the root node: an inch part gets 0.0254 on the diagonal. The
        // matrix holds floats, whose spacing near 0.0254 is about 1.9e-9, so rounding stays just
        // under the 1e-9 allowed.
        EXPECT_NEAR(scene->mRootNode->mTransformation.a1, c.metres, 1e-9);
        EXPECT_NEAR(scene->mRootNode->mTransformation.c3, c.metres, 1e-9);
    }
    // The glTF's generator becomes the JT file's CAD source.
    ToolRun info = run({"info", Path("units.jt")});
    EXPECT_NE(info.out.find("CAD Source = zyl-jt tests"), std::string::npos) << info.out;
}

TEST_F(ZylJtConvert, ErrorsGiveOneLineAndTheirExitStatus)
{
    tooltest::WriteObj(Path("ok.obj"),
                       {{"t", "m", {1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}});
    // The import cases need this valid file. Without it they would fail for a different reason
    // than the one they test, so the test stops here.
    ASSERT_EQ(run({"export", Path("ok.obj"), "-o", Path("ok.jt")}).status, 0);
    {
        std::ofstream(Path("junk.obj")) << "this is not a mesh\n\x01\x02\x03";
        std::ofstream(Path("junk.jt"), std::ios::binary) << "not a JT file at all";
        std::ofstream(Path("model.xyz1")) << "1 2 3\n";
        // The file itself is well formed, but its only element is a line. It therefore gets past
        // reading and fails for want of triangles, with the count 1 of 1.
        std::ofstream(Path("lines.obj")) << "v 0 0 0\nv 1 0 0\nl 1 2\n";
    }
    const std::string missingFolder = Path("missing/out.jt");
    struct Case
    {
        std::vector<std::string> args;
        int status;
        // The text need only occur somewhere in standard error, so an entry can stop in the middle
        // of the line, as the "cannot read" ones do before the closing quote.
        std::string message;
    };
    // Status 2 stands for a command line that is wrong in itself, status 1 for a file or folder
    // that cannot be used. A new case should follow that split.
    const Case cases[] = {
        {{"export"}, 2, "zyl-jt export: no input file given"},
        {{"export", Path("ok.obj")}, 2, "zyl-jt export: no output file given"},
        {{"export", Path("ok.obj"), "-o", Path("ok.txt")}, 2, "the output must be a .jt file"},
        {{"export", Path("ok.obj"), "-o", Path("a.jt"), "--units", "parsec"},
         2,
         "unknown unit \"parsec\""},
        {{"export", Path("ok.obj"), "-o", Path("a.jt"), "--jt-version", "7.0"},
         2,
         "unknown JT version \"7.0\""},
        {{"export", Path("ok.obj"), "-o", Path("a.jt"), "--colour"},
         2,
         "unknown option \"--colour\""},
        {{"export", Path("none.obj"), "-o", Path("a.jt")}, 1, "cannot read \"" + Path("none.obj")},
        {{"export", dir_.string(), "-o", Path("a.jt")}, 1, "cannot read \"" + dir_.string()},
        {{"export", Path("model.xyz1"), "-o", Path("a.jt")}, 1, "unknown input format \".xyz1\""},
        {{"export", Path("junk.obj"), "-o", Path("a.jt")}, 1, "zyl-jt export: "},
        {{"export", Path("lines.obj"), "-o", Path("a.jt")},
         1,
         "holds no usable triangle (1 of 1 polygons dropped: 1 with fewer than three vertices"},
        {{"export", Path("ok.obj"), "-o", missingFolder}, 1, "cannot write into the folder"},
        {{"import"}, 2, "zyl-jt import: no input file given"},
        {{"import", Path("ok.jt"), "-o", Path("out.xyz")}, 2, "unknown output format"},
        {{"import", Path("ok.jt"), "-o", Path("out.obj"), "--lod", "middle"},
         2,
         "unknown level choice \"middle\""},
        {{"import", Path("none.jt"), "-o", Path("out.obj")}, 1, "cannot read \"" + Path("none.jt")},
        {{"import", Path("junk.jt"), "-o", Path("out.obj")}, 1, "cannot read \"" + Path("junk.jt")},
        {{"import", Path("ok.jt"), "-o", Path("missing/out.obj")}, 1, "cannot write \""},
        {{"demo", "extra"}, 2, "zyl-jt demo: "},
    };
    for (const Case& c : cases)
    {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Exactly one newline is allowed, so a usage text or a second message after the error
        // fails the case.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The failing exports that name a.jt share it, and failing imports share out.obj, so checking
    // once after the loop shows that none of them left a partial result.
    EXPECT_FALSE(fs::exists(Path("a.jt")));
    EXPECT_FALSE(fs::exists(Path("out.obj")));
    // No scratch folder of the export is left behind.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind(".zyl-jt", 0), std::string::npos)
            << entry.path();
}

// A binary STL of the given triangles (corners only; the facet normals are left zero).
void WriteStl(const std::string& path, const std::vector<std::array<Vec3, 3>>& triangles)
{
    // Binary STL is an 80-byte header, a 32-bit count and 50 bytes per triangle. The numbers are
    // written as they lie in memory, which matches the format's little-endian order only on a
    // little-endian machine.
    std::ofstream out(path, std::ios::binary);
    const char header[80] = {};
    out.write(header, sizeof header);
    const uint32_t count = static_cast<uint32_t>(triangles.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : triangles)
    {
        // The first three floats are the normal, so coordinate k of corner c goes to 3 + 3 * c +
        // k. The z of the last corner lands in 3 + 6 + 2 = 11, the final element.
        float values[12] = {};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                values[3 + 3 * c + k] = static_cast<float>(t[size_t(c)][size_t(k)]);
        out.write(reinterpret_cast<const char*>(values), sizeof values);
        // Two attribute bytes bring the record from 48 to 50 bytes. The length is given explicitly
        // because these are zero bytes, which a string write would take for the end of the text.
        out.write("\0\0", 2);
    }
}

TEST_F(ZylJtConvert, DroppedPolygonsAreCountedAndAnExportWithNoneLeftFails)
{
    const double nan = std::nan("");
    const std::array<Vec3, 3> good = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    // The edges (1, 1, 1) and (2, 2, 2) are parallel, so the area is zero although all three
    // corners differ.
    const std::array<Vec3, 3> collinear = {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}};
    // Two equal corners give no area either, so this triangle is counted together with the
    // collinear one as degenerate.
    const std::array<Vec3, 3> repeated = {{{5, 5, 5}, {5, 5, 5}, {6, 6, 6}}};
    const std::array<Vec3, 3> notFinite = {{{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}};
    // Of the five triangles, two have no area and one is not finite, which makes the 3 dropped.
    // The good triangle appears twice and both copies must survive, hence the 2 placed triangles
    // below.
    WriteStl(Path("mixed.stl"), {good, collinear, notFinite, repeated, good});
    WriteStl(Path("unusable.stl"), {collinear, notFinite});

    ToolRun mixed = run({"export", Path("mixed.stl"), "-o", Path("mixed.jt")});
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    // Dropping some polygons is a warning on standard error with status 0. Only an export with no
    // triangle left fails, with status 1.
    EXPECT_EQ(mixed.err,
              "zyl-jt export: warning: 3 of 5 polygons dropped: 2 degenerate (no area), 1 not "
              "finite\n");
    ToolRun info = run({"info", "--json", Path("mixed.jt")});
    EXPECT_NE(info.out.find("\"placed_triangles\":2"), std::string::npos) << info.out;

    ToolRun unusable = run({"export", Path("unusable.stl"), "-o", Path("unusable.jt")});
    EXPECT_EQ(unusable.status, 1);
    EXPECT_EQ(unusable.err, "zyl-jt export: \"" + Path("unusable.stl") +
                                "\" holds no usable triangle (2 of 2 polygons dropped: 1 "
                                "degenerate (no area), 1 not finite)\n");
    EXPECT_FALSE(fs::exists(Path("unusable.jt")));
}

TEST_F(ZylJtConvert, ProgressMovesInsideOneLargeMesh)
{
    // The bar is drawn only on a terminal: script gives the tool one.
    if (std::system("script --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script (util-linux) not found";
    std::vector<std::array<Vec3, 3>> grid; // one mesh of 20000 triangles
    // There are 100 x 100 cells with two triangles each, split along the diagonal from (x + 1, y)
    // to (x, y + 1).
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
        {
            const double x = i, y = j;
            grid.push_back({{{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}}});
            grid.push_back({{{x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}}});
        }
    WriteStl(Path("grid.stl"), grid);
    // The command passes through two shells. Its words are quoted here for the one script starts,
    // and the whole string is quoted again below for the one std::system starts.
    const std::string command = tooltest::quote(tooltest::tool()) + " export " +
                                tooltest::quote(Path("grid.stl")) + " -o " +
                                tooltest::quote(Path("grid.jt"));
    ASSERT_EQ(std::system(("script -qc " + tooltest::quote(command) + " " +
                           tooltest::quote(Path("terminal.txt")) + " >/dev/null")
                              .c_str()),
              0);
    // The recording keeps each redraw of the bar, not just its last state, so every percentage
    // that was drawn can be found in it.
    std::ifstream in(Path("terminal.txt"), std::ios::binary);
    const std::string screen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> shown; // the percentages drawn for the mesh stage
    // The three characters before the percent sign are the number, so "42% exporting meshes" with
    // a leading space yields " 42". The bar must put at least three characters before the sign, or
    // at - 3 would wrap around.
    for (size_t at = screen.find("% exporting meshes"); at != std::string::npos;
         at = screen.find("% exporting meshes", at + 1))
        shown.insert(screen.substr(at - 3, 3));
    // The file has a single mesh, so a bar that moved only between meshes would show a few values
    // at most. More than ten different ones prove steps within the mesh.
    EXPECT_GT(shown.size(), 10u) << screen;
}

TEST_F(ZylJtConvert, AFileThatCrashesTheReaderIsReportedNotFatal)
{
    // A binary PLY with damaged bytes on which the PLY reader of the Assimp we build with
    // crashes; the tool must answer with a line and a status of its own.
    const std::string damaged = std::string(ZYL_TEST_DATA_DIR) + "/meshes/damaged_binary.ply";
    ASSERT_TRUE(fs::exists(damaged));
    ToolRun r = run({"export", damaged, "-o", Path("d.jt")});
    // Reading the file successfully is accepted too, since another reader may cope with it. Any
    // other status, such as one from a crash, fails.
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << r.err;
    if (r.status == 1)
    {
        EXPECT_EQ(r.err.rfind("zyl-jt export: cannot read \"" + damaged + "\"", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(ZylJtConvert, HelpForEveryCommand)
{
    for (const char* command : {"export", "import", "demo"})
    {
        SCOPED_TRACE(command);
        ToolRun r = run({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("usage: zyl-jt ") + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit status"), std::string::npos);
    }
    ToolRun r = run({"--help"});
    // The spaces around the name make it match an entry in the command list, not the same letters
    // inside a longer word.
    for (const char* command : {"export", "import", "demo", "info", "sample"})
        EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

uint32_t StlTriangles(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // The 84 bytes are the header and the count behind it. They start as zeros, so a file that
    // cannot be opened gives a count of 0 and fails the comparison instead of yielding a random
    // number.
    char header[84] = {};
    f.read(header, sizeof header);
    uint32_t count = 0;
    std::memcpy(&count, header + 80, 4);
    return count;
}

TEST_F(ZylJtConvert, ImportOfTheRealSamplesGivesTheReferenceTriangleCounts)
{
    struct Case
    {
        const char* file;
        // STL cannot share a mesh between placements, so a part placed several times adds its
        // triangles each time.
        uint32_t placedTriangles;
    };
    // The 9.x and 10.x files carry the topologically compressed meshes; the two butterfly
    // valves of 9.5 and 10.0 hold the same model and must agree.
    for (const Case& c :
         {Case{"butterflyvalve_v8.0.jt", 12554}, Case{"Radial_Engine_v8.2.jt", 547519},
          Case{"Fan_v9.0.jt", 11778}, Case{"MachineVice_9.5.jt", 37458},
          Case{"Pump_v9.5.jt", 42308}, Case{"Radial_Engine_v9.5.jt", 468768},
          Case{"butterflyvalve_v9.5.jt", 10534}, Case{"butterflyvalve_v10.0.jt", 10534}})
    {
        const fs::path sample = fs::path(ZYL_SAMPLES_DIR) / c.file;
        // The skip ends the whole test at the first missing sample, so the samples after it in the
        // list are not tried.
        if (!fs::exists(sample))
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        SCOPED_TRACE(c.file);
        const std::string stl = Path(std::string(c.file) + ".stl");
        Convert({"import", sample.string(), "-o", stl}, stl);
        const uint32_t count = StlTriangles(stl);
        EXPECT_EQ(count, c.placedTriangles);
        // The size checks the count in the header against the data actually written: 10534
        // triangles need 84 + 50 * 10534 = 526784 bytes. A truncated file would fail here.
        EXPECT_EQ(fs::file_size(stl), 84u + 50u * count);
    }
}

TEST_F(ZylJtConvert, DemoExportsTheSampleModelAndReadsEveryPolygonBack)
{
    ToolRun r = run({"demo", "-o", Path("demo")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(Path("demo/machine.jt")));
    EXPECT_TRUE(fs::exists(Path("demo/machine.glb")));
    // Four placements of the twelve-triangle bolt; its steel colour comes back, and the signal
    // red of the one occurrence the machine overrides.
    for (const char* text :
         {"48 polygons placed", "48 triangles placed", "(170, 175, 185)", "(220, 30, 30)",
          "1 B-rep body, 2 point sets, 1 sketch, 1 camera, 1 view",
          "every placed polygon came back"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    Assimp::Importer reader;
    const aiScene* back = reader.ReadFile(Path("demo/machine.glb"), 0);
    ASSERT_NE(back, nullptr) << reader.GetErrorString();
    size_t red = 0, steel = 0;
    for (const ColoredTriangle& t : WorldTriangles(*back))
    {
        // Each comparison adds 0 or 1. Neighbouring 8-bit levels are 1/255, about 0.0039, apart,
        // so a tolerance of 0.001 does not accept the next shade.
        red +=
            std::fabs(t.color[0] - 220 / 255.0) < 1e-3 && std::fabs(t.color[1] - 30 / 255.0) < 1e-3;
        steel += std::fabs(t.color[0] - 170 / 255.0) < 1e-3 &&
                 std::fabs(t.color[2] - 185 / 255.0) < 1e-3;
    }
    // One bolt of twelve triangles has the overriding red and the other three keep the steel, 3 *
    // 12 = 36. Together they make the 48 triangles reported above.
    EXPECT_EQ(red, 12u);
    EXPECT_EQ(steel, 36u);
}

} // namespace
