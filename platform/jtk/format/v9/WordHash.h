// WordHash: the 32-bit word hash that JT 9.x stores beside its vertex arrays.
//
// It is Bob Jenkins' public-domain 1996 hash in its word form: words are consumed three at a
// time through the 12-step mix, the length in words is added to c before the last mix, and the
// result of one call seeds the next when a file hashes several arrays in a chain.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jt
{
namespace v9
{

// Hash of count words starting at words, seeded with seed.
uint32_t HashWords(const uint32_t* words, size_t count, uint32_t seed);

// The same over 16-bit values, two to a word (the first in the low half); the low half of c is
// left to the length, so a sixth value in the tail goes to c's high half.
uint32_t HashHalfWords(const uint16_t* values, size_t count, uint32_t seed);

} // namespace v9
} // namespace jt
