// Topology of the B-rep exporter: bodies to regions, shells and wires; faces, loops and
// coedges; edges and vertices shared by tag; materials; the body box; contained failures.
#include "geometry/JTUtilBodyExporter.h"

#include "BrepFixtures.h"
#include "appearance/JTUtilRenderStyleCache.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/memory/MemoryBrepShapes.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/host/memory/MemoryNurbsCurveData.h"
#include "platform/host/memory/MemoryNurbsSurfaceData.h"
#include "platform/host/memory/MemoryPlaneData.h"
#include "platform/jtk/JtkLayer.h"
#include "platform/jtk/JtkLayerManager.h"

#include <map>

namespace ZYL
{
namespace
{

class BodyExporterTest : public GeometryTest
{
protected:
    void Export(const IBrep* brep)
    {
        JTUtilBodyExporter exporter(registry, brep);
        EXPECT_TRUE(exporter.Export());
    }
    MemoryBrep& Block(const char* id)
    {
        const double min[3] = {0, 0, 0};
        const double max[3] = {1, 2, 3};
        return MemoryBrepShapes::Block(model.AddBrep(id), min, max);
    }

    MemoryModel model;
    JTUtilHelper registry;
};

TEST_F(BodyExporterTest, NullBrepOrBrepWithoutBodyRegistersNothing)
{
    Export(nullptr);
    MemoryBrep& block = Block("block");
    HostSwitchboard::Force("IBrep::BodyData", 1, "block");
    Export(&block);
    EXPECT_TRUE(Registered(registry, "block").empty());
    JTBoundingBox3d box;
    EXPECT_FALSE(registry.FindBoundingBox("block", box));
    EXPECT_EQ(JtkTesting::createCalls("createRegion"), 0);
}

TEST_F(BodyExporterTest, BlockSharesTwelveEdgesAndEightVerticesBetweenItsSixFaces)
{
    Export(&Block("block"));
    const std::vector<JtkEntity*> entities = Registered(registry, "block");
    ASSERT_EQ(entities.size(), 1u);
    ASSERT_TRUE(entities[0]->isOfType(JtkEntity::kRegion));
    ASSERT_EQ(static_cast<JtkRegion*>(entities[0])->numShells(), 1);
    const std::vector<JtkFace*> faces = AllFaces(entities);
    ASSERT_EQ(faces.size(), 6u);

    std::map<JtkEdge*, std::vector<int>> senses;
    std::set<JtkVertex*> vertices;
    for (const JtkFace* face : faces)
    {
        ASSERT_EQ(face->numLoops(), 1);
        EXPECT_EQ(face->getLoop(0)->getKind(), 1);
        EXPECT_TRUE(face->isReversedSet());
        EXPECT_EQ(face->getReversed(), 0);
        ASSERT_NE(face->getSurface(), nullptr);
        EXPECT_EQ(face->getSurface()->getControlPoints().size(), 12u);
        EXPECT_EQ(face->getMaterial(), nullptr);
        for (const JtkCoedge* coedge : CoedgesOf(face->getLoop(0)))
        {
            senses[coedge->getEdge()].push_back(coedge->getSense());
            ASSERT_NE(coedge->getUVCurve(), nullptr);
            EXPECT_EQ(coedge->getUVCurve()->getDoublesPerPoint(), 2);
        }
    }
    ASSERT_EQ(senses.size(), 12u);
    for (const auto& [edge, uses] : senses)
    {
        ASSERT_EQ(uses.size(), 2u);
        EXPECT_EQ(uses[0] + uses[1], 0); // one along, one against the edge
        vertices.insert(edge->getStartVertex());
        vertices.insert(edge->getEndVertex());
        // Straight host curves have no NURBS form: the edge carries the segment between its
        // vertices instead.
        const JtkXYZCurve* curve = edge->getCurve();
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->getDegree(), 1);
        EXPECT_EQ(curve->getKnots(), Doubles({0, 0, 1, 1}));
        std::vector<double> ends = PointOf(edge->getStartVertex());
        const std::vector<double> end = PointOf(edge->getEndVertex());
        ends.insert(ends.end(), end.begin(), end.end());
        EXPECT_EQ(curve->getControlPoints(), ends);
    }
    EXPECT_EQ(vertices.size(), 8u);
    for (const JtkVertex* vertex : vertices)
        EXPECT_EQ(vertex->numEdges(), 3);

