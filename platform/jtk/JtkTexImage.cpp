#include "platform/jtk/JtkTexImage.h"

#include "platform/jtk/JtkMemory.h"

#include <limits>

namespace
{

size_t pixelValueCount(int width, int height, int channelFormat)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) *
           static_cast<size_t>(channelFormat == 2 ? 4 : 3);
}

} // namespace

int JtkTexImage::setName(const JtkString& name)
{
    m_name = name;
    return 1;
}

bool JtkTexImage::validSize(int width, int height, int channelFormat, const void* pixels) const
{
    if (channelFormat != 1 && channelFormat != 2)
        return false;
    if (width < 0 || height < 0)
        return false;
    // Keep the pixel count within what the image file layer can describe.
    if (width > 0 && height > std::numeric_limits<int>::max() / 4 / width)
        return false;
    return pixels != nullptr || width == 0 || height == 0;
}

int JtkTexImage::setImage(int width, int height, int channelFormat, const uint8_t* bytes)
{
    if (!validSize(width, height, channelFormat, bytes))
        return 0;
    const size_t n = pixelValueCount(width, height, channelFormat);
    m_bytes.assign(bytes, bytes + (bytes ? n : 0));
    m_floats.clear();
    m_width = width;
    m_height = height;
    m_channelFormat = channelFormat;
    m_componentType = 1;
    return 1;
}

int JtkTexImage::setImage(int width, int height, int channelFormat, const float* floats)
{
    if (!validSize(width, height, channelFormat, floats))
        return 0;
    const size_t n = pixelValueCount(width, height, channelFormat);
    m_floats.assign(floats, floats + (floats ? n : 0));
    m_bytes.clear();
    m_width = width;
    m_height = height;
    m_channelFormat = channelFormat;
    m_componentType = 2;
    return 1;
}

int JtkTexImage::setChannelFormat(int format)
{
    m_channelFormat = format;
    return 1;
}

int JtkTexImage::setComponentType(int type)
{
    m_componentType = type;
    return 1;
}

int JtkTexImage::getImageDescription(JtkTexImageDescription* description) const
{
    if (description == nullptr)
        return 0;
    description->setContents(m_width, m_height, m_componentType, m_channelFormat, m_bytes,
                             m_floats);
    return 1;
}

int JtkTexImage::loadImage(int level)
{
    ++m_loads;
    return level == 0 ? 1 : 0;
}

int JtkTexImage::setWrapModes(int u, int v)
{
    m_wrapU = u;
    m_wrapV = v;
    return 1;
}

void JtkTexImage::getWrapModes(int& u, int& v) const
{
    u = m_wrapU;
    v = m_wrapV;
}

int JtkTexImage::setCenter(float u, float v)
{
    m_centre = Pair{u, v};
    return 1;
}

int JtkTexImage::setOffset(float u, float v)
{
    m_offset = Pair{u, v};
    return 1;
}

int JtkTexImage::setScale(float u, float v)
{
    m_scale = Pair{u, v};
    return 1;
}

int JtkTexImage::setRotation(float angle)
{
    m_rotation = angle;
    return 1;
}

int JtkTexImage::handOut(const std::optional<Pair>& value, float*& uv)
{
    uv = nullptr;
    if (!value)
        return 0;
    uv = JtkMemory::copyFloats(value->data(), 2);
    return 1;
}
