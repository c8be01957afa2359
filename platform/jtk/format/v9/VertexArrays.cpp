#include "platform/jtk/format/v9/VertexArrays.h"

#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/v9/WordHash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace jt
{
namespace v9
{
namespace
{

using coding::ChainCodes;
using coding::DecodeDeering;
using coding::Dequantize;
using coding::Fail;
using coding::FloatFromBits;
using coding::Quantizer;
using coding::ReadCount;
using coding::ReadNormalHead;
using coding::ReadQuantizer;

// One component of a lossless array: the exponent packet, then the mantissa packet, as raw
// residuals (the predictor is applied by the caller, who may have to try two).
struct LosslessComponent
{
    std::vector<int32_t> exponents;
    std::vector<int32_t> mantissae;
};

bool ReadLossless(ByteReader& in, size_t start, int32_t count, int components,
                  std::vector<LosslessComponent>& parts, std::string& error, DecodeBudget& budget)
{
    parts.assign(static_cast<size_t>(components), LosslessComponent());
    for (LosslessComponent& part : parts)
    {
        if (!ReadInt32Cdp2(in, part.exponents, error, budget) ||
            !ReadInt32Cdp2(in, part.mantissae, error, budget))
            return false;
        if (part.exponents.size() != static_cast<size_t>(count) ||
            part.mantissae.size() != static_cast<size_t>(count))
            return Fail(error, start, "lossless component holds a different value count");
    }
    return true;
}

// Rebuilds the floats of a lossless array (interleaved, components per value) and the hash of
// their bit patterns: value by value, component after component, each hash seeding the next.
uint32_t Rebuild(const std::vector<LosslessComponent>& parts, Predictor predictor,
                 std::vector<float>& out)
{
    const size_t components = parts.size();
    const size_t count = components == 0 ? 0 : parts[0].exponents.size();
    out.assign(count * components, 0.0f);
    uint32_t hash = 0;
    for (size_t c = 0; c < components; ++c)
    {
        std::vector<int32_t> exponents = parts[c].exponents;
        std::vector<int32_t> mantissae = parts[c].mantissae;
        UnpackResiduals(predictor, exponents);
        UnpackResiduals(predictor, mantissae);
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t bits = (static_cast<uint32_t>(exponents[i]) << 23) |
                                  (static_cast<uint32_t>(mantissae[i]) & 0x7FFFFFu);
            hash = HashWords(&bits, 1, hash);
            out[i * components + c] = FloatFromBits(bits);
        }
    }
    return hash;
}

bool ReadCoordinates(ByteReader& in, VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    uint8_t components = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    if (!in.readU8(components))
        return Fail(error, start, "truncated coordinate array");
    if (components != 3)
        return Fail(error, start,
                    std::to_string(components) + "-component coordinates are not supported");
    Quantizer q[3];
    for (Quantizer& qi : q)
    {
        if (!ReadQuantizer(in, qi))
            return Fail(error, start, "truncated coordinate quantizers");
        if (qi.bits > 32)
            return Fail(error, start, "coordinate quantizer of more than 32 bits");
    }
    if (q[0].bits == 0)
    {
        std::vector<LosslessComponent> parts;
        if (!ReadLossless(in, start, count, 3, parts, error, budget))
            return false;
        const uint32_t hash = Rebuild(parts, Predictor::Lag1, arrays.coordinates);
        uint32_t stored = 0;
        if (!in.readU32(stored))
            return Fail(error, start, "truncated coordinate hash");
        if (stored != hash)
            return Fail(error, start, "lossless coordinates do not match their hash");
        return true;
    }
    std::vector<int32_t> codes[3];
    for (std::vector<int32_t>& c : codes)
    {
        if (!ReadVecI32(in, Predictor::Lag1, c, error, budget))
            return false;
        if (c.size() != static_cast<size_t>(count))
            return Fail(error, start, "coordinate codes hold a different value count");
    }
    uint32_t stored = 0;
    if (!in.readU32(stored))
        return Fail(error, start, "truncated coordinate hash");
    if (stored != ChainCodes(codes, 3))
        return Fail(error, start, "quantised coordinates do not match their hash");
    Dequantize(q, codes, static_cast<size_t>(count), 3, arrays.coordinates);
    return true;
}

bool ReadNormals(ByteReader& in, VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    uint8_t bits = 0;
    if (!ReadNormalHead(in, start, count, bits, error))
        return false;
    if (bits == 0)
    {
        std::vector<LosslessComponent> parts;
        if (!ReadLossless(in, start, count, 3, parts, error, budget))
            return false;
        const uint32_t hash = Rebuild(parts, Predictor::Null, arrays.normals);
        uint32_t stored = 0;
        if (!in.readU32(stored))
            return Fail(error, start, "truncated normal hash");
        if (stored != hash)
            return Fail(error, start, "lossless normals do not match their hash");
        return true;
    }
    if (bits > 30)
        return Fail(error, start, "normal angles of more than 30 bits");
    std::vector<int32_t> codes[4]; // sextant, octant, theta, psi
    for (std::vector<int32_t>& c : codes)
    {
        if (!ReadVecI32(in, Predictor::Null, c, error, budget))
            return false;
        if (c.size() != static_cast<size_t>(count))
            return Fail(error, start, "normal codes hold a different value count");
    }
    uint32_t stored = 0;
    if (!in.readU32(stored))
        return Fail(error, start, "truncated normal hash");
    if (stored != ChainCodes(codes, 4))
        return Fail(error, start, "quantised normals do not match their hash");
    arrays.normals.resize(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        const uint32_t sextant = static_cast<uint32_t>(codes[0][i]);
        const uint32_t octant = static_cast<uint32_t>(codes[1][i]);
        if (sextant > 5 || octant > 7)
            return Fail(error, start, "normal sextant or octant out of range");
        DecodeDeering(sextant, octant, static_cast<uint32_t>(codes[2][i]),
                      static_cast<uint32_t>(codes[3][i]), bits, &arrays.normals[i * 3]);
    }
    return true;
}

// A lossless array whose predictor the format leaves open: the stored hash picks the reading.
// Without a matching hash the preferred reading stands and the hash is taken to be absent when
// hashOptional is set.
bool ReadLosslessByHash(ByteReader& in, size_t start, int32_t count, int components,
                        Predictor preferred, bool hashOptional, std::vector<float>& out,
                        std::string& error, DecodeBudget& budget)
{
    std::vector<LosslessComponent> parts;
    if (!ReadLossless(in, start, count, components, parts, error, budget))
        return false;
    const Predictor other = preferred == Predictor::Lag1 ? Predictor::Null : Predictor::Lag1;
    const size_t hashAt = in.offset();
    uint32_t stored = 0;
    const bool haveHash = in.readU32(stored);
    if (haveHash && Rebuild(parts, preferred, out) == stored)
        return true;
    if (haveHash && Rebuild(parts, other, out) == stored)
        return true;
    if (!hashOptional)
        return Fail(error, start,
                    haveHash ? "lossless array does not match its hash" : "truncated array hash");
    in.seek(hashAt);
    Rebuild(parts, preferred, out);
    return true;
}

bool ReadColours(ByteReader& in, VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    uint8_t components = 0, bits = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    if (!in.readU8(components) || !in.readU8(bits))
        return Fail(error, start, "truncated colour array");
    if (components != 3 && components != 4)
        return Fail(error, start, std::to_string(components) + "-component colours");
    arrays.colourSize = components;
    if (bits == 0)
        return ReadLosslessByHash(in, start, count, components, Predictor::Lag1, false,
                                  arrays.colours, error, budget);
    Quantizer q[4];
    bool hsv = false;
    if (!coding::ReadColourQuantizer(in, start, q, hsv, error))
        return false;
    std::vector<int32_t> codes[4];
    for (std::vector<int32_t>& c : codes)
    {
        if (!ReadVecI32(in, Predictor::Lag1, c, error, budget))
            return false;
        if (c.size() != static_cast<size_t>(count))
            return Fail(error, start, "colour codes hold a different value count");
    }
    uint32_t stored = 0;
    if (!in.readU32(stored))
        return Fail(error, start, "truncated colour hash");
    arrays.colours.resize(static_cast<size_t>(count) * components);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        const uint32_t code[4] = {
            static_cast<uint32_t>(codes[0][i]), static_cast<uint32_t>(codes[1][i]),
            static_cast<uint32_t>(codes[2][i]), static_cast<uint32_t>(codes[3][i])};
        coding::DecodeColour(q, hsv, code, components, &arrays.colours[i * components]);
    }
    return true;
}

bool ReadTexCoords(ByteReader& in, int channel, VertexArrays& arrays, std::string& error,
                   DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    uint8_t components = 0, bits = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    if (!in.readU8(components) || !in.readU8(bits))
        return Fail(error, start, "truncated texture coordinate array");
    if (components < 1 || components > 4)
        return Fail(error, start, std::to_string(components) + "-component texture coordinates");
    arrays.texSize[channel] = components;
    std::vector<float>& out = arrays.texCoords[channel];
    if (bits == 0)
        return ReadLosslessByHash(in, start, count, components, Predictor::Null, true, out, error,
                                  budget);
    return coding::ReadQuantisedTexCoords(in, PacketFormat{FormatGeneration::V9, false}, start,
                                          count, components, out, error, budget);
}

bool ReadFlags(ByteReader& in, VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    if (!ReadVecI32(in, Predictor::Null, arrays.flags, error, budget))
        return false;
    if (arrays.flags.size() != static_cast<size_t>(count))
        return Fail(error, start, "vertex flags hold a different value count");
    return true;
}

} // namespace

