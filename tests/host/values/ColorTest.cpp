// Colour components: integer clamping, fraction rounding, fractions read back.
#include "platform/host/Color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZYL
{
namespace
{

TEST(Color, FractionsRoundToNearestComponentAndClamp)
{
    // component is what the fraction should store, near fraction * 255: 0.498 gives 126.99, so
    // 127.
    struct Case
    {
        double fraction;
        int component;
    };
    const Case cases[] = {
        {0.0, 0},     {1.0, 255},       {0.5, 128}, // 127.5 rounds up
        {0.498, 127}, {1.0 / 255.0, 1}, {1.2, 255}, {-0.1, 0}, {std::nan(""), 0},
    };
    for (const Case& c : cases)
    {
        Color color;
        // One fraction goes into the four channels together, so a channel that rounds or clamps
        // differently fails by itself.
        color.SetFractionalRGBA(c.fraction, c.fraction, c.fraction, c.fraction);
        EXPECT_EQ(color.Red(), c.component) << c.fraction;
        EXPECT_EQ(color.Green(), c.component) << c.fraction;
        EXPECT_EQ(color.Blue(), c.component) << c.fraction;
        EXPECT_EQ(color.Alpha(), c.component) << c.fraction;
    }
}

TEST(Color, ComponentsAndFractions)
{
    const Color fresh;
    EXPECT_EQ(fresh, Color(0, 0, 0, 255));

    Color c(300, -5, 51);
    EXPECT_EQ(c.Red(), 255);
    EXPECT_EQ(c.Green(), 0);
    EXPECT_EQ(c.Blue(), 51);
    EXPECT_EQ(c.Alpha(), 255);
    // The stored 51 is read back as 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(c.FractionBlue(), 0.2);
    EXPECT_DOUBLE_EQ(c.FractionAlpha(), 1.0);

    // The RGB setter keeps alpha.
    c.SetRGBA(1, 2, 3, 4);
    // Alpha was just set to 4 instead of the default 255, so a setter that made the colour opaque
    // again would fail here.
    c.SetFractionalRGB(0.0, 0.2, 1.0);
    EXPECT_EQ(c, Color(0, 51, 255, 4));
}

} // namespace
} // namespace ZYL
