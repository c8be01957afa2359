/*
 * Serves a NURBS curve from the form it was given: the definition queries read degree, knots,
 * points and weights directly, and the point queries evaluate the form through NurbsMath.
 * Definition and end point queries first let the switchboard force an answer under the data's
 * name; ParameterRange and Evaluate_ex do not consult it. The form is not changed after
 * construction.
 */
#include "platform/host/memory/MemoryNurbsCurveData.h"

#include "platform/host/memory/MemoryObject.h"

#include <utility>

namespace ZYL
{
namespace
{

// Queries without an index use kAnyIndex; KnotAt and ControlPointAt pass theirs, so an answer can
// be forced for a single knot or point.
std::optional<DataReturnCodeEnum> Forced(const char* query, const UTF8String& name,
                                         long index = HostSwitchboard::kAnyIndex)
{
    return ForcedAnswer<DataReturnCodeEnum>(query, name, index);
}

} // namespace

// Takes the form as it is. Validity is tested later, by the end points and the parameter range.
MemoryNurbsCurveData::MemoryNurbsCurveData(NurbsCurveForm form, const UTF8String& name)
    : form_(std::move(form)), name_(name)
{
}

NurbsCurveForm MemoryNurbsCurveData::Segment(const double a[3], const double b[3])
{
    NurbsCurveForm form;
    form.degree = 1;
    // Two points of degree 1 need 2 + 1 + 1 = 4 knots. Doubling the end knots makes the curve
    // start at a and end at b, so t = 0.25 gives 0.75 a + 0.25 b. Weights stay empty, which makes
    // it non-rational.
    form.knots = {0.0, 0.0, 1.0, 1.0};
    form.points = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return form;
}

DataReturnCodeEnum MemoryNurbsCurveData::Degree(int& degree) const
{
    if (auto forced = Forced("INurbsCurveData::Degree", name_))
        return *forced;
    degree = form_.degree;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::KnotCount(int& count) const
{
    if (auto forced = Forced("INurbsCurveData::KnotCount", name_))
        return *forced;
    count = static_cast<int>(form_.knots.size());
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::ControlPointCount(int& count) const
{
    if (auto forced = Forced("INurbsCurveData::ControlPointCount", name_))
        return *forced;
    count = form_.Count();
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::IsRational(bool& rational) const
{
    if (auto forced = Forced("INurbsCurveData::IsRational", name_))
        return *forced;
    // The presence of weights decides, not their values: weights that are all 1 still answer true.
    rational = !form_.weights.empty();
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::KnotAt(int index, double& knot) const
{
    // Asked before the range check, so an answer can be forced for an index outside the curve too.
    if (auto forced = Forced("INurbsCurveData::KnotAt", name_, index))
        return *forced;
    if (index < 0 || static_cast<size_t>(index) >= form_.knots.size())
        return eDataInvalidIndex;
    knot = form_.knots[static_cast<size_t>(index)];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::ControlPointAt(int index, double& x, double& y, double& z,
                                                        double& w) const
{
    if (auto forced = Forced("INurbsCurveData::ControlPointAt", name_, index))
        return *forced;
    if (index < 0 || index >= form_.Count())
        return eDataInvalidIndex;
    const size_t i = static_cast<size_t>(index);
    // Points lie flat, three doubles each: index 1 reads entries 3, 4 and 5. They are returned as
    // stored, without multiplying or dividing by w.
    x = form_.points[3 * i];
    y = form_.points[3 * i + 1];
    z = form_.points[3 * i + 2];
    // Weights, when present, must number one per control point, since only the point count was
    // checked.
    w = form_.weights.empty() ? 1.0 : form_.weights[i];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::PointAt(double t, double& x, double& y, double& z) const
{
    // Evaluates into a local so that x, y and z stay untouched on failure.
    double p[3];
    if (!NurbsMath::CurvePoint(form_, t, p, nullptr))
        return eDataFailure;
    x = p[0];
    y = p[1];
    z = p[2];
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::StartPoint_ex(double& x, double& y, double& z) const
{
    if (auto forced = Forced("ICurveData::StartPoint_ex", name_))
        return *forced;
    // Start() is asked only of a valid form; EndPoint_ex and ParameterRange keep the same order.
    if (!form_.IsValid())
        return eDataFailure;
    return PointAt(form_.Start(), x, y, z);
}

DataReturnCodeEnum MemoryNurbsCurveData::EndPoint_ex(double& x, double& y, double& z) const
{
    if (auto forced = Forced("ICurveData::EndPoint_ex", name_))
        return *forced;
    if (!form_.IsValid())
        return eDataFailure;
    return PointAt(form_.End(), x, y, z);
}

DataReturnCodeEnum MemoryNurbsCurveData::ParameterRange(Interval& range) const
{
    if (!form_.IsValid())
        return eDataFailure;
    range = Interval(form_.Start(), form_.End());
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsCurveData::Evaluate_ex(double t, double point[3]) const
{
    // Writes straight into the caller's array, without the local copy PointAt uses.
    return NurbsMath::CurvePoint(form_, t, point, nullptr) ? eDataSuccess : eDataFailure;
}

} // namespace ZYL
