// JTStyle: a host render style made during an import, from a JT material, a JT XT material or
// a plain colour. A style is known by its id alone: whoever asks for an id first creates the
// style, every later request reuses it (see JTUtilUtility's import-side style functions).
//
// A material style reads its colours from the toolkit material at every query. The style
// therefore holds a toolkit reference on its material (or XT material), so the material stays
// valid while the style is queried; copies take their own reference.
#pragma once

#include "platform/host/Color.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkXTMaterial.h"

namespace ZYL
{

class JTStyle : public IRenderStyle
{
public:
    // A colour style.
    JTStyle(const UTF8String& id, const Color& colour);
    // A material style.
    JTStyle(const UTF8String& id, JtkMaterial* material);
    // An XT material style.
    JTStyle(const UTF8String& id, JtkXTMaterial* material);
    JTStyle(const JTStyle&) = default;
    JTStyle& operator=(const JTStyle&) = default;
    ~JTStyle() override;

    // Label "JT_" followed by text.
    void SetLabel(const UTF16String& text);
    // Label text as given.
    void SetLabelForXTBrep(const UTF16String& text);
    void SetDiffuseTexture(const UTF8String& textureId) { m_diffuseTexture = textureId; }

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_label; }
    // The material's diffuse colour, else the XT material's colour, else the colour.
    IsValueSpecifiedEnum DiffuseColor(Color& colour) const override;
    IsValueSpecifiedEnum DiffuseTexture(UTF8String& textureId) const override;
    // Material styles only.
    IsValueSpecifiedEnum AmbientColor(Color& colour) const override;
    IsValueSpecifiedEnum EmissionColor(Color& colour) const override;
    IsValueSpecifiedEnum SpecularColor(Color& colour) const override;
    // The material's shininess on the host's 0-1 scale (the toolkit's 0-128 / 128).
    IsValueSpecifiedEnum Shininess(double& shininess) const override;

private:
    UTF8String m_id;
    Color m_colour;
    UTF16String m_label;
    JtkEntityPtr<JtkMaterial> m_material;
    JtkEntityPtr<JtkXTMaterial> m_xtMaterial;
    UTF8String m_diffuseTexture;
};

} // namespace ZYL
