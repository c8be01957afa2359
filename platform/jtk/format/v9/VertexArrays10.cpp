#include "platform/jtk/format/v9/VertexCoding.h"

#include "platform/jtk/format/v9/WordHash.h"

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
    // No JT 10 file with colours or texture coordinates was at hand to establish their packed
    // layouts; refuse them rather than guess.
    const uint64_t supported = bindings::kCoordinates | bindings::kNormals | bindings::kVertexFlags;
    if ((bindingBits & ~supported) != 0)
        return Fail(error, in.offset(),
                    "JT 10 vertex colours, texture coordinates or auxiliary fields are not "
                    "supported");
    if ((bindingBits & bindings::kCoordinates) != 0 &&
        !ReadCoordinates10(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kNormals) != 0 && !ReadNormals10(in, arrays, error, budget))
        return false;
    if ((bindingBits & bindings::kVertexFlags) != 0 && !ReadFlags10(in, arrays, error, budget))
        return false;
    return true;
}

} // namespace coding
} // namespace v9
} // namespace jt
