// zyl-jt's OBJ writer: its files read back (with Assimp) to the same groups, triangles,
// positions, normals, vertex colours and materials as the files of Assimp's own OBJ writer did
// for the same scenes, on real imports and on a scene of the awkward cases; every float reads
// back exactly; a damaged scene writes nothing.
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/ImportRun.h"
#include "tools/zyl-jt/ObjScene.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using zyljt::MeshScene;
using zyljt::SceneMaterial;
using zyljt::SceneMesh;
using zyljt::SceneNode;

class ZylJtObj : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("zyl_jt_obj_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes scene with both writers and reads both files back.
    void WriteBoth(const MeshScene& scene, const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(zyljt::WriteSceneFileWithAssimp(scene, Path(name + ".assimp.obj"), error))
            << error;
        ASSERT_TRUE(zyljt::WriteObjFile(scene, Path(name + ".obj"), error)) << error;
        theirs_ = reader_[0].ReadFile(Path(name + ".assimp.obj"), 0);
        ours_ = reader_[1].ReadFile(Path(name + ".obj"), 0);
        ASSERT_NE(theirs_, nullptr) << reader_[0].GetErrorString();
        ASSERT_NE(ours_, nullptr) << reader_[1].GetErrorString();
    }

    fs::path dir_;
    Assimp::Importer reader_[2];
    const aiScene* theirs_ = nullptr;
    const aiScene* ours_ = nullptr;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string MaterialName(const aiMaterial& m)
{
    aiString name;
    m.Get(AI_MATKEY_NAME, name);
    return name.C_Str();
}

// The node tree as text: names (but the root's, the file's name) and the meshes each node shows.
std::string Tree(const aiNode& node, bool root = true)
{
    std::string out = (root ? std::string() : std::string(node.mName.C_Str())) + "[";
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        out += std::to_string(node.mMeshes[i]) + " ";
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        out += Tree(*node.mChildren[i], false);
    return out + "]";
}

// Equal numbers: a zero's sign is not kept by Assimp's writer (which shares equal normals, the
// first one met standing for the rest).
bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Mesh `skip` (when given) is left out: it is a mesh where the two files differ on purpose.
void ExpectSameScenes(const aiScene& expected, const aiScene& actual, unsigned skip = ~0u)
{
    ASSERT_EQ(actual.mNumMaterials, expected.mNumMaterials);
    for (unsigned i = 0; i < expected.mNumMaterials; ++i)
    {
        const aiMaterial& e = *expected.mMaterials[i];
        const aiMaterial& a = *actual.mMaterials[i];
        EXPECT_EQ(MaterialName(a), MaterialName(e)) << "material " << i;
        aiColor4D ec, ac;
        const bool eHas = e.Get(AI_MATKEY_COLOR_DIFFUSE, ec) == AI_SUCCESS;
        EXPECT_EQ(a.Get(AI_MATKEY_COLOR_DIFFUSE, ac) == AI_SUCCESS, eHas) << "material " << i;
        if (eHas)
        {
            EXPECT_TRUE(ac == ec) << "material " << i;
        }
        float eo = -1, ao = -1;
        e.Get(AI_MATKEY_OPACITY, eo);
        a.Get(AI_MATKEY_OPACITY, ao);
        EXPECT_EQ(ao, eo) << "material " << i;
    }
    EXPECT_EQ(Tree(*actual.mRootNode), Tree(*expected.mRootNode));
    ASSERT_EQ(actual.mNumMeshes, expected.mNumMeshes);
    for (unsigned i = 0; i < expected.mNumMeshes; ++i)
    {
        if (i == skip)
            continue;
        SCOPED_TRACE("mesh " + std::to_string(i));
        const aiMesh& e = *expected.mMeshes[i];
        const aiMesh& a = *actual.mMeshes[i];
        EXPECT_STREQ(a.mName.C_Str(), e.mName.C_Str());
        EXPECT_EQ(a.mMaterialIndex, e.mMaterialIndex);
        ASSERT_EQ(a.mNumFaces, e.mNumFaces);
        ASSERT_EQ(a.mNumVertices, e.mNumVertices);
        ASSERT_EQ(a.HasNormals(), e.HasNormals());
        ASSERT_EQ(a.HasVertexColors(0), e.HasVertexColors(0));
        int wrong = 0;
        for (unsigned f = 0; f < e.mNumFaces && wrong < 5; ++f)
        {
            ASSERT_EQ(a.mFaces[f].mNumIndices, e.mFaces[f].mNumIndices);
            for (unsigned k = 0; k < e.mFaces[f].mNumIndices; ++k)
                if (a.mFaces[f].mIndices[k] != e.mFaces[f].mIndices[k])
                    ADD_FAILURE() << "face " << f << " corner " << k << ": " << ++wrong;
        }
        for (unsigned v = 0; v < e.mNumVertices && wrong < 5; ++v)
            for (int c = 0; c < 3; ++c)
            {
                if (!SameFloat(a.mVertices[v][c], e.mVertices[v][c]))
                    ADD_FAILURE() << "vertex " << v << ": " << a.mVertices[v][c] << " against "
                                  << e.mVertices[v][c] << " (" << ++wrong << ")";
                if (e.HasNormals() && !SameFloat(a.mNormals[v][c], e.mNormals[v][c]))
                    ADD_FAILURE() << "normal " << v << ": " << a.mNormals[v][c] << " against "
                                  << e.mNormals[v][c] << " (" << ++wrong << ")";
                if (e.HasVertexColors(0) &&
                    !SameFloat((&a.mColors[0][v].r)[c], (&e.mColors[0][v].r)[c]))
                    ADD_FAILURE() << "colour " << v << " (" << ++wrong << ")";
            }
    }
}

TEST_F(ZylJtObj, RealImportsReadBackAsAssimpsOwnFilesDid)
{
    struct Case
    {
        const char* file;
        ZYL::LODEnum lod;
    };
    // Several parts and materials, placements below assemblies, every level of detail as
    // nodes of their own.
    const Case cases[] = {{"Fan_v9.0.jt", ZYL::eLODFirst},
                          {"butterflyvalve_v8.0.jt", ZYL::eLODAll},
                          {"MachineVice_9.5.jt", ZYL::eLODFirst},
                          {"Pump_v9.5.jt", ZYL::eLODLast}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const fs::path sample = fs::path(ZYL_SAMPLES_DIR) / c.file;
        if (!fs::exists(sample))
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        zyljt::Progress progress;
        MeshScene scene;
        zyljt::ImportReport report;
        std::string error;
        ASSERT_TRUE(zyljt::ImportJtFile(sample.string(), c.lod, progress, scene, report, error))
            << error;
        ASSERT_GT(zyljt::TriangleCount(scene), 100u);
        WriteBoth(scene, fs::path(c.file).stem().string());
        ExpectSameScenes(*theirs_, *ours_);
    }
}

// Two nodes show a mesh with vertex colours, one plainly, one mirrored, stretched and moved by
// -0; beside it meshes named after their node or not at all, a mesh of no material, one of a
// material index beyond the list, one without vertices, and materials without a colour or a
// name, or translucent. The last mesh has no normals: Assimp's writer makes smooth ones for it,
// ours writes none, so it is checked on its own.
MeshScene AwkwardScene()
{
    MeshScene scene;
    SceneMaterial red{"red", true, {1, 0, 0, 1}};
    SceneMaterial glass{"glass", true, {0.25f, 0.5f, 0.75f, 0.3f}};
    SceneMaterial bare{"bare", false, {1, 1, 1, 1}};
    SceneMaterial unnamed{"", true, {0.1f, 0.2f, 0.3f, 1}};
    scene.materials = {red, glass, bare, unnamed};
    auto quad = [](const std::string& name, int material, float z)
    {
        SceneMesh m;
        m.name = name;
        m.material = material;
        m.positions = {0, 0, z, 1.0f / 3, 0, z, 1.0f / 3, 1e-7f, z, -0.0f, 12345.678f, z};
        m.normals = {0, 0, 1, 0, 0.6f, 0.8f, -0.0f, 0, 1, 0, 0, -1};
        m.indices = {0, 1, 2, 0, 2, 3};
        return m;
    };
    SceneMesh colored = quad("colored", 0, 0.5f);
    colored.colors = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f, 0.2f, 0.4f, 0.6f, 1};
    scene.meshes = {colored,           quad("", 1, 1), quad("", 2, 2), quad("plain", -1, 3),
                    quad("far", 9, 4), quad("", 3, 5), SceneMesh(),    quad("bare", 2, 6)};
    scene.meshes[6].name = "empty";
    scene.meshes[6].material = 0;
    scene.meshes[7].normals.clear();
    SceneNode plain{"plain node", zyljt::kIdentity16, {0}, {}};
    SceneNode mirrored{
        "mirrored node", {-1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 5, -0.0, 2, 1}, {0, 1}, {}};
    SceneNode nameless{"", zyljt::kIdentity16, {5}, {}};
    SceneNode rest{"rest", zyljt::kIdentity16, {2, 3, 4, 6, 7, 99}, {}};
    scene.root = {"root", zyljt::kIdentity16, {}, {plain, mirrored, nameless, rest}};
    return scene;
}

