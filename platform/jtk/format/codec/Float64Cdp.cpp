#include "platform/jtk/format/codec/Float64Cdp.h"

#include "platform/jtk/format/codec/Int32Cdp.h"
#include "platform/jtk/format/codec/ProbabilityContexts.h"

#include <algorithm>
#include <limits>

namespace jt
{

namespace
{

enum class Float64Codec : uint8_t
{
    Null = 0,
    Bitlength = 1,
    Huffman = 2,
    Arithmetic = 3
};

// The entries of one Float64 table: a symbol, its occurrences and a value, then a reserved word.
constexpr size_t kEntryBytes = 4 + 4 + 8 + 4;
// More entries than this is no encoder's output (the Int32 tables have the same bound).
constexpr int32_t kMaxEntries = 1 << 16;
constexpr uint64_t kArithmeticSymbolsPerBit = 64;
constexpr uint64_t kArithmeticSymbolSlack = 4096;

std::string Named(const char* field, const std::string& what)
{
    return std::string(field) + ": " + what;
}

bool ReadDoubles(FieldReader& in, ReadBudget& budget, int32_t n, std::vector<double>& out,
                 const char* field)
{
    if (!in.count(n, 8, field))
        return false;
    if (!budget.charge(uint64_t(n), 8))
        return in.fail(Named(field, "values exceed the memory limit of the read"));
    out.resize(static_cast<size_t>(n));
    for (double& v : out)
        v = in.f64(field);
    return in.ok();
}

} // namespace

bool ReadFloat64Cdp(FieldReader& in, ReadBudget& budget, std::vector<double>& values,
                    const char* field)
{
    values.clear();
    const size_t start = in.offset();
    const uint8_t codec = in.u8("Float64 codec type");
    const int32_t tableCount = in.i32("Float64 context table count");
    if (!in.ok())
        return false;
    if (codec > static_cast<uint8_t>(Float64Codec::Arithmetic))
        return in.failAt(start,
                         Named(field, "unknown Float64 codec type " + std::to_string(codec)));
    if (tableCount < 0 || tableCount > 2)
        return in.failAt(start,
                         Named(field, "Float64 context table count " + std::to_string(tableCount) +
                                          " (0 to 2 expected)"));
    // The table values are kept apart; the Int32 entropy decoders run on their indices.
    ProbabilityContexts contexts;
    std::vector<double> tableValues;
    for (int32_t t = 0; t < tableCount; ++t)
    {
        const int32_t entries = in.i32("Float64 context entry count");
        if (!in.count(entries, kEntryBytes, "Float64 context entry count"))
            return false;
        if (entries > kMaxEntries)
            return in.fail(
                Named(field, "Float64 context table of " + std::to_string(entries) + " entries"));
        if (!budget.charge(uint64_t(entries), sizeof(ContextEntry) + 8))
            return in.fail(Named(field, "context tables exceed the memory limit of the read"));
        std::vector<ContextEntry> table(static_cast<size_t>(entries));
        for (ContextEntry& e : table)
        {
            e.symbol = in.i32("Float64 context symbol");
            e.occurrences = in.u32("Float64 context occurrence count");
            const double value = in.f64("Float64 context value");
            in.i32("Float64 context reserved");
            e.value = static_cast<int32_t>(tableValues.size());
            tableValues.push_back(value);
        }
        contexts.tables.push_back(std::move(table));
    }
    in.f64("Float64 value range min");
    in.f64("Float64 value range max");
    const int32_t outOfBandCount = in.i32("Float64 out-of-band value count");
    const int32_t storedCount = in.i32("Float64 out-of-band vector count");
    if (!in.ok())
        return false;
    if (outOfBandCount != storedCount)
        return in.fail(Named(field, "out-of-band count " + std::to_string(outOfBandCount) +
                                        " differs from its vector's " +
                                        std::to_string(storedCount)));
    std::vector<double> outOfBand;
    if (!ReadDoubles(in, budget, storedCount, outOfBand, "Float64 out-of-band values"))
        return false;
    if (codec == static_cast<uint8_t>(Float64Codec::Null))
    {
        values = std::move(outOfBand);
        return true;
    }
    const int32_t bitCount = in.i32("Float64 code text length");
    const int32_t valueCount = in.i32("Float64 value count");
    if (!in.ok())
        return false;
    if (bitCount < 0 || valueCount < 0)
        return in.fail(Named(field, "negative Float64 code text length or value count"));
    std::vector<uint8_t> code;
    if (!ReadCodeText(in, budget, uint64_t(bitCount), code, field))
        return false;
    if (bitCount == 0)
    {
        // Every value went out of band.
        if (static_cast<size_t>(valueCount) != outOfBand.size())
            return in.failAt(start, Named(field, "value count " + std::to_string(valueCount) +
                                                     " without code text but " +
                                                     std::to_string(outOfBand.size()) +
                                                     " out-of-band values"));
        values = std::move(outOfBand);
        return true;
    }
    if (codec == static_cast<uint8_t>(Float64Codec::Bitlength))
        return in.failAt(start, Named(field, "a Float64 bitlength code text is not supported"));
    if (contexts.tables.size() != 1)
        return in.failAt(start, Named(field, "an entropy-coded Float64 packet needs one context "
                                             "table, not " +
                                                 std::to_string(contexts.tables.size())));
    const uint64_t bits = uint64_t(bitCount);
    const uint64_t maxValues = (codec == static_cast<uint8_t>(Float64Codec::Arithmetic)
                                    ? bits * kArithmeticSymbolsPerBit + kArithmeticSymbolSlack
                                    : bits) +
                               outOfBand.size();
    if (uint64_t(valueCount) > maxValues)
        return in.failAt(start, Named(field, "value count " + std::to_string(valueCount) +
                                                 " cannot come from " + std::to_string(bitCount) +
                                                 " bits of code text"));
    if (outOfBand.size() > size_t(std::numeric_limits<int32_t>::max()) - tableValues.size())
        return in.failAt(start, Named(field, "too many out-of-band values"));
    if (!budget.charge(uint64_t(valueCount), 4 + 8))
        return in.fail(Named(field, "values exceed the memory limit of the read"));
    // Out-of-band values are named by indices past the table's.
    std::vector<int32_t> outOfBandIndices(outOfBand.size());
    for (size_t k = 0; k < outOfBand.size(); ++k)
        outOfBandIndices[k] = static_cast<int32_t>(tableValues.size() + k);
    BitReader reader(code.data(), bits);
    EntropyInput input{&contexts, &reader, &outOfBandIndices, uint64_t(valueCount),
                       uint64_t(valueCount)};
    std::vector<int32_t> indices;
    indices.reserve(static_cast<size_t>(valueCount));
    std::string error;
    const bool decoded = codec == static_cast<uint8_t>(Float64Codec::Huffman)
                             ? DecodeHuffman(input, indices, error)
                             : DecodeArithmetic(input, indices, error);
    if (!decoded)
        return in.failAt(start, Named(field, error));
    if (indices.size() != static_cast<size_t>(valueCount))
        return in.failAt(start,
                         Named(field, "packet decodes to " + std::to_string(indices.size()) +
                                          " values instead of " + std::to_string(valueCount)));
    values.resize(indices.size());
    for (size_t k = 0; k < indices.size(); ++k)
    {
        const size_t i = static_cast<size_t>(indices[k]);
        values[k] = i < tableValues.size() ? tableValues[i] : outOfBand[i - tableValues.size()];
    }
    return true;
}

void WriteFloat64Cdp(ByteWriter& w, const std::vector<double>& values)
{
    double low = 0.0;
    double high = 0.0;
    if (!values.empty())
    {
        const auto range = std::minmax_element(values.begin(), values.end());
        low = *range.first;
        high = *range.second;
    }
    const int32_t n = static_cast<int32_t>(values.size());
    w.u8(static_cast<uint8_t>(Float64Codec::Bitlength));
    w.i32(0); // no context tables
    w.f64(low);
    w.f64(high);
    w.i32(n); // out-of-band count
    w.i32(n); // and the vector's own
    for (double v : values)
        w.f64(v);
    w.i32(0); // no code text
    w.i32(n);
    w.i32(0); // code text words
}

} // namespace jt
