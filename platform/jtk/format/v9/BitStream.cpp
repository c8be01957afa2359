#include "platform/jtk/format/v9/BitStream.h"

namespace jt
{
namespace v9
{

bool CodeTextBits::read(unsigned n, uint32_t& value)
{
    if (n > 32 || n > remaining())
        return false;
    if (n == 0)
    {
        value = 0;
        return true;
    }
    // The n bits lie in this word and, past a word boundary, the next one.
    const size_t index = static_cast<size_t>(pos_ >> 5);
    const unsigned shift = static_cast<unsigned>(pos_ & 31);
    uint64_t window = static_cast<uint64_t>(words_[index]) << 32;
    if (index + 1 < words_.size())
        window |= words_[index + 1];
    value = static_cast<uint32_t>((window << shift) >> (64 - n));
    pos_ += n;
    return true;
}

bool CodeTextBits::readSigned(unsigned n, int32_t& value)
{
    uint32_t raw = 0;
    if (!read(n, raw))
        return false;
    if (n == 0)
    {
        value = 0;
        return true;
    }
    if (n < 32 && (raw & (1u << (n - 1))) != 0)
        raw |= ~((1u << n) - 1u);
    value = static_cast<int32_t>(raw);
    return true;
}

uint32_t CodeTextBits::bitOrZero()
{
    if (pos_ >= bitCount_)
        return 0;
    return bitAt(pos_++);
}

bool ByteBits::read(unsigned n, uint32_t& value)
{
    if (n > 32 || pos_ + n > static_cast<uint64_t>(size_) * 8)
        return false;
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i)
    {
        const uint64_t bit = pos_ + i;
        v = (v << 1) | ((data_[bit >> 3] >> (7 - (bit & 7))) & 1u);
    }
    pos_ += n;
    value = v;
    return true;
}

} // namespace v9
} // namespace jt
