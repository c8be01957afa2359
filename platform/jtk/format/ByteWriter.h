// ByteWriter: appends JT primitive values to a byte buffer, the writer's mirror of ByteReader.
//
// The writer produces little-endian files (header byte order 0), so every multi-byte value goes
// out least significant byte first, unless the writer is told to write big-endian (for test
// data in the other byte order). JT packs fields without padding; the buffer is
// owned by the writer and handed out with take().
#pragma once

#include "platform/jtk/format/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace jt
{

class ByteWriter
{
public:
    ByteWriter() = default;
    // Goes on writing after the given bytes.
    explicit ByteWriter(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void setBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }
    bool bigEndian() const { return bigEndian_; }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    void reserve(size_t n) { bytes_.reserve(n); }

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) { scalar(v); }
    void i16(int16_t v) { scalar(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) { scalar(v); }
    void i32(int32_t v) { scalar(static_cast<uint32_t>(v)); }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        scalar(bits);
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        scalar(bits);
    }
    // n floats in a row, as f32() would write them one by one.
    void f32Array(const float* values, size_t n)
    {
        if (!HostIsLittleEndian() || bigEndian_)
        {
            for (size_t i = 0; i < n; ++i)
                f32(values[i]);
            return;
        }
        bytes(values, 4 * n);
    }
    void bytes(const void* data, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void append(const std::vector<uint8_t>& other) { bytes(other.data(), other.size()); }
    // Grows the buffer by n bytes (zero until written) and returns where they start, for a
    // caller that fills a run of known length in place; valid until the buffer next grows.
    uint8_t* extend(size_t n)
    {
        const size_t at = bytes_.size();
        bytes_.resize(at + n);
        return bytes_.data() + at;
    }

    // GUID as U32, U16, U16 in the file byte order, then its 8 bytes as they are.
    void guid(const Guid& g)
    {
        u32(g.d1);
        u16(g.d2);
        u16(g.d3);
        bytes(g.d4, 8);
    }

    // MbString: I32 count of UTF-16 code units, then the units. The text is UTF-8; a byte
    // sequence that is not valid UTF-8 is written as U+FFFD so that the count stays honest.
    void mbString(const std::string& utf8)
    {
        std::vector<uint16_t> units = Utf16(utf8);
        i32(static_cast<int32_t>(units.size()));
        for (uint16_t unit : units)
            u16(unit);
    }

    // Starts an element in the plain header form: I32 length (patched by endElement), object
    // type GUID, object base type. Returns the element's start offset.
    size_t beginElement(const Guid& type, uint8_t baseType)
    {
        const size_t start = size();
        i32(0);
        guid(type);
        u8(baseType);
        return start;
    }
    // The element length counts everything after the length field itself.
    void endElement(size_t start) { patchI32(start, static_cast<int32_t>(size() - start - 4)); }
    // The end-of-elements marker: length 16 and the all-ones GUID, with no base type.
    void endOfElements()
    {
        i32(16);
        for (int i = 0; i < 16; ++i)
            u8(0xFF);
    }

    // Overwrites the I32 at offset, for lengths known only after their content is written.
    void patchI32(size_t offset, int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes_[offset + static_cast<size_t>(bigEndian_ ? 3 - i : i)] =
                static_cast<uint8_t>(u >> (8 * i));
    }

    static std::vector<uint16_t> Utf16(const std::string& utf8)
    {
        std::vector<uint16_t> out;
        out.reserve(utf8.size());
        size_t i = 0;
        const size_t n = utf8.size();
        while (i < n)
        {
            const uint8_t b = static_cast<uint8_t>(utf8[i]);
            uint32_t cp = 0xFFFD;
            size_t len = 1;
            if (b < 0x80)
                cp = b;
            else if ((b & 0xE0) == 0xC0)
                len = 2, cp = b & 0x1Fu;
            else if ((b & 0xF0) == 0xE0)
                len = 3, cp = b & 0x0Fu;
            else if ((b & 0xF8) == 0xF0)
                len = 4, cp = b & 0x07u;
            else
                len = 0;
            bool ok = len > 0 && i + len <= n;
            for (size_t k = 1; ok && k < len; ++k)
            {
                const uint8_t c = static_cast<uint8_t>(utf8[i + k]);
                if ((c & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (c & 0x3Fu);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
            static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
            if (!ok)
            {
                cp = 0xFFFD;
                len = 1;
            }
            i += len;
            if (cp >= 0x10000)
            {
                cp -= 0x10000;
                out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
            }
            else
            {
                out.push_back(static_cast<uint16_t>(cp));
            }
        }
        return out;
    }

private:
    static bool HostIsLittleEndian()
    {
        const uint16_t probe = 1;
        uint8_t first;
        std::memcpy(&first, &probe, 1);
        return first == 1;
    }
    template <typename T> void scalar(T v)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * (bigEndian_ ? sizeof(T) - 1 - i : i))));
    }

    std::vector<uint8_t> bytes_;
    bool bigEndian_ = false;
};

} // namespace jt
