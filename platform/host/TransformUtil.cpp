/*
 * Builds the orthonormal frame of a plane and the matrix that takes model points into it.
 * PlaneFrame fixes Z from the normal first, then fits X to it and derives Y, because the normal
 * takes priority over the x direction. CoordChangeTransform writes those axes into a matrix, and
 * InverseMatrix gives the way back.
 */
#include "platform/host/TransformUtil.h"

#include "platform/host/AssertOption.h"

#include <cmath>

namespace ZYL
{
namespace
{

// The model axis least aligned with n (first one on ties).
Vector LeastAlignedAxis(const Vector& n)
{
    const double ax = std::fabs(n.x);
    const double ay = std::fabs(n.y);
    const double az = std::fabs(n.z);
    if (ax <= ay && ax <= az)
        return Vector(1.0, 0.0, 0.0);
    if (ay <= az)
        return Vector(0.0, 1.0, 0.0);
    return Vector(0.0, 0.0, 1.0);
}

// The part of v orthogonal to the unit vector z, normalised; false when nothing is left.
bool Orthogonalise(const Vector& v, const Vector& z, Vector& out)
{
    out = v - z * (v % z);
    const double length = out.Length();
    // The limit grows with the length of v, and the added 1.0 keeps it above zero for a zero v.
    // The negated comparison also rejects a NaN length. For v (0,0,5) and z (0,0,1) nothing
    // remains, so the answer is false.
    if (!(length > 1.0e-12 * (v.Length() + 1.0)))
        return false;
    out *= 1.0 / length;
    return true;
}

} // namespace

void TransformUtil::PlaneFrame(const Vector& xDirection, const Vector& normal, Vector& xAxis,
                               Vector& yAxis, Vector& zAxis)
{
    zAxis = normal;
    if (!zAxis.Normalise())
    {
        AssertOption::IsAssertEnabled();
        xAxis = Vector(1.0, 0.0, 0.0);
        yAxis = Vector(0.0, 1.0, 0.0);
        zAxis = Vector(0.0, 0.0, 1.0);
        return;
    }
    // The fallback cannot fail for a unit Z: its smallest component is at most about 0.577, so at
    // least about 0.816 of that axis remains.
    if (!Orthogonalise(xDirection, zAxis, xAxis))
        Orthogonalise(LeastAlignedAxis(zAxis), zAxis, xAxis);
    yAxis = zAxis * xAxis;
}

Matrix3d TransformUtil::CoordChangeTransform(const Position& origin, const Vector& xDirection,
                                             const Vector& normal)
{
    Vector axes[3];
    PlaneFrame(xDirection, normal, axes[0], axes[1], axes[2]);
    const Vector o = origin.Vec();
    Matrix3d m;
    for (int row = 0; row < 3; ++row)
    {
        // The axes go in as rows, so each row takes the dot product of a point with one axis.
        m.SetElement(row, 0, axes[row].x);
        m.SetElement(row, 1, axes[row].y);
        m.SetElement(row, 2, axes[row].z);
        // Makes the origin map to zero. With origin (5,0,0) and X (1,0,0) this element is -5, so
        // the point (7,0,0) gets u = 2.
        m.SetElement(row, 3, -(axes[row] % o));
    }
    return m;
}

Matrix3d TransformUtil::CoordChangeTransform(const double origin[3], const double xDirection[3],
                                             const double normal[3])
{
    return CoordChangeTransform(Position(origin[0], origin[1], origin[2]),
                                Vector(xDirection[0], xDirection[1], xDirection[2]),
                                Vector(normal[0], normal[1], normal[2]));
}

Matrix3d TransformUtil::InverseMatrix(const Matrix3d& m)
{
    Matrix3d inverse;
    if (!m.Invert(inverse))
    {
        AssertOption::IsAssertEnabled();
        return Matrix3d();
    }
    return inverse;
}

} // namespace ZYL
