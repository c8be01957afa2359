/*
 * Evaluates NURBS curves and surfaces, with optional first derivatives. A form is first validated
 * and the parameter clamped to the knot range; FindSpan then locates the knot interval, Basis
 * computes the degree + 1 functions that are nonzero there, and the evaluators sum the weighted
 * control points and divide by the summed weight. FindSpan and Basis make no checks of their own,
 * so they rely on the validation that CurvePoint and SurfacePoint do first.
 */
#include "platform/host/memory/NurbsMath.h"

#include <algorithm>
#include <cstddef>

namespace ZYL
{
namespace
{

// Sizes the fixed arrays in Basis and the evaluators. KnotsValid refuses higher degrees, which
// keeps their indices in bounds.
constexpr int kMaxDegree = 15;

bool KnotsValid(const std::vector<double>& knots, int count, int degree)
{
    if (degree < 1 || degree > kMaxDegree || count <= degree)
        return false;
    // Degree 2 with 4 control points needs 4 + 2 + 1 = 7 knots, such as {0,0,0,0.5,1,1,1}.
    if (knots.size() != static_cast<size_t>(count + degree + 1))
        return false;
    if (!std::is_sorted(knots.begin(), knots.end()))
        return false;
    // The usable range runs from knots[degree] to knots[count]. It must have positive length, or
    // FindSpan would have no real interval to find. The size check above makes both indices valid.
    return knots[static_cast<size_t>(degree)] < knots[static_cast<size_t>(count)];
}

bool WeightsValid(const std::vector<double>& weights, size_t count)
{
    // No weights means that each control point counts with weight 1.
    if (weights.empty())
        return true;
    if (weights.size() != count)
        return false;
    // Positive weights keep the later divisor above zero; the comparison also refuses NaN.
    return std::all_of(weights.begin(), weights.end(), [](double w) { return w > 0.0; });
}

double Clamp(double t, const std::vector<double>& knots, int degree, int count)
{
    return std::clamp(t, knots[static_cast<size_t>(degree)], knots[static_cast<size_t>(count)]);
}

} // namespace

bool NurbsCurveForm::IsValid() const
{
    if (points.size() % 3 != 0)
        return false;
    return KnotsValid(knots, Count(), degree) && WeightsValid(weights, points.size() / 3);
}

bool NurbsSurfaceForm::IsValid() const
{
    // A negative count would wrap in this cast, but the sign check on the next line rejects it
    // before the product is used.
    const size_t count = static_cast<size_t>(uCount) * static_cast<size_t>(vCount);
    if (uCount <= 0 || vCount <= 0 || points.size() != 3 * count)
        return false;
    return KnotsValid(uKnots, uCount, uDegree) && KnotsValid(vKnots, vCount, vDegree) &&
           WeightsValid(weights, count);
}

int NurbsMath::FindSpan(int degree, const std::vector<double>& knots, int count, double t)
{
    const int last = count - 1;
    // The intervals are half open, so the end value lies in none of them and needs its own case.
    // For {0,0,1,1,1}, degree 1 and 3 points, t = 1 steps back from span 2 to span 1, which covers
    // 0 to 1.
    if (t >= knots[static_cast<size_t>(last + 1)])
    {
        // The end of the range: the last span of positive length.
        int span = last;
        while (span > degree &&
               knots[static_cast<size_t>(span)] >= knots[static_cast<size_t>(span + 1)])
            --span;
        return span;
    }
    if (t <= knots[static_cast<size_t>(degree)])
    {
        int span = degree;
        // Skips repeated knots at the start, so that the span has positive length.
        while (span < last && knots[static_cast<size_t>(span + 1)] <= t)
            ++span;
        return span;
    }
    // Bisection for a t strictly inside the range. With {0,0,0,0.5,1,1,1}, degree 2 and t = 0.25,
    // mid is 3, then high becomes 3 and mid 2, the span from 0 to 0.5.
    int low = degree;
    int high = last + 1;
    int mid = (low + high) / 2;
    while (t < knots[static_cast<size_t>(mid)] || t >= knots[static_cast<size_t>(mid + 1)])
    {
        if (t < knots[static_cast<size_t>(mid)])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

void NurbsMath::Basis(int span, double t, int degree, const std::vector<double>& knots, double* N,
                      double* dN)
{
    // ndu holds the basis functions in its upper triangle and the knot differences in its
    // lower one, so that the derivatives come from the functions of one degree less.
    double ndu[kMaxDegree + 1][kMaxDegree + 1];
    double left[kMaxDegree + 1];
    double right[kMaxDegree + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= degree; ++j)
    {
        left[j] = t - knots[static_cast<size_t>(span + 1 - j)];
        right[j] = knots[static_cast<size_t>(span + j)] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r)
        {
            // The t parts cancel, leaving a knot difference. It is zero only where knots coincide,
            // and then the quotient is taken as 0.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int r = 0; r <= degree; ++r)
        N[r] = ndu[r][degree];
    if (dN == nullptr)
        return;
    // Derivatives use the column of degree - 1. For knots {0,0,1,1}, degree 1, span 1 and t =
    // 0.25, N is {0.75, 0.25} and dN is {-1, 1}.
    for (int r = 0; r <= degree; ++r)
    {
        double d = 0.0;
        if (r >= 1 && ndu[degree][r - 1] != 0.0)
            d += ndu[r - 1][degree - 1] / ndu[degree][r - 1];
        if (r <= degree - 1 && ndu[degree][r] != 0.0)
            d -= ndu[r][degree - 1] / ndu[degree][r];
        dN[r] = degree * d;
    }
}

bool NurbsMath::CurvePoint(const NurbsCurveForm& curve, double t, double point[3],
                           double* derivative)
{
    if (point == nullptr || !curve.IsValid())
        return false;
    const int p = curve.degree;
    const int count = curve.Count();
    t = Clamp(t, curve.knots, p, count);
    const int span = FindSpan(p, curve.knots, count, t);
    double N[kMaxDegree + 1];
    double dN[kMaxDegree + 1];
    Basis(span, t, p, curve.knots, N, dN);

    // Homogeneous sums: a = sum N w P, w = sum N w, and their derivatives.
    double a[3] = {0, 0, 0};
    double da[3] = {0, 0, 0};
    double w = 0.0;
    double dw = 0.0;
    for (int r = 0; r <= p; ++r)
    {
        // Basis function r belongs to control point span - p + r. FindSpan returns p to count - 1,
        // so this index stays within the points.
        const size_t i = static_cast<size_t>(span - p + r);
        const double weight = curve.weights.empty() ? 1.0 : curve.weights[i];
        for (int k = 0; k < 3; ++k)
        {
            a[k] += N[r] * weight * curve.points[3 * i + static_cast<size_t>(k)];
            da[k] += dN[r] * weight * curve.points[3 * i + static_cast<size_t>(k)];
        }
        w += N[r] * weight;
        dw += dN[r] * weight;
    }
    for (int k = 0; k < 3; ++k)
    {
        point[k] = a[k] / w;
        // Quotient rule for a / w. It uses point[k], so the division above must come first.
        if (derivative != nullptr)
            derivative[k] = (da[k] - dw * point[k]) / w;
    }
    return true;
}

bool NurbsMath::SurfacePoint(const NurbsSurfaceForm& surface, double u, double v, double point[3],
                             double* uDerivative, double* vDerivative)
{
    if (point == nullptr || !surface.IsValid())
        return false;
    const int p = surface.uDegree;
    const int q = surface.vDegree;
    u = Clamp(u, surface.uKnots, p, surface.uCount);
    v = Clamp(v, surface.vKnots, q, surface.vCount);
    const int uSpan = FindSpan(p, surface.uKnots, surface.uCount, u);
    const int vSpan = FindSpan(q, surface.vKnots, surface.vCount, v);
    double Nu[kMaxDegree + 1];
    double dNu[kMaxDegree + 1];
    double Nv[kMaxDegree + 1];
    double dNv[kMaxDegree + 1];
    Basis(uSpan, u, p, surface.uKnots, Nu, dNu);
    Basis(vSpan, v, q, surface.vKnots, Nv, dNv);

    double a[3] = {0, 0, 0};
    double au[3] = {0, 0, 0};
    double av[3] = {0, 0, 0};
    double w = 0.0;
    double wu = 0.0;
    double wv = 0.0;
    for (int s = 0; s <= q; ++s)
    {
        for (int r = 0; r <= p; ++r)
        {
            // Points are stored row by row with u running fastest: with uCount 4, u index 2 and v
            // index 1 give 1 * 4 + 2 = 6, whose coordinates start at 18.
            const size_t index =
                static_cast<size_t>(vSpan - q + s) * static_cast<size_t>(surface.uCount) +
                static_cast<size_t>(uSpan - p + r);
            const double weight = surface.weights.empty() ? 1.0 : surface.weights[index];
            const double b = Nu[r] * Nv[s] * weight;
            const double bu = dNu[r] * Nv[s] * weight;
            const double bv = Nu[r] * dNv[s] * weight;
            for (int k = 0; k < 3; ++k)
            {
                const double c = surface.points[3 * index + static_cast<size_t>(k)];
                a[k] += b * c;
                au[k] += bu * c;
                av[k] += bv * c;
            }
            w += b;
            wu += bu;
            wv += bv;
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        point[k] = a[k] / w;
        // Either derivative may be null independently of the other; both use the point just
        // computed.
        if (uDerivative != nullptr)
            uDerivative[k] = (au[k] - wu * point[k]) / w;
        if (vDerivative != nullptr)
            vDerivative[k] = (av[k] - wv * point[k]) / w;
    }
    return true;
}

} // namespace ZYL
