#include "platform/jtk/format/v9/Int32Cdp2.h"

#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/codec/ArithmeticCoder16.h"
#include "platform/jtk/format/v9/BitStream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jt
{
namespace v9
{
namespace
{

enum Codec : uint8_t
{
    kNull = 0,
    kBitlength = 1,
    kArithmetic = 3,
    kChopper = 4,
    kMoveToFront = 5 // JT 10 only
};

// Producers nest at most three deep (chopper, arithmetic, out-of-band); the limit leaves room
// for other producers while keeping a hostile packet from recursing without end.
constexpr int kMaxDepth = 8;

bool Fail(std::string& error, size_t offset, const std::string& what)
{
    error = "Int32CDP2 packet at offset " + std::to_string(offset) + ": " + what;
    return false;
}

int BitLength(uint64_t v)
{
    return v == 0 ? 0 : 64 - __builtin_clzll(v);
}

// The code text: I32 length in bits, then ceil(bits / 32) words in file byte order.
bool ReadCodeText(ByteReader& in, size_t start, std::vector<uint32_t>& words, uint64_t& bits,
                  std::string& error)
{
    int32_t length = 0;
    if (!in.readI32(length))
        return Fail(error, start, "truncated code text length");
    if (length < 0)
        return Fail(error, start, "negative code text length " + std::to_string(length));
    const uint64_t wordCount = (static_cast<uint64_t>(length) + 31) / 32;
    if (!in.canHold(wordCount, 4))
        return Fail(error, start,
                    "code text of " + std::to_string(length) + " bits runs past the data");
    words.resize(static_cast<size_t>(wordCount));
    for (uint32_t& w : words)
        in.readU32(w);
    bits = static_cast<uint64_t>(length);
    return true;
}

bool DecodePacket(ByteReader& in, const PacketFormat& format, std::vector<int32_t>& out,
                  std::string& error, DecodeBudget& budget, int depth);

bool DecodeNull(ByteReader& in, size_t start, uint32_t n, std::vector<int32_t>& out,
                std::string& error)
{
    // The length field counts bits in one reading of the format and bytes in another; both
    // describe n plain words, so accept either and nothing else.
    int32_t length = 0;
    if (!in.readI32(length))
        return Fail(error, start, "truncated null codec length");
    const uint64_t asBits = static_cast<uint64_t>(n) * 32;
    const uint64_t asBytes = static_cast<uint64_t>(n) * 4;
    if (length < 0 ||
        (static_cast<uint64_t>(length) != asBits && static_cast<uint64_t>(length) != asBytes))
        return Fail(error, start, "null codec length does not match its value count");
    if (!in.canHold(n, 4))
        return Fail(error, start, "null codec values run past the data");
    out.resize(n);
    for (int32_t& v : out)
        in.readI32(v);
    return true;
}

// JT 10 numbers: four-bit groups, least significant first, each followed by a bit that says
// whether another group follows; the result is sign-extended from the groups read.
bool ReadNibbled(CodeTextBits& bits, int32_t& value)
{
    uint32_t v = 0;
    unsigned groups = 0;
    for (;;)
    {
        uint32_t nibble = 0, more = 0;
        if (groups == 8 || !bits.read(4, nibble) || !bits.read(1, more))
            return false;
        v |= nibble << (4 * groups);
        ++groups;
        if (more == 0)
            break;
    }
    const unsigned width = 4 * groups;
    if (width < 32 && (v & (1u << (width - 1))) != 0)
        v |= ~((1u << width) - 1u);
    value = static_cast<int32_t>(v);
    return true;
}

// The JT 10 bit grammar: fixed width (min and max nibbled, then offsets from min) or variable
// width (a nibbled mean, then runs, each a four-bit width change repeated while it sits at an
// extreme, a four-bit run length and the values relative to the mean).
bool DecodeBitlength10(CodeTextBits& bits, uint32_t mode, uint32_t n, std::vector<int32_t>& out,
                       size_t start, std::string& error)
{
    auto truncated = [&] { return Fail(error, start, "bitlength code text ends early"); };
    if (mode == 0)
    {
        int32_t vmin = 0, vmax = 0;
        if (!ReadNibbled(bits, vmin) || !ReadNibbled(bits, vmax))
            return truncated();
        const unsigned width = static_cast<unsigned>(
            BitLength(static_cast<uint32_t>(vmax) - static_cast<uint32_t>(vmin)));
        if (width > 0 && bits.remaining() / width < n)
            return truncated();
        out.resize(n);
        for (int32_t& v : out)
        {
            uint32_t offset = 0;
            bits.read(width, offset);
            v = static_cast<int32_t>(static_cast<uint32_t>(vmin) + offset);
        }
        return true;
    }
    int32_t mean = 0;
    if (!ReadNibbled(bits, mean))
        return truncated();
    int32_t width = 0;
    while (out.size() < n)
    {
        int32_t d = 0;
        do
        {
            if (!bits.readSigned(4, d))
                return truncated();
            width += d;
            if (width < -64 || width > 64)
                return Fail(error, start, "bitlength value width leaves 0..32");
        } while (d == -8 || d == 7);
        if (width < 0 || width > 32)
            return Fail(error, start, "bitlength value width leaves 0..32");
        uint32_t run = 0;
        if (!bits.read(4, run))
            return truncated();
        // The last run may be longer than the values still due; its surplus is not stored.
        for (uint32_t k = 0; k < run && out.size() < n; ++k)
        {
            int32_t v = 0;
            if (!bits.readSigned(static_cast<unsigned>(width), v))
                return truncated();
            out.push_back(
                static_cast<int32_t>(static_cast<uint32_t>(mean) + static_cast<uint32_t>(v)));
        }
    }
    return true;
}

bool DecodeBitlength(ByteReader& in, const PacketFormat& format, size_t start, uint32_t n,
                     std::vector<int32_t>& out, std::string& error)
{
    std::vector<uint32_t> words;
    uint64_t bitCount = 0;
    if (!ReadCodeText(in, start, words, bitCount, error))
        return false;
    CodeTextBits bits(words, bitCount);
    auto truncated = [&] { return Fail(error, start, "bitlength code text ends early"); };

    out.clear();
    out.reserve(std::min<uint64_t>(n, bitCount + 1));
    uint32_t mode = 0;
    if (!bits.read(1, mode))
        return truncated();
    if (format.generation == FormatGeneration::V10)
    {
        if (!DecodeBitlength10(bits, mode, n, out, start, error))
            return false;
    }
    else if (mode == 0)
    {
        uint32_t kmin = 0, kmax = 0;
        if (!bits.read(6, kmin) || !bits.read(6, kmax))
            return truncated();
        if (kmin > 32 || kmax > 32)
            return Fail(error, start, "bitlength field width above 32");
        int32_t vmin = 0, vmax = 0;
        if (!bits.readSigned(kmin, vmin) || !bits.readSigned(kmax, vmax))
            return truncated();
        const int64_t span = static_cast<int64_t>(vmax) - static_cast<int64_t>(vmin);
        // A span of 2^31 or more needs all 32 bits; narrowing it would lose values.
        const unsigned width =
            static_cast<unsigned>(BitLength(static_cast<uint64_t>(span < 0 ? -span : span)));
        // Every value costs width bits, so the code text bounds the count before allocating.
        if (width > 0 && bits.remaining() / width < n)
            return truncated();
        out.resize(n);
        for (int32_t& v : out)
        {
            uint32_t offset = 0;
            bits.read(width, offset);
            v = static_cast<int32_t>(static_cast<uint32_t>(vmin) + offset);
        }
    }
    else
    {
        int32_t mean = 0;
        uint32_t kd = 0, kr = 0;
        if (!bits.readSigned(32, mean) || !bits.read(3, kd) || !bits.read(3, kr))
            return truncated();
        if (kd == 0)
            return Fail(error, start, "bitlength width-delta field of 0 bits");
        const int32_t lo = -(1 << (kd - 1));
        const int32_t hi = (1 << (kd - 1)) - 1;
        int32_t width = 0;
        while (out.size() < n)
        {
            // Each delta costs kd >= 1 bits, so this loop ends with the code text.
            int32_t d = 0;
            do
            {
                if (!bits.readSigned(kd, d))
                    return truncated();
                width += d;
                if (width < -64 || width > 64)
                    return Fail(error, start, "bitlength value width leaves 0..32");
            } while (d == lo || d == hi);
            if (width < 0 || width > 32)
                return Fail(error, start, "bitlength value width leaves 0..32");
            uint32_t run = 0;
            if (!bits.read(kr, run))
                return truncated();
            if (run > n - out.size())
                return Fail(error, start, "bitlength run exceeds the value count");
            for (uint32_t k = 0; k < run; ++k)
            {
                int32_t v = 0;
                if (!bits.readSigned(static_cast<unsigned>(width), v))
                    return truncated();
                out.push_back(
                    static_cast<int32_t>(static_cast<uint32_t>(mean) + static_cast<uint32_t>(v)));
            }
        }
    }
    if (bits.remaining() != 0)
        return Fail(error, start,
                    std::to_string(bits.remaining()) + " bitlength code text bits left over");
    return true;
}

struct ProbabilityEntry
{
    bool escape = false;
    uint32_t occurrences = 0;
    int32_t value = 0;
};

// The probability context: a bit block in the byte stream, padded to a whole byte.
bool ReadProbabilityContext(ByteReader& in, const PacketFormat& format, size_t start,
                            std::vector<ProbabilityEntry>& table, std::string& error)
{
    ByteBits bits(in);
    // JT 10 dropped the symbol field (an escape flag takes its place) and widened the value
    // width field to seven bits.
    const bool v10 = format.generation == FormatGeneration::V10;
    uint32_t count = 0, symbolBits = 0, occurrenceBits = 0, valueBits = 0, minValue = 0;
    if (!bits.read(16, count) || (!v10 && !bits.read(6, symbolBits)) ||
        !bits.read(6, occurrenceBits) || !bits.read(v10 ? 7 : 6, valueBits) ||
        !bits.read(32, minValue))
        return Fail(error, start, "truncated probability context");
    if (occurrenceBits > 32 || valueBits > 32 || symbolBits > 32)
        return Fail(error, start, "probability context field width above 32");
    table.resize(count);
    for (ProbabilityEntry& e : table)
    {
        uint32_t symbol = 0, value = 0;
        if (!bits.read(v10 ? 1 : symbolBits, symbol) || !bits.read(occurrenceBits, e.occurrences) ||
            !bits.read(valueBits, value))
            return Fail(error, start, "truncated probability context entries");
        // 9.x stores symbols plus two, so a stored 0 is the escape symbol; 10.x flags it.
        e.escape = v10 ? symbol == 1 : symbol == 0;
        e.value = static_cast<int32_t>(value + minValue);
    }
    in.skip(bits.bytesUsed());
    return true;
}

// The out-of-band values of an arithmetic packet: a nested packet, always present in 9.x. JT 10
// writes them only when the table has an escape entry, and in segments compressed as a whole
// as a plain count and values.
bool ReadOutOfBand(ByteReader& in, const PacketFormat& format, size_t start,
                   const std::vector<ProbabilityEntry>& table, std::vector<int32_t>& outOfBand,
                   std::string& error, DecodeBudget& budget, int depth)
{
    outOfBand.clear();
    if (format.generation == FormatGeneration::V9)
        return DecodePacket(in, format, outOfBand, error, budget, depth + 1);
    const bool escape =
        std::any_of(table.begin(), table.end(), [](const ProbabilityEntry& e) { return e.escape; });
    if (!escape)
        return true;
    if (!format.segmentCompressed)
        return DecodePacket(in, format, outOfBand, error, budget, depth + 1);
    int32_t count = 0;
    if (!in.readI32(count) || count < 0 || !in.canHold(static_cast<uint64_t>(count), 4))
        return Fail(error, start, "out-of-band values do not fit");
    outOfBand.resize(static_cast<size_t>(count));
    for (int32_t& v : outOfBand)
        in.readI32(v);
    return true;
}

// JT 10's move-to-front codec: a packet of new values and a packet of offsets into a window of
// the sixteen most recent values; offset -1 takes the next new value. Either way the value
// moves to the front of the window.
bool DecodeMoveToFront(ByteReader& in, const PacketFormat& format, size_t start, uint32_t n,
                       std::vector<int32_t>& out, std::string& error, DecodeBudget& budget,
                       int depth)
{
    constexpr size_t kWindow = 16;
    std::vector<int32_t> fresh, offsets;
    if (!DecodePacket(in, format, fresh, error, budget, depth + 1) ||
        !DecodePacket(in, format, offsets, error, budget, depth + 1))
        return false;
    if (offsets.size() != n)
        return Fail(error, start, "move-to-front offsets hold a different value count");
    std::vector<int32_t> window;
    size_t nextFresh = 0;
    out.clear();
    out.reserve(n);
    for (int32_t offset : offsets)
    {
        int32_t value = 0;
        if (offset == -1)
        {
            if (nextFresh >= fresh.size())
                return Fail(error, start, "move-to-front runs out of new values");
            value = fresh[nextFresh++];
            if (window.size() == kWindow)
                window.pop_back();
        }
        else
        {
            if (offset < 0 || static_cast<size_t>(offset) >= window.size())
                return Fail(error, start, "move-to-front offset outside the window");
            value = window[static_cast<size_t>(offset)];
            window.erase(window.begin() + offset);
        }
        window.insert(window.begin(), value);
        out.push_back(value);
    }
    if (nextFresh != fresh.size())
        return Fail(error, start, "move-to-front new values left over");
    return true;
}

bool DecodeArithmetic(ByteReader& in, const PacketFormat& format, size_t start, uint32_t n,
                      std::vector<int32_t>& out, std::string& error, DecodeBudget& budget,
                      int depth)
{
    std::vector<uint32_t> words;
    uint64_t bitCount = 0;
    if (!ReadCodeText(in, start, words, bitCount, error))
        return false;
    std::vector<ProbabilityEntry> table;
    if (!ReadProbabilityContext(in, format, start, table, error))
        return false;
    std::vector<int32_t> outOfBand;
    if (!ReadOutOfBand(in, format, start, table, outOfBand, error, budget, depth))
        return false;

    // Nothing coded: every value went out of band.
    if (bitCount == 0 && outOfBand.size() == n)
    {
        out = std::move(outOfBand);
        return true;
    }

    std::vector<uint64_t> cumulative(table.size() + 1, 0);
    for (size_t j = 0; j < table.size(); ++j)
        cumulative[j + 1] = cumulative[j] + table[j].occurrences;
    const uint64_t total = cumulative.back();
    if (total == 0)
        return Fail(error, start, "arithmetic probability table has no occurrences");

    CodeTextBits bits(words, bitCount);
    ArithmeticDecoder16<CodeTextBits> coder(bits);
    size_t nextOutOfBand = 0;
    out.clear();
    out.reserve(n);
    for (uint32_t k = 0; k < n; ++k)
    {
        uint64_t scaled = 0;
        if (!coder.target(total, scaled))
            return Fail(error, start, "arithmetic code leaves its interval");
        const size_t j =
            static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), scaled) -
                                cumulative.begin() - 1);
        if (j >= table.size())
            return Fail(error, start, "arithmetic code maps to no symbol");
        if (!coder.decode(cumulative[j], cumulative[j + 1], total))
            return Fail(error, start, coder.failure());
        if (table[j].escape)
        {
            if (nextOutOfBand >= outOfBand.size())
                return Fail(error, start, "arithmetic escape without an out-of-band value");
            out.push_back(outOfBand[nextOutOfBand++]);
        }
        else
        {
            out.push_back(table[j].value);
        }
    }
    if (nextOutOfBand != outOfBand.size())
        return Fail(error, start, "out-of-band values left over");
    return true;
}

