// The tool's own binary PLY and STL readers: the scene Assimp gives for the same file (real
// files of assimp-testmodels and files written here in every layout the readers take), the
// files they leave to Assimp, and damaged files answered with a reason, never a crash.
#include "tools/zyl-jt/BinaryMeshFiles.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/IsolatedRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using zyljt::MeshScene;
using zyljt::OwnRead;

// Every field of two scenes, floats bit for bit; empty when they agree.
std::string Differences(const MeshScene& a, const MeshScene& b)
{
    std::string why;
    const auto note = [&why](const std::string& what) { why += what + "; "; };
    if (a.materials.size() != b.materials.size())
        note("material count");
    for (size_t i = 0; i < std::min(a.materials.size(), b.materials.size()); ++i)
        if (a.materials[i].name != b.materials[i].name ||
            a.materials[i].hasColor != b.materials[i].hasColor ||
            a.materials[i].rgba != b.materials[i].rgba)
            note("material " + std::to_string(i));
    if (a.meshes.size() != b.meshes.size())
        note("mesh count");
    for (size_t i = 0; i < std::min(a.meshes.size(), b.meshes.size()); ++i)
    {
        const zyljt::SceneMesh &x = a.meshes[i], &y = b.meshes[i];
        const auto same = [](const auto& u, const auto& v)
        {
            return u.size() == v.size() &&
                   (u.empty() || std::memcmp(u.data(), v.data(), u.size() * sizeof(u[0])) == 0);
        };
        if (x.name != y.name)
            note("mesh name '" + x.name + "' / '" + y.name + "'");
        if (!same(x.positions, y.positions))
            note("positions");
        if (!same(x.normals, y.normals))
            note("normals");
        if (!same(x.colors, y.colors))
            note("colours");
        if (!same(x.indices, y.indices))
            note("triangles");
        if (x.material != y.material)
            note("mesh material");
    }
    std::function<void(const zyljt::SceneNode&, const zyljt::SceneNode&, const std::string&)>
        nodes = [&](const zyljt::SceneNode& x, const zyljt::SceneNode& y, const std::string& at)
    {
        if (x.name != y.name || x.transform != y.transform || x.meshes != y.meshes ||
            x.children.size() != y.children.size())
            note("node " + at + " ('" + x.name + "' / '" + y.name + "')");
        else
            for (size_t c = 0; c < x.children.size(); ++c)
                nodes(x.children[c], y.children[c], at + "/" + std::to_string(c));
    };
    nodes(a.root, b.root, "root");
    if (a.properties != b.properties)
        note("properties");
    if (a.dropped.Total() != b.dropped.Total())
        note("dropped polygons");
    return why;
}

// A binary PLY file: the header lines between the format line and end_header, then the data.
class Ply
{
public:
    Ply(bool big, std::string header) : big_(big), header_(std::move(header)) {}
    template <class T> Ply& Put(T v)
    {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        if (big_)
            std::reverse(b, b + sizeof(T));
        data_.insert(data_.end(), b, b + sizeof(T));
        return *this;
    }
    std::vector<uint8_t> Bytes() const
    {
        const std::string head = std::string("ply\nformat binary_") + (big_ ? "big" : "little") +
                                 "_endian 1.0\n" + header_ + "end_header\n";
        std::vector<uint8_t> out(head.begin(), head.end());
        out.insert(out.end(), data_.begin(), data_.end());
        return out;
    }

private:
    bool big_;
    std::string header_;
    std::vector<uint8_t> data_;
};

// A binary STL file of the given facets (normal and three corners, then the attribute word).
std::vector<uint8_t> Stl(const std::string& title, const std::vector<std::array<float, 12>>& facets,
                         const std::vector<uint16_t>& attributes)
{
    std::vector<uint8_t> out(84, 0);
    std::memcpy(out.data(), title.data(), std::min<size_t>(title.size(), 80));
    const uint32_t n = uint32_t(facets.size());
    std::memcpy(&out[80], &n, 4);
    for (size_t f = 0; f < facets.size(); ++f)
    {
        const size_t at = out.size();
        out.resize(at + 50);
        std::memcpy(&out[at], facets[f].data(), 48);
        std::memcpy(&out[at + 48], &attributes[f], 2);
    }
    return out;
}

class BinaryMeshFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("zyl_mesh_readers_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Our reader takes the file and gives what Assimp gives.
    void ExpectAssimpsScene(const std::string& path)
    {
        SCOPED_TRACE(path);
        MeshScene ours, theirs;
        std::string error;
        ASSERT_EQ(zyljt::ReadOwnMeshFile(path, ours, error), OwnRead::Read) << error;
        ASSERT_TRUE(zyljt::ReadSceneFileWithAssimp(path, theirs, error)) << error;
        ASSERT_FALSE(theirs.meshes.empty());
        EXPECT_GT(theirs.meshes[0].TriangleCount(), 0u);
        EXPECT_EQ(Differences(ours, theirs), "");
    }

    fs::path dir_;
};

// Two triangles over four vertices, (0 1 2) and (0 2 3), in records of the given layout.
TEST_F(BinaryMeshFiles, PlyFilesOfEveryLayoutTakenReadAsAssimpReadsThem)
{
    const float p[4][3] = {{0, 0, 0}, {1.5f, 0, 0.25f}, {1.5f, 2, -1}, {0, 2, 1e-7f}};
    const float n[4][3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 1, 0}, {-1, 0, 0}};
    const uint8_t rgb[4][3] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 7}, {40, 50, 60}};
    const auto faces = [](Ply& ply, auto count, auto index)
    {
        using C = decltype(count);
        using I = decltype(index);
        ply.Put(C(3)).Put(I(0)).Put(I(1)).Put(I(2));
        ply.Put(C(3)).Put(I(0)).Put(I(2)).Put(I(3));
    };
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big endian" : "little endian");
        // Positions only, the indices as unsigned ints.
        Ply plain(big, "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                       "element face 2\nproperty list uchar uint vertex_indices\n");
        for (auto& v : p)
            plain.Put(v[0]).Put(v[1]).Put(v[2]);
        faces(plain, uint8_t(), uint32_t());
        ExpectAssimpsScene(Write(big ? "plain_be.ply" : "plain.ply", plain.Bytes()));

        // Normals, byte colours, texture coordinates and a property nobody reads between them;
        // the face count as a short, the indices as ints, a flag after the list.
        Ply rich(big, "comment made by a test\nelement vertex 4\nproperty float x\n"
                      "property float y\nproperty float z\nproperty float nx\nproperty float ny\n"
                      "property float nz\nproperty uchar red\nproperty uchar green\n"
                      "property uchar blue\nproperty float quality\nproperty float s\n"
                      "property float t\nelement face 2\nproperty list ushort int vertex_index\n"
                      "property int flags\n");
        for (int v = 0; v < 4; ++v)
            rich.Put(p[v][0])
                .Put(p[v][1])
                .Put(p[v][2])
                .Put(n[v][0])
                .Put(n[v][1])
                .Put(n[v][2])
                .Put(rgb[v][0])
                .Put(rgb[v][1])
                .Put(rgb[v][2])
                .Put(0.5f)
                .Put(0.25f * float(v))
                .Put(1.0f);
        rich.Put(uint16_t(3)).Put(int32_t(0)).Put(int32_t(1)).Put(int32_t(2)).Put(int32_t(-1));
        rich.Put(uint16_t(3)).Put(int32_t(0)).Put(int32_t(2)).Put(int32_t(3)).Put(int32_t(0));
        ExpectAssimpsScene(Write(big ? "rich_be.ply" : "rich.ply", rich.Bytes()));

        // Double positions, z first; real colours with alpha under their short names; the
        // normal partly given; the indices as bytes; a texture coordinate list per face.
        Ply odd(big, "element vertex 4\nproperty double z\nproperty double x\n"
                     "property double y\nproperty float ny\nproperty float r\nproperty float g\n"
                     "property float b\nproperty float alpha\nelement face 2\n"
                     "property list uchar uchar vertex_indices\n"
                     "property list uchar float texcoord\n");
        for (int v = 0; v < 4; ++v)
            odd.Put(double(p[v][2]) + 1e-9)
                .Put(double(p[v][0]) / 3.0)
                .Put(double(p[v][1]))
                .Put(n[v][1])
                .Put(0.1f * float(v))
                .Put(0.2f)
                .Put(0.3f)
                .Put(0.75f);
        odd.Put(uint8_t(3)).Put(uint8_t(0)).Put(uint8_t(1)).Put(uint8_t(2));
        odd.Put(uint8_t(6));
        for (int k = 0; k < 6; ++k)
            odd.Put(0.1f * float(k));
        odd.Put(uint8_t(3)).Put(uint8_t(0)).Put(uint8_t(2)).Put(uint8_t(3));
        odd.Put(uint8_t(0));
        ExpectAssimpsScene(Write(big ? "odd_be.ply" : "odd.ply", odd.Bytes()));

        // Integer coordinates and colours of the wider and signed types.
        Ply ints(big, "element vertex 4\nproperty short x\nproperty int y\nproperty uchar z\n"
                      "property ushort red\nproperty char green\nproperty short blue\n"
                      "property uint alpha\nelement face 2\n"
                      "property list char short vertex_indices\n");
        for (int v = 0; v < 4; ++v)
            ints.Put(int16_t(-7 * v))
                .Put(int32_t(100000 * v))
                .Put(uint8_t(200 + v))
                .Put(uint16_t(9000 * v))
                .Put(int8_t(-100 + 60 * v))
                .Put(int16_t(-30000 + 20000 * v))
                .Put(uint32_t(70000 * v));
        faces(ints, int8_t(), int16_t());
        ExpectAssimpsScene(Write(big ? "ints_be.ply" : "ints.ply", ints.Bytes()));
    }
}

