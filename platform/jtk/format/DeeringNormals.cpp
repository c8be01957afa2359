#include "platform/jtk/format/DeeringNormals.h"

#include <cmath>

namespace jt
{

std::array<float, 3> DecodeDeeringNormal(uint32_t sextant, uint32_t octant, uint32_t theta,
                                         uint32_t psi, unsigned bits)
{
    // The largest psi of a sextant: the angle between the sextant's corner (1,1,1)/sqrt(3)
    // and the plane z = 0 seen from the x axis.
    const double psiMax = 0.615479709;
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

} // namespace jt
