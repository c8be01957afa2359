// JTUtilPMIStyle: the part of a host render style that PMI graphics use: the diffuse colour, the
// curve width and the curve font, each with a flag saying whether it is set.
//
// A plain value, copied freely. A new or cleared style has nothing set and every number 0. The
// getters copy a value out and answer true when it is set; otherwise they answer false and
// leave their argument alone.
#pragma once

#include "platform/host/IRenderStyle.h"

namespace ZYL
{

class JTUtilPMIStyle
{
public:
    JTUtilPMIStyle() = default;

    // Everything unset and 0 again.
    void Clear() { *this = JTUtilPMIStyle(); }
    // Clears, then takes the diffuse colour (as fractions), curve width and curve font that
    // style specifies. A null style leaves the style cleared.
    void SetFrom(const IRenderStyle* style);
    // Takes from other each value that this style does not have yet; values already set stay.
    void Merge(const JTUtilPMIStyle& other);

    // Red, green, blue and alpha as fractions, into rgba[0..3].
    bool Color(double* const rgba) const;
    bool LineWidth(double& width) const;
    bool LineType(IRenderStyle::CurveStyleFontTypeEnum& type) const;

private:
    bool hasColor = false;
    double color[4] = {0.0, 0.0, 0.0, 0.0};
    bool hasLineWidth = false;
    double lineWidth = 0.0;
    bool hasLineType = false;
    IRenderStyle::CurveStyleFontTypeEnum lineType = IRenderStyle::eCurveFontSolid;
};

} // namespace ZYL