TEST_F(BinaryMeshFiles, StlFilesReadAsAssimpReadsThemColoursToo)
{
    const std::vector<std::array<float, 12>> facets = {
        {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0},
        {0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 0, 0},
        {1, 0, 0, 2, 0, 0, 2, 1, 0, 2, 0, 1.5f},
    };
    // The attribute word unused, and (starting "solid" like a text file) marking colours on
    // some facets: 5 bits each of red, green and blue behind the flag bit.
    ExpectAssimpsScene(Write("plain.stl", Stl("binary", facets, {0, 0, 0})));
    ExpectAssimpsScene(
        Write("colours.stl", Stl("solid but binary", facets,
                                 {uint16_t(0x8000 | (31 << 10) | (3 << 5) | 17), 0x1234, 0x8000})));
}

TEST_F(BinaryMeshFiles, TheFilesTheToolWritesReadAsAssimpReadsThem)
{
    // A grid with normals and colours in two meshes, written as binary PLY (by Assimp's writer)
    // and binary STL (by the tool's).
    MeshScene scene;
    scene.materials.push_back({"red", true, {1.0f, 0.0f, 0.0f, 1.0f}});
    for (int m = 0; m < 2; ++m)
    {
        zyljt::SceneMesh mesh;
        mesh.name = "grid" + std::to_string(m);
        mesh.material = 0;
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 30; ++x)
            {
                mesh.positions.insert(mesh.positions.end(),
                                      {float(x) * 0.1f, float(y) / 3.0f, float(m + x * y) * 1e-3f});
                mesh.normals.insert(mesh.normals.end(), {0.0f, 0.6f, 0.8f});
                mesh.colors.insert(mesh.colors.end(), {float(x) / 30, float(y) / 20, 0.5f, 1.0f});
            }
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < 30; ++x)
            {
                const uint32_t a = y * 31 + x;
                mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 32, a, a + 32, a + 31});
            }
        scene.root.meshes.push_back(unsigned(m));
        scene.meshes.push_back(std::move(mesh));
    }
    for (const char* name : {"grid.ply", "grid.stl"})
    {
        std::string error;
        const std::string path = (dir_ / name).string();
        ASSERT_TRUE(zyljt::WriteSceneFile(scene, path, error)) << error;
        ExpectAssimpsScene(path);
    }
    // The reading child hands back the same scene, through the memory it shares with this
    // process, to the last name and property.
    for (const char* name : {"grid.ply", "grid.stl"})
    {
        MeshScene direct, isolated;
        std::string error;
        const std::string path = (dir_ / name).string();
        ASSERT_TRUE(zyljt::ReadSceneFile(path, direct, error)) << error;
        ASSERT_TRUE(zyljt::ReadSceneFileIsolated(path, isolated, error)) << error;
        EXPECT_EQ(Differences(isolated, direct), "") << name;
    }
    // The PLY file holds what was written: the two meshes one after the other, colours to the
    // nearest of 255 steps (a writer that stores floats under a header of bytes fails here).
    MeshScene back;
    std::string error;
    ASSERT_TRUE(zyljt::ReadSceneFile((dir_ / "grid.ply").string(), back, error)) << error;
    ASSERT_EQ(back.meshes.size(), 1u);
    const zyljt::SceneMesh& m = back.meshes[0];
    const size_t n = scene.meshes[0].VertexCount();
    ASSERT_EQ(m.VertexCount(), 2 * n);
    ASSERT_EQ(m.TriangleCount(), 2 * scene.meshes[0].TriangleCount());
    ASSERT_EQ(m.colors.size(), 4 * m.VertexCount());
    for (size_t k = 0; k < 2; ++k)
    {
        const zyljt::SceneMesh& in = scene.meshes[k];
        for (size_t v = 0; v < 3 * n; ++v)
        {
            ASSERT_EQ(m.positions[3 * n * k + v], in.positions[v]);
            ASSERT_EQ(m.normals[3 * n * k + v], in.normals[v]);
        }
        for (size_t v = 0; v < 4 * n; ++v)
            ASSERT_NEAR(m.colors[4 * n * k + v], in.colors[v], 0.5 / 255 + 1e-6);
        for (size_t i = 0; i < in.indices.size(); ++i)
            ASSERT_EQ(m.indices[in.indices.size() * k + i], in.indices[i] + uint32_t(n * k));
    }
}

