#include "platform/jtk/format/v9/AuxiliaryFields.h"

#include "platform/jtk/format/v9/VertexCoding.h"

#include <vector>

namespace jt
{
namespace v9
{
namespace
{

constexpr size_t kGuidBytes = 16;
constexpr size_t kEmptyPacketBytes = 4; // a value count of 0

bool Fail(std::string& error, size_t offset, const std::string& what)
{
    error = "auxiliary vertex fields at offset " + std::to_string(offset) + ": " + what;
    return false;
}

// Field types of JT 10: 1..36 are eight integer kinds and single precision in fours of one to
// four components, 37..39 single-precision matrices, 40..43 double precision of one to four
// components, 44..46 double-precision matrices.
bool KnownType(uint8_t type)
{
    return type >= 1 && type <= 46;
}
bool SixtyFourBit(uint8_t type)
{
    return (type >= 25 && type <= 32) || type >= 40;
}
bool DoublePrecision(uint8_t type)
{
    return type >= 40;
}

bool SkipPacket(ByteReader& in, const PacketFormat& format, uint32_t field,
                std::vector<int32_t>& scratch, std::string& error, DecodeBudget& budget)
{
    if (ReadInt32Cdp(in, format, scratch, error, budget))
        return true;
    error = "auxiliary vertex field " + std::to_string(field) + ": " + error;
    return false;
}

bool ReadFieldCount(ByteReader& in, size_t end, size_t leastPerField, uint32_t& count,
                    std::string& error)
{
    const size_t start = in.offset();
    if (!in.readU32(count))
        return Fail(error, start, "truncated field count");
    const size_t room = end > in.offset() ? end - in.offset() : 0;
    if (count > room / leastPerField)
        return Fail(error, start,
                    std::to_string(count) + " fields cannot fit the " + std::to_string(room) +
                        " bytes left");
    return true;
}

// 9.x: the hash once per field, or once after the last field.
bool Read9(ByteReader& in, size_t end, bool hashPerField, uint32_t& fields, std::string& error,
           DecodeBudget& budget)
{
    const PacketFormat format{FormatGeneration::V9, false};
    const size_t least = kGuidBytes + 1 + 3 * kEmptyPacketBytes + (hashPerField ? 4 : 0);
    if (!ReadFieldCount(in, end, least, fields, error))
        return false;
    std::vector<int32_t> scratch;
    for (uint32_t f = 0; f < fields; ++f)
    {
        const size_t at = in.offset();
        Guid id;
        uint8_t type = 0;
        if (!in.readGuid(id) || !in.readU8(type))
            return Fail(error, at, "truncated field " + std::to_string(f));
        for (int part = 0; part < 3; ++part)
        {
            if (!SkipPacket(in, format, f, scratch, error, budget))
                return false;
        }
        uint32_t hash = 0;
        if ((hashPerField || f + 1 == fields) && !in.readU32(hash))
            return Fail(error, at, "truncated hash of field " + std::to_string(f));
    }
    return true;
}

// 10.x: the hash in the quantised branch only, or in both.
bool Read10(ByteReader& in, size_t end, bool losslessHash, uint32_t& fields, std::string& error,
            DecodeBudget& budget)
{
    const PacketFormat format{FormatGeneration::V10, false};
    if (!ReadFieldCount(in, end, kGuidBytes + 4, fields, error))
        return false;
    std::vector<int32_t> scratch;
    for (uint32_t f = 0; f < fields; ++f)
    {
        const size_t at = in.offset();
        Guid id;
        uint8_t type = 0, unused = 0, bits = 0, steps = 0;
        if (!in.readGuid(id) || !in.readU8(type) || !in.readU8(unused) || !in.readU8(bits) ||
            !in.readU8(steps))
            return Fail(error, at, "truncated field " + std::to_string(f));
        if (!KnownType(type))
            return Fail(error, at, "field type " + std::to_string(type) + " is not known");
        coding::Quantizer quantizer;
        if (bits != 0 && !coding::ReadQuantizer(in, quantizer))
            return Fail(error, at, "truncated quantizer of field " + std::to_string(f));
        const bool highWords = bits == 0 ? SixtyFourBit(type) : DoublePrecision(type);
        for (int s = 0; s < steps; ++s)
        {
            if (!SkipPacket(in, format, f, scratch, error, budget) ||
                (highWords && !SkipPacket(in, format, f, scratch, error, budget)))
                return false;
        }
        uint32_t hash = 0;
        if ((bits != 0 || losslessHash) && !in.readU32(hash))
            return Fail(error, at, "truncated hash of field " + std::to_string(f));
    }
    return true;
}

} // namespace

bool SkipAuxiliaryFields(ByteReader& in, FormatGeneration generation, size_t end, uint32_t& fields,
                         std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    if (end < start || end > in.size())
        return Fail(error, start, "no room for the field list");
    std::string first;
    for (bool variant : {false, true})
    {
        in.seek(start);
        DecodeBudget trial = budget;
        std::string why;
        const bool read = generation == FormatGeneration::V10
                              ? Read10(in, end, variant, fields, why, trial)
                              : Read9(in, end, !variant, fields, why, trial);
        if (read && in.offset() == end)
        {
            budget = trial;
            return true;
        }
        if (read)
            Fail(why, start,
                 "the list ends at " + std::to_string(in.offset()) + ", the element's framing at " +
                     std::to_string(end));
        if (first.empty())
            first = why;
    }
    in.seek(start);
    fields = 0;
    error = first;
    return false;
}

bool ReadTail9(ByteReader& in, uint32_t& auxiliaryFields, std::string& error, DecodeBudget& budget)
{
    auxiliaryFields = 0;
    const size_t tailAt = in.offset();
    const auto failTail = [&](const std::string& what)
    {
        error = "element tail at offset " + std::to_string(tailAt) + ": " + what;
        return false;
    };
    if (in.remaining() != 2 && in.remaining() < 12)
        return failTail(std::to_string(in.remaining()) +
                        " bytes after the vertex records fit neither layout");
    if (in.remaining() >= 12)
    {
        int16_t tailVersion = 0;
        uint64_t tailBindings = 0;
        in.readI16(tailVersion);
        in.readU64(tailBindings);
        if ((tailBindings & (uint64_t(1) << 63)) != 0)
        {
            if (!SkipAuxiliaryFields(in, FormatGeneration::V9, in.size() - 2, auxiliaryFields,
                                     error, budget))
                return false;
        }
        else if (in.remaining() != 2)
            return failTail(std::to_string(in.remaining() - 2) +
                            " bytes after the V2 tail, whose bindings name no auxiliary fields");
    }
    int16_t elementVersion = 0;
    if (!in.readI16(elementVersion))
        return failTail("truncated element version");
    return true;
}

} // namespace v9
} // namespace jt
