// BrepGeometry: evaluation of the NURBS surfaces and curves of a BrepElement, and the distance
// from a point to the nearest of its surfaces.
//
// Evaluation follows the textbook B-spline basis recurrences (Piegl and Tiller, "The NURBS
// Book", algorithms A2.1 and A2.2): find the knot span, build the p + 1 non-zero basis functions,
// sum the weighted control points. Parameters outside the domain are clamped to it.
#pragma once

#include "platform/jtk/format/brep/BrepElement.h"

#include <array>
#include <vector>

namespace jt
{
namespace brep
{

using Point3 = std::array<double, 3>;

// The surface's parameter domain: u0, u1, v0, v1.
std::array<double, 4> SurfaceDomain(const Surface& s);
// The curve's parameter domain: t0, t1.
std::array<double, 2> CurveDomain(const Curve& c);

Point3 EvaluateSurface(const Surface& s, double u, double v);
// A curve of dimension d (2 or 3); the unused coordinate of a 2-D curve is 0.
Point3 EvaluateCurve(const Curve& c, int d, double t);

// Finds, for points, the distance to the nearest surface of a set, each surface sampled on a
// grid once, then refined by Newton steps from the best samples. Surfaces whose control points'
// box lies farther than the best distance found are not searched (the surface lies inside that
// box, its weights being positive).
class SurfaceDistance
{
public:
    explicit SurfaceDistance(const std::vector<Surface>& surfaces, int samples = 64);
    // The distance from p to the nearest surface; +infinity when there is none.
    double distance(const Point3& p) const;

private:
    struct Sampled
    {
        const Surface* surface = nullptr;
        std::array<double, 4> domain{};
        Point3 low{};
        Point3 high{};
        std::vector<Point3> grid; // samples x samples, u fastest
    };
    double searchOne(const Sampled& s, const Point3& p, double best) const;

    int samples_ = 64;
    std::vector<Sampled> surfaces_;
};

} // namespace brep
} // namespace jt
