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

} // namespace v9
} // namespace jt
