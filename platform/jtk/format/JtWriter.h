// JtWriter: writes a JtScene as a JT file image.
#pragma once

#include "platform/jtk/format/JtScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

struct WriteOptions
{
    // The toolkit exporter's version option: 19 = JT 8.1 (the only one written so far).
    int version = 19;
};

// Writes scene into out (replacing its contents). Warnings (a skipped degenerate polygon, ...)
// are appended to messages. Returns false on error, with the reason as the last message; out is
// then left empty. The same scene always gives the same bytes.
bool WriteJt(const JtScene& scene, const WriteOptions& options, std::vector<uint8_t>& out,
             std::vector<std::string>& messages);

} // namespace jt
