// JtFileInfo: what a JT file holds, as the file states it: the structural view behind
// `zyl-jt info`.
//
// Unlike the scene reader, which maps the file onto the toolkit's part / assembly / instance
// model, this view keeps the file's own terms: header version text, TOC entries, the scene
// graph's nodes by kind (partition, group, part, instance, lod, metadata, shape) with names,
// properties and transforms, the attribute census, and per LOD the shapes and their counts,
// once per shape and once per placement of the shape's part in the assembly.
#pragma once

#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/brep/BrepSummary.h"
#include "platform/jtk/format/pmi/PmiInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jt
{

enum class InfoNodeKind
{
    Partition,
    Group,
    Part,
    Instance,
    Lod,
    MetaData,
    Shape
};

// "partition", "group", "part", "instance", "lod", "metadata", "shape".
const char* InfoNodeKindName(InfoNodeKind kind);

struct ShapeCounts
{
    uint64_t vertices = 0;
    uint64_t triangles = 0; // a strip of n vertices counts n - 2
    uint64_t polylines = 0;
    uint64_t points = 0;
};

struct InfoProperty
{
    std::string key;
    std::string value; // as text: numbers printed, dates as YYYY-MM-DD hh:mm:ss (file months)
};

struct InfoNode
{
    int32_t id = 0;
    InfoNodeKind kind = InfoNodeKind::Group;
    std::string element; // the element's name, "Range LOD Node"
    std::string name;    // the JT_PROP_NAME text as written
    bool ignored = false;
    std::vector<int32_t> children;
    std::vector<InfoProperty> properties; // the property table's, then the meta data segment's
    std::optional<Matrix4> transform;     // column-major, column vectors
    int materials = 0;                    // material attributes on the node
    std::string fileName;                 // partitions: the file they stand for
    // Shapes:
    std::string shapeKind; // "tri-strip set", "polyline set", "point set", "polygon set", ...
    int lod = -1;          // the range-LOD child it sits under (0 the finest), 0 outside one
    ShapeCounts counts;
    std::string note; // why a shape has no geometry, or what of it was left out
    // How the shape's vertex records are stored: quantised (lossy) or lossless floats; and,
    // for the strips of a JT 8.x tri-strip set, how many there are (0 otherwise).
    bool quantised = false;
    uint64_t strips = 0;
    std::optional<brep::BrepSummary> brep; // parts with a JT B-rep
    std::optional<pmi::NodeInfo> pmi;      // parts and meta data nodes whose PMI was read
};

struct LodSummary
{
    uint64_t shapes = 0;          // shape nodes at this LOD, each once
    ShapeCounts counts;           // their counts, each shape once
    uint64_t placedShapes = 0;    // each shape once per placement of its part
    uint64_t placedTriangles = 0; // the same for triangles
    uint64_t placedPoints = 0;    // and for points
};

struct JtFileInfo
{
    std::string version; // the header's version text, "Version 8.1 JT"
    int major = 0;
    int minor = 0;
    bool littleEndian = true;

    struct Segment
    {
        std::string id; // GUID text
        int type = 0;
        std::string typeName; // "LSG", "ShapeLOD0", ...
        uint64_t offset = 0;
        uint32_t length = 0;
        // The segment's first element ("XT B-Rep", "PMI Manager Meta Data", ...), found by its
        // framing; empty for shape and scene-graph segments, which are read in full.
        std::string element;
    };
    std::vector<Segment> segments; // TOC order

    std::vector<InfoNode> nodes; // scene graph order; nodes[0] is the root
    int materials = 0;           // material attribute elements
    int transforms = 0;          // geometric transform attribute elements
    int textures = 0;            // texture image attribute elements
    int otherAttributes = 0;
    std::vector<LodSummary> lods;        // by LOD index
    std::vector<std::string> references; // other JT files the partitions stand for
    pmi::FileInfo pmi;

    const InfoNode* node(int32_t id) const;
};

// Reads the structure of the image. The header and TOC are filled even when a later step
// fails (a file of a version whose scene graph this reader does not read still shows them).
// Returns false on error, with the reason as the last message.
bool ReadJtFileInfo(const uint8_t* data, size_t size, JtFileInfo& info,
                    std::vector<std::string>& messages, const ReadOptions& options = {});

// The scene of an image, read together with its structure view.
struct SceneOfImage
{
    // The folder against which references to other JT files are resolved (empty: they are
    // reported, not followed) and the image's own file, known again in a cycle of references
    // (see ImageFileContext).
    std::string directory;
    std::string path;
    bool read = false;
    JtScene scene;
    std::vector<std::string> messages; // the scene read's notes, with its error last if !read
};

// ReadJtFileInfo, and when that succeeds, the image's scene as ReadJt (or ReadJtFile, with the
// file's context) reads it, from the same opened document: the file is parsed and each shape
// decoded once for both. The structure view and its messages are those ReadJtFileInfo gives;
// both reads spend from the one budget of options.memoryLimit.
bool ReadJtFileInfo(const uint8_t* data, size_t size, JtFileInfo& info,
                    std::vector<std::string>& messages, const ReadOptions& options,
                    SceneOfImage& scene);

} // namespace jt
