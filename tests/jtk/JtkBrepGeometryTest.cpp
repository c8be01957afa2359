// Toolkit B-rep entities: NURBS geometry keeps what it is given and refuses knot vectors that
// do not fit its control points; topology keeps its members; vertices list their edges without
// keeping them alive.
#include "JtkTestFixture.h"

#include <vector>

namespace
{

using F = JtkEntityFactory;
using Doubles = std::vector<double>;

class JtkBrepGeometryTest : public JtkTest
{
};

TEST_F(JtkBrepGeometryTest, NurbsCurvesRefuseKnotsThatDoNotFitAndKeepWhatFits)
{
    // The count rule is points plus degree plus one: 3 + 2 + 1 = 6. The refused call with 7 must
    // leave the knot vector empty, not partly filled.
    JtkXYZCurve* xyz = F::createXYZCurve(2, 3);
    JtkEntityPtr<JtkXYZCurve> keep(xyz);
    const double knots[7] = {0, 0, 0, 1, 1, 1, 2};
    EXPECT_EQ(xyz->setKnots(knots, 7), 0); // 3 points of degree 2 need 6
    EXPECT_TRUE(xyz->getKnots().empty());
    EXPECT_TRUE(JtkTesting::hasMessage("setKnots"));
    // The count of six is right here; the step from 1 down to 0 is the sole reason for refusal, so
    // this covers the order check apart from the count check.
    const double decreasing[6] = {0, 0, 1, 0, 1, 1};
    EXPECT_EQ(xyz->setKnots(decreasing, 6), 0);
    EXPECT_EQ(xyz->setKnots(nullptr, 6), 0);
    // The same array passes once its last value, 2, is left out of the count. Earlier refusals do
    // not spoil the curve for a later good call.
    EXPECT_EQ(xyz->setKnots(knots, 6), 1);
    EXPECT_EQ(xyz->getKnots(), Doubles({0, 0, 0, 1, 1, 1}));

    // Read four at a time this is (1,0,0,1), (1,1,1,2) and (0,1,0,1). Taking four numbers per
    // point is what makes the curve rational.
    const double points[12] = {1, 0, 0, 1, 1, 1, 1, 2, 0, 1, 0, 1};
    EXPECT_EQ(xyz->setControlPoints(points, 2), 0); // a model-space curve takes 3 or 4
    EXPECT_EQ(xyz->setControlPoints(points, 4), 1);
    EXPECT_EQ(xyz->getControlPoints(), Doubles(points, points + 12));
    EXPECT_TRUE(xyz->isRational());
    EXPECT_FALSE(xyz->isPeriodicSet());
    // Passing 0 still counts as setting the flag: isPeriodicSet tells whether a value was given,
    // not whether the curve is periodic.
    xyz->setPeriodic(0);
    EXPECT_TRUE(xyz->isPeriodicSet());

    JtkEntityPtr<JtkUVCurve> uv(F::createUVCurve(1, 2));
    // Two points of two numbers. A size of 4 would need eight values, so the refusal has to come
    // before the array is read.
    const double uvPoints[4] = {0, 0, 1, 0.5};
    EXPECT_EQ(uv->setControlPoints(uvPoints, 4), 0); // a p-curve takes 2 or 3
    EXPECT_EQ(uv->setControlPoints(uvPoints, 2), 1);
    EXPECT_FALSE(uv->isRational());
    EXPECT_EQ(uv->getControlPoints(), Doubles({0, 0, 1, 0.5}));
}

TEST_F(JtkBrepGeometryTest, ReversingAnXYZCurveMirrorsKnotsAndReversesControlPoints)
{
    // Mirroring maps a knot k to first + last - k and reverses the order, so 0.25 becomes 0 + 1 -
    // 0.25 = 0.75. The lopsided inner knot makes a skipped mirroring visible.
    const double fit[7] = {0, 0, 0, 0.25, 1, 1, 1};
    JtkEntityPtr<JtkXYZCurve> four(F::createXYZCurve(2, 4));
    ASSERT_EQ(four->setKnots(fit, 7), 1);
    const double points[12] = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 3, 3};
    ASSERT_EQ(four->setControlPoints(points, 3), 1);
    EXPECT_EQ(four->reverse(), 1);
    EXPECT_EQ(four->getKnots(), Doubles({0, 0, 0, 0.75, 1, 1, 1}));
    EXPECT_EQ(four->getControlPoints(), Doubles({3, 3, 3, 2, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(four->getReversals(), 1);
}

TEST_F(JtkBrepGeometryTest, SurfaceKeepsBothKnotVectorsAndItsGrid)
{
    JtkEntityPtr<JtkNURBSSurface> surface(F::createNURBSSurface(3, 1, 4, 2));
    // Degree 3 with 4 points needs 8 knots in u, degree 1 with 2 points needs 4 in v. Both must
    // fit or neither is stored, hence the empty u vector after the two refusals.
    const double u[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double v[4] = {0, 0, 1, 1};
    EXPECT_EQ(surface->setKnots(u, 8, v, 5), 0); // v does not fit
    EXPECT_EQ(surface->setKnots(u, 7, v, 4), 0); // u does not fit
    EXPECT_TRUE(surface->getUKnots().empty());
    EXPECT_EQ(surface->setKnots(u, 8, v, 4), 1);
    EXPECT_EQ(surface->getVKnots(), Doubles({0, 0, 1, 1}));
    // Eight points of four numbers give 32 values, each different, so a swapped row or column
    // would show in the comparison.
    std::vector<double> grid(4 * 2 * 4);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = static_cast<double>(i);
    EXPECT_EQ(surface->setControlPoints(grid.data(), 2), 0);
    EXPECT_EQ(surface->setControlPoints(grid.data(), 4), 1);
    EXPECT_EQ(surface->getControlPoints(), grid);
    EXPECT_EQ(surface->getDoublesPerPoint(), 4);
}

TEST_F(JtkBrepGeometryTest, CreationRefusesShapesThatCannotCarryTheirDegree)
{
    // A curve needs at least degree + 1 points: degree 3 with 3 points fails, while degree 0 with
    // 1 point passes.
    EXPECT_EQ(F::createXYZCurve(3, 3), nullptr);
    EXPECT_EQ(F::createUVCurve(-1, 2), nullptr);
    EXPECT_EQ(F::createNURBSSurface(1, 2, 2, 2), nullptr);
    EXPECT_NE(F::createUVCurve(0, 1), nullptr); // a single point is a curve of degree 0
    EXPECT_EQ(F::createLineCurve(F::createPoint(), nullptr), nullptr);
    double normal[3] = {0, 0, 1};
    EXPECT_EQ(F::createCircleCurve(F::createPoint(), F::createPoint(), nullptr, normal), nullptr);
    // The forced failure returns null, yet the call is still counted.
    JtkTesting::failCreate("createFace");
    EXPECT_EQ(F::createFace(-1), nullptr);
    EXPECT_EQ(JtkTesting::createCalls("createFace"), 1);
}

TEST_F(JtkBrepGeometryTest, TopologyKeepsItsMembersAndRefusesOutOfRangeKinds)
{
    JtkEntityPtr<JtkFace> face(F::createFace(-1));
    JtkLoop* loop = F::createLoop(-1);
    JtkCoedge* coedge = F::createCoedge(-1);
    // A refused kind leaves the old one, 0, in place.
    EXPECT_EQ(loop->setKind(3), 0);
    EXPECT_EQ(loop->getKind(), 0);
    EXPECT_EQ(loop->setKind(2), 1);
    EXPECT_EQ(coedge->getSense(), 1);
    EXPECT_EQ(coedge->setSense(0), 0);
    EXPECT_EQ(coedge->setSense(-1), 1);
    EXPECT_EQ(loop->addCoedge(coedge), 1);
    EXPECT_EQ(face->addLoop(loop), 1);
    EXPECT_EQ(face->addLoop(nullptr), 0);
    JtkMaterial* material = F::createMaterial(1);
    EXPECT_EQ(face->setMaterial(material), 1);
    EXPECT_EQ(face->setReversed(0), 1);
    EXPECT_TRUE(face->isReversedSet());
    ASSERT_EQ(face->numLoops(), 1);
    EXPECT_EQ(face->getLoop(0)->getCoedge(0)->getSense(), -1);
    EXPECT_EQ(face->getMaterial(), material);
    // The face holds the single counted reference; the raw pointer in this test adds none.
    EXPECT_EQ(JtkTesting::refCount(material), 1);

    // Dropping the last reference to the face releases what it owns. After this, loop and material
    // serve just as arguments to isLive and must not be dereferenced.
    face = nullptr;
    EXPECT_FALSE(JtkTesting::isLive(loop));
    EXPECT_FALSE(JtkTesting::isLive(material));
}

TEST_F(JtkBrepGeometryTest, VerticesListTheirEdgesWithoutKeepingThem)
{
    const size_t before = JtkTesting::liveEntities();
    JtkEntityPtr<JtkVertex> vertex(F::createVertex(-1));
    JtkPoint* point = F::createPoint();
    point->setCoordinates(1, 2, 3);
    vertex->setPoint(point);
    {
        JtkEntityPtr<JtkEdge> edge(F::createEdge(-1));
        edge->setStartVertex(vertex.get());
        edge->setEndVertex(vertex.get());
        EXPECT_EQ(vertex->addEdge(edge.get()), 1);
        EXPECT_EQ(vertex->addEdge(edge.get()), 1); // listed once
        ASSERT_EQ(vertex->numEdges(), 1);
        EXPECT_EQ(vertex->getEdge(0), edge.get());
        // One reference from the smart pointer, one as start vertex and one as end vertex make 3.
        // The vertex's list of edges adds none in the other direction, which avoids a cycle.
        EXPECT_EQ(JtkTesting::refCount(vertex.get()), 3);
    }
    // The edge went away and left the vertex's list.
    EXPECT_EQ(vertex->numEdges(), 0);
    EXPECT_EQ(vertex->getPoint()->y(), 2.0);
    // Releasing the vertex must release its point too, or the live count would stay above the
    // starting figure.
    vertex = nullptr;
    EXPECT_EQ(JtkTesting::liveEntities(), before);
}

} // namespace
