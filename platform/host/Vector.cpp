/*
 * Implements the arithmetic of a three-component vector in doubles; Normalised and the
 * constructors of UnitVector that take values build on Normalise.
 */
#include "platform/host/Vector.h"

#include <cmath>

namespace ZYL
{

double Vector::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

bool Vector::Normalise()
{
    const double length = Length();
    // A zero, infinite or NaN length returns before any component is written. Otherwise (3, 4, 0)
    // has length 5 and becomes (0.6, 0.8, 0).
    if (length == 0.0 || !std::isfinite(length))
        return false;
    x /= length;
    y /= length;
    z /= length;
    return true;
}

Vector Vector::Normalised() const
{
    Vector result(*this);
    result.Normalise();
    return result;
}

Vector& Vector::operator+=(const Vector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vector& Vector::operator-=(const Vector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vector& Vector::operator*=(double factor)
{
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

Vector operator+(const Vector& a, const Vector& b)
{
    return Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
Vector operator-(const Vector& a, const Vector& b)
{
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
Vector operator*(const Vector& v, double factor)
{
    return Vector(v.x * factor, v.y * factor, v.z * factor);
}
Vector operator*(double factor, const Vector& v)
{
    return v * factor;
}

Vector operator*(const Vector& a, const Vector& b)
{
    // Order matters: (1, 0, 0) * (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the
    // sign.
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double operator%(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool operator==(const Vector& a, const Vector& b)
{
    // The comparison is exact, so vectors that differ only by rounding are unequal.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace ZYL