bool DecodeChopper(ByteReader& in, const PacketFormat& format, size_t start, uint32_t n,
                   std::vector<int32_t>& out, std::string& error, DecodeBudget& budget, int depth)
{
    uint8_t chopBits = 0;
    if (!in.readU8(chopBits))
        return Fail(error, start, "truncated chopper header");
    if (chopBits == 0)
    {
        if (!DecodePacket(in, format, out, error, budget, depth + 1))
            return false;
        if (out.size() != n)
            return Fail(error, start, "unchopped packet holds a different value count");
        return true;
    }
    int32_t bias = 0;
    uint8_t spanBits = 0;
    if (!in.readI32(bias) || !in.readU8(spanBits))
        return Fail(error, start, "truncated chopper header");
    if (spanBits > 32 || chopBits > spanBits)
        return Fail(error, start, "chopper widths out of range");
    std::vector<int32_t> high, low;
    if (!DecodePacket(in, format, high, error, budget, depth + 1) ||
        !DecodePacket(in, format, low, error, budget, depth + 1))
        return false;
    if (high.size() != n || low.size() != n)
        return Fail(error, start, "chopper parts hold a different value count");
    const unsigned shift = static_cast<unsigned>(spanBits - chopBits);
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint64_t joined = (static_cast<uint64_t>(static_cast<uint32_t>(high[i])) << shift) |
                                static_cast<uint32_t>(low[i]);
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(joined) + static_cast<uint32_t>(bias));
    }
    return true;
}

