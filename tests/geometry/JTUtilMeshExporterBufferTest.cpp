// JTUtilMeshExporter::Export(int&, unsigned char*&): one-part JT images in memory, their
// release, and what the toolkit keeps alive afterwards.
#include "geometry/JTUtilMeshExporter.h"

#include "MeshExporterFixture.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "session/JTUtilOutputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using ZYL::JTUtilMeshExporter;
using ZYL::MemoryPolygonMesh;
using ZYL::ParasolidBridgeEntityColor;
using ZYL::ParasolidBridgeRenderStyleCache;

namespace
{

class MeshBufferTest : public MeshExporterTest
{
protected:
    void SetUp() override
    {
        MeshExporterTest::SetUp();
        cache.Add("green", ParasolidBridgeEntityColor(0.0, 1.0, 0.25));
    }
    MemoryPolygonMesh& ColouredMesh()
    {
        MemoryPolygonMesh& mesh = SquareAndTriangle();
        mesh.AddStyle("green").SetLengthUnit(ZYL::eUnitMillimeter);
        return mesh;
    }
    ParasolidBridgeRenderStyleCache cache;
};

TEST_F(MeshBufferTest, AnImageOfOnePartThatDeleteMemoryGivesBack)
{
    MemoryPolygonMesh& mesh = ColouredMesh();
    JTUtilMeshExporter exporter(&mesh, true, &cache, JTUtilMeshExporter::eJTVersion81);
    const size_t live = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    int length = 0;
    unsigned char* buffer = nullptr;
    ASSERT_TRUE(exporter.Export(length, buffer));
    ASSERT_NE(buffer, nullptr);
    ASSERT_GT(length, 14);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 14), "Version 8.1 JT");
    EXPECT_TRUE(JtkTesting::isOutstanding(buffer));
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), live)
        << "the part and its set died after the write";

    const size_t released = JtkTesting::buffersReleased();
    JTUtilMeshExporter::DeleteMemory(buffer);
    EXPECT_EQ(JtkTesting::buffersReleased(), released + 1);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);
    JTUtilMeshExporter::DeleteMemory(nullptr);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);
}

TEST_F(MeshBufferTest, RepeatedExportsKeepNothingAlive)
{
    MemoryPolygonMesh& mesh = ColouredMesh();
    JTUtilMeshExporter exporter(&mesh, false, &cache, JTUtilMeshExporter::eJTVersion81);
    const size_t live = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    for (int i = 0; i < 4; ++i)
    {
        int length = 0;
        unsigned char* buffer = nullptr;
        ASSERT_TRUE(exporter.Export(length, buffer));
        JTUtilMeshExporter::DeleteMemory(buffer);
        EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), live) << "export " << i;
    }
    EXPECT_EQ(JtkTesting::createCalls("createPart"), 4) << "a new part for every export";
}

TEST_F(MeshBufferTest, ImagesInOneLongSessionLeaveNoToolkitExporterBehind)
{
    // One exporter per image, all in the fixture's one session: each must go with its image.
    const size_t exporters = JtkTesting::liveEntities(JtkEntity::kCADExporter);
    for (int i = 0; i < 20; ++i)
    {
        JTUtilMeshExporter exporter(&ColouredMesh(), true, &cache,
                                    JTUtilMeshExporter::eJTVersion81);
        int length = 0;
        unsigned char* buffer = nullptr;
        ASSERT_TRUE(exporter.Export(length, buffer));
        JTUtilMeshExporter::DeleteMemory(buffer);
    }
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kCADExporter), exporters);
    EXPECT_EQ(JtkTesting::level(), 1);
}

TEST_F(MeshBufferTest, FailuresGiveNoBufferAndLeakNothing)
{
    MemoryPolygonMesh& coloured = ColouredMesh();
    MemoryPolygonMesh& empty = Mesh({0, 0, 0});
    const size_t live = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    auto expectFailure = [&](JTUtilMeshExporter& exporter, const char* what)
    {
        int length = -1;
        unsigned char* buffer = reinterpret_cast<unsigned char*>(&length);
        EXPECT_FALSE(exporter.Export(length, buffer)) << what;
        EXPECT_EQ(length, 0) << what;
        EXPECT_EQ(buffer, nullptr) << what;
        EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), live) << what;
        EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u) << what;
    };

    {
        JTUtilMeshExporter exporter(&empty, false, &cache, JTUtilMeshExporter::eJTVersion81);
        expectFailure(exporter, "no polygons");
    }
    {
        JTUtilMeshExporter exporter(&coloured, false, &cache, JTUtilMeshExporter::eJTVersion95);
        expectFailure(exporter, "a version not written yet");
        EXPECT_TRUE(JtkTesting::hasMessage("JT 9.5"));
    }
    {
        JTUtilMeshExporter exporter(&coloured, false, &cache, JTUtilMeshExporter::eJTVersion81);
        JtkTesting::failCreate("createPart");
        expectFailure(exporter, "no part");
        JtkTesting::stopFailing("createPart");
        JtkTesting::failCreate("createPolygonSet");
        expectFailure(exporter, "no polygon set");
        JtkTesting::stopFailing("createPolygonSet");
        JtkTesting::forceEmptyBuffer(true);
        expectFailure(exporter, "an empty image");
    }
    {
        JTUtilMeshExporter exporter(&coloured, false, &cache,
                                    static_cast<ZYL::JTUtilOutputStream*>(nullptr));
        expectFailure(exporter, "no stream");
    }
}

