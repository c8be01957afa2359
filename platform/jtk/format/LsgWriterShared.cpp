/*
 * Settles what the LSG writers must agree on before any layout is chosen, and supplies the small
 * value encoders they share. Building an LsgPlan first numbers the nodes and attributes reachable
 * from node 0, then walks them in that same order to create property atoms, which continue the
 * same ID sequence. Subtree summaries are worked out separately, when a writer first asks for one.
 * The plan keeps a reference to the graph, and its atoms point at values inside it, so the graph
 * must stay alive and unchanged until writing ends.
 */
#include "platform/jtk/format/LsgWriterShared.h"

#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/SegmentReader.h"

#include <algorithm>
#include <cmath>

namespace jt
{
namespace lsg_write
{
namespace
{

// Material data flags: blending on with source factor SRC_ALPHA (6) and destination factor
// ONE_MINUS_SRC_ALPHA (7), for translucent materials.
constexpr uint16_t kMaterialBlended = 0x0010 | (6u << 6) | (7u << 11);

// The format keeps shininess within [1, 128].
constexpr float kMinShininess = 1.0f;
constexpr float kMaxShininess = 128.0f;

} // namespace

// Only the upper end is limited, so v must not lie below the I32 minimum.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

float Unit(float v)
{
    // The negated test also catches NaN, for which every ordered comparison is false.
    if (!(v >= 0.0f))
        return 0.0f; // negative or NaN
    return v > 1.0f ? 1.0f : v;
}

void Box::add(const float* p)
{
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
    }
}

void Box::add(const Box& b)
{
    // An empty box holds lo at the float maximum and hi at the lowest float; adding those as
    // points would stretch this box over the whole float range.
    if (b.empty())
        return;
    add(b.lo);
    add(b.hi);
}

Box Box::transformed(const Matrix4& m) const
{
    Box out;
    if (empty())
        return out;
    // Bits 0, 1 and 2 of c choose the high or low side in x, y and z: c = 5 is (hi x, lo y, hi z).
    // All eight corners are needed because a rotation can make any of them the new extreme.
    for (int c = 0; c < 8; ++c)
    {
        const double p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1],
                             (c & 4) ? hi[2] : lo[2]};
        float q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
        out.add(q);
    }
    return out;
}

LsgPlan::LsgPlan(const WriteGraph& graph)
    : graph_(graph), summaries_(graph.nodes.size()), summarised_(graph.nodes.size(), false)
{
    assignIds();
    collectAtoms();
}