bool ReadVertexArrays(ByteReader& in, FormatGeneration generation, uint64_t bindingBits,
                      VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    if (generation == FormatGeneration::V10)
    {
        arrays = VertexArrays();
        return coding::ReadVertexArrays10(in, bindingBits, arrays, error, budget);
    }
    return ReadVertexArrays(in, bindingBits, arrays, error, budget);
}

bool ReadVertexArrays(ByteReader& in, uint64_t bindingBits, VertexArrays& arrays,
                      std::string& error, DecodeBudget& budget)
{
    arrays = VertexArrays();
    if ((bindingBits & ~(bindings::kKnown | bindings::kAuxiliaryFields)) != 0)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(bindingBits));
        return Fail(error, in.offset(), std::string("unsupported vertex bindings ") + text);
    }
    if ((bindingBits & bindings::kCoordinates) != 0 && !ReadCoordinates(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kNormals) != 0 && !ReadNormals(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kColours) != 0 && !ReadColours(in, arrays, error, budget))
        return false;
    for (int k = 0; k < bindings::kTextureChannels; ++k)
    {
        if ((bindingBits & bindings::TextureChannel(k)) != 0 &&
            !ReadTexCoords(in, k, arrays, error, budget))
            return false;
    }
    if ((bindingBits & bindings::kVertexFlags) != 0 && !ReadFlags(in, arrays, error, budget))
        return false;
    return true;
}

