/*
 * Implements an in-memory render style as a set of optional values with one setter and one getter
 * for each. A setter stores its argument in the matching std::optional and returns the object, so
 * a style can be built in one chained expression. A getter passes a switchboard key, the style's
 * id, the stored optional and the caller's output to AnswerIfSet, which decides the answer.
 * Nothing is computed, defaulted or range-checked here, and no value depends on another, so
 * setters may be called in any order.
 */
#include "platform/host/memory/MemoryRenderStyle.h"

namespace ZYL
{

// The key is a plain string that the compiler can't check against the method name. Renaming a
// getter means changing its key and the users of that key together, or a switchboard entry for it
// no longer matches.
IsValueSpecifiedEnum MemoryRenderStyle::DiffuseColor(Color& out) const
{
    return AnswerIfSet("IRenderStyle::DiffuseColor", id(), diffuse_.color, out);
}

// The optional tells unset from empty: SetDiffuseTexture with an empty string still counts as a
// value that was set.
IsValueSpecifiedEnum MemoryRenderStyle::DiffuseTexture(UTF8String& out) const
{
    return AnswerIfSet("IRenderStyle::DiffuseTexture", id(), diffuse_.texture, out);
}

// A factor of 0.0 is a set value too, so after SetDiffuseFactor(0.0) this answers specified with
// 0.0, unlike a style whose factor was never given.
IsValueSpecifiedEnum MemoryRenderStyle::DiffuseFactor(double& out) const
{
    return AnswerIfSet("IRenderStyle::DiffuseFactor", id(), diffuse_.factor, out);
}

// Reads ambient_, which shares nothing with diffuse_: after SetDiffuseColor alone, the ambient
// color is still unset.
IsValueSpecifiedEnum MemoryRenderStyle::AmbientColor(Color& out) const
{
    return AnswerIfSet("IRenderStyle::AmbientColor", id(), ambient_.color, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::AmbientTexture(UTF8String& out) const
{
    return AnswerIfSet("IRenderStyle::AmbientTexture", id(), ambient_.texture, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::AmbientFactor(double& out) const
{
    return AnswerIfSet("IRenderStyle::AmbientFactor", id(), ambient_.factor, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::EmissionColor(Color& out) const
{
    return AnswerIfSet("IRenderStyle::EmissionColor", id(), emission_.color, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::EmissionTexture(UTF8String& out) const
{
    return AnswerIfSet("IRenderStyle::EmissionTexture", id(), emission_.texture, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::EmissionFactor(double& out) const
{
    return AnswerIfSet("IRenderStyle::EmissionFactor", id(), emission_.factor, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::SpecularColor(Color& out) const
{
    return AnswerIfSet("IRenderStyle::SpecularColor", id(), specular_.color, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::SpecularTexture(UTF8String& out) const
{
    return AnswerIfSet("IRenderStyle::SpecularTexture", id(), specular_.texture, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::SpecularFactor(double& out) const
{
    return AnswerIfSet("IRenderStyle::SpecularFactor", id(), specular_.factor, out);
}

// Held beside the specular_ term rather than in it, so setting the specular color, texture or
// factor leaves this value unset.
IsValueSpecifiedEnum MemoryRenderStyle::Shininess(double& out) const
{
    return AnswerIfSet("IRenderStyle::Shininess", id(), shininess_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::ShaderType(ShaderTypeEnum& out) const
{
    return AnswerIfSet("IRenderStyle::ShaderType", id(), shader_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::Reflection(double& out) const
{
    return AnswerIfSet("IRenderStyle::Reflection", id(), reflection_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::Eccentricity(double& out) const
{
    return AnswerIfSet("IRenderStyle::Eccentricity", id(), eccentricity_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::Rolloff(double& out) const
{
    return AnswerIfSet("IRenderStyle::Rolloff", id(), rolloff_, out);
}

// The type of the output argument selects the overload: a double reads transparency_, a Color
// reads transparencyColor_.
IsValueSpecifiedEnum MemoryRenderStyle::Transparency(double& out) const
{
    return AnswerIfSet("IRenderStyle::Transparency", id(), transparency_, out);
}

// Uses the same key as the double overload, so a switchboard entry for this key and id concerns
// both, although their stored values are separate.
IsValueSpecifiedEnum MemoryRenderStyle::Transparency(Color& out) const
{
    return AnswerIfSet("IRenderStyle::Transparency", id(), transparencyColor_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::BumpMap(UTF8String& out) const
{
    return AnswerIfSet("IRenderStyle::BumpMap", id(), bumpMap_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::CutoutTexture(UTF8String& out) const
{
    return AnswerIfSet("IRenderStyle::CutoutTexture", id(), cutout_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::PointStyleMarker(PointStyleMarkerTypeEnum& out) const
{
    return AnswerIfSet("IRenderStyle::PointStyleMarker", id(), marker_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::PointStyleMarkerSize(double& out) const
{
    return AnswerIfSet("IRenderStyle::PointStyleMarkerSize", id(), markerSize_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::CurveStyleFont(CurveStyleFontTypeEnum& out) const
{
    return AnswerIfSet("IRenderStyle::CurveStyleFont", id(), curveFont_, out);
}

IsValueSpecifiedEnum MemoryRenderStyle::CurveStyleWidth(double& out) const
{
    return AnswerIfSet("IRenderStyle::CurveStyleWidth", id(), curveWidth_, out);
}

// A stored false is still a specified answer; callers must look at the return value before reading
// the flag.
IsValueSpecifiedEnum MemoryRenderStyle::CurveStyleFillArea(bool& out) const
{
    return AnswerIfSet("IRenderStyle::CurveStyleFillArea", id(), fillArea_, out);
}

// Assigning to the optional marks it as set, and a second call replaces the first value. No setter
// returns a value to the unset state; that takes a new style.
MemoryRenderStyle& MemoryRenderStyle::SetDiffuseColor(const Color& value)
{
    diffuse_.color = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetDiffuseTexture(const UTF8String& value)
{
    diffuse_.texture = value;
    return *this;
}

// Stores the number as given, without limiting it to a range, so a test can also supply unusual
// factors.
MemoryRenderStyle& MemoryRenderStyle::SetDiffuseFactor(double value)
{
    diffuse_.factor = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetAmbientColor(const Color& value)
{
    ambient_.color = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetAmbientTexture(const UTF8String& value)
{
    ambient_.texture = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetAmbientFactor(double value)
{
    ambient_.factor = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetEmissionColor(const Color& value)
{
    emission_.color = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetEmissionTexture(const UTF8String& value)
{
    emission_.texture = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetEmissionFactor(double value)
{
    emission_.factor = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetSpecularColor(const Color& value)
{
    specular_.color = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetSpecularTexture(const UTF8String& value)
{
    specular_.texture = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetSpecularFactor(double value)
{
    specular_.factor = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetShininess(double value)
{
    shininess_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetShaderType(ShaderTypeEnum value)
{
    shader_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetReflection(double value)
{
    reflection_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetEccentricity(double value)
{
    eccentricity_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetRolloff(double value)
{
    rolloff_ = value;
    return *this;
}

// Leaves transparencyColor_ alone. A style given only SetTransparency(0.5) answers 0.5 through the
// double overload and not specified through the Color one.
MemoryRenderStyle& MemoryRenderStyle::SetTransparency(double value)
{
    transparency_ = value;
    return *this;
}

// Named apart from SetTransparency although both getters share one name, so the chosen store is
// visible at the call.
MemoryRenderStyle& MemoryRenderStyle::SetTransparencyColor(const Color& value)
{
    transparencyColor_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetBumpMap(const UTF8String& value)
{
    bumpMap_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetCutoutTexture(const UTF8String& value)
{
    cutout_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetPointStyleMarker(PointStyleMarkerTypeEnum value)
{
    marker_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetPointStyleMarkerSize(double value)
{
    markerSize_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetCurveStyleFont(CurveStyleFontTypeEnum value)
{
    curveFont_ = value;
    return *this;
}

MemoryRenderStyle& MemoryRenderStyle::SetCurveStyleWidth(double value)
{
    curveWidth_ = value;
    return *this;
}

// Either argument makes the value specified; passing false isn't the same as leaving the call out.
MemoryRenderStyle& MemoryRenderStyle::SetCurveStyleFillArea(bool value)
{
    fillArea_ = value;
    return *this;
}

} // namespace ZYL
