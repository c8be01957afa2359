/*
 * Keeps each stored component within 0-255 whichever setter is used. The constructor and SetRGB
 * both go through SetRGBA, which clamps, while fractions are scaled by 255 and rounded first.
 */
#include "platform/host/Color.h"

#include <cmath>

namespace ZYL
{
namespace
{

int ClampComponent(int value)
{
    if (value < 0)
        return 0;
    if (value > 255)
        return 255;
    return value;
}

// Rounds a fraction to the nearest component; NaN gives 0.
int FromFraction(double fraction)
{
    const double scaled = fraction * 255.0;
    // The negated test also catches NaN, which scaled <= 0.0 would let through to lround.
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    // For example, 0.5 scales to 127.5 and rounds to 128.
    return static_cast<int>(std::lround(scaled));
}

} // namespace

Color::Color(int red, int green, int blue, int alpha)
{
    SetRGBA(red, green, blue, alpha);
}

void Color::SetRGB(int red, int green, int blue)
{
    SetRGBA(red, green, blue, alpha_);
}

void Color::SetRGBA(int red, int green, int blue, int alpha)
{
    red_ = ClampComponent(red);
    green_ = ClampComponent(green);
    blue_ = ClampComponent(blue);
    alpha_ = ClampComponent(alpha);
}

void Color::SetFractionalRGB(double red, double green, double blue)
{
    red_ = FromFraction(red);
    green_ = FromFraction(green);
    blue_ = FromFraction(blue);
}

void Color::SetFractionalRGBA(double red, double green, double blue, double alpha)
{
    SetFractionalRGB(red, green, blue);
    alpha_ = FromFraction(alpha);
}

} // namespace ZYL
