/*
 * Hashes arrays of 32-bit or 16-bit values by feeding them in blocks into three running words, a,
 * b and c, which Mix scrambles after each block. Both functions end with the count, the leftover
 * values and one last Mix, even for an empty array, and return c.
 */
#include "platform/jtk/format/v9/WordHash.h"

namespace jt
{
namespace v9
{
namespace
{

void Mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= b;
    a -= c;
    a ^= (c >> 13);
    b -= c;
    b -= a;
    b ^= (a << 8);
    c -= a;
    c -= b;
    c ^= (b >> 13);
    a -= b;
    a -= c;
    a ^= (c >> 12);
    b -= c;
    b -= a;
    b ^= (a << 16);
    c -= a;
    c -= b;
    c ^= (b >> 5);
    a -= b;
    a -= c;
    a ^= (c >> 3);
    b -= c;
    b -= a;
    b ^= (a << 10);
    c -= a;
    c -= b;
    c ^= (b >> 15);
}

} // namespace

uint32_t HashWords(const uint32_t* words, size_t count, uint32_t seed)
{
    // The golden ratio: an arbitrary start that keeps zero words from hashing to zero.
    uint32_t a = 0x9e3779b9u;
    uint32_t b = 0x9e3779b9u;
    uint32_t c = seed;
    size_t left = count;
    while (left >= 3)
    {
        a += words[0];
        b += words[1];
        c += words[2];
        Mix(a, b, c);
        words += 3;
        left -= 3;
    }
    // Adding the count separates arrays that differ only in trailing zeros: {5} and {5, 0} leave a
    // and b equal but add 1 and 2 to c.
    c += static_cast<uint32_t>(count);
    if (left == 2)
        b += words[1];
    if (left >= 1)
        a += words[0];
    Mix(a, b, c);
    return c;
}

uint32_t HashHalfWords(const uint16_t* values, size_t count, uint32_t seed)
{
    auto pair = [](const uint16_t* v) { return uint32_t(v[0]) | (uint32_t(v[1]) << 16); };
    uint32_t a = 0x9e3779b9u;
    uint32_t b = 0x9e3779b9u;
    uint32_t c = seed;
    size_t left = count;
    while (left >= 6)
    {
        a += pair(values);
        b += pair(values + 2);
        c += pair(values + 4);
        Mix(a, b, c);
        values += 6;
        left -= 6;
    }
    c += static_cast<uint32_t>(count);
    // The tests cascade: with left at 3, values[2] goes to b, and values[1] and values[0] go to
    // a's high and low half.
    if (left == 5)
        c += uint32_t(values[4]) << 16;
    if (left >= 4)
        b += uint32_t(values[3]) << 16;
    if (left >= 3)
        b += values[2];
    if (left >= 2)
        a += uint32_t(values[1]) << 16;
    if (left >= 1)
        a += values[0];
    Mix(a, b, c);
    return c;
}

} // namespace v9
} // namespace jt