TEST_F(ZylJtObj, AwkwardScenesReadBackAsAssimpsOwnFilesDid)
{
    const MeshScene scene = AwkwardScene();
    WriteBoth(scene, "awkward");
    ASSERT_NE(ours_->mNumMeshes, 0u);
    const unsigned normalless = ours_->mNumMeshes - 1;
    EXPECT_STREQ(ours_->mMeshes[normalless]->mName.C_Str(), "bare");
    ExpectSameScenes(*theirs_, *ours_, normalless);
    // The mesh without normals: the same corners, no normals made up.
    const aiMesh& e = *theirs_->mMeshes[normalless];
    const aiMesh& a = *ours_->mMeshes[normalless];
    EXPECT_FALSE(a.HasNormals());
    ASSERT_EQ(a.mNumVertices, e.mNumVertices);
    for (unsigned v = 0; v < e.mNumVertices; ++v)
        EXPECT_TRUE(a.mVertices[v] == e.mVertices[v]) << v;
    // Vertex colours: the colored mesh's own, black for the rest (as Assimp's writer does).
    bool sawColor = false;
    for (unsigned i = 0; i < ours_->mNumMeshes; ++i)
    {
        ASSERT_TRUE(ours_->mMeshes[i]->HasVertexColors(0)) << i;
        sawColor = sawColor || ours_->mMeshes[i]->mColors[0][0].r == 1.0f;
    }
    EXPECT_TRUE(sawColor);
}

