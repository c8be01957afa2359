#include "platform/jtk/JtkString.h"

#include "platform/jtk/JtkMemory.h"

#include <cstring>

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
        return;
    }
    if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        return;
    }
    if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        return;
    }
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Decodes one code point starting at s[i], advancing i past it. Overlong forms, surrogates and
// truncated sequences give U+FFFD and consume only the bytes that belonged to the bad sequence.
char32_t decodeUtf8(const unsigned char* s, size_t n, size_t& i)
{
    const unsigned char b = s[i++];
    if (b < 0x80)
        return b;
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = b & 0x1F;
        min = 0x80;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = b & 0x0F;
        min = 0x800;
    }
    else if ((b & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = b & 0x07;
        min = 0x10000;
    }
    else
        return kReplacement;
    for (int k = 0; k < extra; ++k)
    {
        if (i >= n || (s[i] & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (s[i++] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

std::string utf8FromUtf16(const char16_t* s, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF)
        {
            if (i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            {
                const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                appendUtf8(out, cp);
                ++i;
                continue;
            }
            appendUtf8(out, kReplacement);
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
        {
            appendUtf8(out, kReplacement);
            continue;
        }
        appendUtf8(out, u);
    }
    return out;
}

std::string wellFormedUtf8(const char* bytes, size_t n)
{
    std::string out;
    out.reserve(n);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < n)
        appendUtf8(out, decodeUtf8(s, n, i));
    return out;
}

} // namespace

JtkString::JtkString(const char* utf8)
{
    if (utf8 != nullptr)
        m_utf8 = wellFormedUtf8(utf8, std::strlen(utf8));
}

JtkString::JtkString(const char16_t* utf16)
{
    if (utf16 == nullptr)
        return;
    size_t n = 0;
    while (utf16[n] != 0)
        ++n;
    m_utf8 = utf8FromUtf16(utf16, n);
}

JtkString::JtkString(const std::u16string& utf16)
    : m_utf8(utf8FromUtf16(utf16.data(), utf16.size()))
{
}

JtkString JtkString::fromUtf8(const std::string& utf8)
{
    JtkString s;
    s.m_utf8 = wellFormedUtf8(utf8.data(), utf8.size());
    return s;
}

std::u32string JtkString::codePoints() const
{
    std::u32string out;
    const auto* s = reinterpret_cast<const unsigned char*>(m_utf8.data());
    size_t i = 0;
    while (i < m_utf8.size())
        out += decodeUtf8(s, m_utf8.size(), i);
    return out;
}

JtkString JtkString::fromCodePoints(const std::u32string& points)
{
    JtkString s;
    for (char32_t cp : points)
        appendUtf8(s.m_utf8, cp);
    return s;
}

int JtkString::length() const
{
    return static_cast<int>(codePoints().size());
}

int JtkString::find(char16_t ch) const
{
    const std::u32string points = codePoints();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (points[i] == ch)
            return static_cast<int>(i);
    }
    return -1;
}

std::u16string JtkString::utf16() const
{
    std::u16string out;
    for (char32_t cp : codePoints())
    {
        if (cp < 0x10000)
        {
            out += static_cast<char16_t>(cp);
            continue;
        }
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    return out;
}

int JtkString::getString(char*& buffer, int& length) const
{
    buffer = static_cast<char*>(JtkMemory::allocate(m_utf8.size() + 1));
    std::memcpy(buffer, m_utf8.c_str(), m_utf8.size() + 1);
    length = static_cast<int>(m_utf8.size());
    return 1;
}
