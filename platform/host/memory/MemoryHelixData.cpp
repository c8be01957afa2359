/*
 * Evaluates a helix around an axis, with the angle in radians as its parameter, from 0 to 2 pi
 * times the number of turns. The constructor builds a unit frame x_, y_ perpendicular to the axis,
 * and Evaluate_ex adds a circle in that frame to a rise along the axis. Both end points come from
 * Evaluate_ex, so they match ParameterRange.
 */
#include "platform/host/memory/MemoryHelixData.h"

#include "platform/host/MathUtil.h"

#include <cmath>

namespace ZYL
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;

} // namespace

MemoryHelixData::MemoryHelixData(const double axisPoint[3], const double axisDirection[3],
                                 double radius, double pitch, double turns)
    : point_{axisPoint[0], axisPoint[1], axisPoint[2]},
      direction_{axisDirection[0], axisDirection[1], axisDirection[2]}, x_{0, 0, 0}, y_{0, 0, 0},
      radius_(radius), pitch_(pitch), turns_(turns)
{
    // Must come before the frame is built: the 0.9 test and the unit length of x_ both assume a
    // unit direction, and so does the rise per turn.
    MathUtil::Normalize(direction_[0], direction_[1], direction_[2]);
    // Any vector not parallel to the axis gives the frame's x direction.
    const double helper[3] = {std::fabs(direction_[0]) < 0.9 ? 1.0 : 0.0,
                              std::fabs(direction_[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    MathUtil::CrossProduct(helper, direction_, y_);
    MathUtil::Normalize(y_[0], y_[1], y_[2]);
    // Already of unit length, as y_ and direction_ are perpendicular unit vectors. For the axis
    // (0, 0, 1) the helper is (1, 0, 0), which gives y_ = (0, -1, 0) and x_ = (-1, 0, 0), so the
    // helix starts at the axis point moved by -radius in x.
    MathUtil::CrossProduct(y_, direction_, x_);
}

DataReturnCodeEnum MemoryHelixData::AxisPoint(double& x, double& y, double& z) const
{
    x = point_[0];
    y = point_[1];
    z = point_[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::AxisDirection(double& x, double& y, double& z) const
{
    x = direction_[0];
    y = direction_[1];
    z = direction_[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::Radius(double& radius) const
{
    radius = radius_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::Pitch(double& pitch) const
{
    pitch = pitch_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::StartPoint_ex(double& x, double& y, double& z) const
{
    double p[3];
    Evaluate_ex(0.0, p);
    x = p[0];
    y = p[1];
    z = p[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::EndPoint_ex(double& x, double& y, double& z) const
{
    double p[3];
    // Turns need not be whole: 0.5 ends at angle pi, on the opposite side of the axis from the
    // start.
    Evaluate_ex(kTwoPi * turns_, p);
    x = p[0];
    y = p[1];
    z = p[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::ParameterRange(Interval& range) const
{
    range = Interval(0.0, kTwoPi * turns_);
    return eDataSuccess;
}

DataReturnCodeEnum MemoryHelixData::Evaluate_ex(double t, double point[3]) const
{
    if (point == nullptr)
        return eDataFailure;
    // One full turn climbs by one pitch: with pitch 3, t = 4 pi gives a rise of 6. A negative
    // pitch descends against the axis direction.
    const double rise = t * pitch_ / kTwoPi;
    for (int k = 0; k < 3; ++k)
        point[k] = point_[k] + rise * direction_[k] +
                   radius_ * (std::cos(t) * x_[k] + std::sin(t) * y_[k]);
    return eDataSuccess;
}

} // namespace ZYL
