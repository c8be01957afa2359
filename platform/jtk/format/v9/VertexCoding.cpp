#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/DeeringNormals.h"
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

void Dequantize(const Quantizer* q, const std::vector<int32_t>* codes, size_t count, int components,
                std::vector<float>& out)
{
    out.resize(count * static_cast<size_t>(components));
    for (size_t i = 0; i < count; ++i)
    {
        for (int c = 0; c < components; ++c)
            out[i * components + c] = q[c].decode(static_cast<uint32_t>(codes[c][i]));
    }
}

bool ReadNormalHead(ByteReader& in, size_t start, int32_t& count, uint8_t& bits, std::string& error)
{
    uint8_t components = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    if (!in.readU8(components) || !in.readU8(bits))
        return Fail(error, start, "truncated normal array");
    if (components != 3)
        return Fail(error, start,
                    std::to_string(components) + "-component normals are not supported");
    return true;
}

void DecodeDeering(uint32_t sextant, uint32_t octant, uint32_t theta, uint32_t psi, int bits,
                   float* out)
{
    // The same sphere code as the 8.x normals: one decoder serves both generations.
    const std::array<float, 3> n =
        DecodeDeeringNormal(sextant, octant, theta, psi, static_cast<unsigned>(bits));
    out[0] = n[0];
    out[1] = n[1];
    out[2] = n[2];
}

} // namespace coding
} // namespace v9
} // namespace jt
