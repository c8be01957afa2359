// BitReader: reads a bit string most significant bit first.
//
// JT packs its bit fields MSB first: the probability-context tables byte after byte, and the
// CodeText of an integer packet word after word (the decoder turns the words into big-endian
// bytes first, so that one reader serves both). The reader never reads past bitCount bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jt
{

class BitReader
{
public:
    BitReader(const uint8_t* data, uint64_t bitCount) : data_(data), bits_(bitCount) {}

    uint64_t position() const { return pos_; }
    uint64_t remaining() const { return bits_ - pos_; }

    // One bit; false at the end.
    bool bit(uint32_t& out)
    {
        if (pos_ >= bits_)
            return false;
        out = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u;
        ++pos_;
        return true;
    }
    // n bits (0..32) as an unsigned value, the first bit read the most significant; false when
    // fewer remain.
    bool bits(unsigned n, uint32_t& out)
    {
        if (n > 32 || n > remaining())
            return false;
        uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i)
        {
            v = (v << 1) | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
            ++pos_;
        }
        out = v;
        return true;
    }
    // One bit, 0 past the end (the arithmetic decoder reads on past its code text).
    uint32_t bitOrZero()
    {
        uint32_t b = 0;
        return bit(b) ? b : 0;
    }
    // Moves to the next byte boundary.
    void alignToByte() { pos_ = (pos_ + 7) & ~uint64_t(7); }

private:
    const uint8_t* data_ = nullptr;
    uint64_t bits_ = 0;
    uint64_t pos_ = 0;
};

} // namespace jt
