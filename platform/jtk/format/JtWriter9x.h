// JtWriter9x: writes a JtScene as a JT 9.5, 10.0 or 10.5 file image, for JtWriter.
//
// The scene graph is the one the 8.1 writer builds (BuildWriteGraph): the same nodes, attributes
// and properties, written in the element layouts of the newer generations (WriteLsg9x), with
// every shape encoded as a dual-mesh shape LOD element (v9::WriteShapeLodElement). The framing
// differs by generation:
//   9.x   105-byte header, 28-byte TOC entries, the LSG zlib-compressed;
//   10.x  109-byte header (64-bit TOC offset), 32-byte TOC entries (64-bit segment offsets), the
//         LSG in an xz (LZMA2) stream.
// Every shape LOD segment holds its one element, the end-of-elements marker and an empty
// property table, as the newer producers write them; PMI and B-rep segments (compressed like the
// LSG) follow the shapes, in the generation's PMI layout and B-rep element header. One file of a
// multi-file layout is written as the 8.1 writer writes it (WriteOptions::root, references).
// Texture images go out as one inline image of the generation's texture image element; one wider
// or higher than 32767 texels (the element's I16 fields) is reported and left out.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/v9/FormatGeneration.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{

// Shared with the 8.1 writer (JtWriter.cpp). The segment ID of a segment with the given content
// at index in the file: derived from both and marked as a name-based GUID, so stable from run
// to run and distinct per segment.
Guid SegmentGuid(const std::vector<uint8_t>& content, uint32_t index);
// zlib-compresses in into out. Returns false on error.
bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

// Shared with the 8.1 writer. The name the file goes out under (options.fileName, or one made
// from its root's name) and, for one file of a multi-file layout, its split; returns true for
// such a file.
bool FileOfLayout(const JtScene& scene, const WriteOptions& options, std::string& fileName,
                  FileSplit& split);

// True for the version options of the newer generations: 21 (JT 9.5), 23 (JT 10.0), 25 (JT 10.5).
inline bool IsNewerVersionOption(int option)
{
    return option == 21 || option == 23 || option == 25;
}

// Where a writer puts the image it builds: told the image's size once, then handed its bytes
// in order, so that the image is never held twice.
class ImageSink
{
public:
    virtual ~ImageSink() = default;
    // False when there is no room for size bytes.
    virtual bool open(size_t size) = 0;
    virtual void put(const void* data, size_t n) = 0;
    // Called when the image is given up, before or after open.
    virtual void abandon() = 0;
};

// Writes scene as a file of options.version (one of the newer options) into sink. releasable,
// when not null, is scene itself, given up by the caller: its shapes' vertex arrays are released
// once every shape is encoded, before the image is put together. Warnings are appended to
// messages. Returns false on error (the sink abandoned), with the reason as the last message.
bool WriteJt9x(const JtScene& scene, JtScene* releasable, const WriteOptions& options,
               ImageSink& sink, std::vector<std::string>& messages);

// Releases the vertex arrays of every shape of scene (its sets and packed sets); the rest of
// the scene stays as it is.
void ReleaseShapeGeometry(JtScene& scene);

// The uncompressed LSG content of graph in the layouts of generation (and, within 10.x, of the
// minor version: 10.5 ends attributes with an I32 -1 and date atoms with an F32);
// shapeSegmentIds[i] is the segment ID of shape i.
std::vector<uint8_t> WriteLsg9x(const WriteGraph& graph, const std::vector<Guid>& shapeSegmentIds,
                                v9::FormatGeneration generation, int minor);

} // namespace jt
