#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/v9/WordHash.h"

#include <algorithm>
#include <cstring>

namespace jt
{
namespace v9
{
namespace coding
{
namespace
{

// JT 10 stores each lossless component as one packet of float bit patterns and hashes whole
// component arrays, chained X, Y, Z.
bool ReadComponents10(ByteReader& in, size_t start, int32_t count, Predictor predictor,
                      std::vector<int32_t> (&parts)[3], uint32_t& hash, std::string& error,
                      DecodeBudget& budget)
{
    const PacketFormat format{FormatGeneration::V10, false};
    hash = 0;
    for (std::vector<int32_t>& part : parts)
    {
        if (!ReadVecI32(in, format, predictor, part, error, budget))
            return false;
        if (part.size() != static_cast<size_t>(count))
            return Fail(error, start, "component holds a different value count");
        hash = HashWords(reinterpret_cast<const uint32_t*>(part.data()), part.size(), hash);
    }
    return true;
}

void Interleave(const std::vector<int32_t> (&parts)[3], std::vector<float>& out)
{
    const size_t count = parts[0].size();
    out.resize(count * 3);
    for (size_t i = 0; i < count; ++i)
    {
        for (int c = 0; c < 3; ++c)
            out[i * 3 + c] = FloatFromBits(static_cast<uint32_t>(parts[c][i]));
    }
}

bool ReadCoordinates10(ByteReader& in, VertexArrays& arrays, std::string& error,
                       DecodeBudget& budget)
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
    std::vector<int32_t> parts[3];
    uint32_t hash = 0, stored = 0;
    if (!ReadComponents10(in, start, count, Predictor::Lag1, parts, hash, error, budget))
        return false;
    if (!in.readU32(stored))
        return Fail(error, start, "truncated coordinate hash");
    if (q[0].bits == 0)
    {
        if (stored != hash)
            return Fail(error, start, "lossless coordinates do not match their hash");
        Interleave(parts, arrays.coordinates);
        return true;
    }
    Dequantize(q, parts, static_cast<size_t>(count), 3, arrays.coordinates);
    return true;
}

bool ReadNormals10(ByteReader& in, VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    uint8_t bits = 0;
    if (!ReadNormalHead(in, start, count, bits, error))
        return false;
    uint32_t stored = 0;
    if (bits == 0)
    {
        std::vector<int32_t> parts[3];
        uint32_t hash = 0;
        if (!ReadComponents10(in, start, count, Predictor::Null, parts, hash, error, budget))
            return false;
        if (!in.readU32(stored))
            return Fail(error, start, "truncated normal hash");
        if (stored != hash)
            return Fail(error, start, "lossless normals do not match their hash");
        Interleave(parts, arrays.normals);
        return true;
    }
    // One packet of packed codes: sextant (3 bits), octant (3 bits), then the two angles.
    if (bits > 13)
        return Fail(error, start, "normal angles of more than 13 bits");
    std::vector<int32_t> codes;
    const PacketFormat format{FormatGeneration::V10, false};
    if (!ReadVecI32(in, format, Predictor::Null, codes, error, budget))
        return false;
    if (codes.size() != static_cast<size_t>(count))
        return Fail(error, start, "normal codes hold a different value count");
    if (!in.readU32(stored))
        return Fail(error, start, "truncated normal hash");
    const uint32_t angleMask = (1u << bits) - 1u;
    arrays.normals.resize(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const uint32_t code = static_cast<uint32_t>(codes[i]);
        const uint32_t sextant = (code >> (3 + 2 * bits)) & 7u;
        const uint32_t octant = (code >> (2 * bits)) & 7u;
        if (sextant > 5)
            return Fail(error, start, "normal sextant out of range");
        DecodeDeering(sextant, octant, (code >> bits) & angleMask, code & angleMask, bits,
                      &arrays.normals[i * 3]);
    }
    return true;
}

// Colours and texture coordinates, lossless: the count, the component count, the quantisation
// bits (0), then one packet of float bit patterns per component (Lag1 for colours, as the
// coordinates; none for texture coordinates, as the normals), hashed whole and chained.
bool ReadAttributeArray10(ByteReader& in, int minComponents, int maxComponents, Predictor predictor,
                          const char* what, std::vector<float>& out, int& components,
                          std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    uint8_t width = 0, bits = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    if (!in.readU8(width) || !in.readU8(bits))
        return Fail(error, start, std::string("truncated ") + what + " array");
    if (width < minComponents || width > maxComponents)
        return Fail(error, start, std::to_string(width) + "-component " + what);
    if (bits != 0)
        return Fail(error, start, std::string("quantised JT 10 ") + what + " are not supported");
    const PacketFormat format{FormatGeneration::V10, false};
    uint32_t hash = 0;
    std::vector<int32_t> part;
    out.assign(static_cast<size_t>(count) * width, 0.0f);
    for (int c = 0; c < width; ++c)
    {
        if (!ReadVecI32(in, format, predictor, part, error, budget))
            return false;
        if (part.size() != static_cast<size_t>(count))
            return Fail(error, start, std::string(what) + " component holds a different count");
        hash = HashWords(reinterpret_cast<const uint32_t*>(part.data()), part.size(), hash);
        for (size_t i = 0; i < part.size(); ++i)
            out[i * width + static_cast<size_t>(c)] = FloatFromBits(static_cast<uint32_t>(part[i]));
    }
    uint32_t stored = 0;
    if (!in.readU32(stored))
        return Fail(error, start, std::string("truncated ") + what + " hash");
    if (stored != hash)
        return Fail(error, start, std::string("lossless ") + what + " do not match their hash");
    components = width;
    return true;
}

bool ReadFlags10(ByteReader& in, VertexArrays& arrays, std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    int32_t count = 0;
    if (!ReadCount(in, start, count, error))
        return false;
    const PacketFormat format{FormatGeneration::V10, false};
    if (!ReadVecI32(in, format, Predictor::Null, arrays.flags, error, budget))
        return false;
    if (arrays.flags.size() != static_cast<size_t>(count))
        return Fail(error, start, "vertex flags hold a different value count");
    return true;
}

} // namespace

bool ReadVertexArrays10(ByteReader& in, uint64_t bindingBits, VertexArrays& arrays,
                        std::string& error, DecodeBudget& budget)
{
    // No JT 10 file with colours or texture coordinates was at hand: their lossless layouts
    // follow the coordinates' and normals' (see ReadAttributeArray10); quantised ones and
    // auxiliary fields are refused rather than guessed.
    const uint64_t supported = bindings::kCoordinates | bindings::kNormals | bindings::kColours |
                               bindings::kVertexFlags | 0xFFFFFFFF00ull;
    if ((bindingBits & ~supported) != 0)
        return Fail(error, in.offset(), "JT 10 auxiliary vertex fields are not supported");
    if ((bindingBits & bindings::kCoordinates) != 0 &&
        !ReadCoordinates10(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kNormals) != 0 && !ReadNormals10(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kColours) != 0 &&
        !ReadAttributeArray10(in, 3, 4, Predictor::Lag1, "colours", arrays.colours,
                              arrays.colourSize, error, budget))
        return false;
    for (int k = 0; k < bindings::kTextureChannels; ++k)
    {
        if ((bindingBits & bindings::TextureChannel(k)) != 0 &&
            !ReadAttributeArray10(in, 1, 4, Predictor::Null, "texture coordinates",
                                  arrays.texCoords[static_cast<size_t>(k)],
                                  arrays.texSize[static_cast<size_t>(k)], error, budget))
            return false;
    }
    if ((bindingBits & bindings::kVertexFlags) != 0 && !ReadFlags10(in, arrays, error, budget))
        return false;
    return true;
}

namespace
{

// One packet per component of float bit patterns (or codes), hashed whole and chained.
bool WriteComponents10(ByteWriter& out, const std::vector<int32_t> (&parts)[3], Predictor predictor)
{
    const PacketFormat format{FormatGeneration::V10, false};
    uint32_t hash = 0;
    for (const std::vector<int32_t>& part : parts)
    {
        if (!WriteVecI32(out, format, predictor, part))
            return false;
        hash = HashWords(reinterpret_cast<const uint32_t*>(part.data()), part.size(), hash);
    }
    out.u32(hash);
    return true;
}

void BitPatterns(const std::vector<float>& values, std::vector<int32_t> (&parts)[3])
{
    const size_t count = values.size() / 3;
    for (size_t c = 0; c < 3; ++c)
    {
        parts[c].resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &values[i * 3 + c], 4);
            parts[c][i] = static_cast<int32_t>(bits);
        }
    }
}

// The writer's side of ReadAttributeArray10.
bool WriteAttributeArray10(ByteWriter& out, const std::vector<float>& values, int components,
                           Predictor predictor)
{
    const size_t width = static_cast<size_t>(components);
    const size_t count = values.size() / width;
    out.i32(static_cast<int32_t>(count));
    out.u8(static_cast<uint8_t>(components));
    out.u8(0); // lossless
    const PacketFormat format{FormatGeneration::V10, false};
    uint32_t hash = 0;
    std::vector<int32_t> part(count);
    for (size_t c = 0; c < width; ++c)
    {
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &values[i * width + c], 4);
            part[i] = static_cast<int32_t>(bits);
        }
        if (!WriteVecI32(out, format, predictor, part))
            return false;
        hash = HashWords(reinterpret_cast<const uint32_t*>(part.data()), part.size(), hash);
    }
    out.u32(hash);
    return true;
}

} // namespace

