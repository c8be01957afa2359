// TriStripSetLod: the tri-strip set shape LOD element of JT 9.x and 10.x.
//
// Despite its name the element holds no strips: it holds the dual-mesh topology streams (see
// DualMeshDecoder) and the vertex records they index (see VertexArrays), framed by a few local
// version numbers and bindings words. Reading it yields the decoded mesh; BuildTriangleShape()
// expands it into a toolkit shape.
//
// The reader takes a ByteReader positioned at the element's object data (after the 25-byte
// element header) that ends where the element ends, because optional trailing fields are told
// apart by the bytes that remain. A reader over the enclosing buffer cut at the element's end,
// e.g. ByteReader(data, elementEnd) seeked to the object data, keeps error offsets absolute.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/v9/DualMeshDecoder.h"
#include "platform/jtk/format/v9/FormatGeneration.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "platform/jtk/format/v9/VertexArrays.h"

#include <cstdint>
#include <string>

namespace jt
{
namespace v9
{

// The element type is types::kTriStripSetShapeLOD, unchanged since 8.x. JT 10.x nests the topology
// in an element of its own inside the shape LOD element.
inline constexpr Guid kTopologicallyCompressedLodData{
    0xf830a5ad, 0xbe4c, 0x4fbc, {0x9b, 0x5f, 0xb9, 0x26, 0x92, 0x78, 0xd2, 0xe1}};

struct TriStripSetLod
{
    uint64_t bindings = 0;           // of the vertex records
    int32_t topologicalVertices = 0; // = coordinates
    int32_t vertexAttributes = 0;    // = vertex records
    uint32_t compositeHash = 0;      // stored, not verified
    DualMesh mesh;
    VertexArrays arrays;
};

// Reads the object data of a tri-strip set shape LOD element of either generation. Returns
// false on error.
bool ReadTriStripSetLod(ByteReader& in, FormatGeneration generation, TriStripSetLod& lod,
                        std::string& error, DecodeBudget& budget);

// Reads the topology streams of the topologically compressed representation, as far as the
// composite hash. Returns false on error.
bool ReadTopologyStreams(ByteReader& in, FormatGeneration generation, TopologyStreams& streams,
                         uint32_t& compositeHash, std::string& error, DecodeBudget& budget);

// The composite hash of the topology streams: each array hashed in file order, each hash
// seeding the next; vertex flags as 16-bit values, context-7 masks in the parts the generation
// stores. Readers verify it unless the stored value is 0 (writers without it leave 0).
uint32_t TopologyHash(const TopologyStreams& streams, FormatGeneration generation);

// Expands the decoded mesh into shape: kind TriStripSet, its triangles gathered into strips
// (see TriangleStrips), positions always, normals, colours and texture channel 0 per vertex
// where the records carry them. Returns false when a corner refers to a coordinate or record
// that the arrays do not hold.
bool BuildTriangleShape(const TriStripSetLod& lod, Shape& shape, std::string& error);

// The writer's side: the topology streams as ReadTopologyStreams reads them, with their
// composite hash. Returns false when an array is too large for one packet.
bool WriteTopologyStreams(ByteWriter& out, FormatGeneration generation,
                          const TopologyStreams& streams, std::string& error);
bool WriteTopologyStreams(PacketStream& out, FormatGeneration generation,
                          const TopologyStreams& streams, std::string& error);

// Writes the object data of a tri-strip set shape LOD element (what ReadTriStripSetLod reads):
// the framing of the generation, the topology streams and the vertex records, whose arrays
// must be in the order the streams number coordinates and records (see DualMeshOrder).
// Returns false on error.
bool WriteTriStripSetLod(ByteWriter& out, FormatGeneration generation,
                         const TopologyStreams& streams, uint64_t bindingBits,
                         const VertexArrays& arrays, const VertexQuantization& quantization,
                         std::string& error);

} // namespace v9
} // namespace jt
