/*
 * Checks how typed custom properties and file properties report values that may be absent. A query
 * returns a status and leaves its output alone when the value is not specified, so the tests
 * preload outputs and look at them again after a refusal. FileProperties also follows the shared
 * HostSwitchboard, which can hide a value that was set.
 */
#include "platform/host/FileProperties.h"
#include "platform/host/HostSwitchboard.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(CustomPropertyTest, OnlyTheOverloadOfItsTypeAnswersAndWrites)
{
    std::tm date{};
    date.tm_year = 120; // 2020
    date.tm_mon = 2;    // March
    date.tm_mday = 5;
    // The order must match the enum values, because the loop casts the index to
    // CustomPropertyTypeEnum and compares it with PropertyType.
    const CustomProperty properties[] = {
        CustomProperty::Text("Owner", "Ann"), CustomProperty::Integer("Count", 7),
        CustomProperty::Real("Ratio", 0.1), CustomProperty::Boolean("Checked", true),
        CustomProperty::Date("Released", date)};
    for (size_t type = 0; type < 5; ++type)
    {
        const CustomProperty& p = properties[type];
        EXPECT_EQ(p.PropertyType(), static_cast<CustomPropertyTypeEnum>(type));
        UTF16String name = "untouched";
        UTF16String text = "untouched";
        int integer = -1;
        double real = -1.0;
        bool flag = false;
        std::tm when{};
        // Each comparison counts as 0 or 1, so the sum is the number of overloads that answered.
        // For "Count" the int overload adds 1 and the other four add 0.
        const int answers = (p.Property(name, text) == eValueSpecified) +
                            (p.Property(name, integer) == eValueSpecified) +
                            (p.Property(name, real) == eValueSpecified) +
                            (p.Property(name, flag) == eValueSpecified) +
                            (p.Property(name, when) == eValueSpecified);
        EXPECT_EQ(answers, 1) << type;
        EXPECT_NE(name, UTF16String("untouched"));
    }
    UTF16String name;
    std::tm when{};
    ASSERT_EQ(properties[4].Property(name, when), eValueSpecified);
    EXPECT_EQ(name, UTF16String("Released"));
    EXPECT_EQ(when.tm_year, 120);
    EXPECT_EQ(when.tm_mon, 2);
    EXPECT_EQ(when.tm_mday, 5);

    UTF16String text = "kept";
    // The value 9 lies outside the types 0 to 4 used above; the text overload refuses it and
    // leaves text as it was.
    EXPECT_EQ(
        CustomProperty::OfType(static_cast<CustomPropertyTypeEnum>(9), "Odd").Property(name, text),
        eValueNotSpecified);
    EXPECT_EQ(text, UTF16String("kept"));
}

TEST(FilePropertiesTest, AnswersWhatWasSetAndLetsTheSwitchboardHideIt)
{
    HostSwitchboard::Reset();
    FileProperties properties("part-1");
    properties.SetAuthor("Ann")
        .SetCADSource("Modeller")
        .AddCustomProperty(CustomProperty::Integer("Revision", 3));

    UTF16String author;
    UTF16String title = "none";
    EXPECT_EQ(properties.Author(author), eValueSpecified);
    EXPECT_EQ(author, UTF16String("Ann"));
    EXPECT_EQ(properties.Title(title), eValueNotSpecified);
    EXPECT_EQ(title, UTF16String("none"));
    CustomProperty custom;
    EXPECT_EQ(properties.CustomPropertyCount(), 1u);
    EXPECT_EQ(properties.CustomPropertyAt(0, custom), eValueSpecified);
    EXPECT_EQ(custom.PropertyType(), eCustomPropertyInteger);
    // With one property stored, index 1 is already past the end and is refused through the status.
    EXPECT_EQ(properties.CustomPropertyAt(1, custom), eValueNotSpecified);

    HostSwitchboard::ForceNotSpecified("FileProperties::Author", "part-1");
    HostSwitchboard::ForceNotSpecified("FileProperties::CustomPropertyAt", "", 0);
    author = "kept";
    EXPECT_EQ(properties.Author(author), eValueNotSpecified);
    EXPECT_EQ(author, UTF16String("kept"));
    EXPECT_EQ(properties.CustomPropertyAt(0, custom), eValueNotSpecified);
    // The rule on Author names the id "part-1", so an object with another id still gives its
    // author.
    EXPECT_EQ(FileProperties("other").SetAuthor("Bob").Author(author), eValueSpecified);
    HostSwitchboard::Reset();
    // Forcing hides the value without erasing it: after the reset the stored author can be read
    // again.
    EXPECT_EQ(properties.Author(author), eValueSpecified);
}

} // namespace
} // namespace ZYL
