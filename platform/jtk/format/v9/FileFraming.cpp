/*
 * Reads the container layer of a JT file: the header, the table of contents, single segments and
 * their optionally compressed element bytes. The header comes first, because it sets the reader's
 * byte order and yields the table offset and the generation that decides how wide table offsets
 * are. Each table entry is checked against the file, and an entry then leads to a segment whose
 * body becomes a reader of its own. That body is either copied out or run through zlib or xz under
 * an output cap. Failures return false with a reason in the error string, and sizes and offsets
 * from the file are checked before they are used to allocate or slice.
 */
#include "platform/jtk/format/v9/FileFraming.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace jt
{
namespace v9
{
namespace
{

// The header offsets quoted in errors follow from this size: the byte order flag sits at 80, the
// reserved word at 81 and the table offset at 85.
constexpr size_t kVersionTextSize = 80;
// A 16-byte identifier, then a 4-byte type and a 4-byte length. The stored segment length includes
// these 24 bytes.
constexpr size_t kSegmentHeaderSize = 24;
// Output is produced in pieces of this size so that the cap is checked as it grows.
constexpr size_t kChunk = 64 * 1024;
// liblzma refuses streams whose dictionary would need more than this; producers use 1 MiB.
constexpr uint64_t kXzMemoryLimit = uint64_t(256) << 20;

// Returns false so that callers can set the error and leave in one return statement.
bool Fail(std::string& error, uint64_t offset, const std::string& what)
{
    error = "JT file at offset " + std::to_string(offset) + ": " + what;
    return false;
}

// Accepts text such as "Version 10.5 ..." and gives 10 and 5; whatever follows the minor number is
// ignored.
bool ParseVersion(const std::string& text, int& major, int& minor)
{
    const std::string prefix = "Version ";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t i = prefix.size();
    // Takes at most four digits, which keeps the value far from int overflow, and fails if there
    // are none. A five-digit major fails too, since the character after the fourth digit is then
    // not a dot.
    auto number = [&](int& out)
    {
        const size_t begin = i;
        out = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
               i - begin < 4)
            out = out * 10 + (text[i++] - '0');
        return i > begin;
    };
    if (!number(major) || i >= text.size() || text[i] != '.')
        return false;
    ++i;
    return number(minor);
}

} // namespace

// Zero and negative types answer false; 5 and 17 answer true.
bool IsCompressibleSegmentType(int type)
{
    // Shape LOD segments (6..16) are never compressed as a whole; everything else that holds
    // elements is, including the types newer producers added.
    return type >= 1 && !(type >= 6 && type <= 16);
}

bool ReadFileHeader(ByteReader& in, FileHeader& header, std::string& error)
{
    header = FileHeader();
    char text[kVersionTextSize];
    if (!in.seek(0) || !in.readBytes(text, sizeof text))
        return Fail(error, 0, "file shorter than its header");
    header.version.assign(text, sizeof text);
    // The explicit length of 4 is needed because the set contains a NUL, where a plain C string
    // would end. Text made only of padding becomes empty and then fails the version parse.
    const size_t end = header.version.find_last_not_of(std::string(" \n\r\0", 4));
    header.version.resize(end == std::string::npos ? 0 : end + 1);
    if (!ParseVersion(header.version, header.major, header.minor))
        return Fail(error, 0, "no JT version text");
    if (header.major < 9)
        return Fail(error, 0,
                    "JT " + std::to_string(header.major) + "." + std::to_string(header.minor) +
                        " is not a 9.x or later file");
    uint8_t order = 0;
    int32_t reserved = 0;
    if (!in.readU8(order) || order > 1)
        return Fail(error, kVersionTextSize, "bad byte order");
    header.littleEndian = order == 0;
    // Has to happen before the first multi-byte read below; the flag itself is a single byte and
    // does not depend on the order.
    in.setLittleEndian(header.littleEndian);
    if (!in.readI32(reserved))
        return Fail(error, 81, "truncated header");
    bool ok = false;
    if (header.generation() == FormatGeneration::V10)
    {
        ok = in.readU64(header.tocOffset);
    }
    else
    {
        int32_t offset = 0;
        // A negative offset clears ok, so the wrapped value of the cast below is never used.
        ok = in.readI32(offset) && offset >= 0;
        header.tocOffset = static_cast<uint64_t>(offset);
    }
    if (!ok || !in.readGuid(header.lsgSegment))
        return Fail(error, 85, "truncated header");
    // A non-zero reserved word announces a second identifier after the scene-graph one.
    if (reserved != 0 && !in.skip(16))
        return Fail(error, in.offset(), "truncated header");
    // Taken after the optional second identifier, so it covers everything that was read.
    header.size = in.offset();
    return true;
}

bool ReadToc(ByteReader& file, const FileHeader& header, std::vector<TocEntry>& entries,
             std::string& error)
{
    entries.clear();
    const bool wide = header.generation() == FormatGeneration::V10;
    // Identifier 16, offset 8 or 4, length 4, attributes 4.
    const size_t entrySize = wide ? 32 : 28;
    int32_t count = 0;
    if (header.tocOffset > file.size() || !file.seek(static_cast<size_t>(header.tocOffset)) ||
        !file.readI32(count))
        return Fail(error, header.tocOffset, "table of contents outside the file");
    // Checked before the resize, so a corrupt count cannot trigger a huge allocation. It also
    // covers the reads in the loop, whose results are therefore not tested.
    if (count < 0 || !file.canHold(static_cast<uint64_t>(count), entrySize))
        return Fail(error, header.tocOffset,
                    "table of contents of " + std::to_string(count) + " entries does not fit");
    entries.resize(static_cast<size_t>(count));
    for (TocEntry& e : entries)
    {
        const size_t at = file.offset();
        file.readGuid(e.segment);
        if (wide)
        {
            file.readU64(e.offset);
        }
        else
        {
            int32_t offset = 0;
            file.readI32(offset);
            // A negative offset becomes the largest value, so the range check below rejects it
            // like any other offset beyond the file.
            e.offset = offset < 0 ? UINT64_MAX : static_cast<uint64_t>(offset);
        }
        file.readU32(e.length);
        file.readU32(e.attributes);
        // The offset is compared first because the subtraction would wrap around if it lay past
        // the end.
        if (e.offset > file.size() || e.length < kSegmentHeaderSize ||
            e.length > file.size() - e.offset)
            return Fail(error, at, "segment " + e.segment.toString() + " lies outside the file");
    }
    return true;
}

bool ReadSegment(ByteReader& file, const TocEntry& entry, SegmentHeader& header,
                 ByteReader& segment, std::string& error)
{
    if (entry.offset > file.size() || !file.seek(static_cast<size_t>(entry.offset)) ||
        !file.readGuid(header.segment) || !file.readI32(header.type) ||
        !file.readI32(header.length))
        return Fail(error, entry.offset, "truncated segment header");
    // Catches a table entry that points at the wrong place even though its range fits the file.
    if (header.segment != entry.segment)
        return Fail(error, entry.offset, "segment header names another segment");
    // The header's own length should equal the entry's; the entry is what was checked against
    // the file, so it bounds the body.
    if (header.length < static_cast<int32_t>(kSegmentHeaderSize) ||
        static_cast<uint32_t>(header.length) > entry.length)
        return Fail(error, entry.offset, "segment length disagrees with the table of contents");
    // The body excludes the header just read: a length of 1000 gives a reader over 976 bytes.
    if (!file.sub(static_cast<size_t>(header.length) - kSegmentHeaderSize, segment))
        return Fail(error, entry.offset, "segment runs past the file");
    return true;
}

// Replaces out with the inflated data. After a failure out may still hold the part produced so
// far, so its content only counts when the result is true.
bool InflateZlib(const uint8_t* data, size_t size, size_t outputCap, std::vector<uint8_t>& out,
                 std::string& error)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
    {
        error = "zlib: cannot start the inflater";
        return false;
    }
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    int rc = Z_OK;
    // Truncated input ends the loop as well: once inflate can make no progress it returns an error
    // code instead of Z_OK.
    while (rc == Z_OK)
    {
        const size_t have = out.size();
        if (have >= outputCap)
        {
            inflateEnd(&z);
            error = "zlib: output exceeds " + std::to_string(outputCap) + " bytes";
            return false;
        }
        const size_t chunk = std::min(kChunk, outputCap - have);
        out.resize(have + chunk);
        // Set again on each pass, since the resize may have moved the buffer.
        z.next_out = out.data() + have;
        z.avail_out = static_cast<uInt>(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        // Drops the part of the chunk that was not filled, so the size of out is always the number
        // of bytes produced.
        out.resize(have + chunk - z.avail_out);
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
    {
        error = "zlib: corrupt or truncated stream";
        return false;
    }
    return true;
}

// Works like InflateZlib, with the same cap and the same partial output on failure. Exceeding the
// memory limit also ends here as an error code.
bool DecodeXz(const uint8_t* data, size_t size, size_t outputCap, std::vector<uint8_t>& out,
              std::string& error)
{
    out.clear();
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&s, kXzMemoryLimit, 0) != LZMA_OK)
    {
        error = "xz: cannot start the decoder";
        return false;
    }
    s.next_in = data;
    s.avail_in = size;
    lzma_ret rc = LZMA_OK;
    while (rc == LZMA_OK)
    {
        const size_t have = out.size();
        if (have >= outputCap)
        {
            lzma_end(&s);
            error = "xz: output exceeds " + std::to_string(outputCap) + " bytes";
            return false;
        }
        const size_t chunk = std::min(kChunk, outputCap - have);
        out.resize(have + chunk);
        s.next_out = out.data() + have;
        s.avail_out = chunk;
        // LZMA_FINISH is right from the first call because the whole input is already supplied; it
        // lets liblzma report a truncated stream rather than wait for more.
        rc = lzma_code(&s, LZMA_FINISH);
        out.resize(have + chunk - s.avail_out);
    }
    lzma_end(&s);
    if (rc != LZMA_STREAM_END)
    {
        error = "xz: corrupt or truncated stream (code " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

// Expects body at the 9-byte prefix of flag, length and algorithm, and leaves it after the
// consumed data.
bool ReadSegmentElements(ByteReader& body, size_t outputCap, std::vector<uint8_t>& elements,
                         std::string& error)
{
    const size_t start = body.offset();
    uint32_t flag = 0;
    int32_t length = 0;
    uint8_t algorithm = 0;
    if (!body.readU32(flag) || !body.readI32(length) || !body.readU8(algorithm))
        return Fail(error, start, "truncated compression prefix");
    // Both fields must agree: flag 2 with algorithm 1, or flag 0 with algorithm 2, is read as
    // plain data, and the stored length is then ignored.
    const bool compressed = (flag == 2 || flag == 3) && algorithm != 1;
    if (!compressed)
    {
        // Stored plain: the elements are the rest of the segment.
        if (body.remaining() > outputCap)
            return Fail(error, start, "segment exceeds the output cap");
        elements.assign(body.cursor(), body.cursor() + body.remaining());
        body.skip(body.remaining());
        return true;
    }
    // The stored length counts the algorithm byte already read, so 101 means 100 bytes of data.
    // Testing for less than 1 first keeps the subtraction from wrapping.
    if (length < 1 || static_cast<size_t>(length) - 1 > body.remaining())
        return Fail(error, start,
                    "compressed length " + std::to_string(length) + " runs past the segment");
    const size_t size = static_cast<size_t>(length) - 1;
    // Taken before the skip, which moves the cursor past the compressed bytes.
    const uint8_t* data = body.cursor();
    body.skip(size);
    std::string why;
    bool ok = false;
    if (algorithm == 2)
        ok = InflateZlib(data, size, outputCap, elements, why);
    else if (algorithm == 3)
        ok = DecodeXz(data, size, outputCap, elements, why);
    else
        why = "unknown compression algorithm " + std::to_string(algorithm);
    if (!ok)
        return Fail(error, start, why);
    return true;
}

} // namespace v9
} // namespace jt
