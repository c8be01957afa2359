/*
 * Writes an uncompressed SGI image to an open file: a fixed header, then the pixels one channel at
 * a time. Write checks its arguments before the first byte goes out, then sends everything through
 * a FieldWriter, which remembers whether a write fell short. The caller keeps the file and closes
 * it.
 */
#include "import/JTSgiImageFile.h"

#include "platform/host/NumericConverter.h"
#include "platform/host/SafeString.h"

#include <cstddef>

namespace ZYL
{
namespace
{

// Each header field goes out in a write of its own, in the file's byte order.
class FieldWriter
{
public:
    explicit FieldWriter(FILE* file) : m_file(file) {}

    void Byte(unsigned char value) { Bytes(&value, 1); }
    void UShort(unsigned short value)
    {
        // High byte first, as the format requires on every platform: 300 goes out as 0x01, 0x2C.
        const unsigned char bytes[2] = {NumericConverter::UIntToUChar((value >> 8) & 0xFFu),
                                        NumericConverter::UIntToUChar(value & 0xFFu)};
        Bytes(bytes, 2);
    }
    void UInt(uint32_t value)
    {
        const unsigned char bytes[4] = {NumericConverter::UIntToUChar((value >> 24) & 0xFFu),
                                        NumericConverter::UIntToUChar((value >> 16) & 0xFFu),
                                        NumericConverter::UIntToUChar((value >> 8) & 0xFFu),
                                        NumericConverter::UIntToUChar(value & 0xFFu)};
        Bytes(bytes, 4);
    }
    void Bytes(const void* data, size_t size)
    {
        // A failure is remembered and later writes still run, so one Ok() at the end covers them
        // all.
        if (std::fwrite(data, 1, size, m_file) != size)
            m_ok = false;
    }
    bool Ok() const { return m_ok; }

private:
    FILE* m_file;
    bool m_ok = true;
};

} // namespace

bool JTSgiImageFile::Write(FILE* file, const char* name, int width, int height, int channels,
                           const std::vector<uint8_t>& pixels)
{
    if (file == nullptr || width <= 0 || height <= 0 || width > kMaxExtent || height > kMaxExtent ||
        (channels != 3 && channels != 4))
        return false;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A larger buffer is accepted and its surplus ignored; a smaller one would be read past its
    // end.
    if (pixels.size() < pixelCount * static_cast<size_t>(channels))
        return false;

    // Zero-filled so that the bytes after a short name are defined; a long name is cut to leave a
    // terminator.
    char nameField[kNameFieldSize] = {};
    if (name != nullptr)
        SafeString::strncpy_sf(nameField, sizeof nameField, name, kNameFieldSize - 1);
    else
        SafeString::strcpy_sf(nameField, sizeof nameField, "JT_Texture");
    // Pads the header to its 512 bytes: 24 before the name, 80 for the name, 4 for the colour map
    // and these 404.
    const char zeros[404] = {};

    FieldWriter out(file);
    out.UShort(kMagic);
    out.Byte(0);   // storage: uncompressed
    out.Byte(1);   // bytes per channel value
    out.UShort(3); // dimension
    out.UShort(NumericConverter::IntToUShort(width));
    out.UShort(NumericConverter::IntToUShort(height));
    out.UShort(NumericConverter::IntToUShort(channels));
    out.UInt(0);   // minimum pixel value
    out.UInt(255); // maximum pixel value
    out.UInt(0);
    out.Bytes(nameField, sizeof nameField);
    out.UInt(0); // colour map: normal
    out.Bytes(zeros, sizeof zeros);

    // The input interleaves channels but the file stores them as planes: with 3 channels, plane 1
    // takes bytes 1, 4, 7 and so on.
    for (int c = 0; c < channels; ++c)
        for (size_t p = 0; p < pixelCount; ++p)
            out.Byte(pixels[p * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
    return out.Ok();
}

} // namespace ZYL