// ---- Writing -----------------------------------------------------------------------------

namespace
{

uint32_t BitsOf(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// One value per entry of component c of an interleaved array.
std::vector<int32_t> Component(const std::vector<float>& values, size_t components, size_t c,
                               uint32_t (*part)(uint32_t))
{
    const size_t count = values.size() / components;
    std::vector<int32_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int32_t>(part(BitsOf(values[i * components + c])));
    return out;
}

uint32_t ExponentOf(uint32_t bits)
{
    return bits >> 23;
}
uint32_t MantissaOf(uint32_t bits)
{
    return bits & 0x7FFFFFu;
}

// The lossless form of ReadLossless: per component the exponents, then the mantissae; then the
// hash of the bit patterns, value by value, component after component, unless withHash is off.
bool WriteLossless(PacketStream& out, const std::vector<float>& values, size_t components,
                   Predictor predictor, bool withHash = true)
{
    uint32_t hash = 0;
    const size_t count = values.size() / components;
    for (size_t c = 0; c < components; ++c)
    {
        if (!out.vecI32(predictor, Component(values, components, c, ExponentOf)) ||
            !out.vecI32(predictor, Component(values, components, c, MantissaOf)))
            return false;
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t bits = BitsOf(values[i * components + c]);
            hash = HashWords(&bits, 1, hash);
        }
    }
    if (withHash)
        out.bytes().u32(hash);
    return true;
}

} // namespace

