/*
 * Models a straight piece by a root, a direction and two parameter limits, and derives its points
 * from them. Evaluate_ex turns a parameter into a point, the end point methods call it with the
 * stored limits, and Param_ex goes the other way. Four of the getters first ask ForcedAnswer under
 * the data's name, so a test can replace their result.
 */
#include "platform/host/memory/MemoryStraightData.h"

#include "platform/host/memory/MemoryObject.h"

#include <algorithm>

namespace ZYL
{

// Copies three numbers from each array, so the caller's arrays needn't outlive the call. The
// direction isn't normalised: its length sets how far one unit of t moves.
MemoryStraightData::MemoryStraightData(const double root[3], const double direction[3],
                                       double start, double end, const UTF8String& name)
    : root_{root[0], root[1], root[2]}, direction_{direction[0], direction[1], direction[2]},
      start_(start), end_(end), name_(name)
{
}

DataReturnCodeEnum MemoryStraightData::RootPoint(double& x, double& y, double& z) const
{
    // A forced code returns before the outputs are written, so x, y and z keep the caller's
    // values.
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("IStraightData::RootPoint", name_))
        return *forced;
    x = root_[0];
    y = root_[1];
    z = root_[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::Direction(double& x, double& y, double& z) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("IStraightData::Direction", name_))
        return *forced;
    x = direction_[0];
    y = direction_[1];
    z = direction_[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::StartPoint_ex(double& x, double& y, double& z) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("ICurveData::StartPoint_ex", name_))
        return *forced;
    double p[3];
    // The result needs no check, because Evaluate_ex fails only for a null point.
    Evaluate_ex(start_, p);
    x = p[0];
    y = p[1];
    z = p[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::EndPoint_ex(double& x, double& y, double& z) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("ICurveData::EndPoint_ex", name_))
        return *forced;
    double p[3];
    Evaluate_ex(end_, p);
    x = p[0];
    y = p[1];
    z = p[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::ParameterRange(Interval& range) const
{
    range = Interval(start_, end_);
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::IsClosed_ex(bool& closed) const
{
    closed = false;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::IsPeriodic_ex(bool& periodic) const
{
    periodic = false;
    return eDataSuccess;
}

// The parameter isn't clamped to the stored limits, so values outside them give points on the
// extended line.
DataReturnCodeEnum MemoryStraightData::Evaluate_ex(double t, double point[3]) const
{
    if (point == nullptr)
        return eDataFailure;
    for (int k = 0; k < 3; ++k)
        point[k] = root_[k] + t * direction_[k];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryStraightData::Param_ex(const double point[3], double& t) const
{
    const double dd = direction_[0] * direction_[0] + direction_[1] * direction_[1] +
                      direction_[2] * direction_[2];
    // Written as a negation so that a NaN length is refused along with zero; t stays untouched on
    // failure.
    if (point == nullptr || !(dd > 0.0))
        return eDataFailure;
    double dot = 0.0;
    for (int k = 0; k < 3; ++k)
        dot += (point[k] - root_[k]) * direction_[k];
    // With root (0,0,0), direction (2,0,0) and range [0,1], point (3,5,0) gives 6 / 4 = 1.5,
    // clamped to 1. The min and max keep the bounds in order when start exceeds end, as std::clamp
    // requires.
    t = std::clamp(dot / dd, std::min(start_, end_), std::max(start_, end_));
    return eDataSuccess;
}

} // namespace ZYL
