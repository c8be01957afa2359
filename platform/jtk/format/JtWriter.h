// JtWriter: writes a JtScene as a JT file image.
//
// The image is a JT 8.1 file as real producers lay it out: the 105-byte file header, the table
// of contents right after it, the zlib-compressed Logical Scene Graph segment (nodes, attributes,
// property atoms and the property table), then one shape LOD segment per shape and level of
// detail, each holding one lossless vertex-based shape element and an end marker. Segment IDs
// are derived from each segment's content and position, so the same scene always gives the
// same bytes.
//
// Occurrence overrides (Node::overrides, a material for one occurrence named by its path of
// nodes below the node carrying it) are written the way JT colours one occurrence: as a
// material attribute marked final on the instance node of that occurrence, so that it wins
// over every material below it. The path is followed child by child from the carrying
// assembly; where a sub-assembly on the way is placed more than once, the occurrence's chain of
// instance nodes is written on its own so that the others keep their colours (details in
// LsgWriteGraph.h). A path that does not lead from child to child is reported and left out.
#pragma once

#include "platform/jtk/format/JtScene.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jt
{

struct WriteOptions
{
    // The toolkit exporter's version option: 19 = JT 8.1 (the only one written so far).
    int version = 19;
    // The name the file goes out under, kept in the root partition node. Empty: the root
    // node's name made safe for a file name (see DefaultFileName) with ".jt".
    std::string fileName;
    // 0 writes lossless vertex records; above 0 (up to 1) quantised ones, with the bit counts
    // producers use for that level (see ShapeLodWriter.h).
    double compressionLevel = 0.0;
    // One file of a multi-file layout (see JtLayout.h): the scene node written as the file's
    // root, -1 for the scene's root in a file of its own. Its own transform then belongs to the
    // placements in the files that refer to it and is not written.
    int root = -1;
    // The nodes kept in other files, by the file names (relative to this file's folder) this
    // file refers to them with.
    std::map<int, std::string> references;
};

// Writes scene into out (replacing its contents). Warnings (a skipped degenerate polygon, ...)
// are appended to messages. Returns false on error, with the reason as the last message; out is
// then left empty. The same scene always gives the same bytes.
bool WriteJt(const JtScene& scene, const WriteOptions& options, std::vector<uint8_t>& out,
             std::vector<std::string>& messages);

// The same, for a scene the caller gives up: the shapes' vertex arrays are released as soon as
// they are encoded, before the image is put together, so that a large mesh is not held in the
// scene and in the image at once. The same bytes as above; scene is left valid but unspecified.
bool WriteJt(JtScene&& scene, const WriteOptions& options, std::vector<uint8_t>& out,
             std::vector<std::string>& messages);

// The same again, into a buffer of the image's exact size that allocate hands out (called once,
// when the size is known; a null answer fails the write): the image is written in place
// rather than copied out of a vector. length is the image's size, 0 on failure.
bool WriteJt(JtScene&& scene, const WriteOptions& options,
             const std::function<uint8_t*(size_t)>& allocate, size_t& length,
             std::vector<std::string>& messages);

// The file name for a root called name: path separators, ".." and control characters become
// '_', then ".jt" follows; an empty name gives "untitled.jt".
std::string DefaultFileName(const std::string& name);

} // namespace jt
