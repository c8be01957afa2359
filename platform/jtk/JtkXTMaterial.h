// JtkXTMaterial: the colour of a body as an XT material: one RGBA colour. A new XT
// material has no colour until one is set.
#pragma once

#include "platform/jtk/JtkMaterial.h"

class JtkXTMaterial : public JtkAttrib
{
public:
    TypeID typeID() const override { return kXTMaterial; }

    int setColor(const float rgba[4]);
    // 1 and a new array of four floats, or 0 and null when no colour is set.
    int getColor(float*& rgba) const;

private:
    friend class JtkEntityFactory;
    JtkXTMaterial() = default;

    std::optional<JtkMaterial::Rgba> m_colour;
};
