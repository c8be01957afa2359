/*
 * Finds the segments of a JT file held in memory and makes their contents readable. The calls
 * build on each other: ReadJtHeader gives the version, byte order and table offset that ReadJtToc
 * needs, and each table entry can then be passed to OpenSegment. That call checks the segment's
 * own header against the entry and either points straight into the file buffer or decompresses
 * into the segment's storage, within the shared memory budget. The file buffer therefore has to
 * outlive the segments that were not compressed. Failures return false with a message that names
 * the place.
 */
#include "platform/jtk/format/SegmentReader.h"

#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/Inflate.h"
#include "platform/jtk/format/XzDecode.h"

#include <algorithm>
#include <cctype>

namespace jt
{

namespace
{

constexpr size_t kVersionTextSize = 80;
// A 16-byte segment ID, then the type and the length at four bytes each.
constexpr size_t kSegmentHeaderSize = 24;
// Four bytes of flag, four of length and one for the algorithm.
constexpr size_t kCompressionPrefixSize = 9;
constexpr uint32_t kCompressionZlibFlag = 2;
constexpr uint32_t kCompressionLzmaFlag = 3; // 10.x
constexpr uint8_t kAlgorithmNone = 1;
constexpr uint8_t kAlgorithmZlib = 2;
constexpr uint8_t kAlgorithmLzma = 3;

std::string at(uint64_t offset)
{
    return "offset " + std::to_string(offset);
}

bool parseVersion(const std::string& text, int& major, int& minor)
{
    // "Version M.n ...": the number starts at character 8.
    if (text.compare(0, 8, "Version ") != 0)
        return false;
    // Both numbers stop after four digits, which keeps the ints from overflowing. "Version 10.5"
    // gives 10 and 5, while "Version 12345.1" fails, as the character after 1234 is not a point.
    size_t i = 8;
    int m = 0, n = 0;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4)
        m = m * 10 + (text[i++] - '0'), ++digits;
    if (digits == 0 || i >= text.size() || text[i] != '.')
        return false;
    ++i;
    digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4)
        n = n * 10 + (text[i++] - '0'), ++digits;
    if (digits == 0)
        return false;
    // The outputs are written only once both numbers have been read, so a failure leaves them as
    // they were.
    major = m;
    minor = n;
    return true;
}

// Known compressible types always carry the prefix; an unknown type does when its first bytes
// read as one: a flag of 0 to 3 (an element would start with its length, 21 or more), a known
// algorithm and a compressed length that fits the segment.
bool hasCompressionPrefix(const FieldReader& in, int type, uint64_t segmentBytes)
{
    if (IsCompressibleSegment(type))
        return true;
    // The guess may look no further than the segment itself or the end of the data, whichever
    // comes first.
    size_t bytes = static_cast<size_t>(std::min<uint64_t>(segmentBytes, in.remaining()));
    if (IsShapeSegment(type) || bytes < kCompressionPrefixSize)
        return false;
    // A second reader over the same bytes leaves the position of in where it was, so the caller
    // can still read the prefix or take the bytes as elements. At least nine bytes are present
    // here, enough for all three fields.
    ByteReader r(in.cursor(), bytes, in.littleEndian());
    uint32_t flag = 0;
    int32_t length = 0;
    uint8_t algorithm = 0;
    r.readU32(flag);
    r.readI32(length);
    r.readU8(algorithm);
    return flag <= kCompressionLzmaFlag && algorithm >= kAlgorithmNone &&
           algorithm <= kAlgorithmLzma && length >= 1 &&
           static_cast<size_t>(length - 1) <= r.remaining();
}

} // namespace

std::string SegmentTypeName(int type)
{
    switch (type)
    {
    case segment_type::kLsg:
        return "LSG";
    case segment_type::kJtBrep:
        return "JTBRep";
    case segment_type::kPmi:
        return "PMI";
    case segment_type::kMetaData:
        return "MetaData";
    case segment_type::kShape:
        return "Shape";
    case segment_type::kXtBrep:
        return "XTBRep";
    case segment_type::kWireframe:
        return "Wireframe";
    case 20:
        return "ULP";
    case 24:
        return "LWPA";
    case 30:
        return "MultiXTBRep";
    case 32:
        return "STEPBRep";
    default:
        break;
    }
    // The plain shape type also lies in this range, but the switch has already named it, so what
    // gets here counts from LOD 0.
    if (IsShapeSegment(type))
        return "ShapeLOD" + std::to_string(type - segment_type::kShapeLod0);
    return "type " + std::to_string(type);
}

bool IsCompressibleSegment(int type)
{
    // ULP (20), LWPA (24), MultiXT (30) and STEP B-rep (32) segments of 9.x and 10.x as well.
    return type == segment_type::kLsg || type == segment_type::kJtBrep ||
           type == segment_type::kPmi || type == segment_type::kMetaData ||
           type == segment_type::kXtBrep || type == segment_type::kWireframe || type == 20 ||
           type == 24 || type == 30 || type == 32;
}