    JTBoundingBox3d box;
    ASSERT_TRUE(registry.FindBoundingBox("block", box));
    EXPECT_EQ(Doubles({box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]}),
              Doubles({0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST_F(BodyExporterTest, SheetBodyGivesOneRegionPerShell)
{
    Export(&MemoryBrepShapes::TwoSheets(model.AddBrep("sheets")));
    const std::vector<JtkEntity*> entities = Registered(registry, "sheets");
    ASSERT_EQ(entities.size(), 2u);
    for (JtkEntity* entity : entities)
    {
        ASSERT_TRUE(entity->isOfType(JtkEntity::kRegion));
        auto* region = static_cast<JtkRegion*>(entity);
        ASSERT_EQ(region->numShells(), 1);
        EXPECT_EQ(region->getShell(0)->numFaces(), 1);
    }
}

// Body and fallback types decide how the two-shell body goes: as a solid (one region with
// both shells), a sheet (a region per shell) or a wire (it has no wire edges: nothing).
struct KindCase
{
    int bodyType;
    int fallbackType;
    size_t regions;
    int shellsInFirst;
};

class BodyKindTest : public BodyExporterTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(BodyKindTest, DecidesRegionsPerLumpOrPerShell)
{
    const KindCase& c = GetParam();
    MemoryBrep& brep = MemoryBrepShapes::TwoSheets(model.AddBrep("body"));
    brep.SetBodyType(c.bodyType, c.fallbackType);
    Export(&brep);
    const std::vector<JtkEntity*> entities = Registered(registry, "body");
    ASSERT_EQ(entities.size(), c.regions);
    if (c.regions > 0)
    {
        EXPECT_EQ(static_cast<JtkRegion*>(entities[0])->numShells(), c.shellsInFirst);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BodyKindTest,
                         ::testing::Values(KindCase{0, 2, 1, 2}, KindCase{1, 3, 2, 1},
                                           KindCase{0, 4, 0, 0}, KindCase{1, 9, 1, 2},
                                           KindCase{2, 3, 1, 2}, KindCase{3, 2, 2, 1},
                                           KindCase{4, 2, 2, 1}, KindCase{5, 2, 0, 0},
                                           KindCase{6, 2, 0, 0}, KindCase{7, 3, 1, 2}));

TEST_F(BodyExporterTest, WireBodyGivesOneWirePerEdgeAndItsBox)
{
    Export(&MemoryBrepShapes::Wire(model.AddBrep("wire"), {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2}));
    const std::vector<JtkEntity*> entities = Registered(registry, "wire");
    ASSERT_EQ(entities.size(), 3u);
    const double expected[3][6] = {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 2}};
    for (size_t k = 0; k < 3; ++k)
    {
        ASSERT_TRUE(entities[k]->isOfType(JtkEntity::kWire));
        auto* wire = static_cast<JtkWire*>(entities[k]);
        ASSERT_EQ(wire->numCurves(), 1);
        auto* curve = static_cast<JtkXYZCurve*>(wire->getCurve(0));
        ASSERT_TRUE(curve->isOfType(JtkEntity::kXYZCurve));
        EXPECT_EQ(curve->getControlPoints(), std::vector<double>(expected[k], expected[k] + 6));
    }
    EXPECT_EQ(JtkTesting::createCalls("createEdge"), 0);
    EXPECT_EQ(JtkTesting::createCalls("createVertex"), 0);
    JTBoundingBox3d box;
    ASSERT_TRUE(registry.FindBoundingBox("wire", box));
    EXPECT_EQ(Doubles({box.max[0], box.max[1], box.max[2]}), Doubles({1, 1, 2}));
}

TEST_F(BodyExporterTest, ReversedEdgeRunsItsConvertedCurveTheOtherWay)
{
    MemoryBrep& brep = model.AddBrep("wire");
    brep.SetBodyType(5);
    MemoryBodyData& body = brep.Body();
    MemoryVertexData& a = body.AddVertex(0, 0, 0);
    MemoryVertexData& b = body.AddVertex(2, 0, 0);
    NurbsCurveForm form;
    form.degree = 2;
    form.knots = {0, 0, 0, 0.25, 1, 1, 1};
    form.points = {2, 0, 0, 1.5, 1, 0, 0.5, 1, 0, 0, 0, 0}; // runs from b to a
    body.AddWireEdge(body.AddEdge(&a, &b, std::make_unique<MemoryNurbsCurveData>(form), true));
    Export(&brep);
    const std::vector<JtkEntity*> entities = Registered(registry, "wire");
    ASSERT_EQ(entities.size(), 1u);
    auto* curve = static_cast<JtkXYZCurve*>(static_cast<JtkWire*>(entities[0])->getCurve(0));
    EXPECT_EQ(curve->getReversals(), 1);
    EXPECT_EQ(curve->getControlPoints(), Doubles({0, 0, 0, 0.5, 1, 0, 1.5, 1, 0, 2, 0, 0}));
    EXPECT_EQ(curve->getKnots(), Doubles({0, 0, 0, 0.75, 1, 1, 1}));
}

TEST_F(BodyExporterTest, SphereWithoutVerticesRegistersItsRegionButNoBox)
{
    Export(&MemoryBrepShapes::Sphere(model.AddBrep("sphere"), 2));
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "sphere"));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->numLoops(), 0);
    const JtkNURBSSurface* surface = faces[0]->getSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getDoublesPerPoint(), 4);
    EXPECT_EQ(surface->getNumUControlPoints(), 9);
    EXPECT_EQ(surface->getNumVControlPoints(), 5);
    JTBoundingBox3d box;
    EXPECT_FALSE(registry.FindBoundingBox("sphere", box));
}

