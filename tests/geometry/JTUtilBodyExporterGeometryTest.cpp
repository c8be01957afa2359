// Geometry of the B-rep exporter: surface control points in u-fastest order with weights
// folded in, p-curves, and the coedges that close a loop where it passes a singular point.
#include "geometry/JTUtilBodyExporter.h"

#include "BrepFixtures.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/memory/MemoryBrepShapes.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/host/memory/MemoryNurbsCurveData.h"
#include "platform/host/memory/MemoryNurbsSurfaceData.h"

#include <algorithm>
#include <iterator>

namespace ZYL
{
namespace
{

class BodyGeometryTest : public GeometryTest
{
protected:
    std::vector<JtkFace*> ExportFaces(const IBrep& brep)
    {
        JTUtilBodyExporter exporter(registry, &brep);
        EXPECT_TRUE(exporter.Export());
        return AllFaces(Registered(registry, brep.Id().c_str()));
    }
    // A body of one face on surface, without loops.
    MemoryBrep& SingleFace(NurbsSurfaceForm surface)
    {
        MemoryBrep& brep = model.AddBrep("face");
        brep.Body().AddLump().AddShell().AddFace(
            std::make_unique<MemoryNurbsSurfaceData>(std::move(surface)));
        return brep;
    }

    MemoryModel model;
    JTUtilHelper registry;
};

// A p-curve of one Bezier piece through (u, v, weight) triples.
std::unique_ptr<INurbsCurveData> UVCurve(std::vector<double> uvw)
{
    NurbsCurveForm form;
    const size_t n = uvw.size() / 3;
    form.degree = static_cast<int>(n) - 1;
    for (size_t i = 0; i < n; ++i)
    {
        form.points.insert(form.points.end(), {uvw[3 * i], uvw[3 * i + 1], 0.0});
        form.weights.push_back(uvw[3 * i + 2]);
    }
    const bool rational =
        std::any_of(form.weights.begin(), form.weights.end(), [](double w) { return w != 1.0; });
    if (!rational)
        form.weights.clear();
    // One Bezier piece: degree + 1 control points on knots 0 ... 0, 1 ... 1.
    form.knots.assign(n, 0.0);
    form.knots.resize(2 * n, 1.0);
    return std::make_unique<MemoryNurbsCurveData>(form);
}

TEST_F(BodyGeometryTest, BicubicPatchGoesWithUFastestAndItsKnots)
{
    NurbsSurfaceForm form;
    form.uDegree = 3;
    form.vDegree = 3;
    form.uCount = 4;
    form.vCount = 4;
    form.uKnots = {0, 0, 0, 0, 1, 1, 1, 1};
    form.vKnots = {0, 0, 0, 0, 2, 2, 2, 2};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            form.points.insert(form.points.end(), {double(i), double(j), 10.0 * i + j});
    const std::vector<JtkFace*> faces = ExportFaces(SingleFace(form));
    ASSERT_EQ(faces.size(), 1u);
    const JtkNURBSSurface* surface = faces[0]->getSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getUDegree(), 3);
    EXPECT_EQ(surface->getNumVControlPoints(), 4);
    EXPECT_EQ(surface->getUKnots(), form.uKnots);
    EXPECT_EQ(surface->getVKnots(), form.vKnots);
    EXPECT_EQ(surface->getDoublesPerPoint(), 3);
    const std::vector<double>& points = surface->getControlPoints();
    ASSERT_EQ(points.size(), 48u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const size_t at = static_cast<size_t>((j * 4 + i) * 3);
            EXPECT_EQ(Doubles({points[at], points[at + 1], points[at + 2]}),
                      Doubles({double(i), double(j), 10.0 * i + j}));
        }
    EXPECT_TRUE(surface->isPeriodicSet());
    EXPECT_EQ(surface->getPeriodic(), 0);
}

TEST_F(BodyGeometryTest, RationalSurfaceFoldsTheWeightIntoItsPoint)
{
    const double p00[3] = {0, 0, 0};
    const double p10[3] = {1, 0, 0};
    const double p01[3] = {0, 1, 0};
    const double p11[3] = {2, 4, 6};
    NurbsSurfaceForm form = MemoryNurbsSurfaceData::Bilinear(p00, p10, p01, p11);
    form.weights = {1, 1, 1, 0.5};
    const std::vector<JtkFace*> faces = ExportFaces(SingleFace(form));
    ASSERT_EQ(faces.size(), 1u);
    const std::vector<double>& points = faces[0]->getSurface()->getControlPoints();
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(Doubles({points[12], points[13], points[14], points[15]}), Doubles({1, 2, 3, 0.5}));
    EXPECT_EQ(Doubles({points[4], points[5], points[6], points[7]}), Doubles({1, 0, 0, 1}));
}

// A non-rational surface whose host still hands out weights other than 1.
class WeightedButNotRational : public MemoryNurbsSurfaceData
{
public:
    using MemoryNurbsSurfaceData::MemoryNurbsSurfaceData;
    DataReturnCodeEnum IsRational(bool& rational) const override
    {
        rational = false;
        return eDataSuccess;
    }
};

TEST_F(BodyGeometryTest, NonRationalSurfaceIgnoresTheWeightsItsHostGives)
{
    const double p00[3] = {0, 0, 0};
    const double p10[3] = {1, 0, 0};
    const double p01[3] = {0, 1, 0};
    const double p11[3] = {2, 4, 6};
    NurbsSurfaceForm form = MemoryNurbsSurfaceData::Bilinear(p00, p10, p01, p11);
    form.weights = {1, 1, 1, 0.5};
    MemoryBrep& brep = model.AddBrep("face");
    brep.Body().AddLump().AddShell().AddFace(std::make_unique<WeightedButNotRational>(form));
    const std::vector<JtkFace*> faces = ExportFaces(brep);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->getSurface()->getDoublesPerPoint(), 3);
    EXPECT_EQ(faces[0]->getSurface()->getControlPoints(), form.points);
}

