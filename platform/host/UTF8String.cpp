/*
 * Implements the byte string's editing and its conversions to and from UTF-16, which are delegated
 * to UTF16String. The edits work on bytes and do not look for character boundaries.
 */
#include "platform/host/UTF8String.h"

#include "platform/host/UTF16String.h"

#include <ostream>

namespace ZYL
{

UTF8String::UTF8String(const char* bytes) : bytes_(bytes ? bytes : "") {}

UTF8String::UTF8String(const UTF16String& text) : bytes_(text.ToUTF8()) {}

UTF16String UTF8String::ToUTF16() const
{
    return UTF16String(*this);
}

UTF8String& UTF8String::Insert(size_t pos, const UTF8String& text)
{
    // Clamped because std::string::insert throws std::out_of_range for a position beyond the size.
    if (pos > bytes_.size())
        pos = bytes_.size();
    bytes_.insert(pos, text.bytes_);
    return *this;
}

UTF8String& UTF8String::Append(const UTF8String& text)
{
    bytes_ += text.bytes_;
    return *this;
}

UTF8String operator+(const UTF8String& a, const UTF8String& b)
{
    UTF8String result(a);
    result.Append(b);
    return result;
}

std::ostream& operator<<(std::ostream& out, const UTF8String& text)
{
    return out << text.str();
}

} // namespace ZYL
