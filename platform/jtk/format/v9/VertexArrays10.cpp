#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/v9/AuxiliaryFields.h"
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

// Quantised colours: the colour quantizer of 9.x (ReadColourQuantizer), then one packet (Lag1,
// as the 9.x colour codes) of codes that hold the four components side by side, red (or hue)
// in the highest bits, each as wide as its quantizer, alpha in the lowest; then a U32 hash.
// The single packet is what the format notes report for 10.x; the order of the fields follows
// the packed 10.x normal codes, whose first code is the highest too.
bool ReadQuantisedColours10(ByteReader& in, size_t start, int32_t count, int width,
                            std::vector<float>& out, std::string& error, DecodeBudget& budget)
{
    Quantizer q[4];
    bool hsv = false;
    if (!ReadColourQuantizer(in, start, q, hsv, error))
        return false;
    unsigned total = 0;
    for (const Quantizer& qc : q)
        total += qc.bits;
    if (total > 32)
        return Fail(error, start, "colour codes of more than 32 bits");
    std::vector<int32_t> codes;
    const PacketFormat format{FormatGeneration::V10, false};
    if (!ReadVecI32(in, format, Predictor::Lag1, codes, error, budget))
        return false;
    if (codes.size() != static_cast<size_t>(count))
        return Fail(error, start, "colour codes hold a different value count");
    uint32_t stored = 0;
    if (!in.readU32(stored))
        return Fail(error, start, "truncated colour hash");
    out.resize(static_cast<size_t>(count) * static_cast<size_t>(width));
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const uint64_t code = static_cast<uint32_t>(codes[i]);
        uint32_t fields[4];
        unsigned shift = total;
        for (int c = 0; c < 4; ++c)
        {
            shift -= q[c].bits;
            fields[c] = static_cast<uint32_t>((code >> shift) & ((uint64_t(1) << q[c].bits) - 1));
        }
        DecodeColour(q, hsv, fields, width, &out[i * static_cast<size_t>(width)]);
    }
    return true;
}

// Colours and texture coordinates: the count, the component count, the quantisation bits, then
// lossless (bits 0) one packet of float bit patterns per component (Lag1 for colours, as the
// coordinates; none for texture coordinates, as the normals), hashed whole and chained; or the
// quantised forms above.
bool ReadAttributeArray10(ByteReader& in, bool colours, std::vector<float>& out, int& components,
                          std::string& error, DecodeBudget& budget)
{
    const int minComponents = colours ? 3 : 1, maxComponents = 4;
    const Predictor predictor = colours ? Predictor::Lag1 : Predictor::Null;
    const char* what = colours ? "colours" : "texture coordinates";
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
    {
        components = width;
        return colours ? ReadQuantisedColours10(in, start, count, width, out, error, budget)
                       : ReadQuantisedTexCoords(in, PacketFormat{FormatGeneration::V10, false},
                                                start, count, width, out, error, budget);
    }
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
    // No JT 10 file with colours, texture coordinates or auxiliary fields was at hand: their
    // layouts follow the format notes and the coordinates' and normals' (see
    // ReadAttributeArray10); auxiliary fields are read past (see AuxiliaryFields).
    const uint64_t supported = bindings::kCoordinates | bindings::kNormals | bindings::kColours |
                               bindings::kVertexFlags | 0xFFFFFFFF00ull |
                               bindings::kAuxiliaryFields;
    if ((bindingBits & ~supported) != 0)
        return Fail(error, in.offset(), "unsupported JT 10 vertex bindings");
    if ((bindingBits & bindings::kCoordinates) != 0 &&
        !ReadCoordinates10(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kNormals) != 0 && !ReadNormals10(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kColours) != 0 &&
        !ReadAttributeArray10(in, true, arrays.colours, arrays.colourSize, error, budget))
        return false;
    for (int k = 0; k < bindings::kTextureChannels; ++k)
    {
        if ((bindingBits & bindings::TextureChannel(k)) != 0 &&
            !ReadAttributeArray10(in, false, arrays.texCoords[static_cast<size_t>(k)],
                                  arrays.texSize[static_cast<size_t>(k)], error, budget))
            return false;
    }
    if ((bindingBits & bindings::kVertexFlags) != 0 && !ReadFlags10(in, arrays, error, budget))
        return false;
    // The fields close the records and the nested element; the element version follows.
    if ((bindingBits & bindings::kAuxiliaryFields) != 0 &&
        !SkipAuxiliaryFields(in, FormatGeneration::V10, in.size() > 0 ? in.size() - 1 : 0,
                             arrays.auxiliaryFields, error, budget))
        return false;
    return true;
}

