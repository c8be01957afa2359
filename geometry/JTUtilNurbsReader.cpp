#include "geometry/JTUtilNurbsReader.h"

#include "platform/host/INurbsCurveData.h"
#include "platform/host/INurbsSurfaceData.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace ZYL
{
namespace
{

// The most doubles one array may hold: far above any real curve or surface.
constexpr size_t kMaxDoubles = size_t(1) << 28;

bool CountFits(int count)
{
    return count >= 0 && static_cast<size_t>(count) <= kMaxDoubles;
}

// A knot vector has control points + degree + 1 knots; a longer one cannot belong to the data
// (a shorter one is the toolkit's to refuse).
bool KnotsFit(int knotCount, int degree, int points)
{
    return knotCount >= 0 && degree >= 0 && points >= 0 &&
           static_cast<int64_t>(knotCount) <= int64_t{points} + int64_t{degree} + 1;
}

// The arrays grow as the reads succeed rather than being sized by the host's counts up front:
// a count the data do not bear out costs no more than the reads that did succeed.
template <class Read> bool ReadKnots(int count, std::vector<double>& knots, Read read)
{
    knots.clear();
    for (int i = 0; i < count; ++i)
    {
        double knot = 0.0;
        if (!IsSuccess(read(i, knot)))
            return false;
        knots.push_back(knot);
    }
    return true;
}

// Appends one control point, weighted when rational.
void Append(std::vector<double>& points, const double* xyz, int dimension, double w, bool rational)
{
    for (int k = 0; k < dimension; ++k)
        points.push_back(rational ? xyz[k] * w : xyz[k]);
    if (rational)
        points.push_back(w);
}

} // namespace

bool JTUtilNurbsReader::ReadCurve(const INurbsCurveData* curve, int dimension,
                                  JTUtilNurbsCurveArrays& out)
{
    if (curve == nullptr || (dimension != 2 && dimension != 3))
        return false;
    JTUtilNurbsCurveArrays result;
    int knotCount = 0;
    if (!IsSuccess(curve->Degree(result.degree)) ||
        !IsSuccess(curve->ControlPointCount(result.controlPointCount)) ||
        !IsSuccess(curve->IsRational(result.rational)) || !IsSuccess(curve->KnotCount(knotCount)))
        return false;
    result.doublesPerPoint = result.rational ? dimension + 1 : dimension;
    const int n = result.controlPointCount;
    if (!CountFits(n) ||
        static_cast<size_t>(n) * static_cast<size_t>(result.doublesPerPoint) > kMaxDoubles ||
        !KnotsFit(knotCount, result.degree, n))
        return false;
    if (!ReadKnots(knotCount, result.knots,
                   [curve](int i, double& knot) { return curve->KnotAt(i, knot); }))
        return false;

    for (int i = 0; i < n; ++i)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        double w = 1.0;
        if (!IsSuccess(curve->ControlPointAt(i, xyz[0], xyz[1], xyz[2], w)))
            return false;
        if (i == 0)
        {
            result.first[0] = xyz[0];
            result.first[1] = xyz[1];
        }
        if (i == n - 1 && n >= 2)
        {
            result.last[0] = xyz[0];
            result.last[1] = xyz[1];
            result.hasLast = true;
        }
        Append(result.controlPoints, xyz, dimension, w, result.rational);
    }
    out = std::move(result);
    return true;
}

bool JTUtilNurbsReader::ReadSurface(const INurbsSurfaceData* surface, JTUtilNurbsSurfaceArrays& out)
{
    if (surface == nullptr)
        return false;
    JTUtilNurbsSurfaceArrays result;
    int uKnotCount = 0;
    int vKnotCount = 0;
    if (!IsSuccess(surface->UDegree(result.uDegree)) ||
        !IsSuccess(surface->VDegree(result.vDegree)) ||
        !IsSuccess(surface->UControlPointCount(result.uCount)) ||
        !IsSuccess(surface->VControlPointCount(result.vCount)) ||
        !IsSuccess(surface->IsRational(result.rational)) ||
        !IsSuccess(surface->UKnotCount(uKnotCount)) || !IsSuccess(surface->VKnotCount(vKnotCount)))
        return false;
    result.doublesPerPoint = result.rational ? 4 : 3;
    const int nu = result.uCount;
    const int nv = result.vCount;
    if (!CountFits(nu) || !CountFits(nv) || !KnotsFit(uKnotCount, result.uDegree, nu) ||
        !KnotsFit(vKnotCount, result.vDegree, nv))
        return false;
    const size_t points = static_cast<size_t>(nu) * static_cast<size_t>(nv);
    if (nv != 0 && points / static_cast<size_t>(nv) != static_cast<size_t>(nu))
        return false;
    if (points > kMaxDoubles / 4)
        return false;
    if (!ReadKnots(uKnotCount, result.uKnots,
                   [surface](int i, double& knot) { return surface->UKnotAt(i, knot); }) ||
        !ReadKnots(vKnotCount, result.vKnots,
                   [surface](int i, double& knot) { return surface->VKnotAt(i, knot); }))
        return false;

    // The host is read u-major; the toolkit takes u fastest. The points are gathered in read
    // order and placed once every read has succeeded.
    const size_t d = static_cast<size_t>(result.doublesPerPoint);
    std::vector<double> read;
    for (int i = 0; i < nu; ++i)
    {
        for (int j = 0; j < nv; ++j)
        {
            double xyz[3] = {0.0, 0.0, 0.0};
            double w = 1.0;
            if (!IsSuccess(surface->ControlPointAt(i, j, xyz[0], xyz[1], xyz[2], w)))
                return false;
            Append(read, xyz, 3, w, result.rational);
        }
    }
    result.controlPoints.resize(points * d);
    for (size_t i = 0; i < static_cast<size_t>(nu); ++i)
        for (size_t j = 0; j < static_cast<size_t>(nv); ++j)
            for (size_t k = 0; k < d; ++k)
                result.controlPoints[(j * static_cast<size_t>(nu) + i) * d + k] =
                    read[(i * static_cast<size_t>(nv) + j) * d + k];
    out = std::move(result);
    return true;
}

} // namespace ZYL
