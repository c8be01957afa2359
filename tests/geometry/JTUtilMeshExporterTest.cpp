// JTUtilMeshExporter: host meshes as JT polygon sets.
#include "geometry/JTUtilMeshExporter.h"

#include "MeshExporterFixture.h"
#include "platform/host/GeneralException.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/HostTesting.h"
#include "platform/jtk/JtkEntityFactory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using ZYL::IdSet;
using ZYL::IdSetSet;
using ZYL::JTUtilMeshExporter;
using ZYL::MemoryPolygonMesh;
using ZYL::ParasolidBridgeEntityColor;
using ZYL::ParasolidBridgeRenderStyleCache;

namespace
{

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

std::vector<float> Repeat(std::initializer_list<float> values, int times)
{
    std::vector<float> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), values);
    return out;
}

TEST_F(MeshExporterTest, AMeshWithoutPolygonsGivesNoSet)
{
    MemoryPolygonMesh& mesh = Mesh({0, 0, 0});
    EXPECT_EQ(Export(mesh), nullptr);
}

TEST_F(MeshExporterTest, EachPolygonCarriesItsOwnPositions)
{
    JtkPolygonSet* set = Export(SquareAndTriangle());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->numSets(), 2);
    EXPECT_EQ(set->sets()[0].vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(set->sets()[1].vertices, (std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1, 1}));
    EXPECT_TRUE(set->sets()[1].texCoords.empty());
    EXPECT_EQ(set->sets()[1].flags, 0);
}

TEST_F(MeshExporterTest, PositionsAreScaledToMetresOnRequest)
{
    const struct
    {
        ZYL::UnitTypeEnum unit; // eUnitNone: the mesh gives none
        bool scale;
        double factor;
    } cases[] = {
        {ZYL::eUnitMillimeter, false, 1.0}, {ZYL::eUnitMillimeter, true, 0.001},
        {ZYL::eUnitInch, true, 0.0254},     {ZYL::eUnitMeter, true, 1.0},
        {ZYL::eUnitNone, true, 0.01},
    };
    for (const auto& c : cases)
    {
        MemoryPolygonMesh& mesh = Mesh({1000, -250, 0, 0, 0, 0, 0, 10, 0}).AddPolygon({0, 1, 2});
        if (c.unit != ZYL::eUnitNone)
            mesh.SetLengthUnit(c.unit);
        JtkPolygonSet* set = Export(mesh, c.scale);
        ASSERT_NE(set, nullptr);
        const std::vector<float>& v = set->sets()[0].vertices;
        EXPECT_FLOAT_EQ(v[0], static_cast<float>(1000 * c.factor)) << c.unit << " " << c.scale;
        EXPECT_FLOAT_EQ(v[1], static_cast<float>(-250 * c.factor));
        EXPECT_FLOAT_EQ(v[7], static_cast<float>(10 * c.factor));
        // Normals are not scaled.
        EXPECT_EQ(set->sets()[0].normals, Repeat({0, 0, -1}, 3));
    }
}

TEST_F(MeshExporterTest, GivenNormalsAreTakenAsTheyAreWithTinyComponentsZeroed)
{
    MemoryPolygonMesh& mesh = Mesh({1e-13, 0, 0, 1, 0, 0, 0, 1, 0});
    mesh.SetNormals({0, 0, 2, 1e-13, -1e-12, 3, 0.5, 0.5, 0.5}).AddPolygon({0, 1, 2}, {2, 0, 1});
    JtkPolygonSet* set = Export(mesh);
    ASSERT_NE(set, nullptr);
    const std::vector<float>& n = set->sets()[0].normals;
    EXPECT_EQ(n, (std::vector<float>{0.5f, 0.5f, 0.5f, 0, 0, 2, 0, 0, 3}));
    EXPECT_FALSE(std::signbit(n[4])) << "an exact, positive zero";
    EXPECT_EQ(set->sets()[0].vertices[0], 1e-13f) << "positions keep small values";
    EXPECT_EQ(Bindings(*set), (std::array<int, 3>{1, 0, 0}));
}

