#include "platform/jtk/format/FieldReader.h"

#include <algorithm>

namespace jt
{

bool FieldReader::fail(const std::string& msg)
{
    return failAt(bytes_.offset(), msg);
}

bool FieldReader::failAt(size_t offset, const std::string& msg)
{
    if (!error_.empty())
        return false;
    error_ = where_ + ", offset " + std::to_string(base_ + offset) + ": " + msg;
    return false;
}

bool FieldReader::runsPast(const char* field)
{
    return fail(std::string(field) + " runs past the end of the data");
}

template <typename T> T FieldReader::scalar(bool (ByteReader::*read)(T&), const char* field)
{
    T v = 0;
    if (!ok())
        return 0;
    if (!(bytes_.*read)(v))
    {
        runsPast(field);
        return 0;
    }
    return v;
}

uint8_t FieldReader::u8(const char* field)
{
    return scalar(&ByteReader::readU8, field);
}
int16_t FieldReader::i16(const char* field)
{
    return scalar(&ByteReader::readI16, field);
}
uint16_t FieldReader::u16(const char* field)
{
    return scalar(&ByteReader::readU16, field);
}
int32_t FieldReader::i32(const char* field)
{
    return scalar(&ByteReader::readI32, field);
}
uint32_t FieldReader::u32(const char* field)
{
    return scalar(&ByteReader::readU32, field);
}
uint64_t FieldReader::u64(const char* field)
{
    return scalar(&ByteReader::readU64, field);
}
float FieldReader::f32(const char* field)
{
    return scalar(&ByteReader::readF32, field);
}
double FieldReader::f64(const char* field)
{
    return scalar(&ByteReader::readF64, field);
}

Guid FieldReader::guid(const char* field)
{
    Guid g;
    if (ok() && !bytes_.readGuid(g))
        runsPast(field);
    return g;
}

std::string FieldReader::mbString(const char* field)
{
    int32_t n = i32(field);
    if (!count(n, 2, field))
        return {};
    std::u16string units(static_cast<size_t>(n), u'\0');
    for (auto& u : units)
    {
        uint16_t c = 0;
        bytes_.readU16(c);
        u = static_cast<char16_t>(c);
    }
    if (!units.empty() && units.back() == u'\0')
        units.pop_back();
    return Utf16ToUtf8(units);
}

std::string FieldReader::string8(const char* field)
{
    int32_t n = i32(field);
    if (!count(n, 1, field))
        return {};
    std::string s(static_cast<size_t>(n), '\0');
    bytes_.readBytes(s.data(), s.size());
    if (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

bool FieldReader::count(int64_t n, size_t itemSize, const char* field)
{
    if (!ok())
        return false;
    if (n < 0)
        return fail(std::string(field) + " is negative (" + std::to_string(n) + ")");
    if (!bytes_.canHold(static_cast<uint64_t>(n), itemSize))
        return fail(std::string(field) + " (" + std::to_string(n) + ") exceeds the " +
                    std::to_string(bytes_.remaining()) + " bytes that remain");
    return true;
}

FieldReader FieldReader::slice(size_t n, std::string where) const
{
    size_t end = bytes_.offset() + std::min(n, bytes_.remaining());
    FieldReader out(bytes_.data(), end, bytes_.littleEndian(), std::move(where), base_);
    out.bytes_.seek(bytes_.offset());
    return out;
}

bool FieldReader::skip(size_t n, const char* field)
{
    if (!ok())
        return false;
    if (!bytes_.skip(n))
        return runsPast(field);
    return true;
}

bool FieldReader::seek(size_t offset)
{
    if (!ok())
        return false;
    if (!bytes_.seek(offset))
        return fail("position " + std::to_string(offset) + " lies past the end of the data");
    return true;
}

bool FieldReader::bytes(void* out, size_t n, const char* field)
{
    if (!ok())
        return false;
    if (!bytes_.readBytes(out, n))
        return runsPast(field);
    return true;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD;
        }
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace jt