TEST_F(BodyGeometryTest, SurfaceReadsStopAtTheFirstFailureInTheirOrder)
{
    // With two reads failing, only the earlier one is asked; the face is left out of its shell
    // each time.
    const char* reads[] = {"INurbsSurfaceData::UDegree",
                           "INurbsSurfaceData::VDegree",
                           "INurbsSurfaceData::UControlPointCount",
                           "INurbsSurfaceData::VControlPointCount",
                           "INurbsSurfaceData::IsRational",
                           "INurbsSurfaceData::UKnotCount",
                           "INurbsSurfaceData::VKnotCount",
                           "INurbsSurfaceData::UKnotAt",
                           "INurbsSurfaceData::VKnotAt",
                           "INurbsSurfaceData::ControlPointAt"};
    const double p00[3] = {0, 0, 0};
    const double p10[3] = {1, 0, 0};
    const double p01[3] = {0, 1, 0};
    const double p11[3] = {1, 1, 0};
    MemoryBrep& brep = SingleFace(MemoryNurbsSurfaceData::Bilinear(p00, p10, p01, p11));
    for (size_t k = 0; k + 1 < std::size(reads); ++k)
    {
        HostSwitchboard::Reset();
        HostSwitchboard::ForceFailure(reads[k]);
        HostSwitchboard::ForceFailure(reads[k + 1]);
        JTUtilHelper run;
        JTUtilBodyExporter exporter(run, &brep);
        EXPECT_TRUE(exporter.Export());
        EXPECT_TRUE(AllFaces(Registered(run, "face")).empty()) << reads[k];
        EXPECT_EQ(HostSwitchboard::FiredCount(reads[k]), 1u) << reads[k];
        EXPECT_EQ(HostSwitchboard::FiredCount(reads[k + 1]), 0u) << reads[k + 1];
    }
}

// How the cone's side loop goes when a query of the singular-point search fails: a side whose
// test fails, or a box that cannot be read, counts no singular point and the loop is left as
// it is; a surface that cannot be evaluated still has its singular side, but no closing
// coedge can be made, so the coedge after the gap is left out.
struct SingularQueryCase
{
    const char* label;
    const char* query;
    int coedges;
    unsigned long asserts;
};

class SingularQueryTest : public BodyGeometryTest,
                          public ::testing::WithParamInterface<SingularQueryCase>
{
};

TEST_P(SingularQueryTest, DecidesWhetherTheApexIsBridged)
{
    const SingularQueryCase& c = GetParam();
    HostSwitchboard::ForceFailure(c.query);
    const std::vector<JtkFace*> faces =
        ExportFaces(MemoryBrepShapes::Cone(model.AddBrep("cone"), 2, 5));
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(faces[0]->numLoops(), 1);
    EXPECT_EQ(faces[0]->getLoop(0)->numCoedges(), c.coedges);
    EXPECT_EQ(testing::AssertCallCount(), c.asserts);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SingularQueryTest,
    ::testing::Values(SingularQueryCase{"SideTest", "ISurfaceData::IsSideDegenerate", 3, 0},
                      SingularQueryCase{"ParameterBox", "ISurfaceData::ParameterRange", 3, 0},
                      SingularQueryCase{"Evaluation", "ISurfaceData::Evaluate", 2, 1}),
    [](const ::testing::TestParamInfo<SingularQueryCase>& info) { return info.param.label; });

