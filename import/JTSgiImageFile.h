// JTSgiImageFile: writes an uncompressed SGI image file (".rgb"), the form in which imported
// textures reach the host.
//
// Layout (numbers big-endian): a 512-byte header (magic 474, storage 0, one byte per channel
// value, dimension 3, width, height, channel count, minimum 0, maximum 255, four zero bytes, an
// 80-byte name field, colour map 0, zeros up to byte 512), then one plane per channel: for
// each channel, rows from the first to the last, each row from left to right. The name field
// holds at most the first 79 bytes of the name and is zero-filled to its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace ZYL
{

class JTSgiImageFile
{
public:
    static constexpr int kHeaderSize = 512;
    static constexpr int kNameFieldSize = 80;
    static constexpr unsigned short kMagic = 474;
    // The largest width and height the header's 16-bit fields can hold.
    static constexpr int kMaxExtent = 65535;

    // Writes the header and the planes of width x height pixels of channels (3 or 4)
    // interleaved channel bytes (pixel (x, y) at (y * width + x) * channels). name may be null
    // ("JT_Texture" is written then). Returns false when a write fails or the arguments do not
    // describe an image the format can hold.
    static bool Write(FILE* file, const char* name, int width, int height, int channels,
                      const std::vector<uint8_t>& pixels);
};

} // namespace ZYL
