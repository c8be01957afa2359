// FieldReader: a ByteReader with a sticky error, for parsing JT structures field by field.
//
// Every read names the field it reads. The first read that fails records "<where>, offset N:
// <field> runs past the end of the data" and every later read returns zero without touching
// the bytes, so a parser may read a group of fields and check ok() once before it uses them.
// Counts read from the file are checked with count() before anything is allocated for them.
// Offsets in messages are those of the reader's own data plus a base offset (the position of
// that data in the file, when it is a slice of the file and not an inflated stream).
#pragma once

#include "platform/jtk/format/ByteReader.h"

#include <cstdint>
#include <string>

namespace jt
{

class FieldReader
{
public:
    FieldReader(const uint8_t* data, size_t size, bool littleEndian, std::string where,
                size_t baseOffset = 0)
        : bytes_(data, size, littleEndian), where_(std::move(where)), base_(baseOffset)
    {
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Records msg as the error (the first one wins) and returns false.
    bool fail(const std::string& msg);
    // The same, at a given offset of this reader's data.
    bool failAt(size_t offset, const std::string& msg);

    void setWhere(std::string where) { where_ = std::move(where); }
    const std::string& where() const { return where_; }

    size_t offset() const { return bytes_.offset(); }
    size_t baseOffset() const { return base_; }
    size_t remaining() const { return bytes_.remaining(); }
    size_t size() const { return bytes_.size(); }
    bool littleEndian() const { return bytes_.littleEndian(); }
    const uint8_t* cursor() const { return bytes_.cursor(); }
    const uint8_t* data() const { return bytes_.data(); }

    uint8_t u8(const char* field);
    int16_t i16(const char* field);
    uint16_t u16(const char* field);
    int32_t i32(const char* field);
    uint32_t u32(const char* field);
    uint64_t u64(const char* field);
    float f32(const char* field);
    double f64(const char* field);
    Guid guid(const char* field);
    // An MbString (I32 character count, then UTF-16 code units) as UTF-8, with one trailing NUL
    // dropped (some producers count it).
    std::string mbString(const char* field);
    // A String (I32 byte count, then bytes).
    std::string string8(const char* field);

    // True when n (read from the file as field) is not negative and n items of itemSize bytes
    // fit in what remains; otherwise records an error naming the field.
    bool count(int64_t n, size_t itemSize, const char* field);

    // A reader over the next n bytes (at most what remains), named where, that keeps this
    // reader's offsets; this reader does not move.
    FieldReader slice(size_t n, std::string where) const;

    bool skip(size_t n, const char* field);
    bool seek(size_t offset);
    // Copies n bytes out; false (and an error) when fewer remain.
    bool bytes(void* out, size_t n, const char* field);

private:
    bool runsPast(const char* field);
    template <typename T> T scalar(bool (ByteReader::*read)(T&), const char* field);

    ByteReader bytes_;
    std::string where_;
    size_t base_ = 0;
    std::string error_;
};

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

} // namespace jt
