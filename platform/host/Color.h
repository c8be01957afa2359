// Color: an RGBA colour of the host, kept as integer components 0-255.
//
// Integer setters clamp to 0-255. Fractional setters take 0-1 values, round each to the
// nearest integer component and clamp; fractions read back as component / 255. A new
// colour is opaque black.
#pragma once

namespace ZYL
{

class Color
{
public:
    Color() = default;
    Color(int red, int green, int blue, int alpha = 255);

    int Red() const { return red_; }
    int Green() const { return green_; }
    int Blue() const { return blue_; }
    int Alpha() const { return alpha_; }

    void SetRGB(int red, int green, int blue);
    void SetRGBA(int red, int green, int blue, int alpha);
    // Alpha is left as it is.
    void SetFractionalRGB(double red, double green, double blue);
    void SetFractionalRGBA(double red, double green, double blue, double alpha);

    double FractionRed() const { return red_ / 255.0; }
    double FractionGreen() const { return green_ / 255.0; }
    double FractionBlue() const { return blue_ / 255.0; }
    double FractionAlpha() const { return alpha_ / 255.0; }

    friend bool operator==(const Color& a, const Color& b)
    {
        return a.red_ == b.red_ && a.green_ == b.green_ && a.blue_ == b.blue_ &&
               a.alpha_ == b.alpha_;
    }
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }

private:
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    int alpha_ = 255;
};

} // namespace ZYL