TEST_F(BodyGeometryTest, ConeSkipsItsApexLoopAndClosesItsLoopAtTheApex)
{
    const std::vector<JtkFace*> faces =
        ExportFaces(MemoryBrepShapes::Cone(model.AddBrep("cone"), 2, 5));
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(faces[0]->numLoops(), 1); // the vertex loop at the apex gives none
    const std::vector<JtkCoedge*> side = CoedgesOf(faces[0]->getLoop(0));
    ASSERT_EQ(side.size(), 4u); // base circle, seam up, closing coedge, seam down
    EXPECT_EQ(side[1]->getEdge(), side[3]->getEdge());
    EXPECT_EQ(side[1]->getSense(), 1);
    EXPECT_EQ(side[3]->getSense(), -1);

    const JtkCoedge* closing = side[2];
    EXPECT_EQ(closing->getSense(), 1);
    const JtkEdge* edge = closing->getEdge();
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getStartVertex(), nullptr);
    EXPECT_EQ(edge->getEndVertex(), nullptr);
    EXPECT_EQ(edge->getCurve()->getControlPoints(), Doubles({0, 0, 5, 0, 0, 5}));
    EXPECT_EQ(edge->getCurve()->getKnots(), Doubles({0, 0, 1, 1}));
    EXPECT_EQ(closing->getUVCurve()->getControlPoints(), Doubles({1, 1, 0, 1}));

    // The base disc has no singular point: its one circle coedge stays alone, on the same
    // edge as the side's base coedge, run the other way.
    ASSERT_EQ(faces[1]->numLoops(), 1);
    const std::vector<JtkCoedge*> base = CoedgesOf(faces[1]->getLoop(0));
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0]->getEdge(), side[0]->getEdge());
    EXPECT_EQ(base[0]->getSense(), -1);
    EXPECT_EQ(base[0]->getUVCurve()->getDoublesPerPoint(), 3);
    EXPECT_EQ(testing::AssertCallCount(), 0u);
}

TEST_F(BodyGeometryTest, ACoedgeWhoseClosingCoedgeCannotBeMadeIsLeftOut)
{
    // The side loop's edges take the first two XYZ curves; the third, the closing coedge's
    // degenerate curve, is refused.
    JtkTesting::failCreate("createXYZCurve", 3);
    const std::vector<JtkFace*> faces =
        ExportFaces(MemoryBrepShapes::Cone(model.AddBrep("cone"), 2, 5));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0]->getLoop(0)->numCoedges(), 2);
    EXPECT_EQ(testing::AssertCallCount(), 1u);
}

TEST_F(BodyGeometryTest, AClosingCoedgeThatCannotBeMadeLeavesNothingBehind)
{
    // The coedge and edge made for the closing coedge before its curve was refused go, and
    // with the registry the rest of the cone.
    const size_t before = JtkTesting::liveEntities(JtkEntity::kRefCounted);
    JtkTesting::failCreate("createXYZCurve", 3);
    {
        JTUtilHelper scoped;
        JTUtilBodyExporter exporter(scoped, &MemoryBrepShapes::Cone(model.AddBrep("cone"), 2, 5));
        EXPECT_TRUE(exporter.Export());
    }
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kRefCounted), before);
}

