/*
 * Serves a NURBS surface held by value, either by handing out its stored degrees, knots and
 * control points or by computing ranges, points and collapsed sides from them. Each query that
 * returns a DataReturnCodeEnum asks the switchboard first; a forced code is returned at once, even
 * a success code, and the output arguments then stay as the caller left them. Without a forced
 * code, the range and side queries check the form before indexing it, while the simple getters
 * report the stored values even for an invalid form. Nothing changes the form after construction.
 */
#include "platform/host/memory/MemoryNurbsSurfaceData.h"

#include "platform/host/MathUtil.h"
#include "platform/host/memory/MemoryObject.h"

#include <utility>

namespace ZYL
{
namespace
{

// Fixes the answer type for this class's queries. Callers without an index pass none and get
// kAnyIndex.
std::optional<DataReturnCodeEnum> Forced(const char* query, const UTF8String& name,
                                         long index = HostSwitchboard::kAnyIndex)
{
    return ForcedAnswer<DataReturnCodeEnum>(query, name, index);
}

DataReturnCodeEnum Knot(const std::vector<double>& knots, int index, double& knot)
{
    // The sign is tested before the cast, since a negative int would turn into a huge size_t. On a
    // bad index knot is left unwritten.
    if (index < 0 || static_cast<size_t>(index) >= knots.size())
        return eDataInvalidIndex;
    knot = knots[static_cast<size_t>(index)];
    return eDataSuccess;
}

} // namespace

MemoryNurbsSurfaceData::MemoryNurbsSurfaceData(NurbsSurfaceForm form, const UTF8String& name)
    : form_(std::move(form)), name_(name)
{
}

NurbsSurfaceForm MemoryNurbsSurfaceData::Bilinear(const double p00[3], const double p10[3],
                                                  const double p01[3], const double p11[3])
{
    NurbsSurfaceForm form;
    form.uDegree = 1;
    form.vDegree = 1;
    form.uCount = 2;
    form.vCount = 2;
    // Each direction needs count + degree + 1 = 2 + 1 + 1 = 4 knots. Repeating the end values
    // clamps the patch, so that it reaches its corners at 0 and 1.
    form.uKnots = {0.0, 0.0, 1.0, 1.0};
    form.vKnots = {0.0, 0.0, 1.0, 1.0};
    // The order matters: i (along u) runs fastest, as ControlPointAt expects with j * uCount + i.
    // So p10 (i = 1, j = 0) is point 1 and p01 (i = 0, j = 1) is point 2; swapping them would
    // exchange u and v.
    for (const double* p : {p00, p10, p01, p11})
        form.points.insert(form.points.end(), p, p + 3);
    return form;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::ParameterRange(ParameterBox& box) const
{
    if (auto forced = Forced("ISurfaceData::ParameterRange", name_))
        return *forced;
    // The knots are indexed below without bounds checks, so an invalid form has to stop here.
    if (!form_.IsValid())
        return eDataFailure;
    const auto u = static_cast<size_t>(form_.uDegree);
    const auto v = static_cast<size_t>(form_.vDegree);
    // The domain runs from knots[degree] to knots[count], not from the first knot to the last. For
    // the bilinear patch that is knots[1] = 0 to knots[2] = 1; with degree 3 and 5 points it is
    // knots[3] to knots[5] of 9.
    box = ParameterBox(Interval(form_.uKnots[u], form_.uKnots[static_cast<size_t>(form_.uCount)]),
                       Interval(form_.vKnots[v], form_.vKnots[static_cast<size_t>(form_.vCount)]));
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::IsSideDegenerate(uint32_t side, bool& degenerate) const
{
    if (auto forced = Forced("ISurfaceData::IsSideDegenerate", name_, static_cast<long>(side)))
        return *forced;
    if (side > eSideVMax)
        return eDataInvalidIndex;
    if (!form_.IsValid())
        return eDataFailure;
    // The row of control points along the side: fixed i for sides 0 and 1, fixed j for 2, 3.
    const bool alongV = side == eSideUMin || side == eSideUMax;
    const int length = alongV ? form_.vCount : form_.uCount;
    // The minimum sides hold index 0 fixed, the maximum sides the last index of the other
    // direction. With uCount = 3 and vCount = 2, eSideUMax fixes i = 2 and walks j = 0, 1, which
    // are points 2 and 5.
    const int fixed =
        side == eSideUMin || side == eSideVMin ? 0 : (alongV ? form_.uCount - 1 : form_.vCount - 1);
    auto pointAt = [&](int k)
    {
        const int i = alongV ? fixed : k;
        const int j = alongV ? k : fixed;
        return &form_.points[3 * (static_cast<size_t>(j) * static_cast<size_t>(form_.uCount) +
                                  static_cast<size_t>(i))];
    };
    const double* first = pointAt(0);
    bool collapsed = true;
    // Each point is compared with the first one, not with its neighbour, so many small steps
    // cannot add up to a long side that still passes. The loop ends at the first point outside the
    // tolerance.
    for (int k = 1; k < length && collapsed; ++k)
    {
        const double* p = pointAt(k);
        collapsed = MathUtil::VectorLength(p[0] - first[0], p[1] - first[1], p[2] - first[2]) <=
                    MathUtil::kLINEARTOLERANCE;
    }
    degenerate = collapsed;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::Evaluate(const double uv[2], double point[3],
                                                    double* uDerivative, double* vDerivative) const
{
    if (auto forced = Forced("ISurfaceData::Evaluate", name_))
        return *forced;
    // Checked here because uv is read in this method; the other pointers go to SurfacePoint as
    // they are.
    if (uv == nullptr)
        return eDataFailure;
    return NurbsMath::SurfacePoint(form_, uv[0], uv[1], point, uDerivative, vDerivative)
               ? eDataSuccess
               : eDataFailure;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::UDegree(int& degree) const
{
    if (auto forced = Forced("INurbsSurfaceData::UDegree", name_))
        return *forced;
    degree = form_.uDegree;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::VDegree(int& degree) const
{
    if (auto forced = Forced("INurbsSurfaceData::VDegree", name_))
        return *forced;
    degree = form_.vDegree;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::UKnotCount(int& count) const
{
    if (auto forced = Forced("INurbsSurfaceData::UKnotCount", name_))
        return *forced;
    // Taken from the stored vector, not derived from degree and point count.
    count = static_cast<int>(form_.uKnots.size());
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::VKnotCount(int& count) const
{
    if (auto forced = Forced("INurbsSurfaceData::VKnotCount", name_))
        return *forced;
    count = static_cast<int>(form_.vKnots.size());
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::UControlPointCount(int& count) const
{
    if (auto forced = Forced("INurbsSurfaceData::UControlPointCount", name_))
        return *forced;
    count = form_.uCount;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::VControlPointCount(int& count) const
{
    if (auto forced = Forced("INurbsSurfaceData::VControlPointCount", name_))
        return *forced;
    count = form_.vCount;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::IsRational(bool& rational) const
{
    if (auto forced = Forced("INurbsSurfaceData::IsRational", name_))
        return *forced;
    // The presence of weights decides, not their values: a form whose weights are all 1 still
    // counts as rational.
    rational = !form_.weights.empty();
    return eDataSuccess;
}

DataReturnCodeEnum MemoryNurbsSurfaceData::UKnotAt(int index, double& knot) const
{
    if (auto forced = Forced("INurbsSurfaceData::UKnotAt", name_, index))
        return *forced;
    return Knot(form_.uKnots, index, knot);
}

DataReturnCodeEnum MemoryNurbsSurfaceData::VKnotAt(int index, double& knot) const
{
    if (auto forced = Forced("INurbsSurfaceData::VKnotAt", name_, index))
        return *forced;
    return Knot(form_.vKnots, index, knot);
}

DataReturnCodeEnum MemoryNurbsSurfaceData::ControlPointAt(int i, int j, double& x, double& y,
                                                          double& z, double& w) const
{
    // The switchboard key is the flat point index, formed before i and j are range checked. With
    // uCount = 3, point (1, 2) has key 2 * 3 + 1 = 7.
    if (auto forced = Forced("INurbsSurfaceData::ControlPointAt", name_,
                             static_cast<long>(j) * form_.uCount + i))
        return *forced;
    if (i < 0 || j < 0 || i >= form_.uCount || j >= form_.vCount)
        return eDataInvalidIndex;
    const size_t index =
        static_cast<size_t>(j) * static_cast<size_t>(form_.uCount) + static_cast<size_t>(i);
    // This method does not call IsValid, so the point array may be shorter than the counts
    // promise. Point 7 needs doubles 21 to 23, hence at least 24 entries.
    if (3 * index + 2 >= form_.points.size())
        return eDataFailure;
    x = form_.points[3 * index];
    y = form_.points[3 * index + 1];
    z = form_.points[3 * index + 2];
    w = form_.weights.empty() ? 1.0 : form_.weights[index];
    return eDataSuccess;
}

} // namespace ZYL
