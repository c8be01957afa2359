#include "appearance/JTUtilPMIStyle.h"

namespace ZYL
{

void JTUtilPMIStyle::SetFrom(const IRenderStyle* style)
{
    Clear();
    if (style == nullptr)
        return;
    ZYL::Color diffuse;
    if (style->DiffuseColor(diffuse) == eValueSpecified)
    {
        color[0] = diffuse.FractionRed();
        color[1] = diffuse.FractionGreen();
        color[2] = diffuse.FractionBlue();
        color[3] = diffuse.FractionAlpha();
        hasColor = true;
    }
    hasLineWidth = style->CurveStyleWidth(lineWidth) == eValueSpecified;
    hasLineType = style->CurveStyleFont(lineType) == eValueSpecified;
}

void JTUtilPMIStyle::Merge(const JTUtilPMIStyle& other)
{
    if (!hasColor && other.hasColor)
    {
        for (int i = 0; i < 4; ++i)
            color[i] = other.color[i];
        hasColor = true;
    }
    if (!hasLineWidth && other.hasLineWidth)
    {
        lineWidth = other.lineWidth;
        hasLineWidth = true;
    }
    if (!hasLineType && other.hasLineType)
    {
        lineType = other.lineType;
        hasLineType = true;
    }
}

bool JTUtilPMIStyle::Color(double* const rgba) const
{
    if (!hasColor || rgba == nullptr)
        return false;
    for (int i = 0; i < 4; ++i)
        rgba[i] = color[i];
    return true;
}

bool JTUtilPMIStyle::LineWidth(double& width) const
{
    if (!hasLineWidth)
        return false;
    width = lineWidth;
    return true;
}

bool JTUtilPMIStyle::LineType(IRenderStyle::CurveStyleFontTypeEnum& type) const
{
    if (!hasLineType)
        return false;
    type = lineType;
    return true;
}

} // namespace ZYL
