// TransformUtil: coordinate changes between model space and the frame of a plane.
//
// The plane frame of (origin O, x direction X, normal N) is the right-handed orthonormal
// frame with origin O and axes
//   Z = N normalised,
//   X = the part of X orthogonal to Z, normalised,
//   Y = Z x X.
// When X is missing, zero or parallel to N, X falls back to the part of the model axis least
// aligned with N (x, then y, then z on ties) orthogonal to Z. A zero normal cannot make a
// frame: the frame is then the model frame moved to O, and the assertion hook is called.
// Util::ProjectBoundingBox uses the same frame.
//
// Matrices follow Matrix3d's conventions (column vectors, translation in column 3), so
// MathUtil::TransformPosition(CoordChangeTransform(O, X, N), p) gives the plane coordinates
// (u, v, w) of a model point p, and TransformPosition(InverseMatrix(that), (u, v, w)) gives
// O + u X + v Y + w Z back.
#pragma once

#include "platform/host/Matrix3d.h"
#include "platform/host/Position.h"
#include "platform/host/Vector.h"

namespace ZYL
{

class TransformUtil
{
public:
    // The model-to-plane change of coordinates.
    static Matrix3d CoordChangeTransform(const double origin[3], const double xDirection[3],
                                         const double normal[3]);
    static Matrix3d CoordChangeTransform(const Position& origin, const Vector& xDirection,
                                         const Vector& normal);
    // The inverse of m; a singular m has none: the answer is the identity and the assertion
    // hook is called.
    static Matrix3d InverseMatrix(const Matrix3d& m);
    // The axes of the plane frame of (xDirection, normal), as described above.
    static void PlaneFrame(const Vector& xDirection, const Vector& normal, Vector& xAxis,
                           Vector& yAxis, Vector& zAxis);
};

} // namespace ZYL
