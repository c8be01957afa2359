// WriteGraph: the Logical Scene Graph that the writer builds from a JtScene before any byte is
// written, and the two steps around it.
//
// BuildWriteGraph shapes the scene the way real producers shape JT files:
//
//   Partition (file root) -> Meta Data (assembly) -> Instance [transform, materials] -> ...
//   Part -> Range LOD -> Group (LOD 0) -> Shape nodes [material, texture]
//                     -> Group (LOD 1) -> ...
//
// Every placement of a node becomes an instance node carrying the placement's transform; a
// part or assembly is stored once however often it is placed, so the graph is a DAG. A scene
// Instance places its target with its own transform, which replaces the target's. Shapes are
// encoded here already (ShapeLodWriter), one shape LOD segment each, so that the graph knows
// their bounding boxes and counts.
//
// Occurrence overrides (Node::overrides) colour one occurrence below the node that carries
// them. The path is resolved step by step from that node: each entry must be one of the
// current assembly's children (the scene node it lists; an entry naming the carrying node
// itself is skipped at the start), and the instance node written for that child placement is
// the next step. The override's material goes on the last step's instance node, marked final,
// so that it wins over every material below it (on the part, its shapes, or further down).
// Because a part or assembly is written once however often it is placed, an instance node
// on the way may be shared by several occurrences; then that occurrence's chain of instance
// nodes (and the meta data nodes between them) is written on its own, as a copy that refers to
// the same children elsewhere, so that the material colours that occurrence only. Overrides are
// resolved from the bottom of the structure up, so a copy made for a higher override keeps the
// overrides already placed below it; of two on one instance node the higher one comes last
// and wins. A path that does not lead from child to child is dropped and reported.
//
// WriteLsg gives object IDs generation by generation from the partition (ID 0) down, each
// generation's attributes after its nodes, so that every child follows all of its parents, and
// writes the graph elements, the property atoms and the property table: the content of the LSG
// segment before compression.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/ShapeLodWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jt
{

struct WriteValue
{
    enum class Kind
    {
        Text,
        Int,
        Float,
        Date,
        LateLoaded,    // a shape LOD segment, by its index among the shape segments (or, with
                       // a segmentType, a PMI segment by its index among WriteGraph::pmiSegments)
        LateLoadedBrep // a B-rep segment, by its index in WriteGraph::breps
    };
    Kind kind = Kind::Text;
    std::string text;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    Date date; // months 0-11 here; the file stores 1-12
    int segment = -1;
    int32_t segmentType = 0; // LateLoaded: 0 for a shape LOD segment
};

struct WriteProperty
{
    std::string key;
    WriteValue value;
};

struct WriteAttribute
{
    enum class Kind
    {
        Material,
        Texture,
        Transform
    };
    Kind kind = Kind::Material;
    int source = -1; // material or texture index in the scene
    // Accumulation "final": attributes of the same type further down do not replace this one.
    // Set on the materials that override the style of one occurrence.
    bool final = false;
    Matrix4 transform = kIdentity; // Kind::Transform
    std::vector<WriteProperty> properties;
};

struct WriteNode
{
    enum class Kind
    {
        Partition,
        MetaData,
        Instance,
        Part,
        RangeLod,
        Group,
        Shape
    };
    Kind kind = Kind::Group;
    std::vector<int> children;   // WriteGraph::nodes
    std::vector<int> attributes; // WriteGraph::attributes
    std::vector<WriteProperty> properties;
    int segment = -1; // Kind::Shape: index into WriteGraph::shapes
    // Kind::Partition below the root: the other JT file this node stands for, by the name the
    // file refers to it with. The root partition names the file itself (WriteGraph::fileName).
    std::string fileName;
};

struct WriteShapeSegment
{
    EncodedShapeLod lod;
    int level = 0; // the LOD index: the segment type is 7 + level (16 at most)
};

// The B-rep segment of a part: the scene node whose B-rep it holds, and the segment's ID once
// the file is put together.
struct WriteBrepSegment
{
    int node = -1;
    Guid id;
};

// Encodes one shape of one LOD for its segment, as EncodeShapeLod does for JT 8.1.
using ShapeEncoder =
    std::function<bool(const Shape& shape, const Rgba& fallbackColour, const std::string& where,
                       EncodedShapeLod& out, std::vector<std::string>& messages)>;

struct WriteGraph
{
    std::vector<WriteNode> nodes; // nodes[0] is the root partition
    std::vector<WriteAttribute> attributes;
    std::vector<WriteShapeSegment> shapes;
    std::vector<WriteBrepSegment> breps;
    std::vector<std::vector<uint8_t>> pmiSegments; // PMI Data segments' elements, uncompressed
    int pmiGeneration = 8;                         // the PMI layout written: 8, 9 or 10
    const JtScene* scene = nullptr;
    std::string fileName;          // the partition's file name
    double compressionLevel = 0.0; // the shapes' (ShapeLodOptions), 0 lossless
    ShapeEncoder encodeShape;      // empty: EncodeShapeLod
};

// One file of a multi-file layout: the scene node that is the file's root, and the nodes kept
// in other files, each by the relative file name this file refers to it with. Such a node is
// written as a partition node naming its file, with no children; the reader puts the file's
// content in its place. The root's own transform is written unless placedElsewhere: then it
// belongs to the placements that refer to the file.
struct FileSplit
{
    int root = -1;
    bool placedElsewhere = false;
    std::map<int, std::string> external;
};

// Builds graph from scene (one file of a layout when split is given). Items that cannot be written
// (a placement of a missing node or one that would make a cycle, a degenerate polygon, an invalid
// texture) are dropped and reported in messages. Returns false, with the reason as the last
// message, when the scene has no valid root.
bool BuildWriteGraph(const JtScene& scene, const std::string& fileName, WriteGraph& graph,
                     std::vector<std::string>& messages, const FileSplit* split = nullptr,
                     const ShapeLodOptions& shapeOptions = {});
// The same with the shapes encoded by encodeShape (the newer versions' shape LOD elements) and
// the PMI in the layout of pmiGeneration (8, 9 or 10).
bool BuildWriteGraph(const JtScene& scene, const std::string& fileName, WriteGraph& graph,
                     std::vector<std::string>& messages, const ShapeEncoder& encodeShape,
                     const FileSplit* split = nullptr, int pmiGeneration = 8);

// The uncompressed LSG content of graph; shapeSegmentIds[i] is the segment ID of shape i, and
// the IDs of the PMI segments follow those of the shapes.
std::vector<uint8_t> WriteLsg(const WriteGraph& graph, const std::vector<Guid>& shapeSegmentIds);

// The segment type of the shape LOD segment of LOD level: 7 for LOD 0 up to 16, which also
// serves every level beyond 9.
inline int32_t ShapeSegmentType(int level)
{
    return level < 0 ? 7 : level > 9 ? 16 : 7 + level;
}

// The JT unit text of a JtkUnits value; 0 and unknown values give "Unknown".
const char* UnitsText(int units);

} // namespace jt