bool IsKnownSegmentType(int type)
{
    return IsCompressibleSegment(type) || IsShapeSegment(type);
}

bool IsShapeSegment(int type)
{
    return type >= segment_type::kShape && type <= segment_type::kShapeLod9;
}

std::string SegmentData::describe() const
{
    return SegmentTypeName(type) + " segment at file offset " + std::to_string(entry.offset);
}

bool ReadJtHeader(const uint8_t* data, size_t size, JtHeader& header, std::string& error)
{
    header = JtHeader{};
    // 105 is the shorter header: 80 bytes of version text, 1 of byte order, 4 reserved, a 4-byte
    // table offset and a 16-byte segment ID.
    if (size < 105)
    {
        error =
            "not a JT file: " + std::to_string(size) + " bytes are fewer than a file header's 105";
        return false;
    }
    std::string text(reinterpret_cast<const char*>(data), kVersionTextSize);
    if (!parseVersion(text, header.major, header.minor))
    {
        error = "not a JT file: the header does not start with \"Version M.n\"";
        return false;
    }
    // Characters 75..79 are line-end bytes meant to reveal text-mode transfers; older files
    // pad with spaces instead. Neither belongs to the version text.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r' ||
                       text[end - 1] == '\0'))
        --end;
    text.resize(end);
    // What is left inside the text may still hold control or non-ASCII bytes; as spaces they can
    // be put into messages.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = ' ';
    header.versionText = text;
    uint8_t order = data[kVersionTextSize];
    if (order > 1)
    {
        error = "header byte order " + std::to_string(order) + " at " + at(kVersionTextSize) +
                " (0 or 1 expected)";
        return false;
    }
    // The byte order must be known before the first number is read, so the reader is made only
    // now.
    header.littleEndian = order == 0;
    ByteReader r(data, size, header.littleEndian);
    r.seek(kVersionTextSize + 1);
    int32_t reserved = 0;
    r.readI32(reserved);
    if (header.wideOffsets())
    {
        // The table offset takes eight bytes instead of four, hence 105 + 4. The size check covers
        // the segment ID that follows the offset too.
        header.headerSize = 109;
        uint64_t toc = 0;
        if (size < header.headerSize || !r.readU64(toc))
        {
            error = "file header of " + std::to_string(header.headerSize) + " bytes is truncated";
            return false;
        }
        header.tocOffset = toc;
    }
    else
    {
        int32_t toc = 0;
        r.readI32(toc);
        // Checked while still signed, since the cast would turn a negative offset into a huge one.
        if (toc < 0)
        {
            error = "negative TOC offset at " + at(85);
            return false;
        }
        header.tocOffset = static_cast<uint64_t>(toc);
    }
    r.readGuid(header.lsgSegmentId);
    // 9.x and later: a non-zero reserved word announces a second identifier after the LSG's
    // (no known producer writes one).
    if (header.major >= 9 && reserved != 0)
    {
        if (!r.skip(16))
        {
            error = "file header with its reserved identifier is truncated";
            return false;
        }
        // The header grows by the 16 bytes of that identifier, from 109 to 125 with wide offsets.
        header.headerSize = r.offset();
    }
    return true;
}

bool ReadJtToc(const uint8_t* data, size_t size, const JtHeader& header, std::vector<TocEntry>& toc,
               std::string& error)
{
    toc.clear();
    if (header.tocOffset >= size)
    {
        error = "TOC offset " + std::to_string(header.tocOffset) + " lies past the end of the " +
                std::to_string(size) + "-byte file";
        return false;
    }
    // An ID of 16 bytes, an offset of 8 or 4, then length and attributes at 4 each.
    size_t entrySize = header.wideOffsets() ? 32 : 28;
    FieldReader in(data, size, header.littleEndian, "TOC");
    in.seek(static_cast<size_t>(header.tocOffset));
    int32_t count = in.i32("TOC entry count");
    // The count comes from the file, so it is checked against the entry size before the table is
    // sized by it.
    if (!in.count(count, entrySize, "TOC entry count"))
    {
        error = in.error();
        return false;
    }
    toc.resize(static_cast<size_t>(count));
    for (auto& e : toc)
    {
        e.id = in.guid("TOC segment ID");
        if (header.wideOffsets())
            e.offset = in.u64("TOC segment offset");
        else
        {
            int32_t off = in.i32("TOC segment offset");
            if (off < 0)
                in.fail("negative TOC segment offset");
            e.offset = static_cast<uint64_t>(off);
        }
        e.length = in.u32("TOC segment length");
        e.attributes = in.u32("TOC segment attributes");
    }
    // The reader keeps its error, so one check after the loop covers all the entries. The table is
    // emptied on failure so that no partly read entry is used.
    if (!in.ok())
    {
        error = in.error();
        toc.clear();
        return false;
    }
    return true;
}

