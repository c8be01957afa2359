/*
 * Answers the host's style queries from the source its constructor was given: a material, an XT
 * material or a plain colour. Toolkit colours come as arrays that pass through AnswerColour, which
 * copies the four components and then releases the array. The diffuse query serves all three
 * sources, while the other colours and the shininess need a material.
 */
#include "import/JTStyle.h"

#include "appearance/JTUtilUtility.h"

namespace ZYL
{
namespace
{

// Answers an RGBA array handed out by the toolkit, releasing it.
IsValueSpecifiedEnum AnswerColour(float* rgba, Color& colour)
{
    // The caller's colour stays untouched here, so it must look at the answer before using it.
    if (rgba == nullptr)
        return eValueNotSpecified;
    colour.SetFractionalRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
    JTUtilUtility::JtDelete(rgba);
    return eValueSpecified;
}

} // namespace

JTStyle::JTStyle(const UTF8String& id, const Color& colour) : m_id(id), m_colour(colour) {}

JTStyle::JTStyle(const UTF8String& id, JtkMaterial* material) : m_id(id), m_material(material) {}

JTStyle::JTStyle(const UTF8String& id, JtkXTMaterial* material) : m_id(id), m_xtMaterial(material)
{
}

JTStyle::~JTStyle() = default;

void JTStyle::SetLabel(const UTF16String& text)
{
    m_label = UTF16String("JT_") + text;
}

void JTStyle::SetLabelForXTBrep(const UTF16String& text)
{
    m_label = text;
}

IsValueSpecifiedEnum JTStyle::DiffuseColor(Color& colour) const
{
    float* rgba = nullptr;
    // The order sets the precedence. A source that yields no array answers "not specified"; it
    // does not fall through to m_colour.
    if (m_material)
    {
        m_material->getDiffuseColor(rgba);
        return AnswerColour(rgba, colour);
    }
    if (m_xtMaterial)
    {
        m_xtMaterial->getColor(rgba);
        return AnswerColour(rgba, colour);
    }
    colour = m_colour;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTStyle::DiffuseTexture(UTF8String& textureId) const
{
    if (m_diffuseTexture.IsEmpty())
        return eValueNotSpecified;
    textureId = m_diffuseTexture;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTStyle::AmbientColor(Color& colour) const
{
    if (!m_material)
        return eValueNotSpecified;
    float* rgba = nullptr;
    m_material->getAmbientColor(rgba);
    return AnswerColour(rgba, colour);
}

IsValueSpecifiedEnum JTStyle::EmissionColor(Color& colour) const
{
    if (!m_material)
        return eValueNotSpecified;
    float* rgba = nullptr;
    m_material->getEmissionColor(rgba);
    return AnswerColour(rgba, colour);
}

IsValueSpecifiedEnum JTStyle::SpecularColor(Color& colour) const
{
    if (!m_material)
        return eValueNotSpecified;
    float* rgba = nullptr;
    m_material->getSpecularColor(rgba);
    return AnswerColour(rgba, colour);
}

IsValueSpecifiedEnum JTStyle::Shininess(double& shininess) const
{
    if (!m_material)
        return eValueNotSpecified;
    float value = 0.0f;
    m_material->getShininess(value);
    // The factor is 1/128, so a toolkit value of 64 becomes 0.5 and 128 becomes 1.0. Nothing is
    // clamped.
    shininess = value * 0.0078125;
    return eValueSpecified;
}

} // namespace ZYL
