// XzDecode: .xz (LZMA2) decompression with a bound on the output, for the segments JT 10 files
// compress.
#pragma once

#include "platform/jtk/format/ReadBudget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

// Decodes the .xz stream of exactly size bytes at data into out. The output may not exceed
// maxOutput bytes nor what budget has left (each growth of out is charged to it). Returns false
// on error, with the reason in error.
bool DecodeXz(const uint8_t* data, size_t size, uint64_t maxOutput, ReadBudget& budget,
              std::vector<uint8_t>& out, std::string& error);

} // namespace jt