TEST_F(MeshBufferTest, ACallersStreamIsNotLeftPointingAtTheDeadPart)
{
    MemoryPolygonMesh& mesh = ColouredMesh();
    ZYL::JTUtilOutputStream stream{ZYL::UTF16String()};
    {
        JTUtilMeshExporter exporter(&mesh, false, &cache, &stream);
        int length = 0;
        unsigned char* buffer = nullptr;
        ASSERT_TRUE(exporter.Export(length, buffer));
        JTUtilMeshExporter::DeleteMemory(buffer);
    }
    EXPECT_FALSE(stream.ExportFile()) << "no root left behind";
    EXPECT_EQ(stream.Version(), 19) << "the caller's stream is used as it is";
}

using Vertex = std::array<float, 9>; // position, normal, colour
using Triangle = std::array<Vertex, 3>;

Vertex VertexOf(const JtkShapeSet& s, size_t i)
{
    Vertex v{};
    for (size_t k = 0; k < 3; ++k)
    {
        v[k] = s.vertices[3 * i + k];
        v[3 + k] = s.normals.size() > 3 * i + k ? s.normals[3 * i + k] : 0.0f;
        v[6 + k] = s.colours.size() > 3 * i + k ? s.colours[3 * i + k] : 0.0f;
    }
    return v;
}

// The triangles of a shape's sets, with their winding kept and smallest vertex first, sorted.
std::vector<Triangle> Triangles(const JtkShape& shape)
{
    std::vector<Triangle> out;
    for (const JtkShapeSet& s : shape.sets())
    {
        const size_t n = s.vertices.size() / 3;
        for (size_t j = 0; j + 2 < n; ++j)
        {
            Triangle t;
            if (shape.typeID() == JtkEntity::kTriStripSet)
            {
                const bool odd = j % 2 == 1;
                t = {VertexOf(s, odd ? j + 1 : j), VertexOf(s, odd ? j : j + 1),
                     VertexOf(s, j + 2)};
            }
            else
            {
                t = {VertexOf(s, 0), VertexOf(s, j + 1), VertexOf(s, j + 2)};
            }
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            out.push_back(t);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The distinct corners of a triangle list, sorted.
std::vector<Vertex> Corners(const std::vector<Triangle>& triangles)
{
    std::vector<Vertex> out;
    for (const Triangle& t : triangles)
        out.insert(out.end(), t.begin(), t.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The sum of the triangles' area vectors (half the cross product of two edges).
std::array<double, 3> VectorArea(const std::vector<Triangle>& triangles)
{
    std::array<double, 3> sum{0, 0, 0};
    for (const Triangle& t : triangles)
    {
        const double ax = t[1][0] - t[0][0], ay = t[1][1] - t[0][1], az = t[1][2] - t[0][2];
        const double bx = t[2][0] - t[0][0], by = t[2][1] - t[0][1], bz = t[2][2] - t[0][2];
        sum[0] += 0.5 * (ay * bz - az * by);
        sum[1] += 0.5 * (az * bx - ax * bz);
        sum[2] += 0.5 * (ax * by - ay * bx);
    }
    return sum;
}

TEST_F(MeshBufferTest, TheImporterReadsBackThePartWithTheMeshTriangles)
{
    MemoryPolygonMesh& mesh = ColouredMesh();
    JTUtilMeshExporter exporter(&mesh, true, &cache, JTUtilMeshExporter::eJTVersion81);
    JtkPolygonSet* written = Export(mesh, true, &cache);
    int length = 0;
    unsigned char* buffer = nullptr;
    ASSERT_TRUE(exporter.Export(length, buffer));

    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    JtkEntityPtr<JtkHierarchy> root = importer->importFromMemory(buffer, length);
    JTUtilMeshExporter::DeleteMemory(buffer);
    if (!root && JtkTesting::hasMessage("not available yet"))
        GTEST_SKIP() << "the JT reader is not available yet";
    auto* part = dynamic_cast<JtkPart*>(root.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getUnits(), 5);
    ASSERT_EQ(part->numPolyLODs(), 1);
    ASSERT_EQ(part->numPolyShapes(0), 1);
    JtkShape* shape = nullptr;
    part->getPolyShape(0, 0, shape);
    ASSERT_NE(shape, nullptr);

    // The writer may split a polygon along another diagonal than the polygon set implies, so
    // the comparison is by what the triangles cover: the same corners (with their normals and
    // colours) and the same vector area, which also catches a flipped winding.
    const std::vector<Triangle> expected = Triangles(*written);
    ASSERT_EQ(expected.size(), 3u) << "the square as two triangles, and the triangle";
    const std::vector<Triangle> back = Triangles(*shape);
    ASSERT_EQ(back.size(), expected.size());
    const std::vector<Vertex> expectedCorners = Corners(expected);
    const std::vector<Vertex> backCorners = Corners(back);
    ASSERT_EQ(backCorners.size(), expectedCorners.size());
    for (size_t v = 0; v < backCorners.size(); ++v)
    {
        for (size_t k = 0; k < 9; ++k)
            EXPECT_NEAR(backCorners[v][k], expectedCorners[v][k], 1e-6) << v << " " << k;
    }
    const std::array<double, 3> expectedArea = VectorArea(expected);
    const std::array<double, 3> backArea = VectorArea(back);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(backArea[k], expectedArea[k], 1e-9) << k;
}

} // namespace
