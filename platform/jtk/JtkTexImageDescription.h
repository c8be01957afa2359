// JtkTexImageDescription: the pixels of a texture image as a JtkTexImage describes them: size,
// component type (1 one byte per channel, 2 one float per channel), pixel format (1 RGB, 2 RGBA)
// and the pixel data of image 0, pixel (x, y) at y * width + x, channels R, G, B (, A). The
// description owns its pixel data.
#pragma once

#include "platform/jtk/JtkEntity.h"

#include <cstdint>
#include <vector>

class JtkTexImageDescription : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kTexImageDescription; }

    void getSize(int& width, int& height) const;
    void getFormat(int& componentType, int& pixelFormat) const;
    // Pixel data of image index (bytes for component type 1, floats for 2); null for any index
    // but 0, when there are no pixels, or when they fall short of width x height pixels of the
    // described pixel format (3 channels for format 1, 4 for 2).
    const void* getPixels(int index) const;

    // Filled by JtkTexImage::getImageDescription.
    void setContents(int width, int height, int componentType, int pixelFormat,
                     std::vector<uint8_t> bytes, std::vector<float> floats);

private:
    friend class JtkEntityFactory;
    JtkTexImageDescription() = default;

    int m_width = 0;
    int m_height = 0;
    int m_componentType = 0;
    int m_pixelFormat = 0;
    std::vector<uint8_t> m_bytes;
    std::vector<float> m_floats;
};