TEST_F(ZylJtObj, EveryFloatReadsBackExactlyAndNamesStayOnTheirLine)
{
    // Floats of every kind: the smallest normal and subnormal, the largest, ones that need all
    // nine digits, a negative zero. A mesh without vertices comes first: its group
    // has no lines but its own.
    const std::vector<float> values = {FLT_MIN,     FLT_TRUE_MIN, FLT_MAX,  -FLT_MAX,
                                       16777215.0f, 0.1f,         1.0f / 3, -2.5e-20f,
                                       1.00000012f, 10000.0205f,  -0.0f,    7.0f};
    MeshScene scene;
    SceneMesh mesh;
    mesh.name = "two\nlines";
    mesh.positions = values;
    mesh.indices = {0, 1, 2, 1, 2, 3};
    SceneMesh empty;
    empty.name = "empty";
    empty.material = 0;
    mesh.material = 0;
    scene.meshes = {empty, mesh};
    scene.materials = {{"m\r\nnewmtl x", true, {0.5f, 0.5f, 0.5f, 1}}};
    scene.root.meshes = {0, 1};
    std::string error;
    ASSERT_TRUE(zyljt::WriteObjFile(scene, Path("floats.obj"), error)) << error;
    std::istringstream text(Contents(Path("floats.obj")));
    std::vector<float> read;
    std::string line;
    std::vector<std::string> names;
    while (std::getline(text, line))
    {
        if (line.rfind("v ", 0) == 0)
        {
            const char* at = line.c_str() + 2;
            char* end = nullptr;
            for (float f = std::strtof(at, &end); end != at; f = std::strtof(at, &end))
            {
                read.push_back(f);
                at = end;
            }
        }
        if (line.rfind("g ", 0) == 0 || line.rfind("usemtl ", 0) == 0)
            names.push_back(line);
    }
    ASSERT_EQ(read.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(read[i], values[i]) << i;
    EXPECT_EQ(names, (std::vector<std::string>{"g empty", "usemtl m  newmtl x", "g two lines",
                                               "usemtl m  newmtl x"}));
    EXPECT_EQ(Contents(Path("floats.mtl")),
              "# zyl-jt\n\nnewmtl m  newmtl x\nKd 0.5 0.5 0.5\nillum 1\n");
}

TEST_F(ZylJtObj, ADamagedSceneWritesNothing)
{
    MeshScene scene;
    SceneMesh good;
    good.name = "good";
    good.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    good.indices = {0, 1, 2};
    SceneMesh bad = good;
    bad.name = "bad";
    bad.indices = {0, 1, 3};
    scene.meshes = {good, bad};
    scene.root.meshes = {0, 1};
    std::ofstream(Path("out.obj")) << "what was there before\n";
    std::string error;
    EXPECT_FALSE(zyljt::WriteObjFile(scene, Path("out.obj"), error));
    EXPECT_EQ(error, "cannot write \"" + Path("out.obj") +
                         "\": a triangle of mesh \"bad\" has a corner beyond its 3 vertices");
    EXPECT_EQ(Contents(Path("out.obj")), "what was there before\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"out.obj"});
}

// Assimp's writer (PLY, and OBJ for the comparisons above) takes a mesh without vertices or
// triangles beside the others: nothing of it is written, and nothing else is lost.
TEST_F(ZylJtObj, AssimpsWriterTakesAMeshWithoutVertices)
{
    MeshScene scene;
    SceneMesh triangle;
    triangle.name = "triangle";
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.indices = {0, 1, 2};
    SceneMesh empty;
    empty.name = "empty";
    scene.meshes = {empty, triangle};
    scene.root.meshes = {0, 1};
    for (const char* name : {"empty.ply", "empty.obj"})
    {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(zyljt::WriteSceneFileWithAssimp(scene, Path(name), error)) << error;
        Assimp::Importer reader;
        const aiScene* back = reader.ReadFile(Path(name), 0);
        ASSERT_NE(back, nullptr) << reader.GetErrorString();
        unsigned faces = 0;
        for (unsigned i = 0; i < back->mNumMeshes; ++i)
            faces += back->mMeshes[i]->mNumFaces;
        EXPECT_EQ(faces, 1u);
    }
}

} // namespace
