// FileFraming: the file header, table of contents and segment framing of JT 9.x and 10.x files.
//
// A JT file is an 80-character version text, a byte order, a reserved word, the offset of the
// table of contents and the identifier of the scene-graph segment. The table lists every segment
// by identifier, offset, length and type. JT 10 widened the offsets to 64 bits (a 109-byte
// header and 32-byte table entries) and compresses with LZMA in an .xz container where JT 9 used
// zlib. Segments of the compressible types start with a 9-byte prefix (flag, compressed length
// plus one, algorithm) in front of their compressed elements.
//
// Every offset and length read here is checked against the file before it is used; the payload
// decompressors stop at a caller-given output cap.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/v9/FormatGeneration.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

struct FileHeader
{
    std::string version; // the version text, trailing padding removed
    int major = 0;
    int minor = 0;
    bool littleEndian = true;
    uint64_t tocOffset = 0;
    Guid lsgSegment;
    size_t size = 0; // header bytes: 105 for 9.x, 109 for 10.x

    FormatGeneration generation() const
    {
        return major >= 10 ? FormatGeneration::V10 : FormatGeneration::V9;
    }
};

struct TocEntry
{
    Guid segment;
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t attributes = 0;

    int type() const { return static_cast<int>(attributes >> 24); }
};

struct SegmentHeader
{
    Guid segment;
    int32_t type = 0;
    int32_t length = 0; // the whole segment, these 24 bytes included
};

// Segment types whose elements are preceded by the compression prefix.
bool IsCompressibleSegmentType(int type);

// Reads the header at the start of the file (in at offset 0). Accepts JT 9 and later only.
// Sets in's byte order from the header. Returns false on error.
bool ReadFileHeader(ByteReader& in, FileHeader& header, std::string& error);

// Reads the table of contents at header.tocOffset; every entry must lie inside the file.
// Returns false on error.
bool ReadToc(ByteReader& file, const FileHeader& header, std::vector<TocEntry>& entries,
             std::string& error);

// Reads the 24-byte header of the segment at entry.offset and checks that it agrees with the
// entry. On success segment spans the segment's bytes after its header. Returns false on error.
bool ReadSegment(ByteReader& file, const TocEntry& entry, SegmentHeader& header,
                 ByteReader& segment, std::string& error);

// Reads the compression prefix at the start of a compressible segment's body and returns its
// elements, inflated (the algorithm byte says zlib, as 9.x writes, or .xz, as 10.x writes) or
// copied when stored plain. Fails when the output would exceed outputCap bytes. Returns false on
// error.
bool ReadSegmentElements(ByteReader& body, size_t outputCap, std::vector<uint8_t>& elements,
                         std::string& error);

// Inflates a zlib stream of exactly size bytes. Returns false on error or past outputCap.
bool InflateZlib(const uint8_t* data, size_t size, size_t outputCap, std::vector<uint8_t>& out,
                 std::string& error);

// Decodes an .xz stream (LZMA2) of exactly size bytes. Returns false on error or past outputCap.
bool DecodeXz(const uint8_t* data, size_t size, size_t outputCap, std::vector<uint8_t>& out,
              std::string& error);

} // namespace v9
} // namespace jt
