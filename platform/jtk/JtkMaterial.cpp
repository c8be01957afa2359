/*
 * Stores a material's colours as optional values. Setters copy four floats in, and the colour
 * queries pass through handOut, which copies them out into a tracked buffer that the caller must
 * release.
 */
#include "platform/jtk/JtkMaterial.h"

#include "platform/jtk/JtkMemory.h"

namespace
{

JtkMaterial::Rgba toRgba(const float rgba[4])
{
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

} // namespace

int JtkMaterial::handOut(const std::optional<Rgba>& colour, float*& rgba)
{
    // Cleared first, so a caller that ignores the result sees null and not a stale pointer.
    rgba = nullptr;
    if (!colour)
        return 0;
    rgba = JtkMemory::copyFloats(colour->data(), 4);
    return 1;
}

int JtkMaterial::setDiffuseColor(const float rgba[4], int a, int b)
{
    // A refused null changes neither the colour nor the kept integers.
    if (rgba == nullptr)
        return 0;
    m_diffuse = toRgba(rgba);
    m_diffuseArgs = {a, b};
    return 1;
}

int JtkMaterial::setAmbientColor(const float rgba[4], int a)
{
    if (rgba == nullptr)
        return 0;
    m_ambient = toRgba(rgba);
    m_otherArgs[0] = a;
    return 1;
}

int JtkMaterial::setSpecularColor(const float rgba[4], int a)
{
    if (rgba == nullptr)
        return 0;
    m_specular = toRgba(rgba);
    m_otherArgs[1] = a;
    return 1;
}

int JtkMaterial::setEmissionColor(const float rgba[4], int a)
{
    if (rgba == nullptr)
        return 0;
    m_emission = toRgba(rgba);
    m_otherArgs[2] = a;
    return 1;
}

int JtkMaterial::setShininess(float shininess)
{
    m_shininess = shininess;
    return 1;
}

int JtkMaterial::setName(const JtkString& name)
{
    m_name = name;
    return 1;
}

int JtkMaterial::getShininess(float& shininess) const
{
    shininess = m_shininess;
    return 1;
}

// Each colour query answers 0 until its setter is called again; the trailing integers, shininess
// and name stay.
void JtkMaterial::removeColors()
{
    m_diffuse.reset();
    m_ambient.reset();
    m_specular.reset();
    m_emission.reset();
}

int JtkMaterial::addReference(const JtkReference& reference)
{
    m_references.push_back(reference);
    return 1;
}

const JtkReference* JtkMaterial::getReference(int index) const
{
    if (index < 0 || index >= numReferences())
        return nullptr;
    // Points into the vector, so a later addReference may invalidate it.
    return &m_references[static_cast<size_t>(index)];
}
