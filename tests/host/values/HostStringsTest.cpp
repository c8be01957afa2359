// UTF-8 and UTF-16 host strings: conversion of every code point, malformed input, order.
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ZYL
{
namespace
{

// Converts with the C library's iconv, an implementation independent of ours.
std::string IconvConvert(const char* to, const char* from, const std::string& input)
{
    // iconv_open takes the target encoding first. Failure is reported to the caller as an empty
    // string, here and below.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    // Twice the input is ample for the conversions from UTF-32 used here: four bytes in give at
    // most four bytes out in UTF-8 or UTF-16.
    std::string output(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = &output[0];
    size_t outLeft = output.size();
    // iconv advances both pointers and lowers both counters, so afterwards inLeft is the unread
    // input and outLeft the unused output.
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return std::string();
    output.resize(output.size() - outLeft);
    return output;
}

// Joins byte pairs, low byte first: 0x3D 0xD8 gives 0xD83D. The casts to unsigned char stop bytes
// from 0x80 up from being sign-extended into the high half. An odd last byte is dropped.
std::u16string FromLittleEndianBytes(const std::string& bytes)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}

// Decodes exactly size bytes held in a buffer of that size, so that a read past the end is
// caught by the address sanitizer.
std::u16string DecodeExact(const std::string& bytes)
{
    // Empty input still gets a one-byte buffer, so the pointer is real while the size passed on is
    // 0.
    std::unique_ptr<char[]> buffer(new char[bytes.size() ? bytes.size() : 1]);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return UTF16String::FromUTF8(buffer.get(), bytes.size());
}

// The UTF-16 counterpart of DecodeExact: the heap buffer ends right after the last unit, so
// looking for a low surrogate beyond it is an overrun.
std::string EncodeExact(const std::u16string& units)
{
    std::unique_ptr<char16_t[]> buffer(new char16_t[units.size() ? units.size() : 1]);
    std::memcpy(buffer.get(), units.data(), units.size() * sizeof(char16_t));
    return UTF16String::ToUTF8(buffer.get(), units.size());
}

TEST(HostStrings, EveryScalarValueConvertsBothWaysLikeIconv)
{
    // Holds the code points 1 to 0x10FFFF without the 2048 surrogates, which are not characters of
    // their own: 1,112,063 characters in one text.
    std::string utf32;
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp)
    {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        // Writes the code point low byte first to match UTF-32LE: 0x20AC becomes AC 20 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            utf32 += static_cast<char>((cp >> shift) & 0xFF);
    }
    const std::string utf8 = IconvConvert("UTF-8", "UTF-32LE", utf32);
    const std::u16string utf16 = FromLittleEndianBytes(IconvConvert("UTF-16LE", "UTF-32LE", utf32));
    // An empty result means that iconv failed, and comparing against it would say nothing about
    // our conversion.
    ASSERT_FALSE(utf8.empty());
    ASSERT_FALSE(utf16.empty());

    const std::u16string decoded = DecodeExact(utf8);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of several megabytes.
    EXPECT_TRUE(decoded == utf16) << "UTF-8 to UTF-16 differs from iconv";
    const std::string encoded = EncodeExact(utf16);
    EXPECT_TRUE(encoded == utf8) << "UTF-16 to UTF-8 differs from iconv";
}

TEST(HostStrings, SurrogatePairsAndMultiByteForms)
{
    const UTF8String text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // a, e-acute, euro, U+1F600
    const UTF16String wide(text);
    // U+1F600 needs a pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D and
    // lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(wide.str(), (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(UTF8String(wide), text);
    EXPECT_EQ(wide.ToUTF8String().str(), text.str());
    EXPECT_EQ(UTF16String(text.str()), wide);
    EXPECT_EQ(wide.ToUTF8(), text.str());
}

struct MalformedCase
{
    const char* name;
    std::string bytes;
    std::u16string expected;
};

TEST(HostStrings, MalformedUTF8BecomesReplacementCharacters)
{
    const char16_t R = 0xFFFD;
    // A sequence that starts well and then breaks off gives one replacement for the part read: E2
    // 82 gives one. Where the second byte is already impossible after the lead, each byte is
    // replaced by itself: E0 must be followed by A0 to BF, so E0 80 AF gives three.
    const MalformedCase cases[] = {
        {"stray continuation", "\x80", {R}},
        {"invalid lead byte", "x\xFFy", {u'x', R, u'y'}},
        {"overlong two-byte slash", "\xC0\xAF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"truncated at end", "a\xE2\x82", {u'a', R}},
        {"truncated four-byte at end", "\xF0\x9F\x98", {R}},
        {"lead byte alone at end", "a\xC3", {u'a', R}},
        {"broken sequence resumes",
         "\xE2\x82"
         "A",
         {R, u'A'}},
        {"lead followed by lead", "\xC3\xC3\xA9", {R, 0x00E9}},
    };
    for (const MalformedCase& c : cases)
        EXPECT_TRUE(DecodeExact(c.bytes) == c.expected) << c.name;
}

TEST(HostStrings, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // This is U+FFFD in UTF-8.
    const std::string R = "\xEF\xBF\xBD";
    EXPECT_EQ(EncodeExact({0xD800}), R);             // high surrogate at the very end
    EXPECT_EQ(EncodeExact({0xDC00, u'a'}), R + "a"); // lone low surrogate
    // The first high surrogate has no low one after it and is replaced alone. The second must
    // still pair with 0xDC00, giving U+10000.
    EXPECT_EQ(EncodeExact({0xD800, 0xD800, 0xDC00}), R + "\xF0\x90\x80\x80");
    EXPECT_EQ(EncodeExact({0xD83D, u'b'}), R + "b"); // high surrogate, then no low
}

TEST(HostStrings, NullAndEmptyInput)
{
    // The casts pick the constructor, since a bare nullptr would fit more than one pointer type.
    EXPECT_TRUE(UTF8String(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(UTF16String(static_cast<const char16_t*>(nullptr)).IsEmpty());
    EXPECT_TRUE(UTF16String(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(UTF16String(UTF8String("")).IsEmpty());
    // A null pointer gives an empty result even when the length claims five units.
    EXPECT_TRUE(UTF16String::FromUTF8(nullptr, 5).empty());
    EXPECT_TRUE(UTF16String::ToUTF8(nullptr, 5).empty());
}

TEST(HostStrings, OrderIsByUnsignedBytes)
{
    // A signed comparison would put the non-ASCII byte 0xC3 before 'z'.
    EXPECT_LT(UTF8String("z"), UTF8String("\xC3\xA9"));
    EXPECT_LT(UTF8String("a"), UTF8String("ab"));
    EXPECT_LT(UTF8String(""), UTF8String("a"));
    EXPECT_FALSE(UTF8String("b") < UTF8String("b"));
    // Bytes, not characters: embedded zeros count.
    EXPECT_LT(UTF8String("a", 1), UTF8String(std::string("a\0", 2)));
}

TEST(HostStrings, InsertAndConcatenate)
{
    UTF8String id("42");
    id.Insert(0, "jt_obj_");
    EXPECT_EQ(id, UTF8String("jt_obj_42"));
    // A position past the end appends: 100 is beyond the nine bytes present.
    id.Insert(100, "!");
    EXPECT_EQ(id, UTF8String("jt_obj_42!"));
    id.Insert(3, "-");
    EXPECT_EQ(id, UTF8String("jt_-obj_42!"));

    EXPECT_EQ(UTF8String("LOD:") + UTF8String("3"), UTF8String("LOD:3"));
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "e"
    // would become part of \x9F.
    EXPECT_EQ(UTF16String("JT_") + UTF16String(UTF8String("Stra\xC3\x9F"
                                                          "e")),
              UTF16String(u"JT_Stra\u00DFe"));
    EXPECT_EQ(UTF16String("Translation Date"), UTF16String(u"Translation Date"));
    EXPECT_NE(UTF16String("Translation Date"), UTF16String(u"Translation date"));
}

} // namespace
} // namespace ZYL