bool DecodePacket(ByteReader& in, const PacketFormat& format, std::vector<int32_t>& out,
                  std::string& error, DecodeBudget& budget, int depth)
{
    const size_t start = in.offset();
    if (depth > kMaxDepth)
        return Fail(error, start, "packets nested too deeply");
    int32_t count = 0;
    if (!in.readI32(count))
        return Fail(error, start, "truncated value count");
    out.clear();
    if (count <= 0)
        return true;
    const uint32_t n = static_cast<uint32_t>(count);
    if (n > budget.values)
        return Fail(error, start,
                    "value count " + std::to_string(n) + " exceeds the decoding budget");
    budget.values -= n;
    uint8_t codec = 0;
    if (!in.readU8(codec))
        return Fail(error, start, "truncated codec type");
    switch (codec)
    {
    case kNull:
        return DecodeNull(in, start, n, out, error);
    case kBitlength:
        return DecodeBitlength(in, format, start, n, out, error);
    case kArithmetic:
        return DecodeArithmetic(in, format, start, n, out, error, budget, depth);
    case kChopper:
        return DecodeChopper(in, format, start, n, out, error, budget, depth);
    case kMoveToFront:
        if (format.generation == FormatGeneration::V10)
            return DecodeMoveToFront(in, format, start, n, out, error, budget, depth);
        break;
    default:
        break;
    }
    return Fail(error, start, "unknown codec type " + std::to_string(codec));
}

} // namespace

