#include "platform/jtk/format/DeeringNormals.h"

#include <algorithm>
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

namespace
{

double Distance2(const std::array<float, 3>& a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

DeeringCodes EncodeDeeringNormal(const float* n, unsigned bits)
{
    double v[3] = {n[0], n[1], n[2]};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0) || !std::isfinite(length))
        v[0] = 0, v[1] = 0, v[2] = 1;
    else
        v[0] /= length, v[1] /= length, v[2] /= length;
    DeeringCodes best;
    best.octant = (v[0] >= 0 ? 4u : 0u) | (v[1] >= 0 ? 2u : 0u) | (v[2] >= 0 ? 1u : 0u);
    const double a[3] = {std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])};
    const double psiMax = 0.615479709;
    const double r = std::ldexp(1.0, static_cast<int>(bits));
    // The sextant's own axes (xx, yy, zz) of the octant-free vector: the inverse of the
    // decoder's remapping.
    const int axes[6][3] = {{0, 1, 2}, {2, 1, 0}, {2, 0, 1}, {1, 0, 2}, {1, 2, 0}, {0, 2, 1}};
    double bestError = 1e9;
    const auto consider = [&](uint32_t s, int64_t theta, int64_t psi)
    {
        if (theta < 0 || psi < 0 || theta > int64_t(r) || psi > int64_t(r))
            return;
        const std::array<float, 3> d = DecodeDeeringNormal(
            s, best.octant, static_cast<uint32_t>(theta), static_cast<uint32_t>(psi), bits);
        const double e = Distance2(d, v);
        if (e < bestError)
        {
            bestError = e;
            best.sextant = s;
            best.theta = static_cast<uint32_t>(theta);
            best.psi = static_cast<uint32_t>(psi);
        }
    };
    for (uint32_t s = 0; s < 6; ++s)
    {
        const double xx = a[axes[s][0]], yy = a[axes[s][1]], zz = a[axes[s][2]];
        const double th = std::atan2(zz, xx);
        const double ps = std::asin(std::min(1.0, yy));
        const double t = r - r * std::atan(std::sin(th)) / psiMax - double(s & 1u);
        // Clamped rather than dropped: a normal on the sextant's border may round past it.
        const int64_t top = static_cast<int64_t>(r);
        consider(s, std::clamp<int64_t>(std::llround(t), 0, top),
                 std::clamp<int64_t>(std::llround(r * ps / psiMax), 0, top));
    }
    // The rounded angles need not give the nearest normal: their neighbours may do better.
    const uint32_t s = best.sextant;
    const int64_t theta = best.theta, psi = best.psi;
    for (int dt = -1; dt <= 1; ++dt)
        for (int dp = -1; dp <= 1; ++dp)
            consider(s, theta + dt, psi + dp);
    return best;
}

} // namespace jt
