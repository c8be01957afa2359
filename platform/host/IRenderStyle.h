// IRenderStyle: how geometry looks: colours, textures and factors of the four lighting
// terms, shininess and the other shading values, and the point and curve styles.
//
// Slot order after the IObject slots: Diffuse{Color, Texture, Factor}, Ambient{...},
// Emission{...}, Specular{...}, Shininess, ShaderType, Reflection, Eccentricity, Rolloff,
// Transparency (factor), Transparency (colour), BumpMap, CutoutTexture, PointStyleMarker,
// PointStyleMarkerSize, CurveStyleFont, CurveStyleWidth, CurveStyleFillArea. Every getter
// writes its argument and answers specified, or answers not specified and leaves it alone;
// the host default specifies nothing. Colours are host Colors; shininess runs 0-1; textures
// are named by the id of an IMaterialTexture.
#pragma once

#include "platform/host/Color.h"
#include "platform/host/IObject.h"

#include <cstdint>

namespace ZYL
{

class IRenderStyle : public IObject
{
public:
    // The line font of curves.
    enum CurveStyleFontTypeEnum : int32_t
    {
        eCurveFontSolid = 0,
        eCurveFontDashed = 1,
        eCurveFontDashedShort = 2,
        eCurveFontDashDot = 3,
        eCurveFontDashDotDot = 4,
        eCurveFontCentre = 5,
        eCurveFontDotted = 6,
        eCurveFontPhantom = 7,
        eCurveFontHidden = 8,
        eCurveFontDashDotLong = 9,
        eCurveFontChain = 10,
        eCurveFontInvisible = 11,
    };
    enum ShaderTypeEnum : int32_t
    {
        eShaderDefault = 0,
        eShaderPhong = 1,
        eShaderBlinn = 2,
        eShaderMetal = 3,
    };
    enum PointStyleMarkerTypeEnum : int32_t
    {
        ePointMarkerDot = 0,
        ePointMarkerCross = 1,
        ePointMarkerPlus = 2,
        ePointMarkerCircle = 3,
        ePointMarkerSquare = 4,
    };

    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual IsValueSpecifiedEnum DiffuseColor(Color&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum DiffuseTexture(UTF8String&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum DiffuseFactor(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum AmbientColor(Color&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum AmbientTexture(UTF8String&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum AmbientFactor(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum EmissionColor(Color&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum EmissionTexture(UTF8String&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum EmissionFactor(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum SpecularColor(Color&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum SpecularTexture(UTF8String&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum SpecularFactor(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum Shininess(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum ShaderType(ShaderTypeEnum&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum Reflection(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum Eccentricity(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum Rolloff(double&) const { return eValueNotSpecified; }
    // Transparency as one factor, 0 opaque to 1 clear.
    virtual IsValueSpecifiedEnum Transparency(double&) const { return eValueNotSpecified; }
    // Transparency per colour channel.
    virtual IsValueSpecifiedEnum Transparency(Color&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum BumpMap(UTF8String&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum CutoutTexture(UTF8String&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum PointStyleMarker(PointStyleMarkerTypeEnum&) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum PointStyleMarkerSize(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum CurveStyleFont(CurveStyleFontTypeEnum&) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum CurveStyleWidth(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum CurveStyleFillArea(bool&) const { return eValueNotSpecified; }
};

} // namespace ZYL
