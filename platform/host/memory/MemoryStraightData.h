// MemoryStraightData: in-memory straight curve data: the points root + t * direction for t
// in [start, end] (by default [0, 1], so the piece runs from root to root + direction).
//
// Switchboard, under the data's name: "IStraightData::RootPoint", "IStraightData::Direction",
// "ICurveData::StartPoint_ex", "ICurveData::EndPoint_ex".
#pragma once

#include "platform/host/IStraightData.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class MemoryStraightData : public IStraightData
{
public:
    MemoryStraightData(const double root[3], const double direction[3], double start = 0.0,
                       double end = 1.0, const UTF8String& name = {});

    DataReturnCodeEnum RootPoint(double& x, double& y, double& z) const override;
    DataReturnCodeEnum Direction(double& x, double& y, double& z) const override;
    DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum ParameterRange(Interval& range) const override;
    DataReturnCodeEnum IsClosed_ex(bool& closed) const override;
    DataReturnCodeEnum IsPeriodic_ex(bool& periodic) const override;
    DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const override;
    // The parameter of the foot of the perpendicular from point, clamped to the range.
    DataReturnCodeEnum Param_ex(const double point[3], double& t) const override;

private:
    double root_[3];
    double direction_[3];
    double start_;
    double end_;
    UTF8String name_;
};

} // namespace ZYL