bool ReadInt32Cdp2(ByteReader& in, std::vector<int32_t>& out, std::string& error,
                   DecodeBudget& budget)
{
    return DecodePacket(in, PacketFormat(), out, error, budget, 0);
}

bool ReadInt32Cdp(ByteReader& in, const PacketFormat& format, std::vector<int32_t>& out,
                  std::string& error, DecodeBudget& budget)
{
    return DecodePacket(in, format, out, error, budget, 0);
}

bool ReadVecI32(ByteReader& in, const PacketFormat& format, Predictor predictor,
                std::vector<int32_t>& out, std::string& error, DecodeBudget& budget)
{
    if (!ReadInt32Cdp(in, format, out, error, budget))
        return false;
    UnpackResiduals(predictor, out);
    return true;
}

bool ReadVecI32(ByteReader& in, Predictor predictor, std::vector<int32_t>& out, std::string& error,
                DecodeBudget& budget)
{
    if (!ReadInt32Cdp2(in, out, error, budget))
        return false;
    UnpackResiduals(predictor, out);
    return true;
}

void UnpackResiduals(Predictor predictor, std::vector<int32_t>& values)
{
    if (predictor == Predictor::Null)
        return;
    for (size_t i = 4; i < values.size(); ++i)
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(values[i]) +
                                         static_cast<uint32_t>(values[i - 1]));
}

