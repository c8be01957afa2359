// Transf: a rigid or affine transform of the host, a Matrix3d with the operations of
// coordinate frames.
//
// Conventions as for Matrix3d: column vectors, translation in column 3. Points take the
// translation, vectors do not. The product a * b is the map "first a, then b", so that
// p * (a * b) == (p * a) * b.
#pragma once

#include "platform/host/Matrix3d.h"
#include "platform/host/Position.h"
#include "platform/host/Vector.h"

namespace ZYL
{

class Transf
{
public:
    Transf() = default;
    explicit Transf(const Matrix3d& matrix) : matrix_(matrix) {}

    // The frame of a plane: maps plane coordinates (u, v, w) to origin + u X + v Y + w Z,
    // where X is xAxis normalised, Y is the part of yAxis orthogonal to X, normalised, and
    // Z = X x Y. Degenerate axes give the identity rotation about origin and call the
    // assertion hook.
    static Transf CoordinateTransf(const Position& origin, const Vector& xAxis,
                                   const Vector& yAxis);
    // From a full 4 x 4 matrix given as values[row][column].
    static Transf HomogeneousTransf(const double values[4][4]);

    // The inverse map. A singular transform has none: the answer is the identity, and the
    // assertion hook is called.
    Transf Inverse() const;

    double Element(int row, int column) const { return matrix_.Element(row, column); }
    const Matrix3d& Matrix() const { return matrix_; }
    bool IsIdentity() const { return matrix_.IsIdentity(); }

    Position TransformPoint(const Position& p) const;
    Vector TransformVector(const Vector& v) const;

    friend bool operator==(const Transf& a, const Transf& b) { return a.matrix_ == b.matrix_; }
    friend bool operator!=(const Transf& a, const Transf& b) { return !(a == b); }

private:
    Matrix3d matrix_;
};

// First a, then b.
Transf operator*(const Transf& a, const Transf& b);
// The point moved by t (translation included).
Position operator*(const Position& p, const Transf& t);
// The vector turned by t (no translation).
Vector operator*(const Vector& v, const Transf& t);

} // namespace ZYL
