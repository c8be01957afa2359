// MemoryRenderStyle: an in-memory render style. Every getter answers specified with the value
// set, or not specified when nothing was set.
//
// Switchboard: "IRenderStyle::<getter>" for every getter (for example
// "IRenderStyle::DiffuseColor", "IRenderStyle::CurveStyleFont"); both Transparency overloads
// answer "IRenderStyle::Transparency".
#pragma once

#include "platform/host/IRenderStyle.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// A style for code that reads IRenderStyle, filled by hand through the setters. The class passes
// itself to MemoryObject as a template argument and inherits that base's constructors, so a new
// style starts with its own optionals empty. Getters are const and leave the style unchanged.
class MemoryRenderStyle : public MemoryObject<MemoryRenderStyle, IRenderStyle>
{
public:
    using MemoryObject::MemoryObject;

    // Getters write through the reference and report through the return value. Initialise the
    // argument before the call or check the result first, since an unset value gives nothing to
    // write.
    IsValueSpecifiedEnum DiffuseColor(Color& c) const override;
    IsValueSpecifiedEnum DiffuseTexture(UTF8String& t) const override;
    IsValueSpecifiedEnum DiffuseFactor(double& f) const override;
    IsValueSpecifiedEnum AmbientColor(Color& c) const override;
    IsValueSpecifiedEnum AmbientTexture(UTF8String& t) const override;
    IsValueSpecifiedEnum AmbientFactor(double& f) const override;
    IsValueSpecifiedEnum EmissionColor(Color& c) const override;
    IsValueSpecifiedEnum EmissionTexture(UTF8String& t) const override;
    IsValueSpecifiedEnum EmissionFactor(double& f) const override;
    IsValueSpecifiedEnum SpecularColor(Color& c) const override;
    IsValueSpecifiedEnum SpecularTexture(UTF8String& t) const override;
    IsValueSpecifiedEnum SpecularFactor(double& f) const override;
    IsValueSpecifiedEnum Shininess(double& s) const override;
    IsValueSpecifiedEnum ShaderType(ShaderTypeEnum& s) const override;
    IsValueSpecifiedEnum Reflection(double& r) const override;
    IsValueSpecifiedEnum Eccentricity(double& e) const override;
    IsValueSpecifiedEnum Rolloff(double& r) const override;
    // The two overloads differ only in the argument type, so the variable passed must be exactly a
    // double or a Color; a float variable can't bind to double&.
    IsValueSpecifiedEnum Transparency(double& t) const override;
    IsValueSpecifiedEnum Transparency(Color& t) const override;
    IsValueSpecifiedEnum BumpMap(UTF8String& t) const override;
    IsValueSpecifiedEnum CutoutTexture(UTF8String& t) const override;
    IsValueSpecifiedEnum PointStyleMarker(PointStyleMarkerTypeEnum& m) const override;
    IsValueSpecifiedEnum PointStyleMarkerSize(double& s) const override;
    IsValueSpecifiedEnum CurveStyleFont(CurveStyleFontTypeEnum& f) const override;
    IsValueSpecifiedEnum CurveStyleWidth(double& w) const override;
    IsValueSpecifiedEnum CurveStyleFillArea(bool& f) const override;

    // Setters return MemoryRenderStyle& rather than the interface type, so calls such as
    // SetDiffuseFactor(0.5).SetShininess(2.0) chain. The reference is to this same object, not to
    // a copy.
    MemoryRenderStyle& SetDiffuseColor(const Color& c);
    MemoryRenderStyle& SetDiffuseTexture(const UTF8String& textureId);
    MemoryRenderStyle& SetDiffuseFactor(double f);
    MemoryRenderStyle& SetAmbientColor(const Color& c);
    MemoryRenderStyle& SetAmbientTexture(const UTF8String& textureId);
    MemoryRenderStyle& SetAmbientFactor(double f);
    MemoryRenderStyle& SetEmissionColor(const Color& c);
    MemoryRenderStyle& SetEmissionTexture(const UTF8String& textureId);
    MemoryRenderStyle& SetEmissionFactor(double f);
    MemoryRenderStyle& SetSpecularColor(const Color& c);
    MemoryRenderStyle& SetSpecularTexture(const UTF8String& textureId);
    MemoryRenderStyle& SetSpecularFactor(double f);
    MemoryRenderStyle& SetShininess(double s);
    MemoryRenderStyle& SetShaderType(ShaderTypeEnum s);
    MemoryRenderStyle& SetReflection(double r);
    MemoryRenderStyle& SetEccentricity(double e);
    MemoryRenderStyle& SetRolloff(double r);
    MemoryRenderStyle& SetTransparency(double t);
    MemoryRenderStyle& SetTransparencyColor(const Color& t);
    MemoryRenderStyle& SetBumpMap(const UTF8String& textureId);
    MemoryRenderStyle& SetCutoutTexture(const UTF8String& textureId);
    MemoryRenderStyle& SetPointStyleMarker(PointStyleMarkerTypeEnum m);
    MemoryRenderStyle& SetPointStyleMarkerSize(double s);
    MemoryRenderStyle& SetCurveStyleFont(CurveStyleFontTypeEnum f);
    MemoryRenderStyle& SetCurveStyleWidth(double w);
    MemoryRenderStyle& SetCurveStyleFillArea(bool f);

private:
    // The three parts of one lighting term. Each is optional by itself, so a term may have a
    // texture but no color, or a factor alone.
    struct Term
    {
        std::optional<Color> color;
        std::optional<UTF8String> texture;
        std::optional<double> factor;
    };
    // Four independent terms of one shape; no term falls back to another.
    Term diffuse_, ambient_, emission_, specular_;
    // Optionals rather than plain doubles, because 0.0 is a legitimate value and couldn't also
    // mean unset.
    std::optional<double> shininess_, reflection_, eccentricity_, rolloff_, transparency_;
    std::optional<ShaderTypeEnum> shader_;
    // Separate from transparency_, so both forms may be set at once, and neither is derived from
    // the other.
    std::optional<Color> transparencyColor_;
    std::optional<UTF8String> bumpMap_, cutout_;
    std::optional<PointStyleMarkerTypeEnum> marker_;
    std::optional<double> markerSize_, curveWidth_;
    std::optional<CurveStyleFontTypeEnum> curveFont_;
    // Three states matter here: unset, false and true. Test has_value() rather than the contained
    // bool when asking whether it was set.
    std::optional<bool> fillArea_;
};

} // namespace ZYL