TEST_F(BodyExporterTest, FaceOnASurfaceWithoutNurbsFormIsLeftOutOfItsShell)
{
    MemoryBrep& brep = model.AddBrep("body");
    MemoryShellData& shell = brep.Body().AddLump().AddShell();
    const double o[3] = {0, 0, 0};
    const double x[3] = {1, 0, 0};
    const double y[3] = {0, 1, 0};
    const double xy[3] = {1, 1, 0};
    shell.AddFace(
        std::make_unique<MemoryPlaneData>(o, x, y, ParameterBox(Interval(0, 1), Interval(0, 1))));
    shell.AddFace(
        std::make_unique<MemoryNurbsSurfaceData>(MemoryNurbsSurfaceData::Bilinear(o, x, y, xy)));
    Export(&brep);
    EXPECT_EQ(AllFaces(Registered(registry, "body")).size(), 1u);
    EXPECT_EQ(testing::AssertCallCount(), 1u);
}

TEST_F(BodyExporterTest, FaceWithAHoleHasAnOuterLoopAndAnInnerLoop)
{
    Export(&MemoryBrepShapes::FaceWithHole(model.AddBrep("plate"), 4, 1, 5));
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "plate"));
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0]->numLoops(), 2);
    EXPECT_EQ(faces[0]->getLoop(0)->getKind(), 1);
    EXPECT_EQ(faces[0]->getLoop(1)->getKind(), 2);
    EXPECT_EQ(faces[0]->getLoop(0)->numCoedges(), 4);
    EXPECT_EQ(faces[0]->getLoop(1)->numCoedges(), 4);
    // Without p-curves, the UV curves run between the x, y of the coedges' vertices: the hole
    // goes round the other way.
    const std::vector<JtkCoedge*> hole = CoedgesOf(faces[0]->getLoop(1));
    EXPECT_EQ(hole[0]->getUVCurve()->getControlPoints(), Doubles({-1, -1, -1, 1}));
    EXPECT_EQ(hole[1]->getUVCurve()->getControlPoints(), Doubles({-1, 1, 1, 1}));
}

