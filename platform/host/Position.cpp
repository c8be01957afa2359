/*
 * Does point arithmetic coordinate by coordinate; only the product with a transform is handed on,
 * to Transf.
 */
#include "platform/host/Position.h"

#include "platform/host/Transf.h"

namespace ZYL
{

Position& Position::operator+=(const Vector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Position& Position::operator-=(const Vector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

// The assignment happens after the whole point is transformed, so no coordinate is worked out from
// one already moved.
Position& Position::operator*=(const Transf& t)
{
    *this = t.TransformPoint(*this);
    return *this;
}

Position operator+(const Position& p, const Vector& v)
{
    return Position(p.x + v.x, p.y + v.y, p.z + v.z);
}
Position operator-(const Position& p, const Vector& v)
{
    return Position(p.x - v.x, p.y - v.y, p.z - v.z);
}
Vector operator-(const Position& a, const Position& b)
{
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
Position operator*(const Position& p, double factor)
{
    return Position(p.x * factor, p.y * factor, p.z * factor);
}

// Exact, without tolerance, so points reached by different roundings may compare unequal.
bool operator==(const Position& a, const Position& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace ZYL
