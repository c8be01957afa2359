/*
 * Checks bounded string copies into an 80-byte field and a length count with a limit. Field
 * surrounds the destination with marker bytes, so a write just outside it shows up in
 * GuardsIntact, and the same marker inside the field reveals a tail that was not zeroed. The
 * returned status tells a full copy from a cut or a bad argument.
 */
#include "platform/host/SafeString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace ZYL
{
namespace
{

// An 80-byte field with guard bytes on both sides, filled with a marker first.
struct Field
{
    // Two guards, 80 field bytes and two guards: the field covers indices 2 to 81.
    char bytes[84];
    Field() { std::fill(std::begin(bytes), std::end(bytes), '#'); }
    char* data() { return bytes + 2; }
    bool GuardsIntact() const
    {
        return bytes[0] == '#' && bytes[1] == '#' && bytes[82] == '#' && bytes[83] == '#';
    }
};

TEST(SafeStringTest, BoundedCopyCutsZeroTerminatesAndZeroFillsTheField)
{
    const std::string longPath(120, 'p');
    Field field;
    // The caller asks for at most 79 characters, so cutting the 120-character source still counts
    // as kOk. A limit of 90, as used in the next test, does not fit into 80 bytes and gives
    // kTruncated.
    EXPECT_EQ(SafeString::strncpy_sf(field.data(), 80, longPath.c_str(), 79), SafeString::kOk);
    EXPECT_EQ(std::string(field.data()), std::string(79, 'p'));
    EXPECT_EQ(field.data()[79], '\0');
    EXPECT_TRUE(field.GuardsIntact());

    Field shortText;
    EXPECT_EQ(SafeString::strncpy_sf(shortText.data(), 80, "JT_Texture", 79), SafeString::kOk);
    EXPECT_STREQ(shortText.data(), "JT_Texture");
    for (int i = 10; i < 80; ++i)
        EXPECT_EQ(shortText.data()[i], '\0') << i;
    EXPECT_TRUE(shortText.GuardsIntact());
}

TEST(SafeStringTest, ReportsCutsAndBadArgumentsWithoutWritingPastTheDestination)
{
    Field field;
    const std::string longText(100, 'x');
    EXPECT_EQ(SafeString::strcpy_sf(field.data(), 80, longText.c_str()), SafeString::kTruncated);
    EXPECT_EQ(std::string(field.data()), std::string(79, 'x'));
    EXPECT_EQ(SafeString::strncpy_sf(field.data(), 80, longText.c_str(), 90),
              SafeString::kTruncated);
    EXPECT_TRUE(field.GuardsIntact());

    // 79 characters and the closing zero fill the 80 bytes exactly, so this is the longest text
    // that is not cut.
    EXPECT_EQ(SafeString::strcpy_sf(field.data(), 80, std::string(79, 'y').c_str()),
              SafeString::kOk);
    EXPECT_EQ(SafeString::strcpy_sf(field.data(), 80, nullptr), SafeString::kInvalidArgument);
    EXPECT_STREQ(field.data(), "");
    EXPECT_EQ(SafeString::strcpy_sf(nullptr, 80, "a"), SafeString::kInvalidArgument);
    // A size of 0 leaves no room even for the closing zero.
    EXPECT_EQ(SafeString::strcpy_sf(field.data(), 0, "a"), SafeString::kInvalidArgument);
    EXPECT_TRUE(field.GuardsIntact());

    EXPECT_EQ(SafeString::strlen_sf("abc", 10), 3u);
    // The count stops at the limit, so a result of 4 with limit 4 can also mean a longer text.
    EXPECT_EQ(SafeString::strlen_sf("abcdef", 4), 4u);
    EXPECT_EQ(SafeString::strlen_sf(nullptr, 4), 0u);
}

} // namespace
} // namespace ZYL
