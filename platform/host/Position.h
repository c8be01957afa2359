// Position: a point in 3D. Unlike a Vector it is moved by the translation of a transform.
#pragma once

#include "platform/host/Vector.h"

namespace ZYL
{

class Transf;

class Position
{
public:
    Position() = default;
    Position(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    // The position as a vector from the origin.
    Vector Vec() const { return Vector(x, y, z); }

    Position& operator+=(const Vector& v);
    Position& operator-=(const Vector& v);
    // Moves the point by t, translation included.
    Position& operator*=(const Transf& t);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Position operator+(const Position& p, const Vector& v);
Position operator-(const Position& p, const Vector& v);
// The vector from b to a.
Vector operator-(const Position& a, const Position& b);
// Scales every coordinate (a change of length unit).
Position operator*(const Position& p, double factor);
bool operator==(const Position& a, const Position& b);
inline bool operator!=(const Position& a, const Position& b)
{
    return !(a == b);
}

} // namespace ZYL
