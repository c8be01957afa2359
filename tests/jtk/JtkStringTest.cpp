#include "platform/jtk/JtkString.h"

#include "JtkTestFixture.h"

#include <cstring>

namespace
{

using JtkStringTest = JtkTest;

TEST_F(JtkStringTest, Utf8AndUtf16GiveTheSameTextForEveryPlane)
{
    // A, e-acute, euro sign, and G clef (a surrogate pair in UTF-16).
    const char* utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    const char16_t utf16[] = {u'A', 0x00E9, 0x20AC, 0xD834, 0xDD1E, 0};
    const JtkString a(utf8);
    const JtkString b(utf16);
    EXPECT_EQ(a, b);
    EXPECT_EQ(JtkString(std::u16string(utf16)), a);
    EXPECT_EQ(a.utf16(), std::u16string(utf16));
    EXPECT_EQ(a.length(), 4);
    EXPECT_EQ(a.find(0x20AC), 2);
}

TEST_F(JtkStringTest, MalformedInputBecomesReplacementCharacters)
{
    struct Case
    {
        const char* bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\x80z", u"a\uFFFDz"},   // stray continuation byte
        {"a\xE2\x82", u"a\uFFFD"}, // truncated at the end
        // A complete but invalid sequence counts as one bad character.
        {"\xC0\xAF", u"\uFFFD"},           // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},       // UTF-8 encoded surrogate
        {"\xF4\x90\x80\x80z", u"\uFFFDz"}, // above U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(JtkString(c.bytes).utf16(), c.expected) << c.bytes;

    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
    EXPECT_EQ(JtkString(lone).utf16(), u"x\uFFFDy\uFFFD");
}

TEST_F(JtkStringTest, NullAndEmptyAreEmpty)
{
    EXPECT_TRUE(JtkString(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_TRUE(JtkString(static_cast<const char16_t*>(nullptr)).isEmpty());
    EXPECT_TRUE(JtkString("").isEmpty());
    EXPECT_EQ(JtkString("abc").find(u'-'), -1);
    EXPECT_EQ(JtkString("a-b-").find(u'-'), 1);
}

TEST_F(JtkStringTest, GetStringHandsOutATrackedZeroTerminatedCopy)
{
    const JtkString s("h\xC3\xA9llo");
    char* buffer = nullptr;
    int length = -1;
    ASSERT_EQ(s.getString(buffer, length), 1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 6);
    EXPECT_STREQ(buffer, "h\xC3\xA9llo");
    EXPECT_TRUE(JtkTesting::isOutstanding(buffer));
    EXPECT_EQ(JtkEntityFactory::deleteMemory(buffer), 1);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);

    // The empty string still gives a buffer holding just the terminator.
    JtkString().getString(buffer, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '\0');
    JtkEntityFactory::deleteMemory(buffer);
}

} // namespace
