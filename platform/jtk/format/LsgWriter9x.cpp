// Writes a WriteGraph as the content of a JT 9.x or 10.x LSG segment: the same graph as the 8.1
// writer's, in the newer element layouts. Every element header carries the object ID, almost
// every data collection starts with a local version (I16 in 9.x, U8 in 10.x), transforms are
// F64, and 10.x drops some reserved fields and adds others (see the layout notes of LsgReader).
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/JtWriter9x.h"
#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/LsgWriterShared.h"

namespace jt
{
namespace
{

using namespace lsg_write;

// Attribute state flag: the attribute is persistable (set on every attribute producers write).
constexpr uint8_t kPersistable = 0x08;

class Writer
{
public:
    Writer(const WriteGraph& graph, const std::vector<Guid>& segmentIds, v9::FormatGeneration g,
           int minor)
        : graph_(graph), segmentIds_(segmentIds), v10_(g == v9::FormatGeneration::V10),
          v105_(v10_ && minor >= 5), plan_(graph)
    {
    }

    std::vector<uint8_t> write() { return WriteLsgContent(plan_, w_, *this); }

    // A local version number: I16 in 9.x, U8 in 10.x.
    void version(int v)
    {
        if (v10_)
            w_.u8(static_cast<uint8_t>(v));
        else
            w_.i16(static_cast<int16_t>(v));
    }

    // The element header of the newer generations ends with the object ID.
    size_t begin(const Guid& type, uint8_t baseType, int32_t id)
    {
        const size_t start = w_.beginElement(type, baseType);
        w_.i32(id);
        return start;
    }

    size_t beginNode(const Guid& type, uint8_t baseType, int index)
    {
        return begin(type, baseType, plan_.nodeId(index));
    }

    void baseNodeData(const WriteNode& n)
    {
        version(1);
        w_.u32(0); // node flags
        w_.i32(static_cast<int32_t>(n.attributes.size()));
        for (int a : n.attributes)
            w_.i32(plan_.attributeId(a));
    }

    void groupNodeData(const WriteNode& n)
    {
        baseNodeData(n);
        version(1);
        w_.i32(static_cast<int32_t>(n.children.size()));
        for (int c : n.children)
            w_.i32(plan_.nodeId(c));
    }

    void writeNode(int index)
    {
        const WriteNode& n = graph_.nodes[static_cast<size_t>(index)];
        size_t start = 0;
        switch (n.kind)
        {
        case WriteNode::Kind::Partition:
        {
            const Summary& s = plan_.summary(index);
            start = beginNode(types::kPartitionNode, kGroupGraphNode, index);
            groupNodeData(n);
            if (v10_)
                w_.u8(1); // partition version
            w_.i32(1);    // flags: the untransformed box is known
            w_.mbString(index == 0 ? graph_.fileName : n.fileName);
            WriteBox(w_, s.box);
            w_.f32(static_cast<float>(s.area));
            WriteRange(w_, s.coarsestVertices, s.finestVertices);
            WriteRange(w_, s.nodes, s.nodes);
            WriteRange(w_, s.coarsestPolygons, s.finestPolygons);
            if (!v10_)
                WriteBox(w_, s.box); // 10.x producers keep only the first box
            break;
        }
        case WriteNode::Kind::MetaData:
            start = beginNode(types::kMetaDataNode, kGroupGraphNode, index);
            groupNodeData(n);
            version(1);
            break;
        case WriteNode::Kind::Instance:
            start = beginNode(types::kInstanceNode, kBaseGraphNode, index);
            baseNodeData(n);
            version(1);
            w_.i32(plan_.nodeId(n.children.front()));
            break;
        case WriteNode::Kind::Part:
            start = beginNode(types::kPartNode, kGroupGraphNode, index);
            groupNodeData(n);
            version(1); // meta-data node
            version(1); // part node
            w_.i32(0);  // reserved
            break;
        case WriteNode::Kind::RangeLod:
            start = beginNode(types::kRangeLODNode, kGroupGraphNode, index);
            groupNodeData(n);
            version(1); // LOD node
            if (!v10_)
            {
                w_.i32(0); // reserved VecF32, empty
                w_.i32(0); // reserved
            }
            version(1);
            w_.i32(0); // no range limits: viewers pick the level
            w_.f32(0.0f);
            w_.f32(0.0f);
            w_.f32(0.0f);
            break;
        case WriteNode::Kind::Group:
            start = beginNode(types::kGroupNode, kGroupGraphNode, index);
            groupNodeData(n);
            break;
        case WriteNode::Kind::Shape:
            start = writeShape(n, index);
            break;
        }
        w_.endElement(start);
    }

