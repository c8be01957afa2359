// JtkCurve (type 15): the C++ base of the toolkit's curves: NURBS curves in model space
// (JtkXYZCurve) and in a face's parameter space (JtkUVCurve), and the analytic lines, circles
// and ellipses.
//
// JtkNURBSCurve is the shared part of the two NURBS kinds (no type of its own): degree and
// control point count, fixed when the curve is made, then the knot vector and the control
// points. Rational control points come with their weight folded in (x·w, y·w, z·w, w).
#pragma once

#include "platform/jtk/JtkEntity.h"

#include <vector>

class JtkCurve : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kCurve; }

protected:
    JtkCurve() = default;
};

class JtkNURBSCurve : public JtkCurve
{
public:
    int getDegree() const { return m_degree; }
    int getNumControlPoints() const { return m_count; }

    // Copies count knots. Refused (0, nothing kept) when knots is null, when count is not
    // control points + degree + 1, or when the knots decrease. Returns 1 when kept.
    int setKnots(const double* knots, int count);
    // Copies control points · doublesPerPoint doubles. Refused (0) for null or a number of
    // doubles per point the kind does not take (see acceptsDoublesPerPoint).
    int setControlPoints(const double* points, int doublesPerPoint);

    // What the setters kept: empty and 0 until set.
    const std::vector<double>& getKnots() const { return m_knots; }
    const std::vector<double>& getControlPoints() const { return m_points; }
    int getDoublesPerPoint() const { return m_doublesPerPoint; }
    // Whether the control points carry weights (one double more than the dimension).
    bool isRational() const { return m_doublesPerPoint == dimension() + 1; }

protected:
    JtkNURBSCurve(int degree, int count) : m_degree(degree), m_count(count) {}
    // 3 for model space, 2 for parameter space.
    virtual int dimension() const = 0;
    bool acceptsDoublesPerPoint(int d) const { return d == dimension() || d == dimension() + 1; }
    void reverseData();

private:
    int m_degree;
    int m_count;
    std::vector<double> m_knots;
    std::vector<double> m_points;
    int m_doublesPerPoint = 0;
};
