/*
 * Turns numbers into text with printf formats, parses unsigned numbers and cuts file names out of
 * paths. Formatting takes two steps: Checked scans the caller's format and swaps in a default if
 * it does not fit, then Format hands the result to snprintf. The scan must come first, because
 * snprintf relies on the format to describe its argument correctly. Parsing works digit by digit
 * and stores its result at the very end.
 */
#include "platform/host/StringUtil.h"

#include "platform/host/AssertOption.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace ZYL
{
namespace
{

// The C type passed to snprintf, which decides the length modifier and conversion letters
// IsSafeFormat accepts.
enum class Argument
{
    UnsignedLong,
    Int,
    Double,
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips up to three digits; answers false when there are more.
bool SkipNumber(const char*& p)
{
    // The limit bounds the size of the output: 999 passes, 1000 is refused. No digits at all is
    // also fine, since width and precision are optional.
    int digits = 0;
    while (IsDigit(*p))
    {
        ++p;
        if (++digits > 3)
            return false;
    }
    return true;
}

// Checks that format holds exactly one conversion, and that it fits the argument.
bool IsSafeFormat(const char* format, Argument argument)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        // The loop's own increment then steps over the second percent sign.
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        if (!SkipNumber(p))
            return false;
        if (*p == '.')
        {
            ++p;
            if (!SkipNumber(p))
                return false;
        }
        const char* conversion = nullptr;
        switch (argument)
        {
        // The 'l' is mandatory here: "%u" would make snprintf read an unsigned int where an
        // unsigned long was passed.
        case Argument::UnsignedLong:
            if (*p != 'l')
                return false;
            ++p;
            conversion = "uxXo";
            break;
        case Argument::Int:
            conversion = "di";
            break;
        case Argument::Double:
            conversion = "fFeEgGaA";
            break;
        }
        // strchr also finds the terminating zero, so the end of the text needs its own test.
        // Stopping here also keeps the loop from stepping past the terminator. A '*' width fails
        // here too; it would consume an extra argument.
        if (*p == '\0' || !std::strchr(conversion, *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

template <typename T> UTF8String Format(const char* format, T value)
{
    char small[64];
    // The format was checked to take exactly one argument of type T.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int needed = std::snprintf(small, sizeof small, format, value);
    if (needed < 0)
        return UTF8String();
    // snprintf returns the length without the terminator, so 63 characters still fit in small,
    // while 64 need the second pass.
    if (static_cast<size_t>(needed) < sizeof small)
        return UTF8String(small, static_cast<size_t>(needed));
    // The extra byte takes the terminator that snprintf writes; the resize below drops it again.
    std::string large(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(&large[0], large.size(), format, value);
#pragma GCC diagnostic pop
    large.resize(static_cast<size_t>(needed));
    return UTF8String(std::move(large));
}

// The fallback is returned unchecked, so it must itself match the argument type.
const char* Checked(const char* format, Argument argument, const char* fallback)
{
    if (IsSafeFormat(format, argument))
        return format;
    AssertOption::IsAssertEnabled();
    return fallback;
}

int DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above the largest base, 36, so the parse loop stops at such a character whatever the base.
    return 99;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

UTF8String StringUtil::FromUnsignedlong(unsigned long value, const char* format)
{
    return Format(Checked(format, Argument::UnsignedLong, "%lu"), value);
}

UTF8String StringUtil::FromInt(int value, const char* format)
{
    return Format(Checked(format, Argument::Int, "%d"), value);
}

UTF8String StringUtil::FromDouble(double value, const char* format)
{
    return Format(Checked(format, Argument::Double, "%g"), value);
}

bool StringUtil::ToUnsignedlong(const char* text, unsigned long& value, int base)
{
    // Cleared first so that each failing return below leaves 0 behind.
    value = 0;
    if (base != 0 && (base < 2 || base > 36))
    {
        AssertOption::IsAssertEnabled();
        return false;
    }
    if (!text)
        return false;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    if (*p == '+')
        ++p;
    // The prefix counts when a hex digit follows. "0x1F" skips two characters and parses 1F; "0xg"
    // keeps its 0 as a digit, stops at the x and fails.
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
    if ((base == 16 || base == 0) && hexPrefix)
    {
        p += 2;
        base = 16;
    }
    else if (base == 0)
    {
        // The leading 0 stays in the text as an octal digit, so a plain "0" still has one digit
        // and parses as 0.
        base = p[0] == '0' ? 8 : 10;
    }

    unsigned long result = 0;
    int digits = 0;
    for (; *p; ++p, ++digits)
    {
        const int digit = DigitValue(*p);
        if (digit >= base)
            break;
        const unsigned long b = static_cast<unsigned long>(base);
        // Tests for overflow before multiplying. With a 32-bit limit of 4294967295 and base 10, a
        // result of 429496729 may take the digit 5 but not 6, since (4294967295 - 6) / 10 is
        // 429496728.
        if (result > (ULONG_MAX - static_cast<unsigned long>(digit)) / b)
            return false;
        result = result * b + static_cast<unsigned long>(digit);
    }
    while (IsBlank(*p))
        ++p;
    // Requires at least one digit and nothing but blanks after the digits, so "12 " passes while
    // "12 3" and "-1" fail.
    if (digits == 0 || *p != '\0')
        return false;
    value = result;
    return true;
}

UTF16String StringUtil::ExtractFileNameNoExtension(const UTF16String& path)
{
    const std::u16string& text = path.str();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (IsSeparator(text[i]))
            start = i + 1;
    std::u16string name = text.substr(start);
    if (name == u"." || name == u"..")
        return UTF16String();
    // The last dot decides: "a/b.tar.gz" becomes "b.tar". The directories are already gone, so a
    // dot in a directory name has no effect.
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    return UTF16String(std::move(name));
}

} // namespace ZYL
