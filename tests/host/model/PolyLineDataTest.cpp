/*
 * Checks the curve queries of the in-memory polyline and straight pieces: ends, parameter range,
 * evaluation and the way back from a point to its parameter. A polyline takes these answers from
 * its point list, so a failure forced on one point through HostSwitchboard also reaches the end
 * query. The forced failure is shared state, so the test that sets it resets the switchboard
 * before and after.
 */
#include "platform/host/HostSwitchboard.h"
#include "platform/host/memory/MemoryPolyLineData.h"
#include "platform/host/memory/MemoryStraightData.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(PolyLineDataTest, TheCurveSideIsBuiltOnThePoints)
{
    const MemoryPolyLineData line({0, 0, 0, 2, 0, 0, 2, 4, 0}, "p");
    double x = -1, y = -1, z = -1;
    ASSERT_EQ(line.StartPoint_ex(x, y, z), eDataSuccess);
    EXPECT_EQ(x, 0.0);
    ASSERT_EQ(line.EndPoint_ex(x, y, z), eDataSuccess);
    EXPECT_EQ(y, 4.0);
    Interval range;
    ASSERT_EQ(line.ParameterRange(range), eDataSuccess);
    EXPECT_EQ(range, Interval(0.0, 2.0));
    double point[3];
    // The whole part of the parameter picks the segment and the rest the place in it: 1.5 lies
    // halfway from (2, 0, 0) to (2, 4, 0), which gives (2, 2, 0).
    ASSERT_EQ(line.Evaluate_ex(1.5, point), eDataSuccess);
    EXPECT_DOUBLE_EQ(point[0], 2.0);
    EXPECT_DOUBLE_EQ(point[1], 2.0);
    ASSERT_EQ(line.Evaluate_ex(2.0, point), eDataSuccess);
    EXPECT_DOUBLE_EQ(point[1], 4.0);
    EXPECT_NE(line.Evaluate_ex(2.5, point), eDataSuccess);
    double t = -1;
    ASSERT_EQ(line.PointParameterAt(2, t), eDataSuccess);
    EXPECT_EQ(t, 2.0);
    EXPECT_NE(line.PointParameterAt(3, t), eDataSuccess);
    EXPECT_EQ(line.Param_ex(point, t), eDataNotSupported);

    // An empty polyline has no ends, and a missing point is no success.
    const MemoryPolyLineData empty({});
    EXPECT_NE(empty.StartPoint_ex(x, y, z), eDataSuccess);
    EXPECT_NE(empty.ParameterRange(range), eDataSuccess);
    EXPECT_NE(line.PointAt(3, x, y, z), eDataSuccess);
}

TEST(PolyLineDataTest, AFailingPointQueryLeavesTheOutputsAlone)
{
    HostSwitchboard::Reset();
    // The last argument selects point 1. Point 0 still answers, while the end of this two-point
    // line is point 1 and fails with it.
    HostSwitchboard::ForceFailure("IPolyLineData::PointAt", "p", 1);
    const MemoryPolyLineData line({0, 0, 0, 1, 1, 1}, "p");
    double x = 9, y = 9, z = 9;
    EXPECT_EQ(line.PointAt(1, x, y, z), eDataFailure);
    EXPECT_EQ(x, 9.0);
    EXPECT_EQ(line.PointAt(0, x, y, z), eDataSuccess);
    EXPECT_NE(line.EndPoint_ex(x, y, z), eDataSuccess);
    HostSwitchboard::Reset();
}

TEST(StraightDataTest, EndsAndParametersFollowRootAndDirection)
{
    const double root[3] = {1, 2, 3};
    const double direction[3] = {2, 0, 0};
    const MemoryStraightData straight(root, direction);
    double x, y, z;
    ASSERT_EQ(straight.EndPoint_ex(x, y, z), eDataSuccess);
    EXPECT_EQ(x, 3.0);
    const double off[3] = {2, 7, -1};
    double t = -1;
    // The point is projected onto the direction: off - root is (1, 5, -4), its dot product with
    // (2, 0, 0) is 2, and 2 over the squared length 4 is 0.5.
    ASSERT_EQ(straight.Param_ex(off, t), eDataSuccess);
    EXPECT_DOUBLE_EQ(t, 0.5);
    const double beyond[3] = {10, 0, 0};
    // The projection would give 9 * 2 / 4 = 4.5, which is held to the end of the piece at 1.
    ASSERT_EQ(straight.Param_ex(beyond, t), eDataSuccess);
    EXPECT_DOUBLE_EQ(t, 1.0);
}

} // namespace
} // namespace ZYL
