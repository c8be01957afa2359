/*
 * Builds the bytes of test packets in the fixed-width, null and arithmetic codecs. Each builder
 * writes the value count and, unless the packet is empty, the codec byte and data;
 * ArithmeticPacket appends its out-of-band values through one of the other two. Inputs are not
 * checked for consistency, which lets tests produce packets that a decoder has to refuse.
 */
#include "tests/format/v9/PacketWriter.h"

#include <algorithm>

namespace jt
{
namespace v9
{
namespace testing
{
namespace
{

// The smallest two's-complement width that holds v; 0 holds only 0.
unsigned SignedWidth(int32_t v)
{
    if (v == 0)
        return 0;
    unsigned k = 1;
    // Width k holds -2^(k-1) to 2^(k-1) - 1, so 7 takes four bits and -3 takes three. The 64-bit
    // shifts keep the limits exact up to k = 32.
    while (k < 32 && (v < -(int64_t(1) << (k - 1)) || v > (int64_t(1) << (k - 1)) - 1))
        ++k;
    return k;
}

// Bits needed for an unsigned value: 0 takes none, 7 takes three and 8 takes four.
unsigned BitLength(uint64_t v)
{
    unsigned n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

} // namespace

std::vector<uint8_t> FixedWidthPacket(const std::vector<int32_t>& values)
{
    PacketWriter w;
    w.i32(static_cast<int32_t>(values.size()));
    // An empty packet is just its count. Returning here also keeps the minimum and maximum below
    // from being taken of an empty range.
    if (values.empty())
        return w.bytes();
    const int32_t lo = *std::min_element(values.begin(), values.end());
    const int32_t hi = *std::max_element(values.begin(), values.end());
    const unsigned kmin = SignedWidth(lo), kmax = SignedWidth(hi);
    // The subtraction is done in 64 bits because the span of two 32-bit values can exceed the
    // signed 32-bit range.
    const unsigned width = BitLength(static_cast<uint64_t>(int64_t(hi) - lo));
    BitWriter bits;
    bits.put(0, 1);
    bits.put(kmin, 6);
    bits.put(kmax, 6);
    bits.put(static_cast<uint32_t>(lo), kmin);
    bits.put(static_cast<uint32_t>(hi), kmax);
    for (int32_t v : values)
        bits.put(static_cast<uint64_t>(int64_t(v) - lo), width);
    w.u8(1).codeText(bits);
    return w.bytes();
}

// Symbols index the table, and each escape among them stands for the next out-of-band value. An
// entry that is used needs a non-zero occurrence count, or its interval would be empty.
std::vector<uint8_t> ArithmeticPacket(const std::vector<TestEntry>& table,
                                      const std::vector<size_t>& symbols,
                                      const std::vector<int32_t>& outOfBand, bool jt10,
                                      bool rawOutOfBand)
{
    // Occurrences 5, 1, 2 become 0, 5, 6, 8: entry 1 owns the slice from 5 up to 6 out of 8.
    std::vector<uint32_t> cumulative(table.size() + 1, 0);
    for (size_t j = 0; j < table.size(); ++j)
        cumulative[j + 1] = cumulative[j] + table[j].occurrences;
    const uint32_t total = cumulative.back();

    BitWriter code;
    uint32_t low = 0, high = 0xFFFF, pending = 0;
    // Writes a settled bit, then the postponed ones as its opposite: a 1 with two pending goes out
    // as 1, 0, 0.
    auto emit = [&](uint32_t bit)
    {
        code.put(bit, 1);
        for (; pending > 0; --pending)
            code.put(bit ^ 1u, 1);
    };
    for (size_t s : symbols)
    {
        const uint32_t range = high - low + 1;
        // The upper end has to be computed first, as both lines need the old low. With a total of
        // 8, the slice 6 to 8 of the full range gives 0xC000 to 0xFFFF, which settles two 1 bits.
        high = low + range * cumulative[s + 1] / total - 1;
        low = low + range * cumulative[s] / total;
        for (;;)
        {
            if (((low ^ high) & 0x8000) == 0)
            {
                emit(high >> 15);
            }
            else if ((low & 0x4000) != 0 && (high & 0x4000) == 0)
            {
                // The interval straddles the middle as 01... and 10..., so the next bit is still
                // open. Dropping the second bit of both ends and counting it lets the interval
                // grow before it becomes too narrow to divide.
                ++pending;
                low &= 0x3FFF;
                high |= 0x4000;
            }
            else
            {
                break;
            }
            low = (low << 1) & 0xFFFF;
            high = ((high << 1) | 1) & 0xFFFF;
        }
    }
    // Two final bits, plus any pending ones, name a quarter that lies wholly inside the interval:
    // 01 if low is below 0x4000, otherwise 10.
    ++pending;
    emit((low >> 14) & 1u);

    int32_t minValue = 0;
    bool any = false;
    for (const TestEntry& e : table)
    {
        // Escapes carry no value of their own and must not pull the minimum down. With nothing but
        // escapes it stays 0.
        if (!e.escape && (!any || e.value < minValue))
            minValue = e.value, any = true;
    }
    uint32_t maxOffset = 0, maxOccurrence = 0;
    for (const TestEntry& e : table)
    {
        if (!e.escape)
            maxOffset = std::max(maxOffset, static_cast<uint32_t>(e.value - minValue));
        maxOccurrence = std::max(maxOccurrence, e.occurrences);
    }
    // In the 9.x table, symbol 0 marks the escape and entry j is written as j + 2, so the largest
    // is the table size plus 1.
    const unsigned symbolBits = BitLength(table.size() + 1);
    const unsigned occurrenceBits = BitLength(maxOccurrence);
    const unsigned valueBits = BitLength(maxOffset);
    BitWriter context;
    context.put(table.size(), 16);
    if (!jt10)
        context.put(symbolBits, 6);
    context.put(occurrenceBits, 6);
    context.put(valueBits, jt10 ? 7 : 6);
    context.put(static_cast<uint32_t>(minValue), 32);
    bool escape = false;
    for (size_t j = 0; j < table.size(); ++j)
    {
        escape = escape || table[j].escape;
        if (jt10)
            context.put(table[j].escape ? 1 : 0, 1);
        else
            context.put(table[j].escape ? 0 : j + 2, symbolBits);
        context.put(table[j].occurrences, occurrenceBits);
        context.put(table[j].escape ? 0 : static_cast<uint32_t>(table[j].value - minValue),
                    valueBits);
    }
    PacketWriter w;
    w.i32(static_cast<int32_t>(symbols.size())).u8(3).codeText(code).raw(context.bytes());
    // A 10.x packet has no out-of-band part without an escape, whereas the 9.x form carries one
    // even when it is empty.
    if (jt10 && !escape)
        return w.bytes();
    if (rawOutOfBand)
    {
        w.i32(static_cast<int32_t>(outOfBand.size()));
        for (int32_t v : outOfBand)
            w.i32(v);
        return w.bytes();
    }
    // FixedWidthPacket writes its bounds in the 9.x layout, so the 10.x form nests a null packet
    // instead.
    w.raw(jt10 ? NullPacket(outOfBand) : FixedWidthPacket(outOfBand));
    return w.bytes();
}

std::vector<uint8_t> NullPacket(const std::vector<int32_t>& values)
{
    PacketWriter w;
    w.i32(static_cast<int32_t>(values.size()));
    if (values.empty())
        return w.bytes();
    // The length counts bits: three values give 96.
    w.u8(0).i32(static_cast<int32_t>(32 * values.size()));
    for (int32_t v : values)
        w.i32(v);
    return w.bytes();
}

} // namespace testing
} // namespace v9
} // namespace jt
