/*
 * Evaluates an elliptic arc from its centre, unit normal, major axis and ratio. The start and end
 * points are not stored but computed by Evaluate_ex at the two angles, so they always agree with
 * the curve. Point and vector queries then pass through Give, which lets a forced answer under the
 * data's name take precedence; ParameterRange and Evaluate_ex do not consult the switchboard.
 */
#include "platform/host/memory/MemoryEllipseData.h"

#include "platform/host/MathUtil.h"
#include "platform/host/memory/MemoryObject.h"

#include <cmath>

namespace ZYL
{
namespace
{

DataReturnCodeEnum Give(const char* query, const UTF8String& name, const double v[3], double& x,
                        double& y, double& z)
{
    // A forced code returns before the assignments, so the caller's x, y and z keep their old
    // values.
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>(query, name))
        return *forced;
    x = v[0];
    y = v[1];
    z = v[2];
    return eDataSuccess;
}

} // namespace

MemoryEllipseData::MemoryEllipseData(const double center[3], const double normal[3],
                                     const double majorAxis[3], double ratio, double startAngle,
                                     double endAngle, const UTF8String& name)
    : center_{center[0], center[1], center[2]}, normal_{normal[0], normal[1], normal[2]},
      major_{majorAxis[0], majorAxis[1], majorAxis[2]}, ratio_(ratio), start_(startAngle),
      end_(endAngle), name_(name)
{
    // Evaluate_ex needs unit length here, because the normal's length would otherwise scale the
    // minor axis. The major axis keeps its length, which is the major radius.
    MathUtil::Normalize(normal_[0], normal_[1], normal_[2]);
}

DataReturnCodeEnum MemoryEllipseData::Center(double& x, double& y, double& z) const
{
    return Give("IEllipseData::Center", name_, center_, x, y, z);
}

DataReturnCodeEnum MemoryEllipseData::PlaneNormal(double& x, double& y, double& z) const
{
    return Give("IEllipseData::PlaneNormal", name_, normal_, x, y, z);
}

DataReturnCodeEnum MemoryEllipseData::MajorAxis(double& x, double& y, double& z) const
{
    return Give("IEllipseData::MajorAxis", name_, major_, x, y, z);
}

DataReturnCodeEnum MemoryEllipseData::RadiusRatio(double& ratio) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("IEllipseData::RadiusRatio", name_))
        return *forced;
    ratio = ratio_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryEllipseData::StartPoint_ex(double& x, double& y, double& z) const
{
    double p[3];
    Evaluate_ex(start_, p);
    return Give("ICurveData::StartPoint_ex", name_, p, x, y, z);
}

DataReturnCodeEnum MemoryEllipseData::EndPoint_ex(double& x, double& y, double& z) const
{
    double p[3];
    Evaluate_ex(end_, p);
    return Give("ICurveData::EndPoint_ex", name_, p, x, y, z);
}

DataReturnCodeEnum MemoryEllipseData::ParameterRange(Interval& range) const
{
    range = Interval(start_, end_);
    return eDataSuccess;
}

DataReturnCodeEnum MemoryEllipseData::Evaluate_ex(double t, double point[3]) const
{
    if (point == nullptr)
        return eDataFailure;
    double minor[3];
    // With normal (0, 0, 1), major (2, 0, 0) and ratio 0.5 the product is (0, 2, 0), so t = pi/2
    // gives centre + (0, 1, 0). Swapping the operands would reverse the direction of travel.
    MathUtil::CrossProduct(normal_, major_, minor);
    for (int k = 0; k < 3; ++k)
        point[k] = center_[k] + std::cos(t) * major_[k] + std::sin(t) * ratio_ * minor[k];
    return eDataSuccess;
}

} // namespace ZYL