TEST_F(BinaryMeshFiles, TheRealBinaryModelsReadAsAssimpReadsThem)
{
    const fs::path models = "/usr/share/assimp/models";
    if (!fs::exists(models))
        GTEST_SKIP() << "Debian's assimp-testmodels is not installed (scripts/test-data)";
    for (const char* file :
         {"PLY/cube_binary.ply", "STL/Spider_binary.stl", "STL/3DSMaxExport.STL", "STL/Wuson.stl"})
        ExpectAssimpsScene((models / file).string());
    // The text ones stay Assimp's, read through ReadSceneFile all the same.
    for (const char* file : {"PLY/cube.ply", "PLY/Wuson.ply", "STL/Spider_ascii.stl"})
    {
        MeshScene ours, theirs;
        std::string error;
        const std::string path = (models / file).string();
        EXPECT_EQ(zyljt::ReadOwnMeshFile(path, ours, error), OwnRead::NotTaken) << file;
        ASSERT_TRUE(zyljt::ReadSceneFile(path, ours, error)) << file << ": " << error;
        ASSERT_TRUE(zyljt::ReadSceneFileWithAssimp(path, theirs, error)) << error;
        EXPECT_EQ(Differences(ours, theirs), "") << file;
    }
}

TEST_F(BinaryMeshFiles, WhatTheyDoNotTakeIsLeftToAssimp)
{
    const std::string vertices = "element vertex 4\nproperty float x\nproperty float y\n"
                                 "property float z\n";
    const auto four = [](Ply& ply)
    {
        for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
            ply.Put(v);
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        Ply quad(false, vertices + "element face 1\nproperty list uchar int vertex_indices\n");
        four(quad);
        quad.Put(uint8_t(4)).Put(0).Put(1).Put(2).Put(3);
        cases.push_back({"a quad (Assimp triangulates it)", quad.Bytes()});
    }
    {
        Ply strips(false, vertices + "element tristrips 1\nproperty list int int vertex_indices\n");
        four(strips);
        strips.Put(4).Put(0).Put(1).Put(3).Put(2);
        cases.push_back({"triangle strips", strips.Bytes()});
    }
    {
        Ply points(false, vertices);
        four(points);
        cases.push_back({"points only", points.Bytes()});
    }
    {
        Ply material(false, vertices + "element face 1\nproperty list uchar int vertex_indices\n"
                                       "element material 1\nproperty uchar diffuse_red\n");
        four(material);
        material.Put(uint8_t(3)).Put(0).Put(1).Put(2).Put(uint8_t(9));
        cases.push_back({"a material element", material.Bytes()});
    }
    const std::string ascii = "ply\nformat ascii 1.0\n" + vertices +
                              "element face 1\nproperty list uchar int vertex_indices\n"
                              "end_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n";
    cases.push_back({"ASCII data", std::vector<uint8_t>(ascii.begin(), ascii.end())});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshScene scene;
        std::string error;
        EXPECT_EQ(zyljt::ReadPlyBytes(c.bytes.data(), c.bytes.size(), scene, error),
                  OwnRead::NotTaken)
            << error;
    }
    // A quad file still reads, through Assimp, to its two triangles.
    MeshScene scene;
    std::string error;
    ASSERT_TRUE(zyljt::ReadSceneFile(Write("quad.ply", cases[0].bytes), scene, error)) << error;
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].TriangleCount(), 2u);

    // STL: a header naming a colour, a size that is not 84 + 50 per facet, no facets.
    const std::vector<std::array<float, 12>> one = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}};
    std::vector<uint8_t> sized = Stl("x", one, {0});
    sized.push_back(0);
    for (const auto& bytes : {Stl("COLOR=\x10\x20\x30\xff", one, {0}), sized, Stl("x", {}, {})})
        EXPECT_EQ(zyljt::ReadStlBytes(bytes.data(), bytes.size(), scene, error), OwnRead::NotTaken);
    // Other extensions are not looked at.
    EXPECT_EQ(zyljt::ReadOwnMeshFile(Write("a.obj", cases[0].bytes), scene, error),
              OwnRead::NotTaken);
}

