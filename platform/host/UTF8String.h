// UTF8String: the host's text type for ids and file paths.
//
// It owns a byte string that is meant to hold UTF-8. The bytes are kept exactly as given
// (nothing is validated on construction), so a string built from a toolkit buffer gives the
// same bytes back. Order and equality are by bytes, taken as unsigned, which is what the
// id-keyed tables of the host rely on.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace ZYL
{

class UTF16String;

class UTF8String
{
public:
    UTF8String() = default;
    // A null pointer gives the empty string.
    UTF8String(const char* bytes);
    UTF8String(const char* bytes, size_t size) : bytes_(bytes ? std::string(bytes, size) : "") {}
    UTF8String(const std::string& bytes) : bytes_(bytes) {}
    UTF8String(std::string&& bytes) : bytes_(std::move(bytes)) {}
    // Converts from UTF-16; an unpaired surrogate becomes U+FFFD.
    explicit UTF8String(const UTF16String& text);

    bool IsEmpty() const { return bytes_.empty(); }
    // Length in bytes.
    size_t Length() const { return bytes_.size(); }
    // The raw bytes, zero-terminated.
    const char* c_str() const { return bytes_.c_str(); }
    const std::string& str() const { return bytes_; }
    UTF16String ToUTF16() const;

    // Inserts text before byte position pos; a position past the end appends.
    UTF8String& Insert(size_t pos, const UTF8String& text);
    UTF8String& Append(const UTF8String& text);
    UTF8String& operator+=(const UTF8String& text) { return Append(text); }
    void Clear() { bytes_.clear(); }

    friend bool operator==(const UTF8String& a, const UTF8String& b)
    {
        return a.bytes_ == b.bytes_;
    }
    friend bool operator!=(const UTF8String& a, const UTF8String& b) { return !(a == b); }
    // Byte order (bytes compared as unsigned values).
    friend bool operator<(const UTF8String& a, const UTF8String& b)
    {
        return a.bytes_.compare(b.bytes_) < 0;
    }

private:
    std::string bytes_;
};

UTF8String operator+(const UTF8String& a, const UTF8String& b);
std::ostream& operator<<(std::ostream& out, const UTF8String& text);

} // namespace ZYL

template <> struct std::hash<ZYL::UTF8String>
{
    size_t operator()(const ZYL::UTF8String& s) const noexcept
    {
        return std::hash<std::string>()(s.str());
    }
};