bool WriteVertexArrays10(ByteWriter& out, uint64_t bindingBits, const VertexArrays& arrays,
                         const VertexQuantization& quantization, std::string& error)
{
    const uint64_t supported = bindings::kCoordinates | bindings::kNormals | bindings::kColours |
                               bindings::TextureChannel(0);
    if ((bindingBits & ~supported) != 0)
    {
        error = "the writer does not write these vertex bindings";
        return false;
    }
    auto tooLarge = [&]
    {
        error = "vertex arrays too large for one packet";
        return false;
    };
    if ((bindingBits & bindings::kCoordinates) != 0)
    {
        out.i32(static_cast<int32_t>(arrays.coordinateCount()));
        out.u8(3);
        Quantizer q[3];
        std::vector<int32_t> parts[3];
        for (size_t c = 0; c < 3; ++c)
        {
            ComponentRange(arrays.coordinates, 3, c, q[c].min, q[c].max);
            q[c].bits = quantization.coordinateBits;
            WriteQuantizer(out, q[c]);
            if (q[c].bits != 0)
                parts[c] = Quantize(arrays.coordinates, 3, c, q[c]);
        }
        if (quantization.coordinateBits == 0)
            BitPatterns(arrays.coordinates, parts);
        if (!WriteComponents10(out, parts, Predictor::Lag1))
            return tooLarge();
    }
    if ((bindingBits & bindings::kNormals) != 0)
    {
        const unsigned bits = std::min<unsigned>(quantization.normalBits, 13);
        out.i32(static_cast<int32_t>(arrays.normalCount()));
        out.u8(3);
        out.u8(static_cast<uint8_t>(bits));
        if (bits == 0)
        {
            std::vector<int32_t> parts[3];
            BitPatterns(arrays.normals, parts);
            if (!WriteComponents10(out, parts, Predictor::Null))
                return tooLarge();
        }
        else
        {
            // One packet of packed codes: sextant (3 bits), octant (3 bits), then the angles.
            std::vector<int32_t> codes(arrays.normalCount());
            for (size_t i = 0; i < codes.size(); ++i)
            {
                const DeeringCodes d = EncodeDeeringNormal(&arrays.normals[3 * i], bits);
                // The packed angles have no room for the last step.
                const uint32_t c[4] = {d.sextant, d.octant, std::min(d.theta, (1u << bits) - 1u),
                                       std::min(d.psi, (1u << bits) - 1u)};
                codes[i] = static_cast<int32_t>((c[0] << (3 + 2 * bits)) | (c[1] << (2 * bits)) |
                                                (c[2] << bits) | c[3]);
            }
            const PacketFormat format{FormatGeneration::V10, false};
            if (!WriteVecI32(out, format, Predictor::Null, codes))
                return tooLarge();
            out.u32(HashWords(reinterpret_cast<const uint32_t*>(codes.data()), codes.size(), 0));
        }
    }
    if ((bindingBits & bindings::kColours) != 0 &&
        !WriteAttributeArray10(out, arrays.colours, arrays.colourSize, Predictor::Lag1))
        return tooLarge();
    if ((bindingBits & bindings::TextureChannel(0)) != 0 &&
        !WriteAttributeArray10(out, arrays.texCoords[0], arrays.texSize[0], Predictor::Null))
        return tooLarge();
    return true;
}

} // namespace coding
} // namespace v9
} // namespace jt
