// One-part JT images from JTUtilMeshExporter, read back through the toolkit's importer and held
// against what each host polygon should become, stated from the mesh itself: its corners
// (scaled to metres when asked), the mesh's normals or the facet normal by the mesh
// orientation, the colour its styles give, and its vector area (which also catches a flipped
// winding). The writer may split a polygon along other diagonals, so corners and areas are
// compared, not triangles; a polygon without area is left out of the image.
#include "MeshExporterFixture.h"
#include "platform/jtk/JtkCADImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using ZYL::IdSet;
using ZYL::IdSetSet;
using ZYL::JTUtilMeshExporter;
using ZYL::MemoryPolygonMesh;
using ZYL::ParasolidBridgeEntityColor;

namespace
{

using Colour = std::optional<std::array<float, 3>>;

const Colour kGrey = std::array<float, 3>{0.5f, 0.5f, 0.5f};
const Colour kRed = std::array<float, 3>{1.0f, 0.0f, 0.0f};
const Colour kBlue = std::array<float, 3>{0.0f, 0.2f, 0.9f};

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

    // The corners and the vector area that polygon p of mesh should come back with, given the
    // scale and the colour the test states for it; nothing for a polygon without area.
    static void ExpectPolygon(const MemoryPolygonMesh& mesh, unsigned long p, double scale,
                              const Colour& colour, std::vector<Vertex>& corners,
                              std::array<double, 3>& area)
    {
        const ZYL::IPolygon* polygon = nullptr;
        ASSERT_EQ(mesh.PolygonAt(p, polygon), ZYL::eValueSpecified);
        const unsigned n = polygon->VertexCount();
        std::vector<std::array<double, 3>> at;
        for (unsigned j = 0; j < n; ++j)
        {
            const ZYL::PolygonVertex v = mesh.VertexAt(polygon->VertexIndices()[j]);
            at.push_back({v.x * scale, v.y * scale, v.z * scale});
        }
        std::array<double, 3> own{0, 0, 0}; // Newell: half the sum of the edges' cross products
        for (unsigned j = 0; j < n; ++j)
        {
            const auto& a = at[j];
            const auto& b = at[(j + 1) % n];
            own[0] += 0.5 * (a[1] * b[2] - a[2] * b[1]);
            own[1] += 0.5 * (a[2] * b[0] - a[0] * b[2]);
            own[2] += 0.5 * (a[0] * b[1] - a[1] * b[0]);
        }
        if (std::sqrt(own[0] * own[0] + own[1] * own[1] + own[2] * own[2]) < 1e-12)
            return;
        for (int k = 0; k < 3; ++k)
            area[k] += own[k];
        std::array<double, 3> facet{0, 0, 0};
        {
            const ZYL::PolygonVertex p0 = mesh.VertexAt(polygon->VertexIndices()[0]);
            const ZYL::PolygonVertex p1 = mesh.VertexAt(polygon->VertexIndices()[1]);
            const ZYL::PolygonVertex p2 = mesh.VertexAt(polygon->VertexIndices()[2]);
            const double a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
            const double b[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
            const double sign =
                mesh.MeshOrientation() == ZYL::eMeshOrientationCounterClockwise ? 1.0 : -1.0;
            facet = {sign * (a[1] * b[2] - a[2] * b[1]), sign * (a[2] * b[0] - a[0] * b[2]),
                     sign * (a[0] * b[1] - a[1] * b[0])};
            const double length =
                std::sqrt(facet[0] * facet[0] + facet[1] * facet[1] + facet[2] * facet[2]);
            // First three corners in a line give no direction: the normal stays zero.
            for (double& c : facet)
                c = length > 0.0 ? c / length : 0.0;
        }
        for (unsigned j = 0; j < n; ++j)
        {
            Vertex v{};
            std::array<double, 3> normal = facet;
            if (const uint32_t* normals = polygon->NormalIndices())
            {
                const ZYL::Normal given = mesh.NormalAt(normals[j]);
                normal = {given.x, given.y, given.z};
            }
            for (int k = 0; k < 3; ++k)
            {
                v[k] = static_cast<float>(at[j][k]);
                v[3 + k] = std::fabs(normal[k]) < 1e-12 ? 0.0f : static_cast<float>(normal[k]);
                v[6 + k] = colour ? (*colour)[k] : 0.0f;
            }
            corners.push_back(v);
        }
    }

    // Exports mesh as an image and compares what the importer reads back with the polygons'
    // expected corners and area; colours gives each polygon's colour (all the same when it has
    // one entry).
    void Check(MemoryPolygonMesh& mesh, bool scale, double metresPerUnit,
               const std::vector<Colour>& colours)
    {
        JTUtilMeshExporter exporter(&mesh, scale, &cache, JTUtilMeshExporter::eJTVersion81);
        int length = 0;
        unsigned char* buffer = nullptr;
        ASSERT_TRUE(exporter.Export(length, buffer));
        JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
        JtkEntityPtr<JtkHierarchy> root = importer->importFromMemory(buffer, length);
        JTUtilMeshExporter::DeleteMemory(buffer);
        auto* part = dynamic_cast<JtkPart*>(root.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getUnits(), 5); // metres
        ASSERT_EQ(part->numPolyLODs(), 1);
        std::vector<Triangle> back;
        for (int s = 0; s < part->numPolyShapes(0); ++s)
        {
            JtkShape* shape = nullptr;
            part->getPolyShape(0, s, shape);
            ASSERT_NE(shape, nullptr);
            const std::vector<Triangle> more = Triangles(*shape);
            back.insert(back.end(), more.begin(), more.end());
        }

        std::vector<Vertex> expected;
        std::array<double, 3> expectedArea{0, 0, 0};
        for (unsigned long p = 0; p < mesh.PolygonCount(); ++p)
            ExpectPolygon(mesh, p, scale ? metresPerUnit : 1.0,
                          colours.size() == 1 ? colours[0] : colours.at(p), expected, expectedArea);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        const std::vector<Vertex> corners = Corners(back);
        ASSERT_EQ(corners.size(), expected.size());
        for (size_t v = 0; v < corners.size(); ++v)
            for (size_t k = 0; k < 9; ++k)
                ASSERT_NEAR(corners[v][k], expected[v][k], 1e-6) << "corner " << v << " " << k;
        const std::array<double, 3> area = VectorArea(back);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(area[k], expectedArea[k], 1e-6 * (1.0 + std::fabs(expectedArea[k]))) << k;
    }

    ZYL::ParasolidBridgeRenderStyleCache cache;
};

TEST_F(MeshBytesTest, AColouredGridWithFacetNormals)
{
    MemoryPolygonMesh& mesh = Grid(30, 20, false);
    mesh.AddStyle("grey").SetLengthUnit(ZYL::eUnitMillimeter);
    Check(mesh, true, 0.001, {kGrey});
}

TEST_F(MeshBytesTest, AGridWithItsOwnNormalsAndNoColour)
{
    MemoryPolygonMesh& mesh = Grid(12, 7, true);
    mesh.SetLengthUnit(ZYL::eUnitInch);
    Check(mesh, true, 0.0254, {std::nullopt});
}

TEST_F(MeshBytesTest, MixedPolygonsClockwiseUnscaled)
{
    MemoryPolygonMesh& mesh = Mixed();
    mesh.SetOrientation(ZYL::eMeshOrientationClockwise).AddStyle("red");
    Check(mesh, false, 1.0, {kRed});
}

TEST_F(MeshBytesTest, PolygonStylesPickTheirColours)
{
    MemoryPolygonMesh& mesh = Mixed();
    mesh.SetPolygonStyles(Sets({Ids({"blue"}), Ids({"missing"}), Ids({"red"})}))
        .SetPolygonStyleIndex(0, 0)
        .SetPolygonStyleIndex(2, 2)
        .SetPolygonStyleIndex(3, 1)
        .AddStyle("grey");
    // A mesh without a unit counts as centimetres. Polygon 3 names a style the cache does not
    // know, polygon 4 has two corners: neither has area, so neither is written.
    Check(mesh, true, 0.01, {kBlue, kGrey, kRed, std::nullopt, std::nullopt});
}

TEST_F(MeshBytesTest, AVertexStyleColoursEveryPolygon)
{
    MemoryPolygonMesh& mesh = Grid(5, 4, false);
    mesh.SetVertexStyles(Sets({Ids({"blue"})}))
        .SetPolygonStyles(Sets({Ids({"red"})}))
        .SetPolygonStyleIndex(1, 0);
    Check(mesh, true, 0.01, {kBlue});
}

} // namespace
