// JtkString: the toolkit's text value.
//
// Holds its text as UTF-8. It is built from UTF-8 bytes or from UTF-16 text; malformed input
// (a stray continuation byte, a truncated sequence, an unpaired surrogate) becomes U+FFFD, never
// a read past the end. Raw access goes through getString, which hands out a toolkit buffer that
// the caller releases with JtkEntityFactory::deleteMemory.
#pragma once

#include <string>

class JtkString
{
public:
    JtkString() = default;
    // From zero-terminated UTF-8 bytes; null gives the empty string.
    JtkString(const char* utf8);
    // From zero-terminated UTF-16; null gives the empty string.
    JtkString(const char16_t* utf16);
    JtkString(const std::u16string& utf16);

    static JtkString fromUtf8(const std::string& utf8);

    bool isEmpty() const { return m_utf8.empty(); }
    // Number of characters (code points).
    int length() const;

    // Position (in characters) of the first occurrence of ch, or -1 when it does not occur.
    int find(char16_t ch) const;

    // Hands out a new zero-terminated copy of the UTF-8 bytes and its length in bytes (without
    // the terminator). The buffer belongs to the caller, who releases it with
    // JtkEntityFactory::deleteMemory. Returns 1.
    int getString(char*& buffer, int& length) const;

    const std::string& utf8() const { return m_utf8; }
    std::u16string utf16() const;
    // The text as code points.
    std::u32string codePoints() const;
    static JtkString fromCodePoints(const std::u32string& points);

    bool operator==(const JtkString& other) const { return m_utf8 == other.m_utf8; }
    bool operator!=(const JtkString& other) const { return m_utf8 != other.m_utf8; }
    bool operator<(const JtkString& other) const { return m_utf8 < other.m_utf8; }

private:
    std::string m_utf8; // always well-formed UTF-8
};