bool OpenSegment(const uint8_t* data, size_t size, const JtHeader& header, const TocEntry& entry,
                 ReadBudget& budget, SegmentData& out, std::string& error)
{
    // Clearing the storage lets a caller reuse the same object. The data pointer and size are set
    // only on the paths that return true, so they mean nothing after a failure.
    out.entry = entry;
    out.type = entry.type();
    out.storage.clear();
    out.inflated = false;
    std::string where =
        SegmentTypeName(entry.type()) + " segment at file offset " + std::to_string(entry.offset);
    // The offset is compared first; otherwise size - entry.offset could wrap around and pass.
    if (entry.offset > size || size - entry.offset < kSegmentHeaderSize)
    {
        error = where + ": segment header lies past the end of the file";
        return false;
    }
    FieldReader in(data, size, header.littleEndian, where);
    in.seek(static_cast<size_t>(entry.offset));
    Guid id = in.guid("segment ID");
    int32_t type = in.i32("segment type");
    int32_t declared = in.i32("segment length");
    if (id != entry.id)
    {
        error = where + ": segment ID " + id.toString() + " differs from the TOC's " +
                entry.id.toString();
        return false;
    }
    // From here on the type in the segment's own header counts, not the one in the table.
    out.type = type;
    // Takes the larger of the two stated lengths, less the header, and at least 0. A declared 1000
    // and a table length of 1024 give 1000. The 64-bit signed arithmetic keeps a negative length
    // from wrapping.
    uint64_t segmentBytes =
        std::max<int64_t>(std::max<int64_t>(declared, static_cast<int64_t>(entry.length)) -
                              static_cast<int64_t>(kSegmentHeaderSize),
                          int64_t(0));
    if (!hasCompressionPrefix(in, type, segmentBytes))
    {
        // The size runs to the end of the file data, not of the segment, so an element reader has
        // to keep to the element's own length, as ReadPropertyProxy does.
        out.data = in.cursor();
        out.size = in.remaining();
        out.fileOffset = in.offset();
        return true;
    }
    // Kept for the messages below: the length field lies 4 bytes further on and the packed data 9.
    size_t prefixAt = in.offset();
    uint32_t flag = in.u32("compression flag");
    int32_t compressedLength = in.i32("compressed data length");
    uint8_t algorithm = in.u8("compression algorithm");
    if (!in.ok())
    {
        error = in.error();
        return false;
    }
    // Both fields must announce compression. A flag of 0, or algorithm 1 with any flag, means
    // plain elements after the prefix.
    bool compressed = (flag == kCompressionZlibFlag || flag == kCompressionLzmaFlag) &&
                      algorithm != kAlgorithmNone;
    if (!compressed)
    {
        // Not compressed: the elements follow the prefix as they are.
        out.data = in.cursor();
        out.size = in.remaining();
        out.fileOffset = in.offset();
        return true;
    }
    if (algorithm != kAlgorithmZlib && algorithm != kAlgorithmLzma)
    {
        error = where + ", offset " + std::to_string(prefixAt) + ": compression algorithm " +
                std::to_string(algorithm) + " is not supported";
        return false;
    }
    // The length counts the algorithm byte as well.
    if (compressedLength < 1 || static_cast<size_t>(compressedLength - 1) > in.remaining())
    {
        error = where + ", offset " + std::to_string(prefixAt + 4) + ": compressed data length " +
                std::to_string(compressedLength) + " does not fit the " +
                std::to_string(in.remaining()) + " bytes that remain";
        return false;
    }
    std::string why;
    size_t packed = static_cast<size_t>(compressedLength - 1);
    // What is left of the budget is the most this segment may inflate to. A charge that would pass
    // the limit is refused, so the difference does not go below zero.
    uint64_t cap = budget.limit() - budget.used();
    bool ok = algorithm == kAlgorithmZlib
                  ? InflateZlib(in.cursor(), packed, cap, -1, budget, out.storage, why)
                  : DecodeXz(in.cursor(), packed, cap, budget, out.storage, why);
    if (!ok)
    {
        error =
            where + ", offset " + std::to_string(prefixAt + kCompressionPrefixSize) + ": " + why;
        return false;
    }
    // The pointer leads into the segment's own storage, which must stay unchanged while the data
    // is in use.
    out.data = out.storage.data();
    out.size = out.storage.size();
    out.inflated = true;
    // Positions now count from the start of the inflated bytes and no longer match places in the
    // file.
    out.fileOffset = 0;
    return true;
}

} // namespace jt