    size_t writeShape(const WriteNode& n, int index)
    {
        const EncodedShapeLod& lod = graph_.shapes[static_cast<size_t>(n.segment)].lod;
        const size_t start = beginNode(lod.nodeType, kShapeGraphNode, index);
        baseNodeData(n);
        version(1);                                        // base shape data
        for (int times = v10_ ? 1 : 2; times > 0; --times) // 9.x: a reserved box, then the box
        {
            for (int k = 0; k < 3; ++k)
                w_.f32(lod.bboxMin[k]);
            for (int k = 0; k < 3; ++k)
                w_.f32(lod.bboxMax[k]);
        }
        w_.f32(static_cast<float>(lod.area));
        WriteRange(w_, lod.vertexCount, lod.vertexCount);
        WriteRange(w_, 1, 1);
        WriteRange(w_, lod.triangleCount, lod.triangleCount);
        w_.i32(0); // size hint: unknown
        w_.f32(lod.compressionLevel);
        // Vertex shape data: the bindings, and in 9.x the quantisation and the bindings again.
        version(v10_ ? 1 : 2);
        w_.u64(lod.bindings);
        if (!v10_)
        {
            for (uint8_t q : lod.nodeQuantization)
                w_.u8(q);
            w_.u64(lod.bindings);
        }
        if (lod.elementType != types::kTriStripSetShapeLOD)
        {
            version(v10_ ? 1 : 2);
            w_.f32(1.0f); // area factor
            w_.u64(lod.bindings);
        }
        return start;
    }

    void writeAttribute(int index)
    {
        const WriteAttribute& a = graph_.attributes[static_cast<size_t>(index)];
        const size_t start = begin(AttributeType(a), kBaseAttribute, plan_.attributeId(index));
        version(1);
        w_.u8(static_cast<uint8_t>(kPersistable | (a.final ? kAccumulationFinal : 0)));
        w_.u32(0); // field inhibit flags
        if (v10_)
            w_.u32(a.final ? 0xFFFFFFFFu : 0u); // field final flags
        switch (a.kind)
        {
        case WriteAttribute::Kind::Material:
            writeMaterial(graph_.scene->materials[static_cast<size_t>(a.source)]);
            break;
        case WriteAttribute::Kind::Texture:
            writeTexture(graph_.scene->textures[static_cast<size_t>(a.source)]);
            break;
        case WriteAttribute::Kind::Transform:
        {
            const uint16_t mask = MatrixMask(a.transform);
            version(1);
            w_.u16(mask);
            for (int i = 0; i < 16; ++i)
                if (mask & (1u << (15 - i)))
                    w_.f64(a.transform[static_cast<size_t>(i)]);
            break;
        }
        }
        if (v105_)
            w_.i32(-1);
        w_.endElement(start);
    }

    void writeMaterial(const Material& m)
    {
        version(v10_ ? 1 : 2);
        w_.u16(MaterialFlags(m));
        WriteRgba(w_, m.ambient);
        WriteRgba(w_, m.diffuse);
        WriteRgba(w_, m.specular);
        WriteRgba(w_, m.emission);
        w_.f32(Shininess(m));
        w_.f32(0.0f); // reflectivity
        if (v10_)
            w_.f32(0.0f); // bumpiness
    }

