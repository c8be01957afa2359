#include "platform/jtk/format/codec/Int32Cdp.h"

#include "platform/jtk/format/codec/ArithmeticCoder16.h"
#include "platform/jtk/format/codec/ProbabilityContexts.h"

#include <algorithm>
#include <unordered_map>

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

namespace
{

// Packs bits MSB first into 32-bit words.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint32_t>& words) : words_(words) { words_.clear(); }
    // Appends the low count bits of v (count up to 32), most significant first.
    void put(uint32_t v, unsigned count)
    {
        for (unsigned done = 0; done < count;)
        {
            if (used_ == 0)
                words_.push_back(0);
            const unsigned take = std::min(count - done, 32 - used_);
            const unsigned shift = count - done - take;
            const uint32_t part = take == 32 ? v : (v >> shift) & ((1u << take) - 1u);
            words_.back() |= take == 32 ? part : part << (32 - used_ - take);
            used_ = (used_ + take) % 32;
            done += take;
            bits_ += take;
        }
    }
    uint64_t bits() const { return bits_; }

private:
    std::vector<uint32_t>& words_;
    unsigned used_ = 0; // bits used in the last word
    uint64_t bits_ = 0;
};

// The narrowest even width w that holds v as a w-bit two's complement number (0 for 0).
unsigned NeededWidth(int32_t v)
{
    if (v == 0)
        return 0;
    uint32_t magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    unsigned bits = 1; // the sign bit
    while (magnitude != 0)
    {
        ++bits;
        magnitude >>= 1;
    }
    return std::min(32u, (bits + 1) & ~1u);
}

} // namespace

void EncodeBitlength(const std::vector<int32_t>& residuals, std::vector<uint32_t>& words,
                     uint64_t& bitCount)
{
    BitWriter out(words);
    unsigned width = 0;
    for (int32_t v : residuals)
    {
        const unsigned need = NeededWidth(v);
        if (need == width)
        {
            out.put(0, 1);
        }
        else
        {
            // 1, then a direction bit per 2-bit step, then the opposite bit to end the change.
            const bool up = need > width;
            out.put(1, 1);
            for (unsigned steps = (up ? need - width : width - need) / 2; steps > 0; --steps)
                out.put(up ? 1 : 0, 1);
            out.put(up ? 0 : 1, 1);
            width = need;
        }
        if (width > 0)
            out.put(static_cast<uint32_t>(v), width);
    }
    bitCount = out.bits();
}

