// SegmentReader: the framing of a JT file: the file header, the table of contents (TOC) and
// the data segments it points to.
//
// The framing is shared by every JT version: 8.x and 9.x headers are 105 bytes with 28-byte TOC
// entries, 10.x headers are 109 bytes (a 64-bit TOC offset) with 32-byte entries. Segments of
// the compressible types (scene graph, B-rep, PMI, meta data, XT B-rep, wireframe, ...) start
// with a compression prefix; OpenSegment inflates them (zlib up to 9.x, .xz from 10.x on), so
// that a caller always gets the segment's elements as plain bytes. Segment types that no table
// of this reader lists (newer producers add some) are recognised by that prefix. Segment
// lengths are taken as hints only: some producers declare them a byte or an end marker short,
// and the element and compressed lengths are what count.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/ReadBudget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

namespace segment_type
{
inline constexpr int kLsg = 1;
inline constexpr int kJtBrep = 2;
inline constexpr int kPmi = 3;
inline constexpr int kMetaData = 4;
inline constexpr int kShape = 6;
inline constexpr int kShapeLod0 = 7;
inline constexpr int kShapeLod9 = 16;
inline constexpr int kXtBrep = 17;
inline constexpr int kWireframe = 18;
} // namespace segment_type

// "LSG", "MetaData", "ShapeLOD0", ... ("type 31" for one this reader does not know).
std::string SegmentTypeName(int type);
// The types known to start with a compression prefix.
bool IsCompressibleSegment(int type);
bool IsShapeSegment(int type);
// True for the types this reader knows by name (the rest are recognised by their framing).
bool IsKnownSegmentType(int type);

// The element layouts of a JT file: 8.x, 9.x (object IDs in the element header, I16 local
// versions) or 10.x (U8 local versions, 64-bit offsets, .xz compression).
enum class JtGeneration
{
    V8,
    V9,
    V10
};

struct JtHeader
{
    std::string versionText; // the header's text, trailing spaces and line-end bytes removed
    int major = 0;
    int minor = 0;
    bool littleEndian = true;
    uint64_t tocOffset = 0;
    Guid lsgSegmentId;
    size_t headerSize = 105;
    // 10.x and later: 64-bit offsets in the header and TOC.
    bool wideOffsets() const { return major >= 10; }
    JtGeneration generation() const
    {
        return major >= 10 ? JtGeneration::V10 : major == 9 ? JtGeneration::V9 : JtGeneration::V8;
    }
};

struct TocEntry
{
    Guid id;
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t attributes = 0;
    int type() const { return static_cast<int>(attributes >> 24); }
};

// A segment's elements, inflated when the segment was compressed.
struct SegmentData
{
    TocEntry entry;
    int type = 0;                  // from the segment header
    const uint8_t* data = nullptr; // the first element
    size_t size = 0;
    bool inflated = false;        // zlib or xz
    size_t fileOffset = 0;        // where data starts in the file, when not inflated
    std::vector<uint8_t> storage; // owns data when inflated

    SegmentData() = default;
    SegmentData(const SegmentData&) = delete;
    SegmentData& operator=(const SegmentData&) = delete;
    // "MetaData segment at file offset 1234"
    std::string describe() const;
};

// Each returns false on error, with the reason (what, at which offset) in error.
bool ReadJtHeader(const uint8_t* data, size_t size, JtHeader& header, std::string& error);
bool ReadJtToc(const uint8_t* data, size_t size, const JtHeader& header, std::vector<TocEntry>& toc,
               std::string& error);
bool OpenSegment(const uint8_t* data, size_t size, const JtHeader& header, const TocEntry& entry,
                 ReadBudget& budget, SegmentData& out, std::string& error);

} // namespace jt
