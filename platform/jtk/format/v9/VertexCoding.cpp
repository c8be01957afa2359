#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/v9/WordHash.h"

#include <algorithm>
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

namespace
{

void HsvToRgb(float h, float s, float v, float* rgb)
{
    // Hue runs over the six sectors 0..6; anything else (a hostile range) is clamped.
    h = std::isfinite(h) ? std::min(std::max(h, 0.0f), 6.0f) : 0.0f;
    const float hf = std::floor(h);
    const float f = h - hf;
    const int sector = ((static_cast<int>(hf) % 6) + 6) % 6;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    rgb[0] = table[sector][0];
    rgb[1] = table[sector][1];
    rgb[2] = table[sector][2];
}

} // namespace

bool ReadColourQuantizer(ByteReader& in, size_t start, Quantizer (&q)[4], bool& hsv,
                         std::string& error)
{
    uint8_t flag = 0;
    if (!in.readU8(flag))
        return Fail(error, start, "truncated colour quantizer");
    hsv = flag != 0;
    const float hsvMax[4] = {6.0f, 1.0f, 1.0f, 1.0f};
    for (int c = 0; c < 4; ++c)
    {
        q[c] = Quantizer();
        const bool ok = hsv ? in.readU8(q[c].bits) : ReadQuantizer(in, q[c]);
        if (!ok)
            return Fail(error, start, "truncated colour quantizer");
        if (hsv)
            q[c].max = hsvMax[c];
        if (q[c].bits > 32)
            return Fail(error, start, "colour quantizer of more than 32 bits");
    }
    return true;
}

void DecodeColour(const Quantizer (&q)[4], bool hsv, const uint32_t (&codes)[4], int components,
                  float* out)
{
    float value[4];
    for (int c = 0; c < 4; ++c)
        value[c] = q[c].decode(codes[c]);
    if (hsv)
        HsvToRgb(value[0], value[1], value[2], value);
    for (int c = 0; c < components; ++c)
        out[c] = value[c];
}

void ColourQuantizers(const std::vector<float>& colours, int components, uint8_t bits,
                      Quantizer (&q)[4])
{
    for (int c = 0; c < 4; ++c)
    {
        q[c] = Quantizer();
        if (c >= components)
        {
            q[c].min = q[c].max = 1.0f;
            continue;
        }
        ComponentRange(colours, static_cast<size_t>(components), static_cast<size_t>(c), q[c].min,
                       q[c].max);
        q[c].bits = bits;
    }
}

bool ReadQuantisedTexCoords(ByteReader& in, const PacketFormat& format, size_t start, int32_t count,
                            int width, std::vector<float>& out, std::string& error,
                            DecodeBudget& budget)
{
    Quantizer q[4];
    for (int c = 0; c < width; ++c)
    {
        if (!ReadQuantizer(in, q[c]))
            return Fail(error, start, "truncated texture quantizer");
        if (q[c].bits > 32)
            return Fail(error, start, "texture quantizer of more than 32 bits");
    }
    std::vector<int32_t> codes[4];
    for (int c = 0; c < width; ++c)
    {
        if (!ReadVecI32(in, format, Predictor::Lag1, codes[c], error, budget))
            return false;
        if (codes[c].size() != static_cast<size_t>(count))
            return Fail(error, start, "texture codes hold a different value count");
    }
    uint32_t stored = 0;
    if (!in.readU32(stored))
        return Fail(error, start, "truncated texture coordinate hash");
    Dequantize(q, codes, static_cast<size_t>(count), width, out);
    return true;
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