TEST_F(MeshExporterTest, PolygonsWithoutNormalsGetTheirFacetNormalByOrientation)
{
    // A quad whose first three vertices span a x b = (0, 0, 4).
    const std::vector<double> xyz = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
    MemoryPolygonMesh& ccw = Mesh(xyz).AddPolygon({0, 1, 2, 3});
    MemoryPolygonMesh& cw = Mesh(xyz).AddPolygon({0, 1, 2, 3});
    cw.SetOrientation(ZYL::eMeshOrientationClockwise);
    EXPECT_EQ(Export(ccw)->sets()[0].normals, Repeat({0, 0, 1}, 4));
    EXPECT_EQ(Export(cw)->sets()[0].normals, Repeat({0, 0, -1}, 4));

    MemoryPolygonMesh& line = Mesh(xyz).AddPolygon({0, 1});
    EXPECT_EQ(Export(line)->sets()[0].normals, Repeat({0, 0, 0}, 2)) << "no facet: zero normal";
}

TEST_F(MeshExporterTest, EveryPolygonAfterTheFirstIsWrittenAsTheFirstWouldBe)
{
    // Each polygon, exported first in a mesh of its own, against the same polygon exported after
    // others in one mesh: what a polygon carries does not depend on where it stands.
    const std::vector<double> xyz = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, 3, 1e-14, 0, 5};
    const std::vector<std::vector<uint32_t>> polygons = {
        {0, 1, 2, 3}, {4, 1, 0}, {0, 1}, {5, 4, 2, 1, 0}, {2, 4, 5}};
    const std::vector<double> normals = {0, 1e-13, 1, 0.6, 0.8, 0};
    const std::vector<std::vector<uint32_t>> normalIndices = {{}, {1, 0, 1}, {}, {}, {0, 0, 1}};
    MemoryPolygonMesh& all = Mesh(xyz);
    all.SetNormals(normals).SetOrientation(ZYL::eMeshOrientationClockwise);
    for (size_t i = 0; i < polygons.size(); ++i)
        all.AddPolygon(polygons[i], normalIndices[i]);
    const JtkEntityPtr<JtkPolygonSet> together(Export(all));
    ASSERT_EQ(together->numSets(), static_cast<int>(polygons.size()));
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        MemoryPolygonMesh& alone = Mesh(xyz);
        alone.SetNormals(normals).SetOrientation(ZYL::eMeshOrientationClockwise);
        alone.AddPolygon(polygons[i], normalIndices[i]);
        const JtkEntityPtr<JtkPolygonSet> single(Export(alone));
        ASSERT_EQ(single->numSets(), 1);
        const JtkShapeSet a = together->set(i);
        const JtkShapeSet b = single->set(0);
        EXPECT_EQ(std::vector<float>(a.vertices), std::vector<float>(b.vertices)) << i;
        EXPECT_EQ(std::vector<float>(a.normals), std::vector<float>(b.normals)) << i;
        EXPECT_EQ(a.colours.size(), b.colours.size()) << i;
    }
    // And on their own terms: the clockwise pentagon faces b x a = (-4, 4, 2e-14), normalised,
    // its tiny z written as zero; the triangle's second corner takes normal 0 with y zeroed.
    const JtkShapeSet pentagon = together->set(3);
    ASSERT_EQ(pentagon.normals.size(), 15u);
    for (size_t j = 0; j < 5; ++j)
    {
        EXPECT_FLOAT_EQ(pentagon.normals[3 * j], -0.70710677f);
        EXPECT_FLOAT_EQ(pentagon.normals[3 * j + 1], 0.70710677f);
        EXPECT_EQ(pentagon.normals[3 * j + 2], 0.0f);
    }
    EXPECT_EQ(std::vector<float>(together->set(1).normals),
              (std::vector<float>{0.6f, 0.8f, 0, 0, 0, 1, 0.6f, 0.8f, 0}));
    EXPECT_EQ(std::vector<float>(together->set(2).normals), Repeat({0, 0, 0}, 2));
}

class MeshColourTest : public MeshExporterTest
{
protected:
    void SetUp() override
    {
        MeshExporterTest::SetUp();
        cache.Add("red", ParasolidBridgeEntityColor(1.0, 0.0, 0.0));
        cache.Add("blue", ParasolidBridgeEntityColor(0.0, 0.25, 0.75));
    }
    ParasolidBridgeRenderStyleCache cache;
};

