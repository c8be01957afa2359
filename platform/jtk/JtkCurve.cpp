/*
 * Checks and copies the knots and control points of a NURBS curve, and reverses its direction in
 * place. Both setters measure their input against the degree and control point count fixed at
 * construction, and a refusal leaves the data kept earlier untouched.
 */
#include "platform/jtk/JtkCurve.h"

#include "platform/jtk/JtkMessageLog.h"

#include <algorithm>
#include <string>

int JtkNURBSCurve::setKnots(const double* knots, int count)
{
    if (knots == nullptr)
        return 0;
    // For example, 4 control points of degree 3 need 8 knots.
    if (count != m_count + m_degree + 1)
    {
        JtkMessageLog::post(JtkMessageLog::kWarning, "setKnots: " + std::to_string(count) +
                                                         " knots for " + std::to_string(m_count) +
                                                         " control points of degree " +
                                                         std::to_string(m_degree));
        return 0;
    }
    // Equal neighbours pass, so repeated knots are allowed.
    if (!std::is_sorted(knots, knots + count))
    {
        JtkMessageLog::post(JtkMessageLog::kWarning, "setKnots: the knots decrease");
        return 0;
    }
    m_knots.assign(knots, knots + count);
    return 1;
}

int JtkNURBSCurve::setControlPoints(const double* points, int doublesPerPoint)
{
    if (points == nullptr || !acceptsDoublesPerPoint(doublesPerPoint))
    {
        JtkMessageLog::post(JtkMessageLog::kWarning, "setControlPoints: refused " +
                                                         std::to_string(doublesPerPoint) +
                                                         " doubles per point");
        return 0;
    }
    // The caller's array must hold this many doubles; its length cannot be checked here.
    m_points.assign(points,
                    points + static_cast<size_t>(m_count) * static_cast<size_t>(doublesPerPoint));
    m_doublesPerPoint = doublesPerPoint;
    return 1;
}

void JtkNURBSCurve::reverseData()
{
    // The knots mirrored about the middle of their range, the control points in reverse order.
    if (!m_knots.empty())
    {
        // Knots 0, 0, 1, 3, 3 give the sum 3 and become 0, 0, 2, 3, 3: the subtraction makes the
        // reversed list rise again over the same range.
        const double sum = m_knots.front() + m_knots.back();
        std::reverse(m_knots.begin(), m_knots.end());
        for (double& knot : m_knots)
            knot = sum - knot;
    }
    const size_t d = static_cast<size_t>(m_doublesPerPoint);
    if (d == 0)
        return;
    const size_t n = m_points.size() / d;
    // Whole points of d doubles are swapped, so a weight stays with its point; with an odd count
    // the middle point stays put.
    for (size_t i = 0; i < n / 2; ++i)
        std::swap_ranges(m_points.begin() + static_cast<long>(i * d),
                         m_points.begin() + static_cast<long>((i + 1) * d),
                         m_points.begin() + static_cast<long>((n - 1 - i) * d));
}