// ---- Writing -----------------------------------------------------------------------------

namespace
{

// The fewest bits of a two's-complement field that hold v (0 for 0).
unsigned SignedWidth(int32_t v)
{
    if (v == 0)
        return 0;
    const uint32_t magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return static_cast<unsigned>(BitLength(magnitude)) + 1;
}

// The four-bit groups a JT 10 number needs: the fewest whose sign extension gives v back.
unsigned NibbleGroups(int32_t v)
{
    for (unsigned groups = 1; groups < 8; ++groups)
    {
        const unsigned width = 4 * groups;
        const int64_t lo = -(int64_t(1) << (width - 1));
        const int64_t hi = (int64_t(1) << (width - 1)) - 1;
        if (v >= lo && v <= hi)
            return groups;
    }
    return 8;
}

void PutNibbled(CodeTextWriter& bits, int32_t v)
{
    const unsigned groups = NibbleGroups(v);
    for (unsigned g = 0; g < groups; ++g)
    {
        bits.put((static_cast<uint32_t>(v) >> (4 * g)) & 0xFu, 4);
        bits.put(g + 1 < groups ? 1u : 0u, 1);
    }
}

// One run of the variable-width form: count values of one width.
struct Run
{
    uint32_t count;
    unsigned width;
};

// The variable-width layout this writer uses: runs of up to maxRun values, each as wide as its
// widest residual.
void PlanRuns(const std::vector<uint8_t>& widths, uint32_t maxRun, std::vector<Run>& runs)
{
    runs.clear();
    for (size_t i = 0; i < widths.size(); i += maxRun)
    {
        const size_t end = std::min(widths.size(), i + maxRun);
        unsigned w = 0;
        for (size_t k = i; k < end; ++k)
            w = std::max<unsigned>(w, widths[k]);
        runs.push_back({static_cast<uint32_t>(end - i), w});
    }
}

// Width deltas of deltaBits bits: the two extremes say that another delta follows.
uint64_t DeltaSymbols(int64_t delta, unsigned deltaBits)
{
    const int64_t lo = -(int64_t(1) << (deltaBits - 1));
    const int64_t hi = (int64_t(1) << (deltaBits - 1)) - 1;
    if (delta > lo && delta < hi)
        return 1;
    return static_cast<uint64_t>(delta >= hi ? delta / hi : delta / lo) + 1;
}

void PutDelta(CodeTextWriter& bits, int64_t delta, unsigned deltaBits)
{
    const int64_t lo = -(int64_t(1) << (deltaBits - 1));
    const int64_t hi = (int64_t(1) << (deltaBits - 1)) - 1;
    const uint32_t mask = (1u << deltaBits) - 1u;
    for (; delta >= hi; delta -= hi)
        bits.put(static_cast<uint32_t>(hi) & mask, deltaBits);
    for (; delta <= lo; delta -= lo)
        bits.put(static_cast<uint32_t>(lo) & mask, deltaBits);
    bits.put(static_cast<uint32_t>(delta) & mask, deltaBits);
}

// The bits of a run layout for every width-delta size at once: the deltas between run widths
// (-32..32) are counted once, and each size then costs a pass over that histogram.
struct RunCost
{
    uint64_t deltas[65] = {};
    uint64_t runs = 0;
    uint64_t payload = 0; // the values' own bits

    explicit RunCost(const std::vector<Run>& layout)
    {
        int64_t width = 0;
        for (const Run& r : layout)
        {
            ++deltas[static_cast<int64_t>(r.width) - width + 32];
            payload += uint64_t(r.count) * r.width;
            width = r.width;
        }
        runs = layout.size();
    }
    uint64_t bits(unsigned deltaBits, unsigned runBits) const
    {
        uint64_t total = payload + runs * runBits;
        for (int d = 0; d < 65; ++d)
            if (deltas[d] != 0)
                total += deltas[d] * DeltaSymbols(d - 32, deltaBits) * deltaBits;
        return total;
    }
};

// How a packet will be laid out: the shortest bitlength form found.
struct BitlengthPlan
{
    bool variable = false;
    int32_t vmin = 0, vmax = 0, mean = 0;
    unsigned deltaBits = 0, runBits = 0;
    uint64_t bits = std::numeric_limits<uint64_t>::max();
};

int32_t Residual(int32_t v, int32_t mean)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(mean));
}