TEST_F(MeshColourTest, NoCacheNoColours)
{
    MemoryPolygonMesh& mesh = SquareAndTriangle();
    mesh.AddStyle("red");
    JtkPolygonSet* set = Export(mesh, false, nullptr);
    EXPECT_EQ(Bindings(*set), (std::array<int, 3>{1, 0, 0}));
    EXPECT_TRUE(set->sets()[0].colours.empty());
    EXPECT_TRUE(set->sets()[1].colours.empty());
}

TEST_F(MeshColourTest, PolygonStylesColourTheirPolygonsAllOrNothing)
{
    MemoryPolygonMesh& mesh = SquareAndTriangle();
    mesh.SetPolygonStyles(Sets({Ids({"missing", "red"}), Ids({"blue"})}))
        .SetPolygonStyleIndex(0, 0)
        .SetPolygonStyleIndex(1, 1);
    JtkPolygonSet* set = Export(mesh, false, &cache);
    ASSERT_EQ(set->numSets(), 2);
    EXPECT_EQ(Bindings(*set), (std::array<int, 3>{1, 0, 0})) << "fixed by the first polygon";
    EXPECT_TRUE(set->sets()[0].colours.empty()) << "only the first id of a style counts";
    EXPECT_EQ(set->sets()[1].colours, Repeat({0.0f, 0.25f, 0.75f}, 3));
}

