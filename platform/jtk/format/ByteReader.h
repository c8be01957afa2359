// ByteReader: bounds-checked reading of JT bytes.
//
// Every read checks what remains before it touches memory; a failed read leaves the value
// untouched, consumes nothing and returns false. Counts taken from a file are checked with
// canHold() before anything is allocated for them. JT files declare their byte order in the
// header, so the reader is told which one to use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jt
{

struct Guid
{
    uint32_t d1 = 0;
    uint16_t d2 = 0;
    uint16_t d3 = 0;
    uint8_t d4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    bool operator==(const Guid& o) const
    {
        return d1 == o.d1 && d2 == o.d2 && d3 == o.d3 && std::memcmp(d4, o.d4, 8) == 0;
    }
    bool operator!=(const Guid& o) const { return !(*this == o); }
    // "10dd1030-2ac8-11d1-9b6b-0080c7bb5997"
    std::string toString() const;
};

// For GUID-keyed hash tables. Files may name GUIDs of their own choosing, so every field is
// mixed in rather than trusting one to be random.
struct GuidHash
{
    size_t operator()(const Guid& g) const
    {
        uint64_t tail = 0;
        std::memcpy(&tail, g.d4, 8);
        uint64_t h = (uint64_t(g.d1) << 32 | uint64_t(g.d2) << 16 | g.d3) * 0x9E3779B97F4A7C15ull;
        h ^= tail + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
        h ^= h >> 31;
        return static_cast<size_t>(h * 0x94D049BB133111EBull);
    }
};

class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size, bool littleEndian = true)
        : data_(data), size_(size), little_(littleEndian)
    {
    }

    size_t offset() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }
    bool littleEndian() const { return little_; }
    void setLittleEndian(bool little) { little_ = little; }
    const uint8_t* data() const { return data_; }
    const uint8_t* cursor() const { return data_ + pos_; }

    // Returns false (and stays put) when fewer than n bytes remain.
    bool skip(size_t n)
    {
        if (n > remaining())
            return false;
        pos_ += n;
        return true;
    }
    // Returns false when offset lies past the end.
    bool seek(size_t offset)
    {
        if (offset > size_)
            return false;
        pos_ = offset;
        return true;
    }
    // True when count items of itemSize bytes fit in what remains (no overflow).
    bool canHold(uint64_t count, size_t itemSize) const
    {
        return itemSize == 0 || count <= remaining() / itemSize;
    }

    bool readU8(uint8_t& v) { return readRaw(&v, 1); }
    bool readI8(int8_t& v) { return readScalar(v); }
    bool readU16(uint16_t& v) { return readScalar(v); }
    bool readI16(int16_t& v) { return readScalar(v); }
    bool readU32(uint32_t& v) { return readScalar(v); }
    bool readI32(int32_t& v) { return readScalar(v); }
    bool readU64(uint64_t& v) { return readScalar(v); }
    bool readI64(int64_t& v) { return readScalar(v); }
    bool readF32(float& v) { return readScalar(v); }
    bool readF64(double& v) { return readScalar(v); }
    bool readGuid(Guid& g);
    bool readBytes(void* out, size_t n) { return readRaw(out, n); }

    // A view of the next n bytes as a reader of its own (same byte order); the parent moves past
    // them. Returns false when fewer than n bytes remain.
    bool sub(size_t n, ByteReader& out)
    {
        if (n > remaining())
            return false;
        out = ByteReader(data_ + pos_, n, little_);
        pos_ += n;
        return true;
    }

private:
    bool readRaw(void* out, size_t n)
    {
        if (n > remaining())
            return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    template <typename T> bool readScalar(T& v)
    {
        uint8_t bytes[sizeof(T)];
        if (!readRaw(bytes, sizeof(T)))
            return false;
        if (!little_)
        {
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
            {
                uint8_t t = bytes[i];
                bytes[i] = bytes[sizeof(T) - 1 - i];
                bytes[sizeof(T) - 1 - i] = t;
            }
        }
        std::memcpy(&v, bytes, sizeof(T));
        return true;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool little_ = true;
};

} // namespace jt
