// The host defaults of the curve data interfaces.
#include "platform/host/CurveDataVisitor.h"
#include "platform/host/IPolyLineData.h"
#include "platform/host/IStraightData.h"

namespace ZYL
{

// Answer for kinds of curve data that do not override this query; the out-parameters stay
// untouched.
DataReturnCodeEnum ICurveData::StartPoint_ex(double&, double&, double&) const
{
    return eDataNotAvailable;
}

DataReturnCodeEnum ICurveData::EndPoint_ex(double&, double&, double&) const
{
    return eDataNotAvailable;
}

DataReturnCodeEnum ICurveData::Evaluate_ex(double, double[3]) const
{
    return eDataNotAvailable;
}

// Answers not supported, unlike the defaults above: the operation itself is not offered, rather
// than a value being absent.
DataReturnCodeEnum ICurveData::Param_ex(const double[3], double&) const
{
    return eDataNotSupported;
}

void IStraightData::AcceptVisitor(CurveDataVisitor* visitor)
{
    if (visitor)
        visitor->Visit(this);
}

void IPolyLineData::AcceptVisitor(CurveDataVisitor* visitor)
{
    if (visitor)
        visitor->Visit(this);
}

DataReturnCodeEnum IPolyLineData::StartPoint_ex(double& x, double& y, double& z) const
{
    unsigned count = 0;
    if (PointCount(count) != eDataSuccess || count == 0)
        return eDataNotAvailable;
    // The code from PointAt is passed on, so its failure becomes the caller's.
    return PointAt(0, x, y, z);
}

DataReturnCodeEnum IPolyLineData::EndPoint_ex(double& x, double& y, double& z) const
{
    unsigned count = 0;
    if (PointCount(count) != eDataSuccess || count == 0)
        return eDataNotAvailable;
    return PointAt(count - 1, x, y, z);
}

// Each segment spans one unit of parameter, whatever its length: four points give 0 to 3, and a
// single point gives 0 to 0.
DataReturnCodeEnum IPolyLineData::ParameterRange(Interval& range) const
{
    unsigned count = 0;
    if (PointCount(count) != eDataSuccess || count == 0)
        return eDataNotAvailable;
    range = Interval(0.0, static_cast<double>(count - 1));
    return eDataSuccess;
}

DataReturnCodeEnum IPolyLineData::Evaluate_ex(double t, double point[3]) const
{
    unsigned count = 0;
    if (point == nullptr || PointCount(count) != eDataSuccess || count == 0)
        return eDataNotAvailable;
    const double last = static_cast<double>(count - 1);
    // Written as a negated range test so that NaN is refused too, before the cast to unsigned.
    if (!(t >= 0.0 && t <= last))
        return eDataInvalidIndex;
    // Point i starts the segment and j ends it. With four points, t = 2.25 gives i = 2, j = 3 and
    // s = 0.25; t = 3 gives i = j = 3 and s = 0, so the last point comes out exactly and no index
    // runs past the end.
    const unsigned i = t >= last ? count - 1 : static_cast<unsigned>(t);
    const unsigned j = i + 1 < count ? i + 1 : i;
    double a[3];
    double b[3];
    // Both points are read before the result is written, so a failure leaves point unchanged.
    if (PointAt(i, a[0], a[1], a[2]) != eDataSuccess ||
        PointAt(j, b[0], b[1], b[2]) != eDataSuccess)
        return eDataFailure;
    const double s = t - static_cast<double>(i);
    for (int k = 0; k < 3; ++k)
        point[k] = a[k] + s * (b[k] - a[k]);
    return eDataSuccess;
}

// Gives the parameter at which Evaluate_ex returns this point. A polyline with no points answers
// invalid index here, not the not available of the other queries.
DataReturnCodeEnum IPolyLineData::PointParameterAt(unsigned index, double& t) const
{
    unsigned count = 0;
    if (PointCount(count) != eDataSuccess)
        return eDataNotAvailable;
    if (index >= count)
        return eDataInvalidIndex;
    t = static_cast<double>(index);
    return eDataSuccess;
}

} // namespace ZYL
