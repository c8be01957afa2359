/*
 * Tolerance comparisons and vector helpers without state. The two direction tests share one angle
 * function, whose negative answer marks a zero vector and must be ruled out before the angle is
 * compared.
 */
#include "platform/host/MathUtil.h"

#include "platform/host/Transf.h"

#include <cmath>

namespace ZYL
{
namespace
{

constexpr double kPi = 3.141592653589793;

// The angle between a and b in [0, pi], or a negative value when either is zero.
double AngleBetween(const Vector& a, const Vector& b)
{
    if (a.Length() == 0.0 || b.Length() == 0.0)
        return -1.0;
    // atan2 stays accurate near 0 and pi, where an arc cosine would lose the digits that tight
    // angular tolerances need.
    return std::atan2((a * b).Length(), a % b);
}

} // namespace

bool MathUtil::IsEqual(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

bool MathUtil::Normalize(double& x, double& y, double& z)
{
    const double length = VectorLength(x, y, z);
    // Squaring can overflow, so a finite vector such as (1e200, 0, 0) is refused too.
    if (length == 0.0 || !std::isfinite(length))
        return false;
    x /= length;
    y /= length;
    z /= length;
    return true;
}

double MathUtil::VectorLength(double x, double y, double z)
{
    return std::sqrt(x * x + y * y + z * z);
}

void MathUtil::CrossProduct(const double a[3], const double b[3], double result[3])
{
    const Vector c = Vector(a[0], a[1], a[2]) * Vector(b[0], b[1], b[2]);
    result[0] = c.x;
    result[1] = c.y;
    result[2] = c.z;
}

bool MathUtil::IsParallel(const Vector& a, const Vector& b, double tolerance)
{
    const double angle = AngleBetween(a, b);
    return angle >= 0.0 && angle <= tolerance;
}

bool MathUtil::IsAntiParallel(const Vector& a, const Vector& b, double tolerance)
{
    const double angle = AngleBetween(a, b);
    // Without the sign test, a tolerance of 5 would give a bound of about -1.86 and let the -1
    // marker pass.
    return angle >= 0.0 && angle >= kPi - tolerance;
}

Position MathUtil::TransformPosition(const Matrix3d& m, const Position& p)
{
    return Transf(m).TransformPoint(p);
}

} // namespace ZYL
