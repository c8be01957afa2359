// Inflate: zlib (RFC 1950) decompression with a bound on the output.
#pragma once

#include "platform/jtk/format/ReadBudget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

// Inflates the size bytes at data into out. The output may not exceed maxOutput bytes nor what
// budget has left (each growth of out is charged to it). When exactSize is not negative the
// stream must inflate to exactly that many bytes. Bytes after the end of the zlib stream are
// ignored. Returns false on error, with the reason in error.
bool InflateZlib(const uint8_t* data, size_t size, uint64_t maxOutput, int64_t exactSize,
                 ReadBudget& budget, std::vector<uint8_t>& out, std::string& error);

} // namespace jt