namespace
{

// One packet per component of float bit patterns (or codes), hashed whole and chained.
bool WriteComponents10(PacketStream& out, std::vector<int32_t> (&parts)[3], Predictor predictor)
{
    uint32_t hash = 0;
    for (std::vector<int32_t>& part : parts)
    {
        hash = HashWords(reinterpret_cast<const uint32_t*>(part.data()), part.size(), hash);
        if (!out.vecI32(predictor, std::move(part)))
            return false;
    }
    out.bytes().u32(hash);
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

// The writer's side of ReadAttributeArray10: lossless at bits 0; quantised colours in RGB with
// the packed codes of ReadQuantisedColours10 (at most 8 bits per component), quantised texture
// coordinates as ReadQuantisedTexCoords10 reads them.
bool WriteAttributeArray10(PacketStream& out, const std::vector<float>& values, int components,
                           bool colours, uint8_t bits)
{
    const size_t width = static_cast<size_t>(components);
    const size_t count = values.size() / width;
    if (colours)
        bits = std::min<uint8_t>(bits, 8);
    out.bytes().i32(static_cast<int32_t>(count));
    out.bytes().u8(static_cast<uint8_t>(components));
    out.bytes().u8(bits);
    if (bits != 0 && !colours)
        return WriteQuantisedComponents(out, values, width, bits);
    if (bits != 0)
    {
        Quantizer q[4];
        ColourQuantizers(values, components, bits, q);
        out.bytes().u8(0); // RGB
        for (const Quantizer& qc : q)
            WriteQuantizer(out.bytes(), qc);
        std::vector<int32_t> fields[4];
        for (size_t c = 0; c < 4; ++c)
            fields[c] =
                c < width ? Quantize(values, width, c, q[c]) : std::vector<int32_t>(count, 0);
        std::vector<int32_t> codes(count);
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t code = 0;
            for (size_t c = 0; c < 4; ++c)
                code = (code << q[c].bits) | static_cast<uint32_t>(fields[c][i]);
            codes[i] = static_cast<int32_t>(code);
        }
        const uint32_t hash =
            HashWords(reinterpret_cast<const uint32_t*>(codes.data()), codes.size(), 0);
        if (!out.vecI32(Predictor::Lag1, std::move(codes)))
            return false;
        out.bytes().u32(hash);
        return true;
    }
    const Predictor predictor = colours ? Predictor::Lag1 : Predictor::Null;
    uint32_t hash = 0;
    for (size_t c = 0; c < width; ++c)
    {
        std::vector<int32_t> part(count);
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t patterns = 0;
            std::memcpy(&patterns, &values[i * width + c], 4);
            part[i] = static_cast<int32_t>(patterns);
        }
        hash = HashWords(reinterpret_cast<const uint32_t*>(part.data()), part.size(), hash);
        if (!out.vecI32(predictor, std::move(part)))
            return false;
    }
    out.bytes().u32(hash);
    return true;
}

} // namespace

bool WriteVertexArrays10(PacketStream& out, uint64_t bindingBits, const VertexArrays& arrays,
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
        out.bytes().i32(static_cast<int32_t>(arrays.coordinateCount()));
        out.bytes().u8(3);
        Quantizer q[3];
        std::vector<int32_t> parts[3];
        for (size_t c = 0; c < 3; ++c)
        {
            ComponentRange(arrays.coordinates, 3, c, q[c].min, q[c].max);
            q[c].bits = quantization.coordinateBits;
            WriteQuantizer(out.bytes(), q[c]);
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
        out.bytes().i32(static_cast<int32_t>(arrays.normalCount()));
        out.bytes().u8(3);
        out.bytes().u8(static_cast<uint8_t>(bits));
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
            const uint32_t hash =
                HashWords(reinterpret_cast<const uint32_t*>(codes.data()), codes.size(), 0);
            if (!out.vecI32(Predictor::Null, std::move(codes)))
                return tooLarge();
            out.bytes().u32(hash);
        }
    }
    if ((bindingBits & bindings::kColours) != 0 &&
        !WriteAttributeArray10(out, arrays.colours, arrays.colourSize, true,
                               quantization.colourBits))
        return tooLarge();
    if ((bindingBits & bindings::TextureChannel(0)) != 0 &&
        !WriteAttributeArray10(out, arrays.texCoords[0], arrays.texSize[0], false,
                               quantization.textureBits))
        return tooLarge();
    return true;
}

} // namespace coding
} // namespace v9
} // namespace jt
