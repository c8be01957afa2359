#include "platform/jtk/JtkTexImageDescription.h"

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
    if (index != 0)
        return nullptr;
    if (m_componentType == 1 && !m_bytes.empty())
        return m_bytes.data();
    if (m_componentType == 2 && !m_floats.empty())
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