// A triangle whose v = 1 side collapses to its apex C: A (0, 0) to B (1, 0) to C (1, 1), then
// from C, starting at (startU, 1), back to A. The p-curve from B to C is rational.
MemoryBrep& Triangle(MemoryModel& model, double startU, std::unique_ptr<INurbsCurveData> first)
{
    MemoryBrep& brep = model.AddBrep("triangle");
    MemoryBodyData& body = brep.Body();
    const double a[3] = {0, 0, 0};
    const double b[3] = {1, 0, 0};
    const double c[3] = {0.5, 1, 0};
    MemoryVertexData& va = body.AddVertex(a[0], a[1], a[2]);
    MemoryVertexData& vb = body.AddVertex(b[0], b[1], b[2]);
    MemoryVertexData& vc = body.AddVertex(c[0], c[1], c[2]);
    auto segment = [](const double* p, const double* q)
    { return std::make_unique<MemoryNurbsCurveData>(MemoryNurbsCurveData::Segment(p, q)); };
    MemoryEdgeData& ab = body.AddEdge(&va, &vb, segment(a, b));
    MemoryEdgeData& bc = body.AddEdge(&vb, &vc, segment(b, c));
    MemoryEdgeData& ca = body.AddEdge(&vc, &va, segment(c, a));
    MemoryLoopData& loop = body.AddLump()
                               .AddShell()
                               .AddFace(std::make_unique<MemoryNurbsSurfaceData>(
                                   MemoryNurbsSurfaceData::Bilinear(a, b, c, c)))
                               .AddLoop(true);
    loop.AddCoEdge(&ab, false, first ? std::move(first) : UVCurve({0, 0, 1, 1, 0, 1}));
    loop.AddCoEdge(&bc, false, UVCurve({1, 0, 1, 1, 1, 0.5}));
    loop.AddCoEdge(&ca, false, UVCurve({startU, 1, 1, 0, 0, 1}));
    brep.SetBodyType(3);
    return brep;
}

struct GapCase
{
    const char* label;
    double startU;
    size_t coedges;
};

class ClosingCoedgeTest : public BodyGeometryTest, public ::testing::WithParamInterface<GapCase>
{
};

TEST_P(ClosingCoedgeTest, BridgesOnlyAGapWiderThanTheParameterTolerance)
{
    const GapCase& c = GetParam();
    const std::vector<JtkFace*> faces = ExportFaces(Triangle(model, c.startU, nullptr));
    ASSERT_EQ(faces.size(), 1u);
    const std::vector<JtkCoedge*> coedges = CoedgesOf(faces[0]->getLoop(0));
    ASSERT_EQ(coedges.size(), c.coedges);
    // The rational p-curve keeps its weights: u·w, v·w, w.
    EXPECT_EQ(coedges[1]->getUVCurve()->getControlPoints(), Doubles({1, 0, 1, 0.5, 0.5, 0.5}));
    if (c.coedges == 3)
        return;
    // The gap runs from the last control point of the rational curve, unweighted, to the
    // start of the next one; its model-space curve sits at the apex.
    EXPECT_EQ(coedges[2]->getUVCurve()->getControlPoints(), Doubles({1, 1, c.startU, 1}));
    EXPECT_EQ(coedges[2]->getEdge()->getCurve()->getControlPoints(),
              Doubles({0.5, 1, 0, 0.5, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Gaps, ClosingCoedgeTest,
                         ::testing::Values(GapCase{"Meets", 1.0, 3},
                                           GapCase{"WithinTolerance", 1.0 - 5.0e-6, 3},
                                           GapCase{"Jumps", 0.0, 4}),
                         [](const ::testing::TestParamInfo<GapCase>& info)
                         { return info.param.label; });

TEST_F(BodyGeometryTest, PCurveOfOnePointLeavesItsEndAtTheOrigin)
{
    // A p-curve of a single control point reports no end of its own: its range ends at
    // (0, 0). The next coedge, starting at (1, 0), gets a closing coedge from there, and the
    // last, ending at (0, 0), one back to the first start, (0.5, 0).
    NurbsCurveForm point;
    point.degree = 0;
    point.knots = {0, 1};
    point.points = {0.5, 0, 0};
    const std::vector<JtkFace*> faces =
        ExportFaces(Triangle(model, 1.0, std::make_unique<MemoryNurbsCurveData>(point)));
    ASSERT_EQ(faces.size(), 1u);
    const std::vector<JtkCoedge*> coedges = CoedgesOf(faces[0]->getLoop(0));
    ASSERT_EQ(coedges.size(), 5u);
    EXPECT_EQ(coedges[0]->getUVCurve()->getDegree(), 0);
    EXPECT_EQ(coedges[1]->getUVCurve()->getControlPoints(), Doubles({0, 0, 1, 0}));
    EXPECT_EQ(coedges[4]->getUVCurve()->getControlPoints(), Doubles({0, 0, 0.5, 0}));
    EXPECT_EQ(coedges[4]->getEdge()->getCurve()->getControlPoints(), Doubles({0, 0, 0, 0, 0, 0}));
}

} // namespace
} // namespace ZYL
