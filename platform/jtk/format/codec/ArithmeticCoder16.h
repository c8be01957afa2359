// ArithmeticCoder16: the 16-bit arithmetic coder of integer packets, one encoder and one decoder
// for every packet layout that codes with it (the 8.x entropy packets with their context
// tables, the 9.x / 10.x packets with their one probability table).
//
// The interval [low, high] is 16 bits wide. A symbol narrows it to its share [from, to) of the
// table's total occurrences; then, while the top bits of low and high agree, that bit is
// settled and shifted out, and while the interval straddles the middle closely (low in the
// second quarter, high in the third) it is widened about the middle, the encoder holding back
// a bit that the next settled bit decides. The decoder follows with a 16-bit window of the code
// text, reading zeros past its end. Both ends agree bit for bit: what one writes the other reads.
#pragma once

#include <cstdint>

namespace jt
{

// Bits is a sink with put(uint32_t value, unsigned count) that appends the low count bits of
// value, the first at the most significant end.
template <class Bits> class ArithmeticEncoder16
{
public:
    explicit ArithmeticEncoder16(Bits& bits) : bits_(bits) {}

    // Codes the symbol whose share of total is [from, to): 0 <= from < to <= total, total at
    // most a quarter of the interval (0x4000) so that every symbol keeps a share of it.
    void encode(uint64_t from, uint64_t to, uint64_t total)
    {
        const uint64_t range = static_cast<uint64_t>(high_) - low_ + 1;
        if (total <= 0xFFFF)
        {
            // Every product fits 32 bits, and 32-bit division is markedly cheaper than 64-bit;
            // the result is the same.
            const uint32_t r = static_cast<uint32_t>(range), t = static_cast<uint32_t>(total);
            high_ = low_ + r * static_cast<uint32_t>(to) / t - 1;
            low_ = low_ + r * static_cast<uint32_t>(from) / t;
        }
        else
        {
            high_ = static_cast<uint32_t>(low_ + range * to / total - 1);
            low_ = static_cast<uint32_t>(low_ + range * from / total);
        }
        for (;;)
        {
            if (high_ < 0x8000)
            {
                put(0);
            }
            else if (low_ >= 0x8000)
            {
                put(1);
                low_ -= 0x8000;
                high_ -= 0x8000;
            }
            else if (low_ >= 0x4000 && high_ < 0xC000)
            {
                ++pending_; // the two straddle the middle: the next settled bit decides
                low_ -= 0x4000;
                high_ -= 0x4000;
            }
            else
            {
                break;
            }
            low_ = 2 * low_;
            high_ = 2 * high_ + 1;
        }
    }

    // Two more bits name a point inside the last interval whatever the zeros the decoder reads
    // after the code text: 01 when low is in the first quarter, else 10.
    void finish()
    {
        ++pending_;
        put(low_ < 0x4000 ? 0u : 1u);
    }

private:
    void put(uint32_t bit)
    {
        bits_.put(bit, 1);
        for (; pending_ > 0; --pending_)
            bits_.put(bit ^ 1u, 1);
    }

    Bits& bits_;
    uint32_t low_ = 0;
    uint32_t high_ = 0xFFFF;
    uint64_t pending_ = 0;
};

// Bits is a source with uint32_t bitOrZero(): the next bit of the code text, 0 past its end.
template <class Bits> class ArithmeticDecoder16
{
public:
    explicit ArithmeticDecoder16(Bits& bits) : bits_(bits)
    {
        for (int i = 0; i < 16; ++i)
            code_ = (code_ << 1) | bits_.bitOrZero();
    }

    // Where the code lies in the interval, scaled to total (above 0): the next symbol is the
    // one whose share [from, to) holds scaled. False when the code has left the interval, as
    // only a damaged code text makes it.
    bool target(uint64_t total, uint64_t& scaled) const
    {
        if (code_ < low_ || code_ > high_)
            return false;
        const uint64_t range = static_cast<uint64_t>(high_) - low_ + 1;
        // Totals within 16 bits (all that producers write) keep every product within 32 bits,
        // and 32-bit division is markedly cheaper than 64-bit; the result is the same.
        scaled = total <= 0xFFFF
                     ? (uint32_t(code_ - low_ + 1) * uint32_t(total) - 1) / uint32_t(range)
                     : ((static_cast<uint64_t>(code_) - low_ + 1) * total - 1) / range;
        return true;
    }

    // Consumes the symbol whose share of total is [from, to) (from <= to <= total). Returns
    // false, with the reason in failure(), when the interval collapses (an empty share) or does
    // not settle.
    bool decode(uint64_t from, uint64_t to, uint64_t total)
    {
        const uint64_t range = static_cast<uint64_t>(high_) - low_ + 1;
        const bool narrow = total <= 0xFFFF && to <= 0xFFFF;
        const uint64_t top =
            narrow ? uint32_t(range) * uint32_t(to) / uint32_t(total) : range * to / total;
        const uint64_t bottom =
            narrow ? uint32_t(range) * uint32_t(from) / uint32_t(total) : range * from / total;
        if (top == 0 || low_ + top - 1 < low_ + bottom || low_ + top - 1 > 0xFFFF)
        {
            failure_ = "arithmetic interval collapses";
            return false;
        }
        high_ = static_cast<uint32_t>(low_ + top - 1);
        low_ = static_cast<uint32_t>(low_ + bottom);
        for (int guard = 0;; ++guard)
        {
            if (guard > 32)
            {
                failure_ = "arithmetic renormalisation does not settle";
                return false;
            }
            if (((low_ ^ high_) & 0x8000) == 0)
            {
                // The top bit is settled: shift it out.
            }
            else if ((low_ & 0x4000) != 0 && (high_ & 0x4000) == 0)
            {
                // The two straddle the middle closely: widen about it.
                code_ ^= 0x4000;
                low_ &= 0x3FFF;
                high_ |= 0x4000;
            }
            else
            {
                break;
            }
            low_ = (low_ << 1) & 0xFFFF;
            high_ = ((high_ << 1) | 1) & 0xFFFF;
            code_ = ((code_ << 1) | bits_.bitOrZero()) & 0xFFFF;
        }
        return true;
    }

    const char* failure() const { return failure_; }

private:
    Bits& bits_;
    uint32_t low_ = 0;
    uint32_t high_ = 0xFFFF;
    uint32_t code_ = 0;
    const char* failure_ = "";
};

} // namespace jt
