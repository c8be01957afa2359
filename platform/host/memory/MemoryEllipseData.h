// MemoryEllipseData: an in-memory elliptic arc: centre + cos(t) * major + sin(t) * minor for
// t from start to end angle (radians), where minor = ratio * (normal x major). A ratio of 1
// makes it a circular arc; start and end 0 and 2 pi a closed curve.
//
// Switchboard, under the data's name: "IEllipseData::Center", "::PlaneNormal", "::MajorAxis",
// "::RadiusRatio", and "ICurveData::StartPoint_ex", "ICurveData::EndPoint_ex".
#pragma once

#include "platform/host/IEllipseData.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class MemoryEllipseData : public IEllipseData
{
public:
    // normal is normalised; majorAxis should be perpendicular to it.
    MemoryEllipseData(const double center[3], const double normal[3], const double majorAxis[3],
                      double ratio, double startAngle, double endAngle,
                      const UTF8String& name = {});

    DataReturnCodeEnum Center(double& x, double& y, double& z) const override;
    DataReturnCodeEnum PlaneNormal(double& x, double& y, double& z) const override;
    DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const override;
    DataReturnCodeEnum RadiusRatio(double& ratio) const override;

    DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum ParameterRange(Interval& range) const override;
    DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const override;

private:
    double center_[3];
    double normal_[3];
    double major_[3];
    double ratio_;
    double start_;
    double end_;
    UTF8String name_;
};

} // namespace ZYL
