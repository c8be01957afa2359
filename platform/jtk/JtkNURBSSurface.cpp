/*
 * Checks and copies the knot vectors and control points of a surface whose degrees and counts were
 * fixed at construction. Each setter validates before it assigns, so a refused call leaves the
 * earlier data in place.
 */
#include "platform/jtk/JtkNURBSSurface.h"

#include "platform/jtk/JtkMessageLog.h"

#include <algorithm>
#include <string>

namespace
{

bool knotsFit(const double* knots, int count, int controlPoints, int degree, const char* direction)
{
    if (knots == nullptr)
        return false;
    // For example, 4 control points of degree 3 need 8 knots.
    if (count != controlPoints + degree + 1)
    {
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            std::string("setKnots: ") + std::to_string(count) + " " + direction +
                                " knots for " + std::to_string(controlPoints) +
                                " control points of degree " + std::to_string(degree));
        return false;
    }
    // Equal neighbours count as sorted, so repeated knots are accepted.
    if (!std::is_sorted(knots, knots + count))
    {
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            std::string("setKnots: the ") + direction + " knots decrease");
        return false;
    }
    return true;
}

} // namespace

int JtkNURBSSurface::setKnots(const double* uKnots, int uCount, const double* vKnots, int vCount)
{
    // Both directions must pass before either is stored. A failure in u stops the test, so v is
    // then neither checked nor reported.
    if (!knotsFit(uKnots, uCount, m_uCount, m_uDegree, "u") ||
        !knotsFit(vKnots, vCount, m_vCount, m_vDegree, "v"))
        return 0;
    m_uKnots.assign(uKnots, uKnots + uCount);
    m_vKnots.assign(vKnots, vKnots + vCount);
    return 1;
}

int JtkNURBSSurface::setControlPoints(const double* points, int doublesPerPoint)
{
    if (points == nullptr || (doublesPerPoint != 3 && doublesPerPoint != 4))
    {
        JtkMessageLog::post(JtkMessageLog::kWarning, "setControlPoints: refused " +
                                                         std::to_string(doublesPerPoint) +
                                                         " doubles per point");
        return 0;
    }
    // Widened before multiplying so the product is not computed in int. A 4 by 3 net with 4
    // doubles per point reads 48 doubles, which the caller must supply.
    const size_t count = static_cast<size_t>(m_uCount) * static_cast<size_t>(m_vCount) *
                         static_cast<size_t>(doublesPerPoint);
    m_points.assign(points, points + count);
    m_doublesPerPoint = doublesPerPoint;
    return 1;
}