TEST_F(BinaryMeshFiles, DamagedFilesGetAReasonAndNothingIsTrusted)
{
    const std::string header = "element vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1\n"
                               "property list uchar int vertex_indices\n";
    Ply good(false, header);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        good.Put(v);
    good.Put(uint8_t(3)).Put(0).Put(1).Put(2);
    const std::vector<uint8_t> bytes = good.Bytes();
    const size_t data = bytes.size() - 36 - 13;

    Ply badIndex(false, header);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        badIndex.Put(v);
    badIndex.Put(uint8_t(3)).Put(0).Put(3).Put(2);
    Ply huge(false, "element vertex 4000000000\nproperty float x\nproperty float y\n"
                    "property float z\nelement face 4000000000\n"
                    "property list uchar int vertex_indices\n");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t budget;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"vertex data cut short",
         {bytes.begin(), bytes.begin() + long(data) + 20},
         zyljt::kDefaultMeshReadBudget,
         "the file ends inside its vertex data (3 vertices declared)"},
        {"face data cut short",
         {bytes.begin(), bytes.end() - 1},
         zyljt::kDefaultMeshReadBudget,
         "the file ends inside its face data (face 0 of 1)"},
        {"a corner beyond the vertices", badIndex.Bytes(), zyljt::kDefaultMeshReadBudget,
         "face 0 names vertex 3 of 3"},
        {"counts of billions in a few bytes", huge.Bytes(), zyljt::kDefaultMeshReadBudget,
         "the file ends inside its vertex data (4000000000 vertices declared)"},
        {"over the budget", bytes, 40,
         "the mesh needs 48 bytes, more than the reader's budget "
         "of 40 bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshScene scene;
        std::string error;
        EXPECT_EQ(zyljt::ReadPlyBytes(c.bytes.data(), c.bytes.size(), scene, error, c.budget),
                  OwnRead::Failed);
        EXPECT_EQ(error, c.error);
    }
    // Through ReadSceneFile the reason is the file's error, not left to Assimp.
    MeshScene scene;
    std::string error;
    EXPECT_FALSE(zyljt::ReadSceneFile(Write("bad.ply", badIndex.Bytes()), scene, error));
    EXPECT_EQ(error, "face 0 names vertex 3 of 3");
}