TEST_F(BodyExporterTest, CoedgeWithoutPCurveRunsBetweenTheXYOfItsVertices)
{
    // Without p-curves every coedge of the block gets the straight stand-in between the x and
    // y coordinates of its ends, taken in the coedge's own direction.
    HostSwitchboard::ForceFailure("ICoEdgeData::PCurve");
    Export(&Block("block"));
    const std::vector<JtkCoedge*> coedges = AllCoedges(AllFaces(Registered(registry, "block")));
    ASSERT_EQ(coedges.size(), 24u);
    int reversed = 0;
    for (const JtkCoedge* coedge : coedges)
    {
        const JtkEdge* edge = coedge->getEdge();
        std::vector<double> from = PointOf(edge->getStartVertex());
        std::vector<double> to = PointOf(edge->getEndVertex());
        if (coedge->getSense() == -1)
        {
            std::swap(from, to);
            ++reversed;
        }
        const JtkUVCurve* uv = coedge->getUVCurve();
        ASSERT_NE(uv, nullptr);
        EXPECT_EQ(uv->getKnots(), Doubles({0, 0, 1, 1}));
        EXPECT_EQ(uv->getControlPoints(), Doubles({from[0], from[1], to[0], to[1]}));
    }
    EXPECT_EQ(reversed, 12);
}

TEST_F(BodyExporterTest, FacesTakeTheirOwnStylesMaterialElseTheBodys)
{
    MemoryRenderStyle& red = model.AddStyle("red", Color(255, 0, 0));
    MemoryRenderStyle& blue = model.AddStyle("blue", Color(0, 0, 255));
    registry.RenderStyleCache().AddRenderStyle(&red);
    registry.RenderStyleCache().AddRenderStyle(&blue);
    MemoryBrep& block = Block("block");
    block.AddStyle("red").SetFaceStyles("face3", MakeIdSet({"blue"}));
    Export(&block);
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "block"));
    ASSERT_EQ(faces.size(), 6u);
    JtkMaterial* redMaterial = registry.RenderStyleCache().GetMaterial(UTF8String("red"));
    JtkMaterial* blueMaterial = registry.RenderStyleCache().GetMaterial(UTF8String("blue"));
    ASSERT_NE(redMaterial, nullptr);
    for (size_t f = 0; f < faces.size(); ++f)
        EXPECT_EQ(faces[f]->getMaterial(), f == 3 ? blueMaterial : redMaterial) << f;
}

TEST_F(BodyExporterTest, FailuresDropTheSmallestItemAndTheRestGoesOn)
{
    // A loop whose kind cannot be read is left out of its face; a face whose surface fails is
    // left out of its shell.
    HostSwitchboard::ForceFailure("ILoopData::IsOuter", "loop0");
    HostSwitchboard::ForceFailure("IFaceData::Surface", "face5");
    Export(&Block("block"));
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "block"));
    ASSERT_EQ(faces.size(), 5u);
    EXPECT_EQ(faces[0]->numLoops(), 0);
    EXPECT_EQ(faces[1]->numLoops(), 1);
    EXPECT_EQ(testing::AssertCallCount(), 2u);
}