namespace coding
{

void ComponentRange(const std::vector<float>& values, size_t components, size_t c, float& lo,
                    float& hi)
{
    lo = 0.0f;
    hi = 0.0f;
    bool first = true;
    for (size_t i = c; i < values.size(); i += components)
    {
        const float v = values[i];
        if (!std::isfinite(v))
            continue;
        lo = first ? v : std::min(lo, v);
        hi = first ? v : std::max(hi, v);
        first = false;
    }
}

std::vector<int32_t> Quantize(const std::vector<float>& values, size_t components, size_t c,
                              const Quantizer& q)
{
    const size_t count = values.size() / components;
    std::vector<int32_t> codes(count);
    const double steps = q.bits >= 32 ? 4294967295.0 : static_cast<double>((1ull << q.bits) - 1);
    const double span = static_cast<double>(q.max) - q.min;
    for (size_t i = 0; i < count; ++i)
    {
        const double v = values[i * components + c];
        double code = span > 0 ? std::floor((v - q.min) / span * steps + 0.5) : 0.0;
        if (!(code >= 0.0))
            code = 0.0;
        code = std::min(code, steps);
        codes[i] = static_cast<int32_t>(static_cast<uint32_t>(code));
    }
    return codes;
}

void WriteQuantizer(ByteWriter& out, const Quantizer& q)
{
    out.f32(q.min);
    out.f32(q.max);
    out.u8(q.bits);
}

bool WriteCodes(PacketStream& out, const std::vector<float>& values, size_t components,
                const Quantizer* q)
{
    std::vector<std::vector<int32_t>> codes(components);
    for (size_t c = 0; c < components; ++c)
        codes[c] = Quantize(values, components, c, q[c]);
    const uint32_t hash = ChainCodes(codes.data(), static_cast<int>(components));
    for (std::vector<int32_t>& c : codes)
    {
        if (!out.vecI32(Predictor::Lag1, std::move(c)))
            return false;
    }
    out.bytes().u32(hash);
    return true;
}

bool WriteQuantisedComponents(PacketStream& out, const std::vector<float>& values,
                              size_t components, uint8_t bits)
{
    Quantizer q[4];
    for (size_t c = 0; c < components && c < 4; ++c)
    {
        ComponentRange(values, components, c, q[c].min, q[c].max);
        q[c].bits = bits;
        WriteQuantizer(out.bytes(), q[c]);
    }
    return WriteCodes(out, values, components, q);
}

} // namespace coding

