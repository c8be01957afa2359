// The in-memory curve kinds evaluate for real: rational NURBS circles stay on their circle and
// run backwards when reversed, ellipses start and end where their angles say, helices rise by
// their pitch per turn.
#include "platform/host/CurveDataVisitor.h"
#include "platform/host/MathUtil.h"
#include "platform/host/memory/MemoryBrepShapes.h"
#include "platform/host/memory/MemoryEllipseData.h"
#include "platform/host/memory/MemoryHelixData.h"
#include "platform/host/memory/MemoryIntCurveData.h"
#include "platform/host/memory/MemoryNurbsCurveData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ZYL
{
namespace
{

TEST(MemoryCurveKindsTest, RationalCircleStaysOnItsCircleAndReversesExactly)
{
    const double center[3] = {1, 2, 3};
    // The frame's axes are the model's y and z, so the circle lies in the plane x = 1, which is
    // why p[0] stays at 1 throughout.
    const double x[3] = {0, 1, 0};
    const double y[3] = {0, 0, 1};
    const NurbsCurveForm circle = MemoryBrepShapes::Circle(center, x, y, 2.5);
    MemoryNurbsCurveData forward(circle);
    MemoryNurbsCurveData backward(MemoryBrepShapes::Reversed(circle));
    // The step is a sixteenth, which binary floating point holds exactly. The loop therefore makes
    // 17 samples and reaches t = 1 without drift.
    for (double t = 0.0; t <= 1.0; t += 0.0625)
    {
        double p[3];
        double q[3];
        ASSERT_EQ(forward.Evaluate_ex(t, p), eDataSuccess);
        // The reversed curve at 1 - t must give the same point as the original at t.
        ASSERT_EQ(backward.Evaluate_ex(1.0 - t, q), eDataSuccess);
        EXPECT_NEAR(p[0], 1.0, 1e-12);
        EXPECT_NEAR(MathUtil::VectorLength(p[0] - 1, p[1] - 2, p[2] - 3), 2.5, 1e-12) << t;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], q[k], 1e-12) << t;
    }
    // A quarter of the knot range is a quarter turn: from +x to +y of the frame.
    double quarter[3];
    forward.Evaluate_ex(0.25, quarter);
    // The centre's z of 3 plus the radius 2.5 gives 5.5. The start lies on the frame's x axis
    // instead, where the centre's y of 2 plus 2.5 gives 4.5.
    EXPECT_NEAR(quarter[2], 5.5, 1e-12);
    double sx = 0;
    double sy = 0;
    double sz = 0;
    ASSERT_EQ(forward.StartPoint_ex(sx, sy, sz), eDataSuccess);
    EXPECT_NEAR(sy, 4.5, 1e-12);
    double w = 0;
    ASSERT_EQ(forward.ControlPointAt(1, sx, sy, sz, w), eDataSuccess);
    // Control point 1 is the corner between two points a quarter turn apart. A rational quadratic
    // arc of 90 degrees needs the cosine of half that angle as its weight there, which is the
    // square root of 0.5.
    EXPECT_NEAR(w, std::sqrt(0.5), 1e-15);
}

TEST(MemoryCurveKindsTest, EllipseAndHelixAnswerTheirPoints)
{
    const double center[3] = {0, 0, 0};
    const double normal[3] = {0, 0, 2}; // normalised by the data
    const double major[3] = {4, 0, 0};
    // A major axis of length 4 and a ratio of 0.5 give a minor length of 2. The sweep from 0 to a
    // quarter turn therefore ends at (0, 2, 0).
    MemoryEllipseData ellipse(center, normal, major, 0.5, 0.0, M_PI / 2);
    double p[3];
    ASSERT_EQ(ellipse.EndPoint_ex(p[0], p[1], p[2]), eDataSuccess);
    EXPECT_NEAR(p[0], 0.0, 1e-12);
    EXPECT_NEAR(p[1], 2.0, 1e-12);
    ASSERT_EQ(ellipse.PlaneNormal(p[0], p[1], p[2]), eDataSuccess);
    EXPECT_EQ(p[2], 1.0);

    const double axis[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    MemoryHelixData helix(axis, up, 2.0, 3.0, 2.0);
    double s[3];
    double e[3];
    ASSERT_EQ(helix.StartPoint_ex(s[0], s[1], s[2]), eDataSuccess);
    ASSERT_EQ(helix.EndPoint_ex(e[0], e[1], e[2]), eDataSuccess);
    EXPECT_NEAR(e[2] - s[2], 6.0, 1e-12); // two turns of pitch 3
    EXPECT_NEAR(std::hypot(s[0], s[1]), 2.0, 1e-12);
    // A whole number of turns brings the end back above the start, so x agrees while z has risen.
    EXPECT_NEAR(e[0], s[0], 1e-12);
}

TEST(MemoryCurveKindsTest, KindsVisitTheirOwnSlotAndAHelixNone)
{
    // Counts visits per slot. The visitor has no slot for a helix, so accepting one must leave all
    // three counters as they are.
    struct Counter : CurveDataVisitor
    {
        void Visit(IEllipseData*) override { ++ellipses; }
        void Visit(INurbsCurveData*) override { ++nurbs; }
        void Visit(IIntCurveData*) override { ++intersections; }
        int ellipses = 0;
        int nurbs = 0;
        int intersections = 0;
    } counter;
    const double o[3] = {0, 0, 0};
    const double z[3] = {0, 0, 1};
    const double x[3] = {1, 0, 0};
    MemoryEllipseData ellipse(o, z, x, 1.0, 0.0, 1.0);
    MemoryNurbsCurveData nurbs(MemoryNurbsCurveData::Segment(o, x));
    MemoryIntCurveData intersection(nullptr);
    MemoryHelixData helix(o, z, 1.0, 1.0, 1.0);
    ICurveData* curves[] = {&ellipse, &nurbs, &intersection, &helix};
    for (ICurveData* curve : curves)
        curve->AcceptVisitor(&counter);
    EXPECT_EQ(counter.ellipses, 1);
    EXPECT_EQ(counter.nurbs, 1);
    EXPECT_EQ(counter.intersections, 1);
    // Preset to an unrelated curve, so that the check below shows the query left the pointer alone
    // when there is no approximation.
    ICurveData* approximation = &helix;
    EXPECT_EQ(intersection.NurbsApproximation(approximation), eDataNotAvailable);
    EXPECT_EQ(approximation, &helix);
}

} // namespace
} // namespace ZYL
