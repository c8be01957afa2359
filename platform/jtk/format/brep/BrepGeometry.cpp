/*
 * Evaluates NURBS surfaces and curves and measures how far a point lies from a set of surfaces. An
 * evaluation clamps the parameter, finds its knot span, computes the basis functions there and
 * divides the weighted sum of control points by the sum of weights. The distance search samples
 * each surface once on construction, then per query visits the surfaces from the nearest bounding
 * box outwards and refines the best samples. Knot vectors must not decrease, and points and
 * weights must match the counts, since nothing here checks them.
 */
#include "platform/jtk/format/brep/BrepGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jt
{
namespace brep
{

namespace
{

// The span index k with knots[k] <= t < knots[k + 1], kept inside [degree, count - 1].
size_t FindSpan(const std::vector<double>& knots, int degree, int count, double t)
{
    const size_t p = static_cast<size_t>(degree);
    const size_t n = static_cast<size_t>(count);
    // The last span is closed at its upper end; otherwise the end of the domain would belong to no
    // span and the index would pass the last control point.
    if (t >= knots[n])
        return n - 1;
    if (t <= knots[p])
        return p;
    size_t low = p;
    size_t high = n;
    // Keeps knots[low] <= t < knots[high]. At a repeated knot this lands on the last of the
    // equals: with 0 0 0 1 1 2 2 2, degree 2, count 5 and t = 1 the result is 4, the span from 1
    // to 2.
    while (high - low > 1)
    {
        const size_t mid = (low + high) / 2;
        if (t < knots[mid])
            high = mid;
        else
            low = mid;
    }
    return low;
}

// The degree + 1 basis functions that do not vanish on span.
void BasisFunctions(const std::vector<double>& knots, size_t span, int degree, double t,
                    std::vector<double>& out)
{
    const size_t p = static_cast<size_t>(degree);
    out.assign(p + 1, 0.0);
    std::vector<double> left(p + 1), right(p + 1);
    out[0] = 1.0;
    // Raises the degree by one per pass, in place: each old value is split between two new ones,
    // and saved carries the right-hand share to the next slot. For degree 1, knots 0 0 1 1 and t =
    // 0.25 the result is 0.75, 0.25.
    for (size_t j = 1; j <= p; ++j)
    {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (size_t r = 0; r < j; ++r)
        {
            const double denominator = right[r + 1] + left[j - r];
            // Equal knots can make the denominator 0; such a term counts as 0.
            const double temp = denominator != 0.0 ? out[r] / denominator : 0.0;
            out[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        out[j] = saved;
    }
}

double Clamp(double t, double low, double high)
{
    return t < low ? low : t > high ? high : t;
}

double Distance2(const Point3& a, const Point3& b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

std::array<double, 4> SurfaceDomain(const Surface& s)
{
    std::array<double, 4> d{};
    KnotDomain(s.uKnots, s.uDegree, s.uCount, d[0], d[1]);
    KnotDomain(s.vKnots, s.vDegree, s.vCount, d[2], d[3]);
    return d;
}

std::array<double, 2> CurveDomain(const Curve& c)
{
    std::array<double, 2> d{};
    KnotDomain(c.knots, c.degree, c.count, d[0], d[1]);
    return d;
}

Point3 EvaluateSurface(const Surface& s, double u, double v)
{
    const std::array<double, 4> d = SurfaceDomain(s);
    u = Clamp(u, d[0], d[1]);
    v = Clamp(v, d[2], d[3]);
    const size_t su = FindSpan(s.uKnots, s.uDegree, s.uCount, u);
    const size_t sv = FindSpan(s.vKnots, s.vDegree, s.vCount, v);
    std::vector<double> nu, nv;
    BasisFunctions(s.uKnots, su, s.uDegree, u, nu);
    BasisFunctions(s.vKnots, sv, s.vDegree, v, nv);
    double sum[4] = {0, 0, 0, 0};
    const size_t uCount = static_cast<size_t>(s.uCount);
    for (size_t b = 0; b < nv.size(); ++b)
    {
        // FindSpan returns at least the degree, so this index starts at 0 or above and ends at
        // count - 1 at most.
        const size_t j = sv - static_cast<size_t>(s.vDegree) + b;
        for (size_t a = 0; a < nu.size(); ++a)
        {
            const size_t i = su - static_cast<size_t>(s.uDegree) + a;
            const size_t k = j * uCount + i;
            const double w = (s.rational() ? s.weights[k] : 1.0) * nu[a] * nv[b];
            sum[0] += w * s.points[3 * k];
            sum[1] += w * s.points[3 * k + 1];
            sum[2] += w * s.points[3 * k + 2];
            // Without weights this adds up to 1 apart from rounding, so one division serves both
            // kinds of surface.
            sum[3] += w;
        }
    }
    // Weights that cancel out would divide by zero; the undivided sum is returned instead.
    if (sum[3] == 0.0)
        return {sum[0], sum[1], sum[2]};
    return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]};
}

// d must be the dimension the points were stored with, 3 at most, because the fourth slot of sum
// holds the weights. A trivial p-curve must have received its points first.
Point3 EvaluateCurve(const Curve& c, int d, double t)
{
    const std::array<double, 2> domain = CurveDomain(c);
    t = Clamp(t, domain[0], domain[1]);
    const size_t span = FindSpan(c.knots, c.degree, c.count, t);
    std::vector<double> n;
    BasisFunctions(c.knots, span, c.degree, t, n);
    double sum[4] = {0, 0, 0, 0};
    const size_t dim = static_cast<size_t>(d);
    for (size_t a = 0; a < n.size(); ++a)
    {
        const size_t i = span - static_cast<size_t>(c.degree) + a;
        const double w = (c.rational() ? c.weights[i] : 1.0) * n[a];
        for (size_t k = 0; k < dim; ++k)
            sum[k] += w * c.points[dim * i + k];
        sum[3] += w;
    }
    const double w = sum[3] != 0.0 ? sum[3] : 1.0;
    return {sum[0] / w, sum[1] / w, dim > 2 ? sum[2] / w : 0.0};
}

// Keeps pointers to the caller's surfaces, so that vector must outlive this object and must not be
// changed or reallocated. At least two samples per direction are needed, since the grid step
// divides by samples - 1.
SurfaceDistance::SurfaceDistance(const std::vector<Surface>& surfaces, int samples)
    : samples_(std::max(samples, 2))
{
    for (const Surface& s : surfaces)
    {
        Sampled out;
        out.surface = &s;
        out.domain = SurfaceDomain(s);
        // The box starts at the first control point, so each surface must have one.
        out.low = {s.points[0], s.points[1], s.points[2]};
        out.high = out.low;
        for (size_t k = 0; k + 2 < s.points.size(); k += 3)
        {
            for (size_t a = 0; a < 3; ++a)
            {
                out.low[a] = std::min(out.low[a], s.points[k + a]);
                out.high[a] = std::max(out.high[a], s.points[k + a]);
            }
        }
        const size_t n = static_cast<size_t>(samples_);
        out.grid.reserve(n * n);
        for (size_t j = 0; j < n; ++j)
        {
            // The first and last samples fall on the domain's ends, so the borders are part of the
            // grid.
            const double v = out.domain[2] + (out.domain[3] - out.domain[2]) * double(j) / (n - 1);
            for (size_t i = 0; i < n; ++i)
            {
                const double u =
                    out.domain[0] + (out.domain[1] - out.domain[0]) * double(i) / (n - 1);
                out.grid.push_back(EvaluateSurface(s, u, v));
            }
        }
        surfaces_.push_back(std::move(out));
    }
}

// Returns the smaller of best and the distance to s. The refinement is Gauss-Newton: the surface
// is replaced by its tangent plane at the current point, and the parameters move to the point of
// that plane nearest p.
double SurfaceDistance::searchOne(const Sampled& s, const Point3& p, double best) const
{
    // The best few samples start the refinement, so that a fold of the surface near p does not
    // trap it in the wrong valley.
    constexpr size_t kStarts = 4;
    const size_t n = static_cast<size_t>(samples_);
    std::vector<std::pair<double, size_t>> nearest;
    for (size_t k = 0; k < s.grid.size(); ++k)
    {
        const double d2 = Distance2(s.grid[k], p);
        // nearest stays sorted by squared distance, so its last entry is the one to drop.
        if (nearest.size() < kStarts || d2 < nearest.back().first)
        {
            if (nearest.size() == kStarts)
                nearest.pop_back();
            nearest.emplace_back(d2, k);
            std::sort(nearest.begin(), nearest.end());
        }
    }
    const double du = (s.domain[1] - s.domain[0]) / double(n - 1);
    const double dv = (s.domain[3] - s.domain[2]) / double(n - 1);
    for (const auto& start : nearest)
    {
        // Grid index to parameters: with 64 samples, index 130 is column 2, row 2.
        double u = s.domain[0] + du * double(start.second % n);
        double v = s.domain[2] + dv * double(start.second / n);
        Point3 at = s.grid[start.second];
        for (int step = 0; step < 24; ++step)
        {
            // Tangents by central differences, scaled to the domain.
            const double hu = std::max(du * 1e-3, 1e-12);
            const double hv = std::max(dv * 1e-3, 1e-12);
            const Point3 a = EvaluateSurface(*s.surface, u + hu, v);
            const Point3 b = EvaluateSurface(*s.surface, u - hu, v);
            const Point3 c = EvaluateSurface(*s.surface, u, v + hv);
            const Point3 e = EvaluateSurface(*s.surface, u, v - hv);
            double su[3], sv[3], r[3];
            for (size_t k = 0; k < 3; ++k)
            {
                su[k] = (a[k] - b[k]) / (2 * hu);
                sv[k] = (c[k] - e[k]) / (2 * hv);
                r[k] = p[k] - at[k];
            }
            const double a11 = su[0] * su[0] + su[1] * su[1] + su[2] * su[2];
            const double a12 = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
            const double a22 = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
            const double b1 = su[0] * r[0] + su[1] * r[1] + su[2] * r[2];
            const double b2 = sv[0] * r[0] + sv[1] * r[1] + sv[2] * r[2];
            const double det = a11 * a22 - a12 * a12;
            // Parallel or vanishing tangents leave the 2 x 2 system without a usable solution.
            // Written as a negation so that NaN stops the loop as well.
            if (!(std::fabs(det) > 1e-300))
                break;
            const double stepU = (b1 * a22 - b2 * a12) / det;
            const double stepV = (a11 * b2 - a12 * b1) / det;
            const double nextU = Clamp(u + stepU, s.domain[0], s.domain[1]);
            const double nextV = Clamp(v + stepV, s.domain[2], s.domain[3]);
            const Point3 next = EvaluateSurface(*s.surface, nextU, nextV);
            // Only a step that comes strictly closer is taken, so a start never ends farther away
            // than its own sample.
            if (Distance2(next, p) >= Distance2(at, p))
                break;
            u = nextU;
            v = nextV;
            at = next;
        }
        best = std::min(best, std::sqrt(Distance2(at, p)));
    }
    return best;
}

double SurfaceDistance::distance(const Point3& p) const
{
    std::vector<std::pair<double, const Sampled*>> order;
    order.reserve(surfaces_.size());
    for (const Sampled& s : surfaces_)
    {
        double d2 = 0.0;
        for (size_t a = 0; a < 3; ++a)
        {
            // The distance to the box along one axis, 0 when p lies between its sides. For the box
            // from 0 to 2 on each axis and p = (3, 5, 0) the parts are 1, 3 and 0, so the distance
            // is the square root of 10.
            const double out = std::max({s.low[a] - p[a], 0.0, p[a] - s.high[a]});
            d2 += out * out;
        }
        order.emplace_back(std::sqrt(d2), &s);
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    double best = std::numeric_limits<double>::infinity();
    for (const auto& candidate : order)
    {
        // The list is sorted, so the remaining boxes are at least as far away. With box distances
        // 0, 2 and 5 and a best of 1.5 after the first surface, the other two are skipped.
        if (candidate.first >= best)
            break;
        best = searchOne(*candidate.second, p, best);
    }
    return best;
}

} // namespace brep
} // namespace jt
