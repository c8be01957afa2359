/*
 * Builds coordinate frames and applies them to points and vectors by way of the wrapped matrix.
 * The operators forward to the member functions, so p * t and t.TransformPoint(p) agree. Failures
 * do not reach the caller as a status: a usable default transform is returned after the assertion
 * hook is called.
 */
#include "platform/host/Transf.h"

#include "platform/host/AssertOption.h"

namespace ZYL
{

Transf Transf::CoordinateTransf(const Position& origin, const Vector& xAxis, const Vector& yAxis)
{
    Vector x = xAxis;
    // Removes the part of yAxis that lies along X. With xAxis (2,0,0) and yAxis (3,4,0), X is
    // (1,0,0) and (3,0,0) is taken off, leaving (0,4,0), which normalises to (0,1,0).
    Vector y = yAxis - x.Normalised() * (yAxis % x.Normalised());
    const bool ok = x.Normalise() && y.Normalise();
    if (!ok)
    {
        AssertOption::IsAssertEnabled();
        x.Set(1.0, 0.0, 0.0);
        y.Set(0.0, 1.0, 0.0);
    }
    // Computed after the fallback so that it matches the axes in use; x and y are orthogonal
    // units, so z needs no normalising.
    const Vector z = x * y;
    Matrix3d m;
    const Vector columns[3] = {x, y, z};
    for (int c = 0; c < 3; ++c)
    {
        m.SetElement(0, c, columns[c].x);
        m.SetElement(1, c, columns[c].y);
        m.SetElement(2, c, columns[c].z);
    }
    m.SetElement(0, 3, origin.x);
    m.SetElement(1, 3, origin.y);
    m.SetElement(2, 3, origin.z);
    return Transf(m);
}

Transf Transf::HomogeneousTransf(const double values[4][4])
{
    return Transf(Matrix3d::FromRows(values));
}

Transf Transf::Inverse() const
{
    Matrix3d inverse;
    if (!matrix_.Invert(inverse))
    {
        AssertOption::IsAssertEnabled();
        return Transf();
    }
    return Transf(inverse);
}

Position Transf::TransformPoint(const Position& p) const
{
    const Matrix3d& m = matrix_;
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double out[4] = {0.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r] += m.Element(r, c) * in[c];
    // Projective matrices divide by w; affine ones have w == 1.
    if (out[3] != 0.0 && out[3] != 1.0)
        return Position(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
    // Also reached when w is 0, where the coordinates are returned undivided.
    return Position(out[0], out[1], out[2]);
}

Vector Transf::TransformVector(const Vector& v) const
{
    const Matrix3d& m = matrix_;
    return Vector(m.Element(0, 0) * v.x + m.Element(0, 1) * v.y + m.Element(0, 2) * v.z,
                  m.Element(1, 0) * v.x + m.Element(1, 1) * v.y + m.Element(1, 2) * v.z,
                  m.Element(2, 0) * v.x + m.Element(2, 1) * v.y + m.Element(2, 2) * v.z);
}

Transf operator*(const Transf& a, const Transf& b)
{
    // The copy starts as a and then has b applied to it, which gives the "first a, then b" order.
    Matrix3d m = a.Matrix();
    m.Transform(b.Matrix());
    return Transf(m);
}

Position operator*(const Position& p, const Transf& t)
{
    return t.TransformPoint(p);
}

Vector operator*(const Vector& v, const Transf& t)
{
    return t.TransformVector(v);
}

} // namespace ZYL
