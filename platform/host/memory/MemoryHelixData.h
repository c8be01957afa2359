// MemoryHelixData: an in-memory helix: axis point + t * pitch / (2 pi) * direction + radius
// * (cos(t) * x + sin(t) * y) for t from 0 to 2 pi * turns, where x and y complete the axis
// direction to a right-handed frame.
#pragma once

#include "platform/host/IHelixData.h"

namespace ZYL
{

class MemoryHelixData : public IHelixData
{
public:
    MemoryHelixData(const double axisPoint[3], const double axisDirection[3], double radius,
                    double pitch, double turns);

    DataReturnCodeEnum AxisPoint(double& x, double& y, double& z) const override;
    DataReturnCodeEnum AxisDirection(double& x, double& y, double& z) const override;
    DataReturnCodeEnum Radius(double& radius) const override;
    DataReturnCodeEnum Pitch(double& pitch) const override;

    DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum ParameterRange(Interval& range) const override;
    DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const override;

private:
    double point_[3];
    double direction_[3];
    double x_[3];
    double y_[3];
    double radius_;
    double pitch_;
    double turns_;
};

} // namespace ZYL
