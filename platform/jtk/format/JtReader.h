// JtReader: reads a JT file image into a JtScene.
#pragma once

#include "platform/jtk/format/JtScene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

struct ReadOptions
{
    // Folder against which references to other JT files are resolved; empty when the image came
    // from memory (references are then reported, not followed).
    std::string baseDirectory;
};

// Reads the image of size bytes at data into scene (replacing its contents). Every byte is
// treated as hostile. Warnings (skipped segments, unknown elements) are appended to messages.
// Returns false on error, with the reason (what was wrong, at which offset) as the last message.
bool ReadJt(const uint8_t* data, size_t size, JtScene& scene, std::vector<std::string>& messages,
            const ReadOptions& options = {});

} // namespace jt
