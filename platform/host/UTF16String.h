// UTF16String: the host's text type for labels and file names.
//
// It owns a sequence of UTF-16 code units. Conversion to and from UTF-8 is lossless for
// well-formed text; malformed input (a stray or truncated UTF-8 sequence, an overlong form,
// an encoded surrogate, an unpaired UTF-16 surrogate) becomes U+FFFD and never reads past
// the end of what it was given.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace ZYL
{

class UTF8String;

class UTF16String
{
public:
    UTF16String() = default;
    // A null pointer gives the empty string.
    UTF16String(const char16_t* text);
    UTF16String(const std::u16string& text) : units_(text) {}
    UTF16String(std::u16string&& text) : units_(std::move(text)) {}
    // From UTF-8 bytes (a literal such as "LineStrip_Polyline"); null gives the empty string.
    UTF16String(const char* utf8);
    explicit UTF16String(const UTF8String& text);
    explicit UTF16String(const std::string& utf8);

    bool IsEmpty() const { return units_.empty(); }
    // Length in UTF-16 code units.
    size_t Length() const { return units_.size(); }
    const char16_t* c_str() const { return units_.c_str(); }
    const std::u16string& str() const { return units_; }

    // UTF-8 forms of the text.
    std::string ToUTF8() const;
    UTF8String ToUTF8String() const;

    UTF16String& Append(const UTF16String& text);
    UTF16String& operator+=(const UTF16String& text) { return Append(text); }

    friend bool operator==(const UTF16String& a, const UTF16String& b)
    {
        return a.units_ == b.units_;
    }
    friend bool operator!=(const UTF16String& a, const UTF16String& b) { return !(a == b); }
    // Code-unit order.
    friend bool operator<(const UTF16String& a, const UTF16String& b)
    {
        return a.units_ < b.units_;
    }

    // The conversions themselves, for callers that hold raw buffers.
    static std::u16string FromUTF8(const char* bytes, size_t size);
    static std::string ToUTF8(const char16_t* units, size_t count);

private:
    std::u16string units_;
};

UTF16String operator+(const UTF16String& a, const UTF16String& b);
// Prints the UTF-8 form.
std::ostream& operator<<(std::ostream& out, const UTF16String& text);

} // namespace ZYL
