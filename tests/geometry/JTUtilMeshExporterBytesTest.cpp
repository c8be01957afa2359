// One-part JT images from JTUtilMeshExporter, byte for byte: a table of meshes against the size
// and a 64-bit FNV-1a digest of the image each gave when the table was made. Any change to the
// bytes, however the exporter and the toolkit get to them, shows up here.
#include "MeshExporterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using ZYL::IdSet;
using ZYL::IdSetSet;
using ZYL::JTUtilMeshExporter;
using ZYL::MemoryPolygonMesh;
using ZYL::ParasolidBridgeEntityColor;

namespace
{

uint64_t Digest(const unsigned char* bytes, int length)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < length; ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

std::string Hex(uint64_t v)
{
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

IdSet Ids(std::initializer_list<const char*> ids)
{
    IdSet set;
    for (const char* id : ids)
        set.AddWithoutUniquenessCheck(id);
    return set;
}

IdSetSet Sets(std::initializer_list<IdSet> sets)
{
    IdSetSet out;
    for (const IdSet& s : sets)
        out.AddWithoutUniquenessCheck(s);
    return out;
}

class MeshBytesTest : public MeshExporterTest
{
protected:
    void SetUp() override
    {
        MeshExporterTest::SetUp();
        cache.Add("grey", ParasolidBridgeEntityColor(0.5, 0.5, 0.5));
        cache.Add("red", ParasolidBridgeEntityColor(1.0, 0.0, 0.0));
        cache.Add("blue", ParasolidBridgeEntityColor(0.0, 0.2, 0.9));
    }

    // A columns x rows grid of quads over a gentle wave, two triangles each.
    MemoryPolygonMesh& Grid(int columns, int rows, bool normals)
    {
        std::vector<double> xyz;
        for (int r = 0; r <= rows; ++r)
        {
            for (int c = 0; c <= columns; ++c)
                xyz.insert(xyz.end(),
                           {double(c), double(r), 0.1 * std::sin(0.3 * c) * std::cos(0.2 * r)});
        }
        std::vector<uint32_t> indices;
        for (int r = 0; r < rows; ++r)
        {
            for (int c = 0; c < columns; ++c)
            {
                const uint32_t a = r * (columns + 1) + c;
                const uint32_t b = a + 1, d = a + columns + 1, e = d + 1;
                indices.insert(indices.end(), {a, b, e, a, e, d});
            }
        }
        MemoryPolygonMesh& mesh = Mesh(xyz);
        if (normals)
        {
            std::vector<double> n;
            for (size_t i = 0; i < xyz.size(); i += 3)
                n.insert(n.end(), {0.05 * xyz[i + 2], -0.1 * xyz[i + 2], 1.0});
            mesh.SetNormals(n);
        }
        mesh.AddTriangles(indices, normals);
        return mesh;
    }

    // Polygons the toolkit's triangulation tells apart: a quad, a concave L, a pentagon with a
    // collinear corner, a degenerate triangle and one with two corners.
    MemoryPolygonMesh& Mixed()
    {
        return Mesh({0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0,
                     0, 2, 0, 3, 0, 0, 4, 0, 0, 4, 3, 0, 3, 3, 0})
            .AddPolygon({0, 1, 2, 3})
            .AddPolygon({0, 1, 2, 3, 4, 5})
            .AddPolygon({1, 6, 7, 8, 9})
            .AddPolygon({0, 1, 6})
            .AddPolygon({2, 3});
    }

    void Check(MemoryPolygonMesh& mesh, bool scale, const char* name, int size, uint64_t digest)
    {
        JTUtilMeshExporter exporter(&mesh, scale, &cache, JTUtilMeshExporter::eJTVersion81);
        int length = 0;
        unsigned char* buffer = nullptr;
        ASSERT_TRUE(exporter.Export(length, buffer)) << name;
        EXPECT_EQ(length, size) << name;
        EXPECT_EQ(Hex(Digest(buffer, length)), Hex(digest)) << name;
        JTUtilMeshExporter::DeleteMemory(buffer);
    }

    ZYL::ParasolidBridgeRenderStyleCache cache;
};

TEST_F(MeshBytesTest, AColouredGridWithFacetNormals)
{
    MemoryPolygonMesh& mesh = Grid(30, 20, false);
    mesh.AddStyle("grey").SetLengthUnit(ZYL::eUnitMillimeter);
    Check(mesh, true, "grid", 30332, 0x2e51a0345d45056eull);
}

TEST_F(MeshBytesTest, AGridWithItsOwnNormalsAndNoColour)
{
    MemoryPolygonMesh& mesh = Grid(12, 7, true);
    mesh.SetLengthUnit(ZYL::eUnitInch);
    Check(mesh, true, "normals", 2560, 0x4beab009bd8b723eull);
}

TEST_F(MeshBytesTest, MixedPolygonsClockwiseUnscaled)
{
    MemoryPolygonMesh& mesh = Mixed();
    mesh.SetOrientation(ZYL::eMeshOrientationClockwise).AddStyle("red");
    Check(mesh, false, "mixed", 772, 0x1a72740e51e0e4d9ull);
}

TEST_F(MeshBytesTest, PolygonStylesPickTheirColours)
{
    MemoryPolygonMesh& mesh = Mixed();
    mesh.SetPolygonStyles(Sets({Ids({"blue"}), Ids({"missing"}), Ids({"red"})}))
        .SetPolygonStyleIndex(0, 0)
        .SetPolygonStyleIndex(2, 2)
        .SetPolygonStyleIndex(3, 1)
        .AddStyle("grey");
    Check(mesh, true, "styles", 800, 0x0683383aa97b9e07ull);
}

TEST_F(MeshBytesTest, AVertexStyleColoursEveryPolygon)
{
    MemoryPolygonMesh& mesh = Grid(5, 4, false);
    mesh.SetVertexStyles(Sets({Ids({"blue"})}))
        .SetPolygonStyles(Sets({Ids({"red"})}))
        .SetPolygonStyleIndex(1, 0);
    Check(mesh, true, "vertex_style", 1784, 0x7601249a43462f03ull);
}

} // namespace