    // A version 1 texture image: one two-dimensional inline image of U8 RGB or RGBA texels, rows
    // unpadded, no mipmaps, linear filters, modulated, with t's wrap modes and transform. 10.x
    // adds the texture coordinate channel after the texture channel and widens the shared image
    // flag to U32. The builder keeps width and height within I16 for these layouts.
    void writeTexture(const TextureImage& t)
    {
        version(1);
        w_.i32(2); // texture type: two-dimensional
        w_.i32(0); // border mode: none
        w_.i32(2); // magnification filter: linear
        w_.i32(2); // minification filter: linear
        w_.i32(WrapMode(t.wrapU));
        w_.i32(WrapMode(t.wrapV));
        w_.i32(0);                                   // R wrap: none
        w_.i32(2);                                   // blend type: modulate
        w_.i32(0);                                   // internal compression level: none
        WriteRgba(w_, Rgba{0.0f, 0.0f, 0.0f, 0.0f}); // blend colour
        WriteRgba(w_, Rgba{0.0f, 0.0f, 0.0f, 0.0f}); // border colour
        for (double v : TextureTransform(t))
            w_.f32(static_cast<float>(v));
        for (int k = 0; k < 4; ++k)
            w_.i32(0); // no coordinate generation for S, T, R, Q
        for (int k = 0; k < 16; ++k)
            w_.f32(0.0f); // their reference planes, unused
        w_.i32(0);        // texture channel
        if (v10_)
            w_.i32(0);                   // texture coordinate channel
        w_.u32(0);                       // reserved
        w_.u8(1);                        // the image is inline
        w_.i32(1);                       // one image
        w_.u32(t.channels == 4 ? 2 : 1); // pixel format: RGBA or RGB
        w_.u32(3);                       // pixel data type: U8
        w_.i16(2);                       // dimensionality
        w_.i16(1);                       // row alignment: rows unpadded
        w_.i16(static_cast<int16_t>(t.width));
        w_.i16(static_cast<int16_t>(t.height));
        w_.i16(1); // depth
        w_.i16(0); // no border texels
        if (v10_)
            w_.u32(0); // not shared
        else
            w_.u8(0);
        w_.i16(1);                                     // mipmaps count: the image alone
        w_.i32(static_cast<int32_t>(t.pixels.size())); // total image data size
        w_.i32(static_cast<int32_t>(t.pixels.size()));
        w_.bytes(t.pixels.data(), t.pixels.size());
    }

    // Base property atom data (a version, the state flags), then the atom's own version.
    size_t beginAtom(const Guid& type, uint8_t baseType, int32_t id, int atomVersion)
    {
        const size_t start = begin(type, baseType, id);
        version(v10_ ? 2 : 1);
        w_.u32(0); // state flags
        version(v10_ ? atomVersion : 1);
        return start;
    }

    void writeAtom(const LsgPlan::Atom& atom)
    {
        if (!atom.value)
        {
            const size_t start = beginAtom(types::kStringPropertyAtom, kBaseProperty, atom.id, 2);
            w_.mbString(atom.text);
            w_.endElement(start);
            return;
        }
        const WriteValue& v = *atom.value;
        size_t start = 0;
        switch (v.kind)
        {
        case WriteValue::Kind::Text: // strings are shared atoms, written above
            return;
        case WriteValue::Kind::Int:
            start = beginAtom(types::kIntegerPropertyAtom, kBaseProperty, atom.id, 1);
            w_.i32(v.intValue);
            break;
        case WriteValue::Kind::Float:
            start = beginAtom(types::kFloatingPointPropertyAtom, kBaseProperty, atom.id, 1);
            w_.f32(v.floatValue);
            break;
        case WriteValue::Kind::Date:
            start = beginAtom(types::kDatePropertyAtom, kBaseProperty, atom.id, v105_ ? 3 : 1);
            WriteDate(w_, v.date);
            if (v105_)
                w_.f32(0.0f); // the offset from UTC; the scene keeps none
            break;
        case WriteValue::Kind::LateLoaded:
        case WriteValue::Kind::LateLoadedBrep:
        {
            start = beginAtom(types::kLateLoadedPropertyAtom, kLateLoadedProperty, atom.id, 2);
            const LateLoadedTarget target = TargetOf(graph_, segmentIds_, v);
            w_.guid(target.id);
            w_.i32(target.type);
            w_.i32(atom.id + 1); // payload object ID: nothing in the file carries it
            if (!v10_)
                w_.i32(1); // reserved
            break;
        }
        }
        w_.endElement(start);
    }

    const WriteGraph& graph_;
    const std::vector<Guid>& segmentIds_;
    bool v10_ = false;
    bool v105_ = false; // 10.5: attributes end with an I32 -1, date atoms with an F32
    ByteWriter w_;
    LsgPlan plan_;
};

} // namespace

std::vector<uint8_t> WriteLsg9x(const WriteGraph& graph, const std::vector<Guid>& shapeSegmentIds,
                                v9::FormatGeneration generation, int minor)
{
    Writer writer(graph, shapeSegmentIds, generation, minor);
    return writer.write();
}

} // namespace jt
