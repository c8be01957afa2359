// PrimitiveListLod: the polyline set, point set and polygon set shape LOD elements of JT 9.x
// and 10.x.
//
// Unlike triangles, these keep an explicit primitive list: start offsets into a vertex list
// whose entries are vertex record numbers, closed by the vertex count (other writers count the
// offsets without that closing entry; both counts are read). The records are grouped by
// coordinate: a run-length list says how many consecutive records share each unique
// coordinate, so the coordinate array holds unique positions while normals and colours are per
// record. Polyline sets add a face group list in front (start offsets into the primitive list).
//
// JT 10 nests the lists and records in an element of its own (as it nests the tri-strip
// topology), codes the index lists with the Lag1 predictor, always writes the face group list
// and drops the unique coordinate count in front of the run lengths. Its polygon set LOD
// element takes this layout (only tri-strip sets take the dual-mesh topology), each primitive
// one polygon. 9.x defines no polygon set LOD element; one found there is read in the 9.x
// layout, with the face group list if that reads to the element's end, else without.
//
// The reader takes a ByteReader positioned at the element's object data (after the 25-byte
// element header) that ends where the element ends, because optional trailing fields are told
// apart by length.
// No sample file with either element was at hand when this was written: the layouts follow the
// format notes and are tested with hand-built elements and the writer's own.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/v9/FormatGeneration.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "platform/jtk/format/v9/VertexArrays.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

// The nested element of JT 10 polyline and point set LODs.
inline constexpr Guid kCompressedLodData{
    0x11c12d32, 0x38f9, 0x45ba, {0x93, 0xba, 0x66, 0xf9, 0xd5, 0x38, 0xdd, 0xfb}};

struct PrimitiveListLod
{
    enum class Kind
    {
        Polyline,
        Point,
        Polygon
    };
    Kind kind = Kind::Polyline;
    uint64_t bindings = 0;
    std::vector<int32_t> faceGroups;    // where the layout has them
    std::vector<int32_t> primitives;    // start offsets into vertexRecords
    std::vector<int32_t> vertexRecords; // record number per primitive vertex
    int32_t recordCount = 0;
    std::vector<int64_t> recordStarts; // first record of each unique coordinate, plus the end
    VertexArrays arrays;

    // The unique coordinate of a record; -1 when the record is out of range.
    int32_t coordinateOf(int32_t record) const;
};

// Reads a 9.x polyline set (kind Polyline), point set (kind Point) or polygon set (kind
// Polygon) LOD element's object data. Returns false on error.
bool ReadPrimitiveListLod(ByteReader& in, PrimitiveListLod::Kind kind, PrimitiveListLod& lod,
                          std::string& error, DecodeBudget& budget);

// The same for either generation.
bool ReadPrimitiveListLod(ByteReader& in, FormatGeneration generation, PrimitiveListLod::Kind kind,
                          PrimitiveListLod& lod, std::string& error, DecodeBudget& budget);

// Writes lod as the object data of its element in the generation's layout (what
// ReadPrimitiveListLod reads). recordStarts must cover the records (the records of one
// coordinate consecutive). Returns false on error.
bool WritePrimitiveListLod(ByteWriter& out, FormatGeneration generation,
                           const PrimitiveListLod& lod, const VertexQuantization& quantization,
                           std::string& error);

// Expands the LOD into shape: LineStripSet with one set per polyline, PolygonSet with one set
// per polygon, or PointSet with one set per primitive (all points in one set when the
// primitive list is empty). Returns false when a vertex refers to data the arrays do not hold.
bool BuildPrimitiveShape(const PrimitiveListLod& lod, Shape& shape, std::string& error);

} // namespace v9
} // namespace jt