BitlengthPlan PlanBitlength(const std::vector<int32_t>& values, FormatGeneration generation)
{
    const bool v10 = generation == FormatGeneration::V10;
    BitlengthPlan plan;
    const auto range = std::minmax_element(values.begin(), values.end());
    plan.vmin = *range.first;
    plan.vmax = *range.second;
    const uint64_t n = values.size();
    const unsigned width = static_cast<unsigned>(BitLength(
        static_cast<uint64_t>(static_cast<int64_t>(plan.vmax) - static_cast<int64_t>(plan.vmin))));
    plan.bits = 1 + n * width +
                (v10 ? 5 * (NibbleGroups(plan.vmin) + NibbleGroups(plan.vmax))
                     : 12 + SignedWidth(plan.vmin) + SignedWidth(plan.vmax));
    if (width == 0)
        return plan;

    // Variable widths pay off when most values sit close to one value: try the middle of the
    // range and the median as that value (of an even sample of at most 4096 values: it only
    // has to be near the bulk).
    const size_t stride = std::max<size_t>(1, values.size() / 4096);
    std::vector<int32_t> sample;
    sample.reserve(values.size() / stride + 1);
    for (size_t i = 0; i < values.size(); i += stride)
        sample.push_back(values[i]);
    std::nth_element(sample.begin(), sample.begin() + static_cast<long>(sample.size() / 2),
                     sample.end());
    const int32_t means[2] = {
        static_cast<int32_t>((static_cast<int64_t>(plan.vmin) + plan.vmax) / 2),
        sample[sample.size() / 2]};
    std::vector<uint8_t> widths(values.size());
    std::vector<Run> runs;
    for (int32_t mean : means)
    {
        for (size_t i = 0; i < values.size(); ++i)
            widths[i] = static_cast<uint8_t>(SignedWidth(Residual(values[i], mean)));
        const unsigned header = v10 ? 1 + 5 * NibbleGroups(mean) : 1 + 32 + 3 + 3;
        for (unsigned runBits = v10 ? 4 : 2; runBits <= (v10 ? 4u : 7u); ++runBits)
        {
            PlanRuns(widths, (1u << runBits) - 1u, runs);
            const RunCost cost(runs);
            for (unsigned deltaBits = v10 ? 4 : 2; deltaBits <= (v10 ? 4u : 5u); ++deltaBits)
            {
                const uint64_t bits = header + cost.bits(deltaBits, runBits);
                if (bits >= plan.bits)
                    continue;
                plan.variable = true;
                plan.mean = mean;
                plan.deltaBits = deltaBits;
                plan.runBits = runBits;
                plan.bits = bits;
            }
        }
    }
    return plan;
}

