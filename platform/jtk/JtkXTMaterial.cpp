/*
 * Holds an optional colour by value and gives out a fresh copy on each successful query.
 */
#include "platform/jtk/JtkXTMaterial.h"

#include "platform/jtk/JtkMemory.h"

int JtkXTMaterial::setColor(const float rgba[4])
{
    if (rgba == nullptr)
        return 0;
    // Copied, so the caller's array need not outlive the call.
    m_colour = JtkMaterial::Rgba{rgba[0], rgba[1], rgba[2], rgba[3]};
    return 1;
}

int JtkXTMaterial::getColor(float*& rgba) const
{
    rgba = nullptr;
    if (!m_colour)
        return 0;
    rgba = JtkMemory::copyFloats(m_colour->data(), 4);
    return 1;
}