// Releases a node only after its last parent, so a parent's ID is lower than its children's. If
// node 0 has children 1 and 2, node 1 also has child 2, and node 0 has one attribute, the IDs are:
// node 0 = 0, the attribute = 1, node 1 = 2, node 2 = 3. The graph needs a node 0; nodes that are
// never released keep ID -1 and stay out of order_.
void LsgPlan::assignIds()
{
    nodeIds_.assign(graph_.nodes.size(), -1);
    attributeIds_.assign(graph_.attributes.size(), -1);
    std::vector<int> parents(graph_.nodes.size(), 0);
    // Counts links rather than distinct parents. A child listed twice by one parent is counted
    // twice here and counted down twice below, so it still enters once.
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
                // A shared attribute keeps the ID from its first use and is put in the order once.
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

// Recurses through the children and caches the result, so a shared subtree is computed once; the
// graph must have no cycles. The returned reference stays valid while other summaries are
// computed, because summaries_ gets its full size in the constructor.
const Summary& LsgPlan::summary(int index)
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
        // The box covers all levels, while the counts below come from the first child as finest
        // and the last as coarsest. Levels of 1000 and 200 triangles give 1000 finest and 200
        // coarsest polygons.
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
        // A child reached through several parents adds its totals each time: two instances of a
        // part with 1000 finest polygons add up to 2000.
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
        // Transforms come after the children are merged, since they move the whole subtree's box,
        // and are applied in list order.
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

void LsgPlan::collectAtoms()
{
    for (const Object& o : order_)
    {
        const std::vector<WriteProperty>& properties =
            o.node ? graph_.nodes[static_cast<size_t>(o.index)].properties
                   : graph_.attributes[static_cast<size_t>(o.index)].properties;
        // Objects without properties get no entry in the table.
        if (properties.empty())
            continue;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (const WriteProperty& p : properties)
        {
            // The key is numbered before its value. With 10 as the next free ID, "Name" = "Bolt"
            // takes 10 and 11; a later "Name" = "Nut" reuses 10 and adds 12.
            const int32_t key = stringAtom(p.key);
            const int32_t value = p.value.kind == WriteValue::Kind::Text ? stringAtom(p.value.text)
                                                                         : valueAtom(p.value);
            pairs.emplace_back(key, value);
        }
        const int32_t id = o.node ? nodeId(o.index) : attributeId(o.index);
        table_.emplace_back(id, std::move(pairs));
    }
}

// Keys and text values share one map, so a value spelled like a key uses the same atom.
int32_t LsgPlan::stringAtom(const std::string& text)
{
    auto found = strings_.find(text);
    if (found != strings_.end())
        return found->second;
    const int32_t id = nextId_++;
    strings_[text] = id;
    atoms_.push_back({id, nullptr, text});
    return id;
}

// Non-text values are not shared: equal numbers still get an atom each.
int32_t LsgPlan::valueAtom(const WriteValue& value)
{
    const int32_t id = nextId_++;
    atoms_.push_back({id, &value, std::string()});
    return id;
}

void LsgPlan::writePropertyTable(ByteWriter& w) const
{
    w.i16(1); // version
    w.i32(static_cast<int32_t>(table_.size()));
    for (const auto& entry : table_)
    {
        w.i32(entry.first);
        for (const auto& pair : entry.second)
        {
            w.i32(pair.first);
            w.i32(pair.second);
        }
        // Zero can't be mistaken for a key, because ID 0 belongs to the root node.
        w.i32(0); // end of this object's pairs
    }
}

const Guid& AttributeType(const WriteAttribute& a)
{
    switch (a.kind)
    {
    case WriteAttribute::Kind::Material:
        return types::kMaterialAttribute;
    case WriteAttribute::Kind::Texture:
        return types::kTextureImageAttribute;
    case WriteAttribute::Kind::Transform:
        break;
    }
    return types::kGeometricTransformAttribute;
}

void WriteBox(ByteWriter& w, const Box& b)
{
    for (int k = 0; k < 3; ++k)
        w.f32(b.empty() ? 0.0f : b.lo[k]);
    for (int k = 0; k < 3; ++k)
        w.f32(b.empty() ? 0.0f : b.hi[k]);
}

void WriteRange(ByteWriter& w, int64_t lo, int64_t hi)
{
    w.i32(Clamp32(lo));
    w.i32(Clamp32(hi));
}

void WriteRgba(ByteWriter& w, const Rgba& c)
{
    for (float v : c)
        w.f32(Unit(v));
}

// Unit decides the edge cases: a diffuse alpha above 1 counts as opaque, a NaN one as translucent.
// The blended value works out to 0x3990.
uint16_t MaterialFlags(const Material& m)
{
    return Unit(m.diffuse[3]) < 1.0f ? kMaterialBlended : 0;
}

float Shininess(const Material& m)
{
    float shininess = m.shininess;
    // Written as a negation so that NaN becomes the minimum too.
    if (!(shininess >= kMinShininess))
        shininess = kMinShininess;
    return std::min(shininess, kMaxShininess);
}

// An identity matrix gives mask 0, so no elements follow it. A move along x alone changes element
// 12 and sets bit 3, mask 0x0008.
uint16_t MatrixMask(const Matrix4& m)
{
    uint16_t mask = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (static_cast<float>(m[static_cast<size_t>(i)]) !=
            static_cast<float>(kIdentity[static_cast<size_t>(i)]))
            mask = static_cast<uint16_t>(mask | (1u << (15 - i)));
    }
    return mask;
}

