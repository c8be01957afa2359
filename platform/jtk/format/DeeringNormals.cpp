#include "platform/jtk/format/DeeringNormals.h"

#include <algorithm>
#include <cmath>

namespace jt
{

namespace
{
// The largest psi of a sextant: the angle between the sextant's corner (1,1,1)/sqrt(3)
// and the plane z = 0 seen from the x axis.
constexpr double kPsiMax = 0.615479709;
} // namespace

std::array<float, 3> DecodeDeeringNormal(uint32_t sextant, uint32_t octant, uint32_t theta,
                                         uint32_t psi, unsigned bits)
{
    const double psiMax = kPsiMax;
    const double r = std::ldexp(1.0, static_cast<int>(bits));
    double t = double(theta) + double(sextant & 1u); // odd sextants are mirrored
    double th = std::asin(std::tan(psiMax * (r - t) / r));
    double ps = psiMax * double(psi) / r;
    double xx = std::cos(th) * std::cos(ps);
    double yy = std::sin(ps);
    double zz = std::sin(th) * std::cos(ps);
    double x = xx, y = yy, z = zz;
    switch (sextant)
    {
    case 1:
        x = zz, y = yy, z = xx;
        break;
    case 2:
        x = yy, y = zz, z = xx;
        break;
    case 3:
        x = yy, y = xx, z = zz;
        break;
    case 4:
        x = zz, y = xx, z = yy;
        break;
    case 5:
        x = xx, y = zz, z = yy;
        break;
    default:
        break;
    }
    if (!(octant & 4u))
        x = -x;
    if (!(octant & 2u))
        y = -y;
    if (!(octant & 1u))
        z = -z;
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

std::array<uint32_t, 4> EncodeDeeringNormal(const float* n, unsigned bits)
{
    double x = n[0], y = n[1], z = n[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length))
        x = 0.0, y = 0.0, z = 1.0;
    else
        x /= length, y /= length, z /= length;
    const uint32_t octant = (x >= 0 ? 4u : 0u) | (y >= 0 ? 2u : 0u) | (z >= 0 ? 1u : 0u);
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Inside a sextant the decoder's xx >= zz >= yy; which component plays which part names
    // the sextant.
    uint32_t sextant = 0;
    double xx = ax, yy = ay, zz = az;
    if (ax >= az && az >= ay)
        sextant = 0, xx = ax, yy = ay, zz = az;
    else if (az >= ax && ax >= ay)
        sextant = 1, xx = az, yy = ay, zz = ax;
    else if (az >= ay && ay >= ax)
        sextant = 2, xx = az, yy = ax, zz = ay;
    else if (ay >= az && az >= ax)
        sextant = 3, xx = ay, yy = ax, zz = az;
    else if (ay >= ax && ax >= az)
        sextant = 4, xx = ay, yy = az, zz = ax;
    else
        sextant = 5, xx = ax, yy = az, zz = ay;
    const double r = std::ldexp(1.0, static_cast<int>(bits));
    const double ps = std::asin(std::min(1.0, yy));
    const double th = std::atan2(zz, xx);
    const double t = r - r * std::atan(std::sin(th)) / kPsiMax - double(sextant & 1u);
    auto code = [r](double v)
    { return static_cast<uint32_t>(std::min(r, std::max(0.0, std::floor(v + 0.5)))); };
    return {sextant, octant, code(t), code(ps * r / kPsiMax)};
}

} // namespace jt