TEST_F(MeshColourTest, TheFirstPolygonWrittenFixesTheColourBinding)
{
    MemoryPolygonMesh& mesh = SquareAndTriangle();
    mesh.SetPolygonStyles(Sets({Ids({"red"}), Ids({"missing"})}))
        .SetPolygonStyleIndex(0, 0)
        .SetPolygonStyleIndex(1, 1);
    JtkPolygonSet* set = Export(mesh, false, &cache);
    EXPECT_EQ(Bindings(*set), (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(set->sets()[0].colours, Repeat({1, 0, 0}, 4));
    EXPECT_TRUE(set->sets()[1].colours.empty());

    // With the first polygon skipped, the second decides.
    ZYL::HostSwitchboard::ForceNotSpecified("IPolygonMesh::PolygonAt", mesh.Id(), 0);
    JtkPolygonSet* rest = Export(mesh, false, &cache);
    ASSERT_EQ(rest->numSets(), 1);
    EXPECT_EQ(rest->sets()[0].vertices.size(), 9u);
    EXPECT_EQ(Bindings(*rest), (std::array<int, 3>{1, 0, 0}));
}

TEST_F(MeshColourTest, UnstyledPolygonsTakeTheMeshStyleAndVertexStylesWin)
{
    MemoryPolygonMesh& plain = SquareAndTriangle();
    plain.AddStyle("blue");
    JtkPolygonSet* set = Export(plain, false, &cache);
    EXPECT_EQ(set->sets()[0].colours, Repeat({0.0f, 0.25f, 0.75f}, 4));
    EXPECT_EQ(set->sets()[1].colours, Repeat({0.0f, 0.25f, 0.75f}, 3));

    // A polygon style index past the style sets falls back to the mesh style.
    MemoryPolygonMesh& stray = SquareAndTriangle();
    stray.AddStyle("red")
        .SetPolygonStyles(Sets({Ids({"blue"})}))
        .SetPolygonStyleIndex(0, 0)
        .SetPolygonStyleIndex(1, 5);
    JtkPolygonSet* strayed = Export(stray, false, &cache);
    EXPECT_EQ(strayed->sets()[1].colours, Repeat({1, 0, 0}, 3));

    MemoryPolygonMesh& vertexStyled = SquareAndTriangle();
    vertexStyled.SetPolygonStyles(Sets({Ids({"blue"})}))
        .SetPolygonStyleIndex(0, 0)
        .SetPolygonStyleIndex(1, 0)
        .SetVertexStyles(Sets({Ids({"red"}), Ids({"blue"})}));
    JtkPolygonSet* vertexSet = Export(vertexStyled, false, &cache);
    EXPECT_EQ(vertexSet->sets()[0].colours, Repeat({1, 0, 0}, 4));
    EXPECT_EQ(vertexSet->sets()[1].colours, Repeat({1, 0, 0}, 3));
}

// A polygon that names no mesh vertices.
class IndexlessPolygon : public ZYL::IPolygon
{
public:
    unsigned VertexCount() const override { return 3; }
    const uint32_t* VertexIndices() const override { return nullptr; }
    const uint32_t* NormalIndices() const override { return nullptr; }
};

// A mesh whose polygon 0 has no vertex indices.
class MeshWithIndexlessPolygon : public MemoryPolygonMesh
{
public:
    using MemoryPolygonMesh::MemoryPolygonMesh;
    ZYL::IsValueSpecifiedEnum PolygonAt(unsigned long index,
                                        const ZYL::IPolygon*& polygon) const override
    {
        if (index != 0)
            return MemoryPolygonMesh::PolygonAt(index, polygon);
        polygon = &indexless_;
        return ZYL::eValueSpecified;
    }

private:
    IndexlessPolygon indexless_;
};

TEST_F(MeshExporterTest, APolygonWithoutVertexIndicesIsSkipped)
{
    MeshWithIndexlessPolygon mesh("indexless");
    mesh.SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}).AddPolygon({0, 0, 0}).AddPolygon({0, 1, 2});
    JtkPolygonSet* set = Export(mesh);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->numSets(), 1);
    EXPECT_EQ(set->sets()[0].vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

// A polygon claiming far more corners than any array could hold; only three indices exist.
class OverclaimingPolygon : public ZYL::IPolygon
{
public:
    unsigned VertexCount() const override { return UINT_MAX; }
    const uint32_t* VertexIndices() const override { return indices_; }
    const uint32_t* NormalIndices() const override { return nullptr; }

private:
    uint32_t indices_[3] = {0, 1, 2};
};

class MeshWithOverclaimingPolygon : public MemoryPolygonMesh
{
public:
    using MemoryPolygonMesh::MemoryPolygonMesh;
    ZYL::IsValueSpecifiedEnum PolygonAt(unsigned long index,
                                        const ZYL::IPolygon*& polygon) const override
    {
        if (index != 1)
            return MemoryPolygonMesh::PolygonAt(index, polygon);
        polygon = &overclaiming_;
        return ZYL::eValueSpecified;
    }

private:
    OverclaimingPolygon overclaiming_;
};

TEST_F(MeshExporterTest, APolygonWhoseCornerCountCannotBeRightIsSkippedWithTheHook)
{
    MeshWithOverclaimingPolygon mesh("overclaiming");
    mesh.SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0})
        .AddPolygon({0, 1, 2})
        .AddPolygon({0, 1, 2})
        .AddPolygon({2, 1, 0});
    JtkPolygonSet* set = Export(mesh);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->numSets(), 2);
    EXPECT_EQ(set->sets()[1].vertices, (std::vector<float>{0, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ZYL::testing::AssertCallCount(), 1u);
}

TEST_F(MeshExporterTest, AHostExceptionPartWayLeavesNoSetBehind)
{
    // The host's exception reaches the caller; the set built from the polygons before it must
    // not outlive the call.
    MemoryPolygonMesh& mesh = SquareAndTriangle();
    mesh.AddPolygon({0, 1, 2});
    ZYL::HostSwitchboard::ForceThrow("IPolygonMesh::PolygonAt", "bad polygon", mesh.Id(), 2);
    const size_t sets = JtkTesting::liveEntities(JtkEntity::kPolygonSet);
    JTUtilMeshExporter exporter(&mesh, false, nullptr, nullptr);
    JtkPolygonSet* set = nullptr;
    EXPECT_THROW(exporter.Export(set), ZYL::GeneralException);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kPolygonSet), sets);
}

TEST_F(MeshExporterTest, VersionEnumerationToVersionOption)
{
    const struct
    {
        int value;
        int option;
    } cases[] = {{0, 25}, {1, 23}, {2, 21}, {3, 19}, {7, 19}, {-1, 19}};
    for (const auto& c : cases)
    {
        const auto version = static_cast<JTUtilMeshExporter::JTVersionEnum>(c.value);
        EXPECT_EQ(JTUtilMeshExporter::VersionOption(version), c.option) << c.value;
        MemoryPolygonMesh& mesh = SquareAndTriangle();
        JTUtilMeshExporter exporter(&mesh, false, nullptr, version);
        EXPECT_EQ(JtkTesting::lastExporter()->getOption(JtkCADExporter::kVersionSelector),
                  c.option);
    }
}

} // namespace
