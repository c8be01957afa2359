// Bit-level readers for the two bit layouts of JT 9.x packets, and the writer of code text.
//
// CodeTextBits walks the code text of an Int32CDP2 packet: 32-bit words, each read from its most
// significant bit down, of which only the first `bitCount` bits count. ByteBits walks a bit block
// laid directly in the byte stream (the probability context): bytes in file order, each read from
// its most significant bit down, whatever the file's byte order.
//
// Both read at most 32 bits at a time and report running past their end, so that a decoder can
// tell a short code text from a valid one.
#pragma once

#include "platform/jtk/format/ByteReader.h"

#include <cstdint>
#include <vector>

namespace jt
{
namespace v9
{

class CodeTextBits
{
public:
    // Owns nothing: words must outlive the reader. bitCount must not exceed 32 * words.size().
    CodeTextBits(const std::vector<uint32_t>& words, uint64_t bitCount)
        : words_(words), bitCount_(bitCount)
    {
    }

    uint64_t position() const { return pos_; }
    uint64_t bitCount() const { return bitCount_; }
    uint64_t remaining() const { return bitCount_ - pos_; }

    // Reads n (0..32) bits as an unsigned value. Returns false, consuming nothing, when fewer
    // than n bits remain.
    bool read(unsigned n, uint32_t& value);
    // Reads n (0..32) bits as a two's-complement value; n = 0 gives 0.
    bool readSigned(unsigned n, int32_t& value);
    // One bit; past the end it yields 0 (the arithmetic decoder's convention). Never fails.
    uint32_t bitOrZero();

private:
    uint32_t bitAt(uint64_t index) const
    {
        return (words_[index >> 5] >> (31 - (index & 31))) & 1u;
    }

    const std::vector<uint32_t>& words_;
    uint64_t bitCount_;
    uint64_t pos_ = 0;
};

// The writer's side of CodeTextBits: bits most significant first into 32-bit words.
class CodeTextWriter
{
public:
    // Appends the low n (0..32) bits of value.
    void put(uint32_t value, unsigned n)
    {
        for (unsigned left = n; left > 0;)
        {
            const unsigned used = static_cast<unsigned>(bits_ & 31);
            if (used == 0)
                words_.push_back(0);
            const unsigned take = left < 32 - used ? left : 32 - used;
            const uint32_t part = static_cast<uint32_t>(
                (static_cast<uint64_t>(value) >> (left - take)) & ((uint64_t(1) << take) - 1));
            words_.back() |= part << (32 - used - take);
            bits_ += take;
            left -= take;
        }
    }
    uint64_t bitCount() const { return bits_; }
    const std::vector<uint32_t>& words() const { return words_; }

private:
    std::vector<uint32_t> words_;
    uint64_t bits_ = 0;
};

class ByteBits
{
public:
    // Reads bits from the current position of in; nothing of in is consumed until
    // finishAtByteBoundary() is called.
    explicit ByteBits(const ByteReader& in) : data_(in.cursor()), size_(in.remaining()) {}

    // Reads n (0..32) bits, most significant first. Returns false when the bytes run out.
    bool read(unsigned n, uint32_t& value);
    // Number of whole bytes touched so far (the partial last byte included).
    size_t bytesUsed() const { return static_cast<size_t>((pos_ + 7) / 8); }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t pos_ = 0;
};

} // namespace v9
} // namespace jt