bool WriteVertexArrays(PacketStream& out, FormatGeneration generation, uint64_t bindingBits,
                       const VertexArrays& arrays, const VertexQuantization& quantization,
                       std::string& error)
{
    if (generation == FormatGeneration::V10)
        return coding::WriteVertexArrays10(out, bindingBits, arrays, quantization, error);
    auto tooLarge = [&]
    {
        error = "vertex arrays too large for one packet";
        return false;
    };
    const uint64_t supported = bindings::kCoordinates | bindings::kNormals | bindings::kColours |
                               bindings::TextureChannel(0);
    if ((bindingBits & ~supported) != 0)
    {
        error = "the writer does not write these vertex bindings";
        return false;
    }
    if ((bindingBits & bindings::kCoordinates) != 0)
    {
        out.bytes().i32(static_cast<int32_t>(arrays.coordinateCount()));
        out.bytes().u8(3);
        Quantizer q[3];
        for (size_t c = 0; c < 3; ++c)
        {
            coding::ComponentRange(arrays.coordinates, 3, c, q[c].min, q[c].max);
            q[c].bits = quantization.coordinateBits;
            coding::WriteQuantizer(out.bytes(), q[c]);
        }
        if (quantization.coordinateBits == 0)
        {
            if (!WriteLossless(out, arrays.coordinates, 3, Predictor::Lag1))
                return tooLarge();
        }
        else
        {
            if (!coding::WriteCodes(out, arrays.coordinates, 3, q))
                return tooLarge();
        }
    }
    if ((bindingBits & bindings::kNormals) != 0)
    {
        out.bytes().i32(static_cast<int32_t>(arrays.normalCount()));
        out.bytes().u8(3);
        out.bytes().u8(quantization.normalBits);
        if (quantization.normalBits == 0)
        {
            if (!WriteLossless(out, arrays.normals, 3, Predictor::Null))
                return tooLarge();
        }
        else
        {
            std::vector<int32_t> codes[4];
            for (std::vector<int32_t>& c : codes)
                c.reserve(arrays.normalCount());
            for (size_t i = 0; i < arrays.normalCount(); ++i)
            {
                const DeeringCodes c =
                    EncodeDeeringNormal(&arrays.normals[3 * i], quantization.normalBits);
                codes[0].push_back(static_cast<int32_t>(c.sextant));
                codes[1].push_back(static_cast<int32_t>(c.octant));
                codes[2].push_back(static_cast<int32_t>(c.theta));
                codes[3].push_back(static_cast<int32_t>(c.psi));
            }
            const uint32_t hash = ChainCodes(codes, 4);
            for (std::vector<int32_t>& c : codes)
            {
                if (!out.vecI32(Predictor::Null, std::move(c)))
                    return tooLarge();
            }
            out.bytes().u32(hash);
        }
    }
    if ((bindingBits & bindings::kColours) != 0)
    {
        const size_t size = static_cast<size_t>(arrays.colourSize);
        const uint8_t bits = std::min<uint8_t>(quantization.colourBits, 8);
        out.bytes().i32(static_cast<int32_t>(arrays.colours.size() / size));
        out.bytes().u8(static_cast<uint8_t>(size));
        out.bytes().u8(bits);
        if (bits == 0)
        {
            if (!WriteLossless(out, arrays.colours, size, Predictor::Lag1))
                return tooLarge();
        }
        else
        {
            // RGB quantizers, then red, green, blue and alpha codes (Lag1) and their hash.
            Quantizer q[4];
            coding::ColourQuantizers(arrays.colours, arrays.colourSize, bits, q);
            out.bytes().u8(0);
            for (const Quantizer& qc : q)
                coding::WriteQuantizer(out.bytes(), qc);
            std::vector<int32_t> codes[4];
            for (size_t c = 0; c < 4; ++c)
                codes[c] = c < size ? coding::Quantize(arrays.colours, size, c, q[c])
                                    : std::vector<int32_t>(arrays.colours.size() / size, 0);
            const uint32_t hash = ChainCodes(codes, 4);
            for (std::vector<int32_t>& c : codes)
            {
                if (!out.vecI32(Predictor::Lag1, std::move(c)))
                    return tooLarge();
            }
            out.bytes().u32(hash);
        }
    }
    if ((bindingBits & bindings::TextureChannel(0)) != 0)
    {
        const size_t size = static_cast<size_t>(arrays.texSize[0]);
        const std::vector<float>& uv = arrays.texCoords[0];
        out.bytes().i32(static_cast<int32_t>(uv.size() / size));
        out.bytes().u8(static_cast<uint8_t>(size));
        out.bytes().u8(quantization.textureBits);
        if (quantization.textureBits == 0)
        {
            // Readers disagree on whether a lossless texture array ends with a hash; without
            // one, both kinds read it (ours takes a hash only where it matches).
            if (!WriteLossless(out, uv, size, Predictor::Null, false))
                return tooLarge();
        }
        else if (!coding::WriteQuantisedComponents(out, uv, size, quantization.textureBits))
        {
            return tooLarge();
        }
    }
    return true;
}

bool WriteVertexArrays(ByteWriter& out, FormatGeneration generation, uint64_t bindingBits,
                       const VertexArrays& arrays, const VertexQuantization& quantization,
                       std::string& error)
{
    PacketStream stream({generation, false}, out.bigEndian());
    if (!WriteVertexArrays(stream, generation, bindingBits, arrays, quantization, error))
        return false;
    stream.finish(out);
    return true;
}

} // namespace v9
} // namespace jt
