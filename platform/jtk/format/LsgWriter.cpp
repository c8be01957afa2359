// Writes an WriteGraph as the content of a JT 8.1 LSG segment: graph elements, end marker,
// property atoms, end marker, property table.
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/SegmentReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace jt
{
namespace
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

// Material data flags: blending on with source factor SRC_ALPHA (6) and destination factor
// ONE_MINUS_SRC_ALPHA (7), for translucent materials.
constexpr uint16_t kMaterialBlended = 0x0010 | (6u << 6) | (7u << 11);

// The format keeps shininess within [1, 128].
constexpr float kMinShininess = 1.0f;
constexpr float kMaxShininess = 128.0f;

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

float Unit(float v)
{
    if (!(v >= 0.0f))
        return 0.0f; // negative or NaN
    return v > 1.0f ? 1.0f : v;
}

struct Box
{
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
    bool empty() const { return lo[0] > hi[0]; }
    void add(const float* p)
    {
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    void add(const Box& b)
    {
        if (b.empty())
            return;
        add(b.lo);
        add(b.hi);
    }
    // The box around this box's corners moved by m (column vectors, translation in 12..14).
    Box transformed(const Matrix4& m) const
    {
        Box out;
        if (empty())
            return out;
        for (int c = 0; c < 8; ++c)
        {
            const double p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1],
                                 (c & 4) ? hi[2] : lo[2]};
            float q[3];
            for (int r = 0; r < 3; ++r)
                q[r] =
                    static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
            out.add(q);
        }
        return out;
    }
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

class Writer
{
public:
    Writer(const WriteGraph& graph, const std::vector<Guid>& segmentIds)
        : graph_(graph), segmentIds_(segmentIds), summaries_(graph.nodes.size()),
          summarised_(graph.nodes.size(), false)
    {
    }

    std::vector<uint8_t> write()
    {
        assignIds();
        for (const Object& o : order_)
        {
            if (o.node)
                writeNode(o.index);
            else
                writeAttribute(o.index);
        }
        w_.endOfElements();
        collectAtoms();
        for (const Atom& atom : atoms_)
            writeAtom(atom);
        w_.endOfElements();
        writePropertyTable();
        return w_.take();
    }

private:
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

    // Generation by generation: a node enters when its last parent has been given an ID, and a
    // generation's new attributes follow its nodes.
    void assignIds()
    {
        nodeIds_.assign(graph_.nodes.size(), -1);
        attributeIds_.assign(graph_.attributes.size(), -1);
        std::vector<int> parents(graph_.nodes.size(), 0);
        for (const WriteNode& n : graph_.nodes)
            for (int c : n.children)
                ++parents[static_cast<size_t>(c)];
        int32_t next = 0;
        std::vector<int> generation{0};
        while (!generation.empty())
        {
            for (int n : generation)
            {
                nodeIds_[static_cast<size_t>(n)] = next++;
                order_.push_back({true, n});
            }
            for (int n : generation)
            {
                for (int a : graph_.nodes[static_cast<size_t>(n)].attributes)
                {
                    if (attributeIds_[static_cast<size_t>(a)] >= 0)
                        continue;
                    attributeIds_[static_cast<size_t>(a)] = next++;
                    order_.push_back({false, a});
                }
            }
            std::vector<int> following;
            for (int n : generation)
                for (int c : graph_.nodes[static_cast<size_t>(n)].children)
                    if (--parents[static_cast<size_t>(c)] == 0)
                        following.push_back(c);
            generation.swap(following);
        }
        nextId_ = next;
    }

    void baseNodeData(const WriteNode& n, int index)
    {
        w_.i32(nodeIds_[static_cast<size_t>(index)]);
        w_.u32(0); // node flags
        w_.i32(static_cast<int32_t>(n.attributes.size()));
        for (int a : n.attributes)
            w_.i32(attributeIds_[static_cast<size_t>(a)]);
    }

    void groupNodeData(const WriteNode& n, int index)
    {
        baseNodeData(n, index);
        w_.i32(static_cast<int32_t>(n.children.size()));
        for (int c : n.children)
            w_.i32(nodeIds_[static_cast<size_t>(c)]);
    }

    void box(const Box& b)
    {
        for (int k = 0; k < 3; ++k)
            w_.f32(b.empty() ? 0.0f : b.lo[k]);
        for (int k = 0; k < 3; ++k)
            w_.f32(b.empty() ? 0.0f : b.hi[k]);
    }

    void range(int64_t lo, int64_t hi)
    {
        w_.i32(Clamp32(lo));
        w_.i32(Clamp32(hi));
    }

    void writeNode(int index)
    {
        const WriteNode& n = graph_.nodes[static_cast<size_t>(index)];
        size_t start = 0;
        switch (n.kind)
        {
        case WriteNode::Kind::Partition:
        {
            const Summary& s = summary(index);
            start = w_.beginElement(types::kPartitionNode, kGroupGraphNode);
            groupNodeData(n, index);
            w_.i32(1); // flags: the untransformed box follows
            w_.mbString(index == 0 ? graph_.fileName : n.fileName);
            box(s.box);
            w_.f32(static_cast<float>(s.area));
            range(s.coarsestVertices, s.finestVertices);
            range(s.nodes, s.nodes);
            range(s.coarsestPolygons, s.finestPolygons);
            box(s.box);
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
            w_.i32(nodeIds_[static_cast<size_t>(n.children.front())]);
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
        range(lod.vertexCount, lod.vertexCount);
        range(1, 1);
        range(lod.triangleCount, lod.triangleCount);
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

    void rgba(const Rgba& c)
    {
        for (float v : c)
            w_.f32(Unit(v));
    }

    void writeAttribute(int index)
    {
        const WriteAttribute& a = graph_.attributes[static_cast<size_t>(index)];
        const Guid& type = a.kind == WriteAttribute::Kind::Material ? types::kMaterialAttribute
                           : a.kind == WriteAttribute::Kind::Texture
                               ? types::kTextureImageAttribute
                               : types::kGeometricTransformAttribute;
        const size_t start = w_.beginElement(type, kBaseAttribute);
        w_.i32(attributeIds_[static_cast<size_t>(index)]);
        w_.u8(a.final ? kAccumulationFinal : 0); // state flags
        w_.u32(0);                               // field inhibit flags
        switch (a.kind)
        {
        case WriteAttribute::Kind::Material:
            writeMaterial(graph_.scene->materials[static_cast<size_t>(a.source)]);
            break;
        case WriteAttribute::Kind::Texture:
            writeTexture(graph_.scene->textures[static_cast<size_t>(a.source)]);
            break;
        case WriteAttribute::Kind::Transform:
            writeMatrixMasked(a.transform);
            break;
        }
        w_.endElement(start);
    }

    void writeMaterial(const Material& m)
    {
        w_.u16(Unit(m.diffuse[3]) < 1.0f ? kMaterialBlended : 0);
        rgba(m.ambient);
        rgba(m.diffuse);
        rgba(m.specular);
        rgba(m.emission);
        float shininess = m.shininess;
        if (!(shininess >= kMinShininess))
            shininess = kMinShininess;
        w_.f32(std::min(shininess, kMaxShininess));
    }

    // The scene's matrices act on column vectors and are stored column by column; JT's act on
    // row vectors and are stored row by row. One is the transpose of the other, so the sixteen
    // numbers go out in the same order. Element i is stored when it differs from the identity,
    // flagged by mask bit 15 - i.
    void writeMatrixMasked(const Matrix4& m)
    {
        uint16_t mask = 0;
        for (int i = 0; i < 16; ++i)
        {
            if (static_cast<float>(m[static_cast<size_t>(i)]) !=
                static_cast<float>(kIdentity[static_cast<size_t>(i)]))
                mask = static_cast<uint16_t>(mask | (1u << (15 - i)));
        }
        w_.u16(mask);
        for (int i = 0; i < 16; ++i)
        {
            if (mask & (1u << (15 - i)))
                w_.f32(static_cast<float>(m[static_cast<size_t>(i)]));
        }
    }

    // A version 1 texture image: U8 RGB or RGBA texels, two-dimensional, no mipmaps.
    void writeTexture(const TextureImage& t)
    {
        w_.i16(1); // version
        w_.i32(static_cast<int32_t>(t.pixels.size()));
        w_.u32(t.channels == 4 ? 2 : 1); // pixel format: RGBA or RGB
        w_.u32(3);                       // pixel data type: U8
        w_.i16(2);                       // dimensionality
        w_.i32(t.width);
        w_.i32(t.height);
        w_.u32(0); // no mipmaps
        w_.u32(0); // not shared
        w_.bytes(t.pixels.data(), t.pixels.size());
        w_.i32(2); // magnification filter: linear
        w_.i32(2); // minification filter: linear
        w_.i32(t.wrapU >= 0 && t.wrapU <= 5 ? t.wrapU : 0);
        w_.i32(t.wrapV >= 0 && t.wrapV <= 5 ? t.wrapV : 0);
        w_.i32(2);                          // texture function: modulate
        rgba(Rgba{0.0f, 0.0f, 0.0f, 0.0f}); // blend colour
        const Matrix4 m = TextureTransform(t);
        for (double v : m)
            w_.f32(static_cast<float>(v));
    }

    // Texture coordinates are scaled, then rotated (radians, counter-clockwise) about the
    // centre, then moved by the offset: p' = offset + centre + R S (p - centre).
    static Matrix4 TextureTransform(const TextureImage& t)
    {
        const double c = std::cos(t.rotation);
        const double s = std::sin(t.rotation);
        Matrix4 m = kIdentity;
        m[0] = c * t.scale[0];
        m[1] = s * t.scale[0];
        m[4] = -s * t.scale[1];
        m[5] = c * t.scale[1];
        m[12] = t.offset[0] + t.centre[0] - (m[0] * t.centre[0] + m[4] * t.centre[1]);
        m[13] = t.offset[1] + t.centre[1] - (m[1] * t.centre[0] + m[5] * t.centre[1]);
        return m;
    }

    const Summary& summary(int index)
    {
        if (summarised_[static_cast<size_t>(index)])
            return summaries_[static_cast<size_t>(index)];
        const WriteNode& n = graph_.nodes[static_cast<size_t>(index)];
        Summary s;
        s.nodes = 1;
        if (n.kind == WriteNode::Kind::Shape)
        {
            const EncodedShapeLod& lod = graph_.shapes[static_cast<size_t>(n.segment)].lod;
            s.box.add(lod.bboxMin);
            s.box.add(lod.bboxMax);
            s.area = lod.area;
            s.finestVertices = s.coarsestVertices = lod.vertexCount;
            s.finestPolygons = s.coarsestPolygons = lod.triangleCount;
        }
        else if (n.kind == WriteNode::Kind::RangeLod)
        {
            for (int c : n.children)
                s.box.add(summary(c).box);
            if (!n.children.empty())
            {
                const Summary& finest = summary(n.children.front());
                const Summary& coarsest = summary(n.children.back());
                s.area = finest.area;
                s.nodes += finest.nodes;
                s.finestVertices = finest.finestVertices;
                s.finestPolygons = finest.finestPolygons;
                s.coarsestVertices = coarsest.coarsestVertices;
                s.coarsestPolygons = coarsest.coarsestPolygons;
            }
        }
        else
        {
            for (int c : n.children)
            {
                const Summary& child = summary(c);
                s.box.add(child.box);
                s.area += child.area;
                s.nodes += child.nodes;
                s.finestVertices += child.finestVertices;
                s.coarsestVertices += child.coarsestVertices;
                s.finestPolygons += child.finestPolygons;
                s.coarsestPolygons += child.coarsestPolygons;
            }
            for (int a : n.attributes)
            {
                const WriteAttribute& attribute = graph_.attributes[static_cast<size_t>(a)];
                if (attribute.kind == WriteAttribute::Kind::Transform)
                    s.box = s.box.transformed(attribute.transform);
            }
        }
        summaries_[static_cast<size_t>(index)] = s;
        summarised_[static_cast<size_t>(index)] = true;
        return summaries_[static_cast<size_t>(index)];
    }

    // Atoms in the order their objects come, strings shared by value.
    void collectAtoms()
    {
        for (const Object& o : order_)
        {
            const std::vector<WriteProperty>& properties =
                o.node ? graph_.nodes[static_cast<size_t>(o.index)].properties
                       : graph_.attributes[static_cast<size_t>(o.index)].properties;
            if (properties.empty())
                continue;
            std::vector<std::pair<int32_t, int32_t>> pairs;
            for (const WriteProperty& p : properties)
            {
                const int32_t key = stringAtom(p.key);
                const int32_t value = p.value.kind == WriteValue::Kind::Text
                                          ? stringAtom(p.value.text)
                                          : valueAtom(p.value);
                pairs.emplace_back(key, value);
            }
            const int32_t id = o.node ? nodeIds_[static_cast<size_t>(o.index)]
                                      : attributeIds_[static_cast<size_t>(o.index)];
            table_.emplace_back(id, std::move(pairs));
        }
    }

    int32_t stringAtom(const std::string& text)
    {
        auto found = strings_.find(text);
        if (found != strings_.end())
            return found->second;
        const int32_t id = nextId_++;
        strings_[text] = id;
        atoms_.push_back({id, nullptr, text});
        return id;
    }

    int32_t valueAtom(const WriteValue& value)
    {
        const int32_t id = nextId_++;
        atoms_.push_back({id, &value, std::string()});
        return id;
    }

    void writeAtom(const Atom& atom)
    {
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
            w_.i16(v.date.year);
            w_.i16(static_cast<int16_t>(v.date.month + 1)); // the file counts months from 1
            w_.i16(v.date.day);
            w_.i16(v.date.hour);
            w_.i16(v.date.minute);
            w_.i16(v.date.second);
            break;
        case WriteValue::Kind::LateLoaded:
        {
            start = w_.beginElement(types::kLateLoadedPropertyAtom, kLateLoadedProperty);
            w_.i32(atom.id);
            w_.u32(0);
            if (v.segmentType != 0)
            {
                w_.guid(segmentIds_[graph_.shapes.size() + static_cast<size_t>(v.segment)]);
                w_.i32(v.segmentType);
                break;
            }
            w_.guid(segmentIds_[static_cast<size_t>(v.segment)]);
            w_.i32(ShapeSegmentType(graph_.shapes[static_cast<size_t>(v.segment)].level));
            break;
        }
        case WriteValue::Kind::LateLoadedBrep:
            start = w_.beginElement(types::kLateLoadedPropertyAtom, kLateLoadedProperty);
            w_.i32(atom.id);
            w_.u32(0);
            w_.guid(graph_.breps[static_cast<size_t>(v.segment)].id);
            w_.i32(segment_type::kJtBrep);
            break;
        }
        w_.endElement(start);
    }

    void writePropertyTable()
    {
        w_.i16(1); // version
        w_.i32(static_cast<int32_t>(table_.size()));
        for (const auto& entry : table_)
        {
            w_.i32(entry.first);
            for (const auto& pair : entry.second)
            {
                w_.i32(pair.first);
                w_.i32(pair.second);
            }
            w_.i32(0); // end of this object's pairs
        }
    }

    const WriteGraph& graph_;
    const std::vector<Guid>& segmentIds_;
    ByteWriter w_;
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

} // namespace

std::vector<uint8_t> WriteLsg(const WriteGraph& graph, const std::vector<Guid>& shapeSegmentIds)
{
    Writer writer(graph, shapeSegmentIds);
    return writer.write();
}

} // namespace jt
