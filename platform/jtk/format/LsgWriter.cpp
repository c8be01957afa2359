// Writes an WriteGraph as the content of a JT 8.1 LSG segment: graph elements, end marker,
// property atoms, end marker, property table.
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/LsgWriterShared.h"
#include "platform/jtk/format/SegmentReader.h"

namespace jt
{
namespace
{

using namespace lsg_write;

// Encodes the elements of one graph into w_. The graph refers to nodes and attributes by index,
// the file by object ID, and plan_ translates between them; every reference written must go
// through it. The class keeps references to the graph and the segment IDs, so both must outlive
// it.
class Writer
{
public:
    Writer(const WriteGraph& graph, const std::vector<Guid>& segmentIds)
        : graph_(graph), segmentIds_(segmentIds), plan_(graph)
    {
    }

    // WriteLsgContent gets the plan, the buffer and this object, whose public methods supply the
    // 8.1 layout of the single elements.
    std::vector<uint8_t> write() { return WriteLsgContent(plan_, w_, *this); }

    // Mirrors the start of readNode for 8.x: the object ID is part of the data and no version
    // precedes the flags. It has to come first in each node element.
    void baseNodeData(const WriteNode& n, int index)
    {
        w_.i32(plan_.nodeId(index));
        w_.u32(0); // node flags
        w_.i32(static_cast<int32_t>(n.attributes.size()));
        for (int a : n.attributes)
            w_.i32(plan_.attributeId(a));
    }

    // The child order is kept as the graph has it, which matters below a range LOD, where the
    // position of a child is its level.
    void groupNodeData(const WriteNode& n, int index)
    {
        baseNodeData(n, index);
        w_.i32(static_cast<int32_t>(n.children.size()));
        for (int c : n.children)
            w_.i32(plan_.nodeId(c));
    }

    void writeNode(int index)
    {
        const WriteNode& n = graph_.nodes[static_cast<size_t>(index)];
        // Each case sets start from its own beginElement, and the endElement after the switch
        // closes that element. A new kind must do the same.
        size_t start = 0;
        switch (n.kind)
        {
        case WriteNode::Kind::Partition:
        {
            const Summary& s = plan_.summary(index);
            start = w_.beginElement(types::kPartitionNode, kGroupGraphNode);
            groupNodeData(n, index);
            w_.i32(1); // flags: the untransformed box follows
            // The root partition names the file being written; any other partition names the file
            // it stands for.
            w_.mbString(index == 0 ? graph_.fileName : n.fileName);
            // Box, area, and then the ranges of vertices, nodes and polygons, in that order. The
            // second box further down is the one announced by the flags value 1, so the two must
            // change together.
            WriteBox(w_, s.box);
            w_.f32(static_cast<float>(s.area));
            WriteRange(w_, s.coarsestVertices, s.finestVertices);
            WriteRange(w_, s.nodes, s.nodes);
            WriteRange(w_, s.coarsestPolygons, s.finestPolygons);
            WriteBox(w_, s.box);
            break;
        }
        case WriteNode::Kind::MetaData:
            start = w_.beginElement(types::kMetaDataNode, kGroupGraphNode);
            groupNodeData(n, index);
            w_.i16(1); // version
            break;
        case WriteNode::Kind::Instance:
            start = w_.beginElement(types::kInstanceNode, kBaseGraphNode);
            baseNodeData(n, index);
            // An instance stores its child without a count, so the node must have a child: front()
            // on an empty vector is undefined.
            w_.i32(plan_.nodeId(n.children.front()));
            break;
        case WriteNode::Kind::Part:
            start = w_.beginElement(types::kPartNode, kGroupGraphNode);
            groupNodeData(n, index);
            w_.i16(1); // meta-data version
            w_.i16(1); // part version
            w_.i32(0); // reserved
            break;
        case WriteNode::Kind::RangeLod:
            start = w_.beginElement(types::kRangeLODNode, kGroupGraphNode);
            groupNodeData(n, index);
            w_.i32(0); // reserved VecF32, empty
            w_.i32(0); // reserved
            w_.i32(0); // no range limits: viewers pick the level
            w_.f32(0.0f);
            w_.f32(0.0f);
            w_.f32(0.0f);
            break;
        case WriteNode::Kind::Group:
            start = w_.beginElement(types::kGroupNode, kGroupGraphNode);
            groupNodeData(n, index);
            break;
        case WriteNode::Kind::Shape:
            start = writeShape(n, index);
            break;
        }
        w_.endElement(start);
    }