TEST_F(BodyExporterTest, AnEdgeThatFailsIsTriedAgainByItsNextCoedge)
{
    // The curve of edge0 (from corner 0 to corner 2) cannot be read. The bottom face meets it
    // first and loses its loop; the edge is not recorded, so the left face tries it again and
    // loses its loop as well. The other faces and the other eleven edges are unharmed.
    HostSwitchboard::ForceFailure("IEdgeData::Curve", "edge0");
    Export(&Block("block"));
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "block"));
    ASSERT_EQ(faces.size(), 6u);
    std::vector<int> loops;
    for (const JtkFace* face : faces)
        loops.push_back(face->numLoops());
    EXPECT_EQ(loops, (std::vector<int>{0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(JtkTesting::createCalls("createEdge"), 11 + 2);
    EXPECT_EQ(testing::AssertCallCount(), 2u);
}

TEST_F(BodyExporterTest, RegionsGoOnTheLayerOfTheirBody)
{
    registry.MapObjectsToLayer(&model.AddLayer("layer", -7).AddObject("sheets"));
    Export(&MemoryBrepShapes::TwoSheets(model.AddBrep("sheets")));
    JtkLayer* layer = nullptr;
    ASSERT_EQ(JtkEntityFactory::getLayerManager()->findLayer(7, layer), 1);
    ASSERT_NE(layer, nullptr);
    const std::vector<JtkEntity*> regions = Registered(registry, "sheets");
    ASSERT_EQ(layer->numEntities(), 2);
    EXPECT_EQ(layer->getEntity(0), regions[0]);
    EXPECT_EQ(layer->getEntity(1), regions[1]);
}

TEST_F(BodyExporterTest, ExportWalksTheTopologyReadBeforeIt)
{
    // The constructor reads the whole topology; from then on no list is asked of the host.
    MemoryBrep& block = Block("block");
    JTUtilBodyExporter exporter(registry, &block);
    const char* lists[] = {"IBodyData::LumpCount",   "IBodyData::LumpAt",
                           "ILumpData::ShellCount",  "ILumpData::ShellAt",
                           "IShellData::FaceCount",  "IShellData::FaceAt",
                           "IFaceData::LoopCount",   "IFaceData::LoopAt",
                           "ILoopData::CoEdgeCount", "ILoopData::CoEdgeAt"};
    for (const char* query : lists)
        HostSwitchboard::ForceFailure(query);
    EXPECT_TRUE(exporter.Export());
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "block"));
    EXPECT_EQ(faces.size(), 6u);
    EXPECT_EQ(AllCoedges(faces).size(), 24u);
    for (const char* query : lists)
        EXPECT_EQ(HostSwitchboard::FiredCount(query), 0u) << query;
}

