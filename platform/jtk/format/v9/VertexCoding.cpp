#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/v9/WordHash.h"

#include <cmath>
#include <cstring>

namespace jt
{
namespace v9
{
namespace coding
{

bool Fail(std::string& error, size_t offset, const std::string& what)
{
    error = "vertex arrays at offset " + std::to_string(offset) + ": " + what;
    return false;
}

float Quantizer::decode(uint32_t code) const
{
    if (bits == 0 || max == min)
        return min;
    const double steps = bits >= 32 ? 4294967295.0 : static_cast<double>((1ull << bits) - 1);
    return static_cast<float>(min + static_cast<double>(code) * (max - min) / steps);
}

bool ReadQuantizer(ByteReader& in, Quantizer& q)
{
    return in.readF32(q.min) && in.readF32(q.max) && in.readU8(q.bits);
}

float FloatFromBits(uint32_t bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t ChainCodes(const std::vector<int32_t>* codes, int arrays)
{
    uint32_t hash = 0;
    for (int c = 0; c < arrays; ++c)
        hash = HashWords(reinterpret_cast<const uint32_t*>(codes[c].data()), codes[c].size(), hash);
    return hash;
}

bool ReadCount(ByteReader& in, size_t start, int32_t& count, std::string& error)
{
    if (!in.readI32(count))
        return Fail(error, start, "truncated array count");
    if (count < 0)
        return Fail(error, start, "negative array count " + std::to_string(count));
    return true;
}

void DecodeDeering(uint32_t sextant, uint32_t octant, uint32_t theta, uint32_t psi, int bits,
                   float* out)
{
    const double psiMax = 0.615479709;
    const double r = std::ldexp(1.0, bits);
    const double t = static_cast<double>(theta) + (sextant & 1u);
    const double th = std::asin(std::tan(psiMax * (r - t) / r));
    const double ps = psiMax * static_cast<double>(psi) / r;
    const double xx = std::cos(th) * std::cos(ps);
    const double yy = std::sin(ps);
    const double zz = std::sin(th) * std::cos(ps);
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
    if ((octant & 4u) == 0)
        x = -x;
    if ((octant & 2u) == 0)
        y = -y;
    if ((octant & 1u) == 0)
        z = -z;
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
}

} // namespace coding
} // namespace v9
} // namespace jt