    // Writes a shape node from its encoded LOD, which already knows its box, area and counts.
    // n.segment must be a valid index into the graph's shapes; its default of -1 must have been
    // replaced by then. Returns the element's start, for writeNode to close.
    size_t writeShape(const WriteNode& n, int index)
    {
        const EncodedShapeLod& lod = graph_.shapes[static_cast<size_t>(n.segment)].lod;
        const size_t start = w_.beginElement(lod.nodeType, kShapeGraphNode);
        baseNodeData(n, index);
        for (int twice = 0; twice < 2; ++twice)
        {
            for (int k = 0; k < 3; ++k)
                w_.f32(lod.bboxMin[k]);
            for (int k = 0; k < 3; ++k)
                w_.f32(lod.bboxMax[k]);
        }
        w_.f32(static_cast<float>(lod.area));
        // Ranges have the order used in the partition: vertices, nodes, polygons. A shape node
        // stands for one encoded LOD and counts as one node, so low and high are equal in each.
        WriteRange(w_, lod.vertexCount, lod.vertexCount);
        WriteRange(w_, 1, 1);
        WriteRange(w_, lod.triangleCount, lod.triangleCount);
        w_.i32(0); // size hint: unknown
        w_.f32(static_cast<float>(graph_.compressionLevel));
        w_.i32(lod.normalBinding);
        w_.i32(lod.textureBinding);
        w_.i32(lod.colourBinding);
        // The quantization the shape's LOD element was written with.
        w_.u8(lod.quantisation.vertexBits);
        w_.u8(lod.quantisation.normalBits);
        w_.u8(lod.quantisation.texCoordBits);
        w_.u8(lod.quantisation.colourBits);
        if (lod.elementType != types::kTriStripSetShapeLOD)
            w_.f32(1.0f); // area factor of polyline and point sets
        return start;
    }

    void writeAttribute(int index)
    {
        const WriteAttribute& a = graph_.attributes[static_cast<size_t>(index)];
        const size_t start = w_.beginElement(AttributeType(a), kBaseAttribute);
        w_.i32(plan_.attributeId(index));
        w_.u8(a.final ? kAccumulationFinal : 0); // state flags
        w_.u32(0);                               // field inhibit flags
        switch (a.kind)
        {
        case WriteAttribute::Kind::Material:
            writeMaterial(graph_.scene->materials[static_cast<size_t>(a.source)]);
            break;
        case WriteAttribute::Kind::Texture:
            WriteTextureImageV1(w_, graph_.scene->textures[static_cast<size_t>(a.source)]);
            break;
        case WriteAttribute::Kind::Transform:
        {
            // The mask decides both which values follow and where they belong, with bit 15 for
            // element 0 as in readTransform. That function starts from the identity, so an element
            // left out here reads back as its identity value.
            const uint16_t mask = MatrixMask(a.transform);
            w_.u16(mask);
            for (int i = 0; i < 16; ++i)
                if (mask & (1u << (15 - i)))
                    w_.f32(static_cast<float>(a.transform[static_cast<size_t>(i)]));
            break;
        }
        }
        w_.endElement(start);
    }

    // Every colour is written with WriteRgba, in the order readMaterial expects. The flags must
    // agree with that: with bit 0x0001 and a pattern bit set, the reader would take a single float
    // for that colour and misplace all that follows.
    void writeMaterial(const Material& m)
    {
        w_.u16(MaterialFlags(m));
        WriteRgba(w_, m.ambient);
        WriteRgba(w_, m.diffuse);
        WriteRgba(w_, m.specular);
        WriteRgba(w_, m.emission);
        w_.f32(Shininess(m));
    }

    void writeAtom(const LsgPlan::Atom& atom)
    {
        // An atom without a value is a string, either a key or a text value, and carries its text
        // itself.
        if (!atom.value)
        {
            const size_t start = w_.beginElement(types::kStringPropertyAtom, kBaseProperty);
            w_.i32(atom.id);
            w_.u32(0); // state flags
            w_.mbString(atom.text);
            w_.endElement(start);
            return;
        }
        const WriteValue& v = *atom.value;
        size_t start = 0;
        switch (v.kind)
        {
        // Returning here, before any beginElement, also avoids the endElement below, which would
        // otherwise get a start of 0 that belongs to no element.
        case WriteValue::Kind::Text: // strings are shared atoms, written above
            return;
        case WriteValue::Kind::Int:
            start = w_.beginElement(types::kIntegerPropertyAtom, kBaseProperty);
            w_.i32(atom.id);
            w_.u32(0);
            w_.i32(v.intValue);
            break;
        case WriteValue::Kind::Float:
            start = w_.beginElement(types::kFloatingPointPropertyAtom, kBaseProperty);
            w_.i32(atom.id);
            w_.u32(0);
            w_.f32(v.floatValue);
            break;
        case WriteValue::Kind::Date:
            start = w_.beginElement(types::kDatePropertyAtom, kBaseProperty);
            w_.i32(atom.id);
            w_.u32(0);
            WriteDate(w_, v.date);
            break;
        case WriteValue::Kind::LateLoaded:
        case WriteValue::Kind::LateLoadedBrep:
        {
            start = w_.beginElement(types::kLateLoadedPropertyAtom, kLateLoadedProperty);
            w_.i32(atom.id);
            w_.u32(0);
            // The value holds only an index; TargetOf turns it into the segment ID and type that
            // the file stores. Shape, PMI and B-rep segments all end up in the same kind of atom
            // and differ just in these two fields.
            const LateLoadedTarget target = TargetOf(graph_, segmentIds_, v);
            w_.guid(target.id);
            w_.i32(target.type);
            break;
        }
        }
        w_.endElement(start);
    }

    const WriteGraph& graph_;
    const std::vector<Guid>& segmentIds_;
    ByteWriter w_;
    LsgPlan plan_;
};

} // namespace

std::vector<uint8_t> WriteLsg(const WriteGraph& graph, const std::vector<Guid>& shapeSegmentIds)
{
    Writer writer(graph, shapeSegmentIds);
    return writer.write();
}

} // namespace jt