TEST_F(BodyExporterTest, VertexWhosePositionCannotBeReadStaysOutOfTheBox)
{
    // The last vertex of the wire, (1, 1, 2), cannot be read: the box ends at the others, and
    // the last edge, a straight whose stand-in needs both ends, gives no wire.
    MemoryBrep& wire =
        MemoryBrepShapes::Wire(model.AddBrep("wire"), {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2});
    HostSwitchboard::ForceFailure("IVertexData::Position", "vertex3");
    Export(&wire);
    EXPECT_EQ(Registered(registry, "wire").size(), 2u);
    JTBoundingBox3d box;
    ASSERT_TRUE(registry.FindBoundingBox("wire", box));
    EXPECT_EQ(Doubles({box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]}),
              Doubles({0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(testing::AssertCallCount(), 1u);
}

TEST_F(BodyExporterTest, FaceWhoseDataIdCannotBeReadTakesTheBodysMaterial)
{
    // Without its data id a face cannot be looked up among the sub-entity styles; it is not
    // matched by some other entry, and it goes with the body's material.
    MemoryRenderStyle& red = model.AddStyle("red", Color(255, 0, 0));
    MemoryRenderStyle& blue = model.AddStyle("blue", Color(0, 0, 255));
    registry.RenderStyleCache().AddRenderStyle(&red);
    registry.RenderStyleCache().AddRenderStyle(&blue);
    MemoryBrep& block = Block("block");
    block.AddStyle("red").SetFaceStyles("", MakeIdSet({"blue"}));
    HostSwitchboard::ForceFailure("IBaseData::DataId", "face3");
    Export(&block);
    const std::vector<JtkFace*> faces = AllFaces(Registered(registry, "block"));
    ASSERT_EQ(faces.size(), 6u);
    JtkMaterial* redMaterial = registry.RenderStyleCache().GetMaterial(UTF8String("red"));
    ASSERT_NE(redMaterial, nullptr);
    EXPECT_EQ(faces[3]->getMaterial(), redMaterial);
}

TEST_F(BodyExporterTest, ASecondExportMakesNothingNew)
{
    MemoryBrep& block = Block("block");
    JTUtilBodyExporter exporter(registry, &block);
    EXPECT_TRUE(exporter.Export());
    const int faces = JtkTesting::createCalls("createFace");
    EXPECT_TRUE(exporter.Export());
    EXPECT_EQ(JtkTesting::createCalls("createFace"), faces);
}

struct LeftoverCase
{
    const char* label;
    const char* refused;   // a toolkit creation refused from its call...
    int fromCall;          // ...number fromCall on, or
    const char* hostQuery; // a host query that fails for...
    const char* objectId;  // ...this object
};

class BodyLeftoverTest : public BodyExporterTest, public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P(BodyLeftoverTest, WhatFailsPartWayGoesAwayWithTheRegistry)
{
    // Each case drops an item after some of its entities were made: a face whose surface is
    // refused after its loops were built, a loop whose kind cannot be read after its coedges,
    // an edge whose curve fails after its vertices, a vertex without point, a coedge without UV
    // curve. Once exporter and registry are gone, nothing of the body may still be alive.
    const LeftoverCase& c = GetParam();
    const size_t before = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    if (c.refused != nullptr)
        JtkTesting::failCreate(c.refused, c.fromCall);
    if (c.hostQuery != nullptr)
        HostSwitchboard::ForceFailure(c.hostQuery, c.objectId);
    {
        JTUtilHelper scoped;
        JTUtilBodyExporter exporter(scoped, &Block("block"));
        EXPECT_TRUE(exporter.Export());
        EXPECT_GT(testing::AssertCallCount(), 0u);
    }
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), before);
}

INSTANTIATE_TEST_SUITE_P(
    PartlyBuilt, BodyLeftoverTest,
    ::testing::Values(LeftoverCase{"RefusedSurface", "createNURBSSurface", 6, nullptr, nullptr},
                      LeftoverCase{"LoopKind", nullptr, 0, "ILoopData::IsOuter", "loop2"},
                      LeftoverCase{"EdgeCurve", nullptr, 0, "IEdgeData::Curve", "edge0"},
                      LeftoverCase{"VertexPoint", "createPoint", 5, nullptr, nullptr},
                      LeftoverCase{"UVCurve", "createUVCurve", 20, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return info.param.label; });

TEST_F(BodyExporterTest, VerticesListOnlyTheEdgesTheirCoedgesUse)
{
    // The curve of edge0 fails after both its vertices were exported: the two attempts at it
    // must not stay on the edge lists of corners 0 and 2.
    HostSwitchboard::ForceFailure("IEdgeData::Curve", "edge0");
    Export(&Block("block"));
    std::set<const JtkEdge*> used;
    std::set<const JtkVertex*> vertices;
    for (const JtkCoedge* coedge : AllCoedges(AllFaces(Registered(registry, "block"))))
    {
        used.insert(coedge->getEdge());
        vertices.insert(coedge->getEdge()->getStartVertex());
        vertices.insert(coedge->getEdge()->getEndVertex());
    }
    ASSERT_EQ(used.size(), 11u);
    ASSERT_EQ(vertices.size(), 8u);
    int listed = 0;
    for (const JtkVertex* vertex : vertices)
        for (int e = 0; e < vertex->numEdges(); ++e, ++listed)
            EXPECT_EQ(used.count(vertex->getEdge(e)), 1u);
    EXPECT_EQ(listed, 2 * 11);
}

} // namespace
} // namespace ZYL
