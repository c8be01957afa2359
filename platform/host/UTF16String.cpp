/*
 * Converts text between UTF-8 and UTF-16 one code point at a time and builds the string class on
 * top of that. Going to UTF-16, DecodeOne reads a code point and FromUTF8 writes it as one unit or
 * a surrogate pair. Going back, ToUTF8 joins pairs and AppendUTF8 writes the bytes. Malformed
 * input does not stop a conversion; a replacement character is written and the loop goes on.
 */
#include "platform/host/UTF16String.h"

#include "platform/host/UTF8String.h"

#include <cstdint>
#include <ostream>

namespace ZYL
{
namespace
{

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point at data[pos], never reading at or beyond size. Follows the
// "maximal subpart" practice: a sequence broken off early gives one U+FFFD for the bytes
// that were valid so far, and decoding resumes at the byte that broke it.
char32_t DecodeOne(const unsigned char* data, size_t size, size_t& pos)
{
    // The lead byte is consumed even when it is invalid, so each call advances and the caller's
    // loop ends.
    const unsigned char lead = data[pos++];
    if (lead < 0x80)
        return lead;

    size_t trailing = 0;
    char32_t cp = 0;
    // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
    unsigned char low = 0x80;
    // These limits apply to the second byte alone. For E0 80 80 the low limit is A0, so 80 is
    // refused; the two remaining bytes are then decoded as invalid leads, giving three
    // replacements in all.
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        trailing = 1;
        cp = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        trailing = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        trailing = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    }
    else
    {
        // Reached by a stray continuation byte and by C0, C1 and F5 to FF, which start no valid
        // sequence.
        return kReplacement;
    }

    for (size_t i = 0; i < trailing; ++i)
    {
        if (pos >= size)
            return kReplacement;
        const unsigned char byte = data[pos];
        const bool inRange = i == 0 ? (byte >= low && byte <= high) : IsContinuation(byte);
        if (!inRange)
            return kReplacement;
        // Each byte adds six bits. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (byte & 0x3F);
        // Moves on after the byte is accepted, so a byte that breaks the sequence is decoded
        // afresh as the next lead.
        ++pos;
    }
    return cp;
}

// Writes the shortest form for cp, so U+20AC gives E2 82 AC. It does not check for surrogates;
// ToUTF8 has to replace unpaired ones before calling.
void AppendUTF8(std::string& out, char32_t cp)
{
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

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string UTF16String::FromUTF8(const char* bytes, size_t size)
{
    std::u16string out;
    if (!bytes)
        return out;
    // Enough for the whole result: one to three bytes give at most one unit per byte, and four
    // bytes give two units.
    out.reserve(size);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    size_t pos = 0;
    while (pos < size)
    {
        const char32_t cp = DecodeOne(data, size, pos);
        if (cp < 0x10000)
        {
            out += static_cast<char16_t>(cp);
            continue;
        }
        // Splits the 20 bits left after the offset into two halves of ten. U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        const char32_t v = cp - 0x10000;
        out += static_cast<char16_t>(0xD800 + (v >> 10));
        out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    }
    return out;
}

std::string UTF16String::ToUTF8(const char16_t* units, size_t count)
{
    std::string out;
    if (!units)
        return out;
    // A lower bound, as non-ASCII text takes more bytes than units; the string grows when needed.
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const char16_t unit = units[i];
        // The index test comes before the read of the next unit, so a high surrogate at the end
        // counts as unpaired.
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1]))
        {
            const char32_t cp =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            AppendUTF8(out, cp);
            // Skips the low surrogate, which would otherwise be replaced as unpaired on the next
            // pass.
            ++i;
            continue;
        }
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        {
            AppendUTF8(out, kReplacement);
            continue;
        }
        AppendUTF8(out, unit);
    }
    return out;
}

UTF16String::UTF16String(const char16_t* text) : units_(text ? text : u"") {}

// The length is taken up to the first zero byte, whereas the two constructors below pass a stored
// size and so keep embedded zeros.
UTF16String::UTF16String(const char* utf8)
    : units_(utf8 ? FromUTF8(utf8, std::char_traits<char>::length(utf8)) : std::u16string())
{
}

UTF16String::UTF16String(const UTF8String& text) : units_(FromUTF8(text.c_str(), text.Length())) {}

UTF16String::UTF16String(const std::string& utf8) : units_(FromUTF8(utf8.data(), utf8.size())) {}

std::string UTF16String::ToUTF8() const
{
    return ToUTF8(units_.data(), units_.size());
}

UTF8String UTF16String::ToUTF8String() const
{
    return UTF8String(ToUTF8());
}

UTF16String& UTF16String::Append(const UTF16String& text)
{
    units_ += text.units_;
    return *this;
}

UTF16String operator+(const UTF16String& a, const UTF16String& b)
{
    UTF16String result(a);
    result.Append(b);
    return result;
}

std::ostream& operator<<(std::ostream& out, const UTF16String& text)
{
    return out << text.ToUTF8();
}

} // namespace ZYL
