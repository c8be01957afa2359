/*
 * Checks how a PMI style takes values from a host render style, fills gaps from another style and
 * reports what is unset. Read copies a style into a Seen, so the tests can compare plain numbers,
 * with -1 for a getter that returned false.
 */
#include "appearance/JTUtilPMIStyle.h"

#include "platform/host/memory/MemoryRenderStyle.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

// What a style holds, read through its getters; -1 marks a value that is not set.
struct Seen
{
    double red = -1;
    double alpha = -1;
    double width = -1;
    int font = -1;
};

Seen Read(const JTUtilPMIStyle& style)
{
    Seen seen;
    double rgba[4] = {};
    if (style.Color(rgba))
    {
        seen.red = rgba[0];
        seen.alpha = rgba[3];
    }
    double width = 0;
    if (style.LineWidth(width))
        seen.width = width;
    // A placeholder only: it reaches seen.font when LineType returns true, so an unset font is not
    // mistaken for solid.
    IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontSolid;
    if (style.LineType(font))
        seen.font = font;
    return seen;
}

TEST(JTUtilPMIStyleTest, SetFromTakesTheDiffuseColourWidthAndFontThatTheStyleSpecifies)
{
    MemoryRenderStyle style("s");
    // White ambient makes a mix-up visible: if it were used as the colour, red would read 1
    // instead of -1.
    style.SetAmbientColor(Color(255, 255, 255)).SetCurveStyleWidth(0.25);

    JTUtilPMIStyle pmi;
    pmi.SetFrom(&style);
    Seen seen = Read(pmi);
    // Only the diffuse colour counts; the font was not specified.
    EXPECT_EQ(seen.red, -1);
    EXPECT_DOUBLE_EQ(seen.width, 0.25);
    EXPECT_EQ(seen.font, -1);

    // A host channel of 255 reads back as 1.0, and a colour given without opacity reads as alpha
    // 1.0.
    style.SetDiffuseColor(Color(255, 0, 0)).SetCurveStyleFont(IRenderStyle::eCurveFontSolid);
    pmi.SetFrom(&style);
    seen = Read(pmi);
    EXPECT_DOUBLE_EQ(seen.red, 1.0);
    EXPECT_DOUBLE_EQ(seen.alpha, 1.0);
    EXPECT_EQ(seen.font, IRenderStyle::eCurveFontSolid);

    // SetFrom starts from nothing: no style, or one without values, clears what was there.
    pmi.SetFrom(nullptr);
    EXPECT_EQ(Read(pmi).red, -1);
    // Filled again first, so that the -1 values below come from bare and not from the null call
    // before.
    pmi.SetFrom(&style);
    MemoryRenderStyle bare("bare");
    pmi.SetFrom(&bare);
    seen = Read(pmi);
    EXPECT_EQ(seen.red, -1);
    EXPECT_EQ(seen.width, -1);
    EXPECT_EQ(seen.font, -1);
}

TEST(JTUtilPMIStyleTest, UnsetGettersLeaveTheirArgumentsAlone)
{
    const JTUtilPMIStyle pmi;
    // Recognisable start values: a getter that wrote a zero before returning false would be
    // caught.
    double rgba[4] = {3, 3, 3, 3};
    double width = 3;
    IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontHidden;
    EXPECT_FALSE(pmi.Color(rgba));
    EXPECT_FALSE(pmi.LineWidth(width));
    EXPECT_FALSE(pmi.LineType(font));
    EXPECT_EQ(rgba[3], 3);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(font, IRenderStyle::eCurveFontHidden);
}

TEST(JTUtilPMIStyleTest, MergeFillsOnlyTheGaps)
{
    MemoryRenderStyle red("red");
    red.SetDiffuseColor(Color(255, 0, 0));
    MemoryRenderStyle blue("blue");
    blue.SetDiffuseColor(Color(0, 0, 255))
        .SetCurveStyleWidth(2)
        .SetCurveStyleFont(IRenderStyle::eCurveFontDashed);

    JTUtilPMIStyle mine;
    mine.SetFrom(&red);
    JTUtilPMIStyle other;
    other.SetFrom(&blue);
    // Both styles have a colour, so mine keeps red 1.0 although blue's is 0; width and font exist
    // only in other and are taken over.
    mine.Merge(other);
    const Seen seen = Read(mine);
    EXPECT_DOUBLE_EQ(seen.red, 1.0);
    EXPECT_DOUBLE_EQ(seen.width, 2);
    EXPECT_EQ(seen.font, IRenderStyle::eCurveFontDashed);

    mine.Clear();
    const Seen cleared = Read(mine);
    EXPECT_EQ(cleared.red, -1);
    EXPECT_EQ(cleared.width, -1);
    EXPECT_EQ(cleared.font, -1);
}

} // namespace
} // namespace ZYL
