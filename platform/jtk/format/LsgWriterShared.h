// LsgWriterShared: what the LSG writers of every generation (WriteLsg, WriteLsg9x) decide alike
// before they lay out a byte: the order and object IDs of the graph's elements, the hints a
// partition carries about its subtree, the property atoms with their IDs and the property
// table, and the values attributes hold whatever their layout.
#pragma once

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/LsgWriteGraph.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jt
{
namespace lsg_write
{

// Object base types as the majority of producers write them.
constexpr uint8_t kBaseGraphNode = 0;
constexpr uint8_t kGroupGraphNode = 1;
constexpr uint8_t kShapeGraphNode = 2;
constexpr uint8_t kBaseAttribute = 3;
constexpr uint8_t kBaseProperty = 5;
constexpr uint8_t kLateLoadedProperty = 8;

// Attribute state flag: lower attributes of the same type do not override this one.
constexpr uint8_t kAccumulationFinal = 0x01;

int32_t Clamp32(int64_t v);
// v within [0, 1]; negative values and NaN give 0.
float Unit(float v);

struct Box
{
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
    bool empty() const { return lo[0] > hi[0]; }
    void add(const float* p);
    void add(const Box& b);
    // The box around this box's corners moved by m (column vectors, translation in 12..14).
    Box transformed(const Matrix4& m) const;
};

// What a subtree adds up to: the partition's hints.
struct Summary
{
    Box box;
    double area = 0.0;          // finest LOD
    int64_t finestVertices = 0; // finest LOD of every part, once per placement
    int64_t coarsestVertices = 0;
    int64_t finestPolygons = 0;
    int64_t coarsestPolygons = 0;
    int64_t nodes = 0; // node visits, following only the first child of a range LOD
};

// The graph's elements in file order with their IDs, and its property atoms.
//
// IDs go generation by generation from the partition (ID 0) down: a node enters when its last
// parent has been given one, and a generation's new attributes follow its nodes. Atoms follow
// in the order their objects come, strings shared by value.
class LsgPlan
{
public:
    struct Object
    {
        bool node;
        int index;
    };

    struct Atom
    {
        int32_t id;
        const WriteValue* value; // null: a string atom holding text
        std::string text;
    };

    explicit LsgPlan(const WriteGraph& graph);

    const std::vector<Object>& order() const { return order_; }
    int32_t nodeId(int index) const { return nodeIds_[static_cast<size_t>(index)]; }
    int32_t attributeId(int index) const { return attributeIds_[static_cast<size_t>(index)]; }
    const std::vector<Atom>& atoms() const { return atoms_; }
    // The hints of the subtree below node index, worked out once.
    const Summary& summary(int index);
    // The property table: version 1, then each object's key/value atom pairs.
    void writePropertyTable(ByteWriter& w) const;

private:
    void assignIds();
    void collectAtoms();
    int32_t stringAtom(const std::string& text);
    int32_t valueAtom(const WriteValue& value);

    const WriteGraph& graph_;
    std::vector<int32_t> nodeIds_;
    std::vector<int32_t> attributeIds_;
    std::vector<Object> order_;
    int32_t nextId_ = 0;
    std::vector<Summary> summaries_;
    std::vector<bool> summarised_;
    std::map<std::string, int32_t> strings_;
    std::vector<Atom> atoms_;
    std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>> table_;
};

// The LSG content in the order every generation keeps: the graph elements (writer.writeNode,
// writer.writeAttribute), the end marker, the property atoms (writer.writeAtom), the end
// marker, the property table.
template <class Writer>
std::vector<uint8_t> WriteLsgContent(LsgPlan& plan, ByteWriter& w, Writer& writer)
{
    for (const LsgPlan::Object& o : plan.order())
    {
        if (o.node)
            writer.writeNode(o.index);
        else
            writer.writeAttribute(o.index);
    }
    w.endOfElements();
    for (const LsgPlan::Atom& atom : plan.atoms())
        writer.writeAtom(atom);
    w.endOfElements();
    plan.writePropertyTable(w);
    return w.take();
}

// The type of an attribute's element.
const Guid& AttributeType(const WriteAttribute& a);
// The partition's bounding boxes: b's corners, zero for an empty box.
void WriteBox(ByteWriter& w, const Box& b);
// A count range, each end clamped to I32.
void WriteRange(ByteWriter& w, int64_t lo, int64_t hi);
// Four colour components, each within [0, 1].
void WriteRgba(ByteWriter& w, const Rgba& c);

// Material data flags: blending for translucent materials, none for opaque ones.
uint16_t MaterialFlags(const Material& m);
// The material's shininess within the format's [1, 128].
float Shininess(const Material& m);

// The scene's matrices act on column vectors and are stored column by column; JT's act on row
// vectors and are stored row by row. One is the transpose of the other, so the sixteen numbers
// go out in the same order. Element i is stored when it differs from the identity (compared as
// F32), flagged by mask bit 15 - i.
uint16_t MatrixMask(const Matrix4& m);

// The texture coordinate transform of t: coordinates are scaled, then rotated (radians,
// counter-clockwise) about the centre, then moved by the offset:
// p' = offset + centre + R S (p - centre).
Matrix4 TextureTransform(const TextureImage& t);

// A texture wrap mode the format knows (0 to 5), 0 (none) for any other.
int32_t WrapMode(int mode);

// A version 1 texture image after its base attribute data: U8 RGB or RGBA texels,
// two-dimensional, no mipmaps, linear filters, modulated, with t's wrap modes and transform.
void WriteTextureImageV1(ByteWriter& w, const TextureImage& t);

// A date atom's six I16 fields, months counted from 1 as the file does.
void WriteDate(ByteWriter& w, const Date& d);

// The segment a late-loaded property leads to: a shape LOD segment, a PMI segment (its ID after
// the shapes' in segmentIds) or a B-rep segment (its ID in the graph).
struct LateLoadedTarget
{
    Guid id;
    int32_t type = 0;
};
LateLoadedTarget TargetOf(const WriteGraph& graph, const std::vector<Guid>& segmentIds,
                          const WriteValue& v);

} // namespace lsg_write
} // namespace jt