Matrix4 TextureTransform(const TextureImage& t)
{
    const double c = std::cos(t.rotation);
    const double s = std::sin(t.rotation);
    Matrix4 m = kIdentity;
    m[0] = c * t.scale[0];
    m[1] = s * t.scale[0];
    m[4] = -s * t.scale[1];
    m[5] = c * t.scale[1];
    // Uses the four scale and rotation elements, so they must be set first. With scale 2, no
    // rotation or offset and centre 0.5, this gives 0.5 - 1.0 = -0.5, which leaves the centre in
    // place: 2 * 0.5 - 0.5 = 0.5.
    m[12] = t.offset[0] + t.centre[0] - (m[0] * t.centre[0] + m[4] * t.centre[1]);
    m[13] = t.offset[1] + t.centre[1] - (m[1] * t.centre[0] + m[5] * t.centre[1]);
    return m;
}

int32_t WrapMode(int mode)
{
    return mode >= 0 && mode <= 5 ? mode : 0;
}

// Texels must have 3 or 4 channels, as any count but 4 is labelled RGB. The byte size goes ahead
// of the image description, and the sampling settings follow the pixels.
void WriteTextureImageV1(ByteWriter& w, const TextureImage& t)
{
    w.i16(1); // version
    w.i32(static_cast<int32_t>(t.pixels.size()));
    w.u32(t.channels == 4 ? 2 : 1); // pixel format: RGBA or RGB
    w.u32(3);                       // pixel data type: U8
    w.i16(2);                       // dimensionality
    w.i32(t.width);
    w.i32(t.height);
    w.u32(0); // no mipmaps
    w.u32(0); // not shared
    w.bytes(t.pixels.data(), t.pixels.size());
    w.i32(2); // magnification filter: linear
    w.i32(2); // minification filter: linear
    w.i32(WrapMode(t.wrapU));
    w.i32(WrapMode(t.wrapV));
    w.i32(2);                                   // texture function: modulate
    WriteRgba(w, Rgba{0.0f, 0.0f, 0.0f, 0.0f}); // blend colour
    const Matrix4 m = TextureTransform(t);
    for (double v : m)
        w.f32(static_cast<float>(v));
}

void WriteDate(ByteWriter& w, const Date& d)
{
    w.i16(d.year);
    // Date counts months from 0, so December, 11, is written as 12.
    w.i16(static_cast<int16_t>(d.month + 1));
    w.i16(d.day);
    w.i16(d.hour);
    w.i16(d.minute);
    w.i16(d.second);
}

// What v.segment indexes depends on the kind of value: the graph's B-reps, the segments after the
// shapes, or the shapes themselves when segmentType is 0. With three shapes, segment 1 of a
// non-zero type is segmentIds[4]. B-reps are tested first because their segmentType is not
// consulted.
LateLoadedTarget TargetOf(const WriteGraph& graph, const std::vector<Guid>& segmentIds,
                          const WriteValue& v)
{
    LateLoadedTarget t;
    if (v.kind == WriteValue::Kind::LateLoadedBrep)
    {
        t.id = graph.breps[static_cast<size_t>(v.segment)].id;
        t.type = segment_type::kJtBrep;
    }
    else if (v.segmentType != 0)
    {
        t.id = segmentIds[graph.shapes.size() + static_cast<size_t>(v.segment)];
        t.type = v.segmentType;
    }
    else
    {
        t.id = segmentIds[static_cast<size_t>(v.segment)];
        t.type = ShapeSegmentType(graph.shapes[static_cast<size_t>(v.segment)].level);
    }
    return t;
}

} // namespace lsg_write
} // namespace jt
