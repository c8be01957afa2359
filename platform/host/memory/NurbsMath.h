// NurbsMath: evaluation of NURBS curves and surfaces for the in-memory host data (points and
// first derivatives), by the usual knot-span search and Cox-de Boor recursion on homogeneous
// control points.
//
// Control points are given cartesian, three doubles each, with one weight per point (an empty
// weight list means all weights 1). Surface points are stored with u running fastest: point
// (i, j) at index j * uCount + i. The parameter is clamped into the curve's valid range.
#pragma once

#include <cstddef>
#include <vector>

namespace ZYL
{

struct NurbsCurveForm
{
    int degree = 1;
    std::vector<double> knots;
    std::vector<double> points;  // x, y, z per control point
    std::vector<double> weights; // one per control point, or empty

    int Count() const { return static_cast<int>(points.size() / 3); }
    // Degree at least 1, knots = count + degree + 1 and not decreasing, weights positive.
    bool IsValid() const;
    // The valid range [knots[degree], knots[count]].
    double Start() const { return knots[static_cast<std::size_t>(degree)]; }
    double End() const { return knots[static_cast<std::size_t>(Count())]; }
};

struct NurbsSurfaceForm
{
    int uDegree = 1;
    int vDegree = 1;
    int uCount = 0;
    int vCount = 0;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    std::vector<double> points;  // x, y, z per control point, u fastest
    std::vector<double> weights; // one per control point, or empty

    bool IsValid() const;
};

class NurbsMath
{
public:
    // The index k of the knot span [knots[k], knots[k + 1]) that holds t, for a curve of count
    // control points; the end of the range belongs to the last non-empty span.
    static int FindSpan(int degree, const std::vector<double>& knots, int count, double t);
    // The degree + 1 basis functions that do not vanish on span at t, and their first
    // derivatives (dN may be null).
    static void Basis(int span, double t, int degree, const std::vector<double>& knots, double* N,
                      double* dN);

    // The point at t and, when derivative is not null, the first derivative. False for an
    // invalid form.
    static bool CurvePoint(const NurbsCurveForm& curve, double t, double point[3],
                           double* derivative);
    static bool SurfacePoint(const NurbsSurfaceForm& surface, double u, double v, double point[3],
                             double* uDerivative, double* vDerivative);
};

} // namespace ZYL