namespace
{

// Bits MSB first into bytes, as the probability contexts are read.
class ByteBits
{
public:
    void put(uint64_t v, unsigned count)
    {
        for (unsigned i = count; i-- > 0;)
        {
            if (used_ == 0)
                bytes_.push_back(0);
            if ((v >> i) & 1u)
                bytes_.back() |= static_cast<uint8_t>(0x80u >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    unsigned used_ = 0;
};

unsigned BitWidth(uint64_t v)
{
    unsigned w = 0;
    while (v != 0)
    {
        ++w;
        v >>= 1;
    }
    return w;
}

// The null or bitlength packet of values as they are, whichever is smaller.
void WritePlainPacket(ByteWriter& out, const std::vector<int32_t>& values)
{
    std::vector<uint32_t> words;
    uint64_t bits = 0;
    EncodeBitlength(values, words, bits);
    const uint64_t nullSize = 1 + 4 + 4 * uint64_t(values.size());
    const uint64_t bitlengthSize = 1 + 4 + 4 + 4 + 4 * uint64_t(words.size());
    if (nullSize <= bitlengthSize || bits > uint64_t(INT32_MAX))
    {
        out.u8(static_cast<uint8_t>(Int32Codec::Null));
        out.i32(static_cast<int32_t>(values.size()));
        for (int32_t v : values)
            out.i32(v);
        return;
    }
    out.u8(static_cast<uint8_t>(Int32Codec::Bitlength));
    out.i32(static_cast<int32_t>(bits));
    out.i32(static_cast<int32_t>(values.size()));
    out.i32(static_cast<int32_t>(words.size()));
    for (uint32_t w : words)
        out.u32(w);
}

// Most entries a Huffman table is given: values rarer than the table's go out of band.
constexpr size_t kHuffmanEntries = 4096;

// The arithmetic coder's interval is 16 bits wide and never narrower than a quarter of that
// after it is renormalised: a table's occurrences must add up to less than that quarter for
// every entry to keep a share of it.
constexpr uint64_t kArithmeticTotal = 0x3FFF;

// The arithmetic code text of entries (indices into table), the mirror of DecodeArithmetic:
// each entry narrows the coder's interval to its share of the table's cumulative occurrences.
void EncodeArithmetic(const std::vector<ContextEntry>& table, const std::vector<size_t>& entries,
                      BitWriter& code)
{
    std::vector<uint64_t> cum(table.size() + 1, 0);
    for (size_t j = 0; j < table.size(); ++j)
        cum[j + 1] = cum[j] + table[j].occurrences;
    const uint64_t total = cum.back();
    ArithmeticEncoder16<BitWriter> coder(code);
    for (size_t j : entries)
        coder.encode(cum[j], cum[j + 1], total);
    coder.finish();
}

} // namespace

bool WriteEntropyPacket(ByteWriter& out, const std::vector<int32_t>& values, Int32Codec codec)
{
    if (values.empty())
        return false;
    std::vector<int32_t> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    struct Count
    {
        int32_t value;
        uint64_t count;
    };
    std::vector<Count> counts;
    for (int32_t v : sorted)
    {
        if (counts.empty() || counts.back().value != v)
            counts.push_back({v, 0});
        ++counts.back().count;
    }
    // The most frequent first (ties by value, so that the table does not depend on the sort).
    std::stable_sort(counts.begin(), counts.end(),
                     [](const Count& a, const Count& b) { return a.count > b.count; });
    size_t kept = std::min(counts.size(), kHuffmanEntries);
    while (kept > 1 && counts[kept - 1].count < 2)
        --kept; // a value seen once costs less out of band than in the table
    uint64_t escapes = 0;
    for (size_t i = kept; i < counts.size(); ++i)
        escapes += counts[i].count;
    std::vector<ContextEntry> table;
    std::vector<int32_t> tableValues;
    for (size_t i = 0; i < kept; ++i)
    {
        ContextEntry e;
        e.symbol = static_cast<int32_t>(i);
        e.occurrences = static_cast<uint32_t>(std::min<uint64_t>(counts[i].count, UINT32_MAX));
        e.value = counts[i].value;
        table.push_back(e);
        tableValues.push_back(counts[i].value);
    }
    if (escapes > 0)
    {
        ContextEntry e;
        e.symbol = kEscapeSymbol;
        e.occurrences = static_cast<uint32_t>(std::min<uint64_t>(escapes, UINT32_MAX));
        table.push_back(e);
    }
    std::vector<uint64_t> codes;
    std::vector<uint8_t> lengths;
    if (codec == Int32Codec::Huffman && !HuffmanCodes(table, codes, lengths))
        return false;
    if (codec == Int32Codec::Arithmetic)
    {
        // Scaled so that every entry keeps at least one of the coder's shares.
        uint64_t total = 0;
        for (const ContextEntry& e : table)
            total += e.occurrences;
        const uint64_t target = kArithmeticTotal - table.size();
        if (table.size() >= kArithmeticTotal / 2)
            return false;
        if (total > kArithmeticTotal)
            for (ContextEntry& e : table)
                e.occurrences = static_cast<uint32_t>(
                    std::max<uint64_t>(1, uint64_t(e.occurrences) * target / total));
    }

    const int32_t minValue = *std::min_element(tableValues.begin(), tableValues.end());
    uint64_t valueSpan = 0, topCount = 0;
    for (const ContextEntry& e : table)
    {
        if (e.symbol != kEscapeSymbol)
            valueSpan = std::max<uint64_t>(valueSpan, uint32_t(e.value) - uint32_t(minValue));
        topCount = std::max<uint64_t>(topCount, e.occurrences);
    }
    const unsigned symbolBits = BitWidth(uint64_t(kept) + 1);
    const unsigned countBits = BitWidth(topCount);
    const unsigned valueBits = BitWidth(valueSpan);
    ByteBits contexts;
    contexts.put(table.size(), 32);
    contexts.put(symbolBits, 6);
    contexts.put(countBits, 6);
    contexts.put(valueBits, 6);
    contexts.put(0, 6); // next-context bits: one table
    contexts.put(static_cast<uint32_t>(minValue), 32);
    for (const ContextEntry& e : table)
    {
        contexts.put(static_cast<uint32_t>(e.symbol + 2), symbolBits);
        contexts.put(e.occurrences, countBits);
        contexts.put(e.symbol == kEscapeSymbol ? 0u : uint32_t(e.value) - uint32_t(minValue),
                     valueBits);
    }

    // The code text, and the values that went out of band, in order.
    std::unordered_map<int32_t, size_t> entryOf;
    for (size_t i = 0; i < kept; ++i)
        entryOf.emplace(table[i].value, i);
    std::vector<uint32_t> words;
    BitWriter code(words);
    std::vector<int32_t> outOfBand;
    std::vector<size_t> entries;
    entries.reserve(values.size());
    for (int32_t v : values)
    {
        const auto it = entryOf.find(v);
        size_t entry = table.size() - 1; // the escape
        if (it != entryOf.end())
            entry = it->second;
        else
            outOfBand.push_back(v);
        entries.push_back(entry);
    }
    if (codec == Int32Codec::Arithmetic)
    {
        EncodeArithmetic(table, entries, code);
        // A reader takes a code text too short for its symbol count as damaged: a nearly
        // certain value costs a small fraction of a bit. Zeros after the code are what the
        // decoder reads past its end anyway, so padding changes no value.
        const uint64_t symbols = entries.size();
        const uint64_t least = symbols > kArithmeticSymbolSlack + outOfBand.size()
                                   ? (symbols - kArithmeticSymbolSlack - outOfBand.size() +
                                      kArithmeticSymbolsPerBit - 1) /
                                         kArithmeticSymbolsPerBit
                                   : 0;
        while (code.bits() < least)
            code.put(0, static_cast<unsigned>(std::min<uint64_t>(32, least - code.bits())));
    }
    else
    {
        for (size_t entry : entries)
        {
            const uint64_t c = codes[entry];
            const unsigned n = lengths[entry];
            if (n > 32)
                code.put(static_cast<uint32_t>(c >> 32), n - 32);
            code.put(static_cast<uint32_t>(c), std::min(n, 32u));
        }
    }
    if (code.bits() > uint64_t(INT32_MAX))
        return false;
    out.u8(static_cast<uint8_t>(codec));
    out.u8(1); // one context table
    out.bytes(contexts.bytes().data(), contexts.bytes().size());
    out.i32(static_cast<int32_t>(outOfBand.size()));
    if (!outOfBand.empty())
        WritePlainPacket(out, outOfBand);
    out.i32(static_cast<int32_t>(code.bits()));
    out.i32(static_cast<int32_t>(values.size()));
    out.i32(static_cast<int32_t>(words.size()));
    for (uint32_t w : words)
        out.u32(w);
    return true;
}

void WriteInt32Cdp(ByteWriter& out, Int32Predictor predictor, std::vector<int32_t> values)
{
    PackResiduals(predictor, values);
    // The packets are made apart to compare their sizes, in the byte order of out.
    ByteWriter plain;
    plain.setBigEndian(out.bigEndian());
    WritePlainPacket(plain, values);
    const ByteWriter* best = &plain;
    ByteWriter huffman, arithmetic;
    huffman.setBigEndian(out.bigEndian());
    arithmetic.setBigEndian(out.bigEndian());
    if (values.size() > 8 && WriteEntropyPacket(huffman, values, Int32Codec::Huffman) &&
        huffman.size() < best->size())
        best = &huffman;
    if (values.size() > 8 && WriteEntropyPacket(arithmetic, values, Int32Codec::Arithmetic) &&
        arithmetic.size() < best->size())
        best = &arithmetic;
    out.append(best->bytes());
}

} // namespace jt
