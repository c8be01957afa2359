// JtkTexImage: a texture image attribute: name, channel format (1 RGB, 2 RGBA), component type
// (1 one byte per channel, 2 one float per channel), the pixels, wrap modes for U and V, and the
// texture placement (centre, offset, scale as two floats each, rotation).
//
// The placement queries hand out a new toolkit array of two floats (released with
// JtkEntityFactory::deleteMemory), or none when the value was never set; the rotation reads 0
// when unset.
#pragma once

#include "platform/jtk/JtkAttrib.h"
#include "platform/jtk/JtkTexImageDescription.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class JtkTexImage : public JtkAttrib
{
public:
    using Pair = std::array<float, 2>;

    TypeID typeID() const override { return kTexImage; }

    JtkString getName() const { return m_name; }
    int setName(const JtkString& name);

    // Sets the pixels: width * height pixels of 3 (channelFormat 1) or 4 (channelFormat 2)
    // channels. Returns 0, changing nothing, for a bad format, a negative size or a null array
    // with pixels to copy.
    int setImage(int width, int height, int channelFormat, const uint8_t* bytes);
    int setImage(int width, int height, int channelFormat, const float* floats);

    // Change only what the format queries answer (setImage sets both from the pixels): for an
    // image that declares a format the toolkit cannot deliver. Return 1.
    int setChannelFormat(int format);
    int setComponentType(int type);

    int getChannelFormat() const { return m_channelFormat; }
    int getComponentType() const { return m_componentType; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    const std::vector<float>& floats() const { return m_floats; }

    // Fills description with this image's size, format and pixels. Returns 1, or 0 for null.
    int getImageDescription(JtkTexImageDescription* description) const;
    // Makes the pixels of the given level available (level 0 is the only one). Returns 1 for
    // level 0, else 0.
    int loadImage(int level);
    int loadCount() const { return m_loads; }

    int setWrapModes(int u, int v);
    void getWrapModes(int& u, int& v) const;

    int setCenter(float u, float v);
    int setOffset(float u, float v);
    int setScale(float u, float v);
    int setRotation(float angle);
    // 1 and a new array of two floats, or 0 and null when unset.
    int getCenter(float*& uv) const { return handOut(m_centre, uv); }
    int getOffset(float*& uv) const { return handOut(m_offset, uv); }
    int getScale(float*& uv) const { return handOut(m_scale, uv); }
    float getRotation() const { return m_rotation.value_or(0.0f); }

    const std::optional<Pair>& centre() const { return m_centre; }
    const std::optional<Pair>& offset() const { return m_offset; }
    const std::optional<Pair>& scale() const { return m_scale; }

private:
    friend class JtkEntityFactory;
    JtkTexImage() = default;
    static int handOut(const std::optional<Pair>& value, float*& uv);
    bool validSize(int width, int height, int channelFormat, const void* pixels) const;

    JtkString m_name;
    int m_channelFormat = 1;
    int m_componentType = 1;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_bytes;
    std::vector<float> m_floats;
    int m_wrapU = 0;
    int m_wrapV = 0;
    std::optional<Pair> m_centre;
    std::optional<Pair> m_offset;
    std::optional<Pair> m_scale;
    std::optional<float> m_rotation;
    int m_loads = 0;
};