// Random damage to files of every layout: whatever the readers answer, a scene they give is
// whole (arrays of matching sizes, every corner a vertex), and nothing crashes (the sanitizer
// build checks every read stays in its bytes).
TEST_F(BinaryMeshFiles, DamagedBytesNeverGiveABrokenScene)
{
    Ply ply(true, "element vertex 5\nproperty float x\nproperty float y\nproperty double z\n"
                  "property uchar red\nproperty float nx\nelement face 3\n"
                  "property list uchar int vertex_indices\nproperty list short float texcoord\n");
    for (int v = 0; v < 5; ++v)
        ply.Put(float(v)).Put(float(v * v)).Put(double(v) / 7).Put(uint8_t(v * 40)).Put(0.5f);
    for (int f = 0; f < 3; ++f)
        ply.Put(uint8_t(3)).Put(f).Put(f + 1).Put(f + 2).Put(int16_t(2)).Put(0.f).Put(1.f);
    const std::vector<std::array<float, 12>> facets(4, {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0});
    const std::vector<std::vector<uint8_t>> seeds = {ply.Bytes(),
                                                     Stl("", facets, {0x8001, 0, 0x8400, 5})};
    std::mt19937 random(22);
    size_t read = 0;
    for (size_t s = 0; s < seeds.size(); ++s)
        for (int round = 0; round < 3000; ++round)
        {
            std::vector<uint8_t> bytes = seeds[s];
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e)
            {
                const size_t at = random() % bytes.size();
                switch (random() % 4)
                {
                case 0:
                    bytes[at] = uint8_t(random());
                    break;
                case 1:
                    bytes[at] ^= uint8_t(1u << (random() % 8));
                    break;
                case 2:
                    bytes.resize(at + 1);
                    break;
                default:
                    bytes[at] = uint8_t(bytes[at] + 1);
                }
            }
            MeshScene scene;
            std::string error;
            const OwnRead outcome = s == 0 ? zyljt::ReadPlyBytes(bytes.data(), bytes.size(), scene,
                                                                 error, uint64_t(1) << 20)
                                           : zyljt::ReadStlBytes(bytes.data(), bytes.size(), scene,
                                                                 error, uint64_t(1) << 20);
            if (outcome == OwnRead::Failed)
            {
                EXPECT_FALSE(error.empty());
            }
            if (outcome != OwnRead::Read)
                continue;
            ++read;
            ASSERT_EQ(scene.meshes.size(), 1u);
            const zyljt::SceneMesh& m = scene.meshes[0];
            ASSERT_EQ(m.positions.size() % 3, 0u);
            ASSERT_TRUE(m.normals.empty() || m.normals.size() == m.positions.size());
            ASSERT_TRUE(m.colors.empty() || m.colors.size() / 4 == m.VertexCount());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (uint32_t i : m.indices)
                ASSERT_LT(i, m.VertexCount());
        }
    // Damage that leaves a file readable happens (changed coordinates, colours): the loop
    // reached the checks above.
    EXPECT_GT(read, 100u);
}

} // namespace