void EncodeBitlength(const std::vector<int32_t>& values, const BitlengthPlan& plan,
                     FormatGeneration generation, CodeTextWriter& bits)
{
    const bool v10 = generation == FormatGeneration::V10;
    bits.put(plan.variable ? 1u : 0u, 1);
    if (!plan.variable)
    {
        if (v10)
        {
            PutNibbled(bits, plan.vmin);
            PutNibbled(bits, plan.vmax);
        }
        else
        {
            const unsigned kmin = SignedWidth(plan.vmin), kmax = SignedWidth(plan.vmax);
            bits.put(kmin, 6);
            bits.put(kmax, 6);
            bits.put(static_cast<uint32_t>(plan.vmin), kmin);
            bits.put(static_cast<uint32_t>(plan.vmax), kmax);
        }
        const unsigned width = static_cast<unsigned>(BitLength(static_cast<uint64_t>(
            static_cast<int64_t>(plan.vmax) - static_cast<int64_t>(plan.vmin))));
        for (int32_t v : values)
            bits.put(static_cast<uint32_t>(v) - static_cast<uint32_t>(plan.vmin), width);
        return;
    }
    if (v10)
    {
        PutNibbled(bits, plan.mean);
    }
    else
    {
        bits.put(static_cast<uint32_t>(plan.mean), 32);
        bits.put(plan.deltaBits, 3);
        bits.put(plan.runBits, 3);
    }
    std::vector<uint8_t> widths(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        widths[i] = static_cast<uint8_t>(SignedWidth(Residual(values[i], plan.mean)));
    std::vector<Run> runs;
    PlanRuns(widths, (1u << plan.runBits) - 1u, runs);
    int64_t width = 0;
    size_t next = 0;
    for (const Run& r : runs)
    {
        PutDelta(bits, static_cast<int64_t>(r.width) - width, plan.deltaBits);
        width = r.width;
        bits.put(r.count, plan.runBits);
        for (uint32_t k = 0; k < r.count; ++k)
            bits.put(static_cast<uint32_t>(Residual(values[next++], plan.mean)), r.width);
    }
}

// The arithmetic form pays off for arrays of few distinct values (degrees, masks, normal
// octants); with more, its table costs more than it saves, and it is not tried.
constexpr size_t kMaxArithmeticValues = 64;
// Occurrence counts are scaled to this total, so that every symbol keeps at least one step of
// the 16-bit coder's smallest interval (a quarter of its range).
constexpr uint64_t kArithmeticTotal = 1u << 14;

// One table of every distinct value of an array (sorted by value) with its occurrences and
// their counts scaled for the coder.
struct ArithmeticTable
{
    std::vector<std::pair<int32_t, uint64_t>> entries; // value, scaled occurrences
    std::vector<uint64_t> occurrences;                 // as counted
    std::vector<uint64_t> cumulative;
    uint64_t most = 0;

    size_t find(int32_t v) const
    {
        return static_cast<size_t>(std::lower_bound(entries.begin(), entries.end(), v,
                                                    [](const std::pair<int32_t, uint64_t>& e,
                                                       int32_t x) { return e.first < x; }) -
                                   entries.begin());
    }
};

// The table of values, or false for arrays of more than kMaxArithmeticValues distinct values.
bool BuildArithmeticTable(const std::vector<int32_t>& values, ArithmeticTable& table)
{
    auto& entries = table.entries;
    for (int32_t v : values)
    {
        const size_t j = table.find(v);
        if (j < entries.size() && entries[j].first == v)
        {
            ++entries[j].second;
            continue;
        }
        if (entries.size() == kMaxArithmeticValues)
            return false;
        entries.insert(entries.begin() + static_cast<long>(j), {v, 1});
    }
    const uint64_t n = values.size();
    const uint64_t scale = kArithmeticTotal - entries.size();
    table.cumulative.assign(entries.size() + 1, 0);
    for (size_t j = 0; j < entries.size(); ++j)
    {
        uint64_t& c = entries[j].second;
        table.occurrences.push_back(c);
        if (n > scale)
            c = std::max<uint64_t>(1, c * scale / n);
        table.most = std::max(table.most, c);
        table.cumulative[j + 1] = table.cumulative[j] + c;
    }
    return true;
}

// A lower bound of the bytes the arithmetic form takes after the codec byte: the code text
// cannot be shorter than the values' information under the table's counts (less the two
// closing bits and a margin for rounding), and the probability context is exact.
uint64_t ArithmeticBytesAtLeast(const ArithmeticTable& table, const PacketFormat& format)
{
    const double total = static_cast<double>(table.cumulative.back());
    double bits = 0.0;
    for (size_t j = 0; j < table.entries.size(); ++j)
        bits += static_cast<double>(table.occurrences[j]) *
                std::log2(total / static_cast<double>(table.entries[j].second));
    const double codeBits = std::max(0.0, bits * (1.0 - 1e-6) - 64.0);
    const bool v10 = format.generation == FormatGeneration::V10;
    const uint64_t valueBits =
        static_cast<uint64_t>(BitLength(static_cast<uint32_t>(table.entries.back().first) -
                                        static_cast<uint32_t>(table.entries.front().first)));
    const uint64_t occurrenceBits = static_cast<uint64_t>(BitLength(table.most));
    const uint64_t symbolBits = static_cast<uint64_t>(BitLength(table.entries.size() + 1));
    const uint64_t contextBits =
        16 + (v10 ? 0 : 6) + 6 + (v10 ? 7 : 6) + 32 +
        table.entries.size() * ((v10 ? 1 : symbolBits) + occurrenceBits + valueBits);
    return 4 + 4 * (static_cast<uint64_t>(codeBits) / 32) + (contextBits + 7) / 8 + (v10 ? 0 : 4);
}

// The arithmetic form of the packet after the codec byte, mirroring DecodeArithmetic: a
// 16-bit range coder over one table of every distinct value (no escapes, so the out-of-band
// packet is empty). Returns false, writing nothing, when the code text is too long.
bool EncodeArithmetic(const std::vector<int32_t>& values, const ArithmeticTable& arithmetic,
                      const PacketFormat& format, ByteWriter& out)
{
    const auto& table = arithmetic.entries;
    const std::vector<uint64_t>& cumulative = arithmetic.cumulative;
    const uint64_t most = arithmetic.most;
    const uint64_t total = cumulative.back();

    CodeTextWriter bits;
    ArithmeticEncoder16<CodeTextWriter> coder(bits);
    for (int32_t v : values)
    {
        const size_t j = arithmetic.find(v);
        coder.encode(cumulative[j], cumulative[j + 1], total);
    }
    coder.finish();
    if (bits.bitCount() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;

    out.i32(static_cast<int32_t>(bits.bitCount()));
    for (uint32_t w : bits.words())
        out.u32(w);
    // The probability context: a bit block in the byte stream, padded to a whole byte.
    const bool v10 = format.generation == FormatGeneration::V10;
    const int32_t minValue = table.front().first;
    const unsigned valueBits = static_cast<unsigned>(
        BitLength(static_cast<uint32_t>(table.back().first) - static_cast<uint32_t>(minValue)));
    const unsigned occurrenceBits = static_cast<unsigned>(BitLength(most));
    const unsigned symbolBits = static_cast<unsigned>(BitLength(table.size() + 1));
    CodeTextWriter context;
    context.put(static_cast<uint32_t>(table.size()), 16);
    if (!v10)
        context.put(symbolBits, 6);
    context.put(occurrenceBits, 6);
    context.put(valueBits, v10 ? 7 : 6);
    context.put(static_cast<uint32_t>(minValue), 32);
    for (size_t j = 0; j < table.size(); ++j)
    {
        // 9.x stores each symbol plus two (0 is the escape); 10.x flags escapes instead.
        context.put(v10 ? 0u : static_cast<uint32_t>(j + 2), v10 ? 1 : symbolBits);
        context.put(static_cast<uint32_t>(table[j].second), occurrenceBits);
        context.put(static_cast<uint32_t>(table[j].first) - static_cast<uint32_t>(minValue),
                    valueBits);
    }
    const size_t contextBytes = static_cast<size_t>((context.bitCount() + 7) / 8);
    for (size_t k = 0; k < contextBytes; ++k)
        out.u8(static_cast<uint8_t>(context.words()[k / 4] >> (24 - 8 * (k % 4))));
    if (!v10)
        out.i32(0); // the out-of-band values: none
    return true;
}

bool TooManyForOnePacket(size_t values)
{
    return values > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 32);
}

} // namespace

