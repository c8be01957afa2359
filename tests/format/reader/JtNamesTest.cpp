// Names and units as JT files write them.
#include "platform/jtk/format/JtNames.h"

#include <gtest/gtest.h>

namespace
{

TEST(JtNames, NameFromTheJtNameText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Crank Case.part;2375;444:", "Crank Case"},
        {"fishing_reel.asm;-1;0:", "fishing_reel"},
        {"Solid 0.PART;0;0:", "Solid 0"},
        {"drawing.jt;1;2:", "drawing.jt"}, // only .part and .asm are the format's extensions
        {"plain name", "plain name"},
        {"a;b;c:", "a;b;c:"}, // not numbers: not the name form
        {";1;2:", ""},
        {":", ":"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(jt::NameFromJtName(text), name) << text;
}

TEST(JtNames, UnitsFromTheUnitsText)
{
    const std::pair<const char*, int> cases[] = {
        {"Millimeters", 2}, {"millimeters", 2}, {"INCHES", 8},   {"Meters", 5}, {"Micrometers", 1},
        {"Miles", 11},      {"Unknown", 0},     {"furlongs", 0}, {"", 0},
    };
    for (const auto& [text, units] : cases)
        EXPECT_EQ(jt::UnitsFromJtText(text), units) << text;
}

} // namespace
