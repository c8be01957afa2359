#include "platform/jtk/JtkTexImageDescription.h"

#include <cstddef>

void JtkTexImageDescription::getSize(int& width, int& height) const
{
    width = m_width;
    height = m_height;
}

void JtkTexImageDescription::getFormat(int& componentType, int& pixelFormat) const
{
    componentType = m_componentType;
    pixelFormat = m_pixelFormat;
}

const void* JtkTexImageDescription::getPixels(int index) const
{
    if (index != 0 || m_width <= 0 || m_height <= 0)
        return nullptr;
    // The toolkit never hands out fewer values than its description promises: pixels that do
    // not fill the described size and format (an image declaring a format it cannot deliver)
    // are not handed out at all.
    const size_t channels = m_pixelFormat == 2 ? 4 : 3;
    const size_t needed = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * channels;
    if (m_componentType == 1 && !m_bytes.empty() && m_bytes.size() >= needed)
        return m_bytes.data();
    if (m_componentType == 2 && !m_floats.empty() && m_floats.size() >= needed)
        return m_floats.data();
    return nullptr;
}

void JtkTexImageDescription::setContents(int width, int height, int componentType, int pixelFormat,
                                         std::vector<uint8_t> bytes, std::vector<float> floats)
{
    m_width = width;
    m_height = height;
    m_componentType = componentType;
    m_pixelFormat = pixelFormat;
    m_bytes = std::move(bytes);
    m_floats = std::move(floats);
}