bool WriteInt32Cdp(ByteWriter& out, const PacketFormat& format,
                   const std::vector<int32_t>& residuals)
{
    if (TooManyForOnePacket(residuals.size()))
        return false;
    out.i32(static_cast<int32_t>(residuals.size()));
    if (residuals.empty())
        return true;
    const BitlengthPlan plan = PlanBitlength(residuals, format.generation);
    // Bitlength costs the codec byte, the length field and whole code text words.
    const uint64_t bitlengthBytes = 1 + 4 + 4 * ((plan.bits + 31) / 32);
    // The arithmetic form is coded only where it can come out shorter.
    ByteWriter arithmetic;
    ArithmeticTable table;
    if (plan.bits > 64 && BuildArithmeticTable(residuals, table) &&
        1 + ArithmeticBytesAtLeast(table, format) < bitlengthBytes &&
        EncodeArithmetic(residuals, table, format, arithmetic) &&
        1 + arithmetic.size() < bitlengthBytes)
    {
        out.u8(kArithmetic);
        out.append(arithmetic.bytes());
        return true;
    }
    CodeTextWriter bits;
    EncodeBitlength(residuals, plan, format.generation, bits);
    out.u8(kBitlength);
    out.i32(static_cast<int32_t>(bits.bitCount()));
    for (uint32_t w : bits.words())
        out.u32(w);
    return true;
}

bool WriteVecI32(ByteWriter& out, const PacketFormat& format, Predictor predictor,
                 std::vector<int32_t> values)
{
    PackResiduals(predictor, values);
    return WriteInt32Cdp(out, format, values);
}

void PackResiduals(Predictor predictor, std::vector<int32_t>& values)
{
    if (predictor == Predictor::Null)
        return;
    for (size_t i = values.size(); i-- > 4;)
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(values[i]) -
                                         static_cast<uint32_t>(values[i - 1]));
}

namespace
{

// Below this many values in all, the packets are encoded one after another: starting threads
// would cost more than it saves.
constexpr size_t kParallelPacketValues = size_t(1) << 16;

} // namespace

PacketStream::PacketStream(const PacketFormat& format, bool bigEndian)
    : format_(format), bigEndian_(bigEndian)
{
}

ByteWriter& PacketStream::bytes()
{
    if (pieces_.empty() || pieces_.back().packet)
    {
        pieces_.emplace_back();
        pieces_.back().fixed.setBigEndian(bigEndian_);
    }
    return pieces_.back().fixed;
}

bool PacketStream::vecI32(Predictor predictor, std::vector<int32_t> values)
{
    if (TooManyForOnePacket(values.size()))
        return false;
    bytes();
    Piece& piece = pieces_.back();
    piece.packet = true;
    piece.predictor = predictor;
    values_ += values.size();
    piece.values = std::move(values);
    return true;
}

void PacketStream::finish(ByteWriter& out)
{
    std::vector<Piece*> packets;
    for (Piece& piece : pieces_)
        if (piece.packet)
            packets.push_back(&piece);
    const auto encode = [&](size_t k)
    {
        Piece& piece = *packets[k];
        piece.encoded.setBigEndian(bigEndian_);
        PackResiduals(piece.predictor, piece.values);
        WriteInt32Cdp(piece.encoded, format_, piece.values); // sizes were checked when added
        piece.values = std::vector<int32_t>();
    };
    if (values_ >= kParallelPacketValues)
        ParallelFor(packets.size(), encode);
    else
        for (size_t k = 0; k < packets.size(); ++k)
            encode(k);
    size_t total = out.size();
    for (const Piece& piece : pieces_)
        total += piece.fixed.size() + piece.encoded.size();
    out.reserve(total);
    for (const Piece& piece : pieces_)
    {
        out.append(piece.fixed.bytes());
        out.append(piece.encoded.bytes());
    }
    pieces_.clear();
    values_ = 0;
}

} // namespace v9
} // namespace jt
