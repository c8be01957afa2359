#include "platform/jtk/format/codec/Int32Cdp.h"

#include "platform/jtk/format/codec/ProbabilityContexts.h"

namespace jt
{

namespace
{

// Out-of-band packets may nest; real files nest one level.
constexpr int kMaxNesting = 4;
// An arithmetic coder can spend well under a bit per symbol on a skewed table, so its symbol
// count is not bounded by the code text; this bound keeps a hostile count from spinning the
// decoder while leaving real packets far inside it.
constexpr uint64_t kArithmeticSymbolsPerBit = 64;
constexpr uint64_t kArithmeticSymbolSlack = 4096;

std::string named(const char* field, const std::string& what)
{
    return std::string(field) + ": " + what;
}

} // namespace

bool ReadCodeText(FieldReader& in, ReadBudget& budget, uint64_t bitCount,
                  std::vector<uint8_t>& bytes, const char* field)
{
    int32_t words = in.i32("code text word count");
    if (!in.count(words, 4, "code text word count"))
        return false;
    if (bitCount > uint64_t(words) * 32)
        return in.fail(named(field, "code text length of " + std::to_string(bitCount) +
                                        " bits exceeds its " + std::to_string(words) + " words"));
    if (!budget.charge(uint64_t(words), 4))
        return in.fail(named(field, "code text exceeds the memory limit of the read"));
    bytes.resize(static_cast<size_t>(words) * 4);
    for (int32_t w = 0; w < words; ++w)
    {
        uint32_t v = in.u32("code text word");
        size_t at = static_cast<size_t>(w) * 4;
        bytes[at] = static_cast<uint8_t>(v >> 24);
        bytes[at + 1] = static_cast<uint8_t>(v >> 16);
        bytes[at + 2] = static_cast<uint8_t>(v >> 8);
        bytes[at + 3] = static_cast<uint8_t>(v);
    }
    return in.ok();
}

namespace
{

bool decodePacket(FieldReader& in, ReadBudget& budget, std::vector<int32_t>& out, int depth,
                  const char* field)
{
    size_t start = in.offset();
    uint8_t codec = in.u8("codec type");
    if (!in.ok())
        return false;
    if (codec == static_cast<uint8_t>(Int32Codec::Null))
    {
        int32_t n = in.i32("null codec value count");
        if (!in.count(n, 4, "null codec value count"))
            return false;
        if (!budget.charge(uint64_t(n), 4))
            return in.fail(named(field, "values exceed the memory limit of the read"));
        out.resize(static_cast<size_t>(n));
        for (auto& v : out)
            v = in.i32("null codec value");
        return in.ok();
    }
    if (codec > static_cast<uint8_t>(Int32Codec::Arithmetic))
        return in.failAt(start, named(field, "unknown codec type " + std::to_string(codec)));

    ProbabilityContexts contexts;
    std::vector<int32_t> outOfBand;
    bool entropy = codec != static_cast<uint8_t>(Int32Codec::Bitlength);
    if (entropy)
    {
        if (!ReadProbabilityContexts(in, contexts))
            return false;
        int32_t oobCount = in.i32("out-of-band value count");
        if (!in.ok())
            return false;
        if (oobCount < 0)
            return in.fail(named(field, "negative out-of-band value count"));
        if (oobCount > 0)
        {
            if (depth >= kMaxNesting)
                return in.fail(named(field, "out-of-band packets nested too deeply"));
            if (!decodePacket(in, budget, outOfBand, depth + 1, field))
                return false;
            if (outOfBand.size() != static_cast<size_t>(oobCount))
                return in.fail(named(field, "out-of-band packet holds " +
                                                std::to_string(outOfBand.size()) +
                                                " values instead of " + std::to_string(oobCount)));
        }
    }
    int32_t bitCount = in.i32("code text length");
    int32_t valueCount = in.i32("value element count");
    int32_t symbolCount = valueCount;
    if (entropy && contexts.tables.size() > 1)
        symbolCount = in.i32("symbol count");
    if (!in.ok())
        return false;
    if (bitCount < 0 || valueCount < 0 || symbolCount < 0)
        return in.fail(named(field, "negative code text length or count"));
    std::vector<uint8_t> code;
    if (!ReadCodeText(in, budget, uint64_t(bitCount), code, field))
        return false;

    // Every value but an out-of-band one costs at least one bit of code text, except in the
    // arithmetic coder (bounded above).
    uint64_t bits = uint64_t(bitCount);
    uint64_t maxValues = bits + outOfBand.size();
    if (codec == static_cast<uint8_t>(Int32Codec::Arithmetic))
        maxValues = bits * kArithmeticSymbolsPerBit + kArithmeticSymbolSlack + outOfBand.size();
    if (uint64_t(valueCount) > maxValues || uint64_t(symbolCount) > maxValues)
        return in.fail(named(field, "value count " + std::to_string(valueCount) +
                                        " cannot come from " + std::to_string(bitCount) +
                                        " bits of code text"));
    if (!budget.charge(uint64_t(valueCount), 4))
        return in.fail(named(field, "values exceed the memory limit of the read"));
    out.clear();
    out.reserve(static_cast<size_t>(valueCount));

    std::string error;
    bool ok = true;
    if (codec == static_cast<uint8_t>(Int32Codec::Bitlength))
    {
        ok = DecodeBitlength(code.data(), bits, uint64_t(valueCount), out, error);
    }
    else if (bits == 0 && outOfBand.size() == static_cast<size_t>(valueCount))
    {
        out = outOfBand; // every value went out of band
    }
    else
    {
        BitReader reader(code.data(), bits);
        EntropyInput input{&contexts, &reader, &outOfBand, uint64_t(valueCount),
                           uint64_t(symbolCount)};
        ok = codec == static_cast<uint8_t>(Int32Codec::Huffman)
                 ? DecodeHuffman(input, out, error)
                 : DecodeArithmetic(input, out, error);
    }
    if (!ok)
        return in.failAt(start, named(field, error));
    if (out.size() != static_cast<size_t>(valueCount))
        return in.failAt(start,
                         named(field, "packet decodes to " + std::to_string(out.size()) +
                                          " values instead of " + std::to_string(valueCount)));
    return true;
}

} // namespace

bool DecodeBitlength(const uint8_t* bytes, uint64_t bitCount, uint64_t valueCount,
                     std::vector<int32_t>& values, std::string& error)
{
    BitReader bits(bytes, bitCount);
    int width = 0;
    while (bits.remaining() > 0)
    {
        uint32_t change = 0;
        bits.bit(change);
        if (change)
        {
            uint32_t up = 0, b = 0;
            if (!bits.bit(up))
            {
                error = "bitlength code text ends inside a width change";
                return false;
            }
            do
            {
                width += up ? 2 : -2;
                if (width < 0 || width > 32)
                {
                    error = "bitlength field width leaves 0..32 bits";
                    return false;
                }
                if (!bits.bit(b))
                {
                    error = "bitlength code text ends inside a width change";
                    return false;
                }
            } while (b == up);
        }
        uint32_t raw = 0;
        if (width > 0 && !bits.bits(static_cast<unsigned>(width), raw))
        {
            error = "bitlength code text ends inside a value";
            return false;
        }
        int32_t v = 0;
        if (width == 32)
            v = static_cast<int32_t>(raw);
        else if (width > 0)
        {
            uint32_t sign = 1u << (width - 1);
            v = static_cast<int32_t>((raw ^ sign) - sign);
        }
        if (values.size() >= valueCount)
        {
            error =
                "bitlength code text holds more than its " + std::to_string(valueCount) + " values";
            return false;
        }
        values.push_back(v);
    }
    return true;
}

bool ReadInt32Cdp(FieldReader& in, Int32Predictor predictor, ReadBudget& budget,
                  std::vector<int32_t>& values, const char* field)
{
    values.clear();
    if (!decodePacket(in, budget, values, 0, field))
        return false;
    UnpackResiduals(predictor, values);
    return true;
}

void WriteInt32Cdp(ByteWriter& w, Int32Predictor predictor, const std::vector<int32_t>& values)
{
    std::vector<int32_t> residuals = values;
    PackResiduals(predictor, residuals);
    w.u8(static_cast<uint8_t>(Int32Codec::Null));
    w.i32(static_cast<int32_t>(residuals.size()));
    for (int32_t r : residuals)
        w.i32(r);
}

} // namespace jt
