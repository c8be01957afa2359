#include "platform/jtk/format/LsgReader.h"

#include "platform/jtk/format/ElementNames.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/TextureImageReader.h"

#include <algorithm>
#include <cmath>

namespace jt
{

namespace
{

struct NodeType
{
    const Guid* type;
    LsgNodeKind kind;
    LsgShapeKind shape;
};

const NodeType kNodeTypes[] = {
    {&types::kBaseNode, LsgNodeKind::Base, LsgShapeKind::Base},
    {&types::kGroupNode, LsgNodeKind::Group, LsgShapeKind::Base},
    {&types::kInstanceNode, LsgNodeKind::Instance, LsgShapeKind::Base},
    {&types::kLODNode, LsgNodeKind::Lod, LsgShapeKind::Base},
    {&types::kMetaDataNode, LsgNodeKind::MetaData, LsgShapeKind::Base},
    {&types::kPartNode, LsgNodeKind::Part, LsgShapeKind::Base},
    {&types::kPartitionNode, LsgNodeKind::Partition, LsgShapeKind::Base},
    {&types::kRangeLODNode, LsgNodeKind::RangeLod, LsgShapeKind::Base},
    {&types::kSwitchNode, LsgNodeKind::Switch, LsgShapeKind::Base},
    {&types::kBaseShapeNode, LsgNodeKind::Shape, LsgShapeKind::Base},
    {&types::kVertexShapeNode, LsgNodeKind::Shape, LsgShapeKind::Vertex},
    {&types::kTriStripSetShapeNode, LsgNodeKind::Shape, LsgShapeKind::TriStripSet},
    {&types::kPolylineSetShapeNode, LsgNodeKind::Shape, LsgShapeKind::PolylineSet},
    {&types::kPointSetShapeNode, LsgNodeKind::Shape, LsgShapeKind::PointSet},
    {&types::kPolygonSetShapeNode, LsgNodeKind::Shape, LsgShapeKind::PolygonSet},
    {&types::kNullShapeNode, LsgNodeKind::Shape, LsgShapeKind::Null},
    {&types::kPrimitiveSetShapeNode, LsgNodeKind::Shape, LsgShapeKind::PrimitiveSet},
    {&types::kWireHarnessSetShapeNode, LsgNodeKind::Shape, LsgShapeKind::WireHarnessSet},
};

const NodeType* nodeType(const Guid& g)
{
    for (const auto& t : kNodeTypes)
        if (*t.type == g)
            return &t;
    return nullptr;
}

bool hasGroupData(LsgNodeKind k)
{
    return k != LsgNodeKind::Base && k != LsgNodeKind::Instance && k != LsgNodeKind::Shape;
}

bool readIdList(FieldReader& in, std::vector<int32_t>& ids, const char* field)
{
    int32_t n = in.i32(field);
    if (!in.count(n, 4, field))
        return false;
    ids.resize(static_cast<size_t>(n));
    for (auto& id : ids)
        id = in.i32(field);
    return in.ok();
}

bool readNode(FieldReader& in, const NodeType& t, LsgNode& node)
{
    node.type = *t.type;
    node.kind = t.kind;
    node.shapeKind = t.shape;
    node.id = in.i32("object ID");
    node.flags = in.u32("node flags");
    if (!readIdList(in, node.attributes, "attribute count"))
        return false;
    if (t.kind == LsgNodeKind::Instance)
    {
        node.children.assign(1, in.i32("child node object ID"));
        return in.ok();
    }
    if (!hasGroupData(t.kind))
        return in.ok();
    if (!readIdList(in, node.children, "child count"))
        return false;
    if (t.kind == LsgNodeKind::Partition)
    {
        in.i32("partition flags");
        node.fileName = in.mbString("partition file name");
    }
    return in.ok();
}

Rgba readColour(FieldReader& in, bool single, const char* field)
{
    if (single)
    {
        float c = in.f32(field);
        return {c, c, c, 1.0f};
    }
    Rgba v{};
    for (auto& c : v)
        c = in.f32(field);
    return v;
}

bool readMaterial(FieldReader& in, Material& m)
{
    uint16_t flags = in.u16("material data flags");
    bool patterns = (flags & 0x0001) != 0;
    m.ambient = readColour(in, patterns && (flags & 0x0002), "material ambient colour");
    m.diffuse = readColour(in, false, "material diffuse colour");
    m.specular = readColour(in, patterns && (flags & 0x0008), "material specular colour");
    m.emission = readColour(in, patterns && (flags & 0x0004), "material emission colour");
    float shininess = in.f32("material shininess");
    // Some producers write shininess far outside the format's range of 1..128: clamp it.
    if (!(shininess >= 1.0f))
        shininess = 1.0f;
    m.shininess = std::min(shininess, 128.0f);
    return in.ok();
}

bool readTransform(FieldReader& in, Matrix4& m)
{
    uint16_t mask = in.u16("stored values mask");
    // The file's matrix is row-major for row vectors; as an array that is exactly the
    // column-major matrix for column vectors, which is how the scene keeps it.
    m = kIdentity;
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << (15 - i)))
            m[static_cast<size_t>(i)] = in.f32("transform element");
    return in.ok();
}

bool readAttribute(FieldReader& in, const Guid& type, LsgAttribute& a, ReadBudget& budget)
{
    a.type = type;
    a.id = in.i32("object ID");
    a.stateFlags = in.u8("state flags");
    in.u32("field inhibit flags");
    if (!in.ok())
        return false;
    if (type == types::kMaterialAttribute)
    {
        a.kind = LsgAttributeKind::Material;
        return readMaterial(in, a.material);
    }
    if (type == types::kGeometricTransformAttribute)
    {
        a.kind = LsgAttributeKind::Transform;
        return readTransform(in, a.transform);
    }
    if (type == types::kTextureImageAttribute)
    {
        a.kind = LsgAttributeKind::Texture;
        return ReadTextureImage(in, budget, a.texture, a.problem);
    }
    a.kind = LsgAttributeKind::Other;
    return true;
}

bool readAtom(FieldReader& in, const Guid& type, LsgAtom& atom)
{
    atom.id = in.i32("object ID");
    in.u32("state flags");
    if (type == types::kStringPropertyAtom)
    {
        atom.kind = LsgAtomKind::String;
        atom.text = in.mbString("string value");
    }
    else if (type == types::kIntegerPropertyAtom)
    {
        atom.kind = LsgAtomKind::Int;
        atom.intValue = in.i32("integer value");
    }
    else if (type == types::kFloatingPointPropertyAtom)
    {
        atom.kind = LsgAtomKind::Float;
        atom.floatValue = in.f32("floating point value");
    }
    else if (type == types::kDatePropertyAtom)
    {
        atom.kind = LsgAtomKind::Date;
        atom.date.year = in.i16("date year");
        atom.date.month = in.i16("date month");
        atom.date.day = in.i16("date day");
        atom.date.hour = in.i16("date hour");
        atom.date.minute = in.i16("date minute");
        atom.date.second = in.i16("date second");
    }
    else if (type == types::kLateLoadedPropertyAtom)
    {
        atom.kind = LsgAtomKind::LateLoaded;
        atom.segmentId = in.guid("late-loaded segment ID");
        atom.segmentType = in.i32("late-loaded segment type");
    }
    else if (type == types::kJTObjectReferencePropertyAtom)
    {
        atom.kind = LsgAtomKind::ObjectReference;
        atom.objectId = in.i32("referenced object ID");
    }
    return in.ok();
}

bool isAtom(const Guid& g)
{
    return g == types::kStringPropertyAtom || g == types::kIntegerPropertyAtom ||
           g == types::kFloatingPointPropertyAtom || g == types::kDatePropertyAtom ||
           g == types::kLateLoadedPropertyAtom || g == types::kJTObjectReferencePropertyAtom ||
           g == types::kBasePropertyAtom;
}

bool isAttribute(const Guid& g)
{
    return g == types::kBaseAttribute || g == types::kDrawStyleAttribute ||
           g == types::kFragmentShaderAttribute || g == types::kGeometricTransformAttribute ||
           g == types::kInfiniteLightAttribute || g == types::kLightSetAttribute ||
           g == types::kLinestyleAttribute || g == types::kMaterialAttribute ||
           g == types::kPointLightAttribute || g == types::kPointstyleAttribute ||
           g == types::kShaderEffectsAttribute || g == types::kTextureImageAttribute ||
           g == types::kVertexShaderAttribute;
}

void registerId(LsgGraph& g, int32_t id, LsgGraph::RefKind kind, size_t index, ReadNotes& messages)
{
    if (!g.ids.emplace(id, LsgGraph::Ref{kind, index}).second)
        messages.push_back("LSG: object ID " + std::to_string(id) +
                           " is used twice; the first object keeps it");
}

// Reads elements up to the next end marker. Returns false on error.
bool readElements(FieldReader& in, LsgGraph& g, ReadBudget& budget, ReadNotes& messages)
{
    for (;;)
    {
        size_t start = in.offset();
        int32_t length = in.i32("element length");
        Guid type = in.guid("object type ID");
        if (!in.ok())
            return false;
        if (type == types::kEndOfElements)
            return true;
        if (length < 17 || static_cast<size_t>(length) > in.remaining() + 16)
            return in.failAt(start, ElementName(type) + ": element length " +
                                        std::to_string(length) + " does not fit the segment");
        in.u8("object base type");
        size_t dataSize = static_cast<size_t>(length) - 17;
        FieldReader body =
            in.slice(dataSize, in.where() + ", " + ElementName(type) + " at offset " +
                                   std::to_string(in.baseOffset() + start));
        bool ok = true;
        if (const NodeType* t = nodeType(type))
        {
            LsgNode node;
            node.offset = start;
            ok = readNode(body, *t, node);
            if (ok)
            {
                registerId(g, node.id, LsgGraph::RefKind::Node, g.nodes.size(), messages);
                g.nodes.push_back(std::move(node));
            }
        }
        else if (isAttribute(type))
        {
            LsgAttribute a;
            ok = readAttribute(body, type, a, budget);
            if (ok)
            {
                registerId(g, a.id, LsgGraph::RefKind::Attribute, g.attributes.size(), messages);
                g.attributes.push_back(std::move(a));
            }
        }
        else if (isAtom(type))
        {
            LsgAtom atom;
            ok = readAtom(body, type, atom);
            if (ok)
            {
                registerId(g, atom.id, LsgGraph::RefKind::Atom, g.atoms.size(), messages);
                g.atoms.push_back(std::move(atom));
            }
        }
        else
        {
            ++g.unknownElements;
        }
        if (!ok)
            return in.fail(body.error());
        in.skip(dataSize, "element data");
    }
}

bool readPropertyTable(FieldReader& in, LsgGraph& g, ReadNotes& messages)
{
    int16_t version = in.i16("property table version");
    int32_t count = in.i32("node property table count");
    if (!in.ok())
        return false;
    if (version != 1)
        messages.push_back("LSG: property table version " + std::to_string(version) +
                           " (1 expected); read as version 1");
    if (!in.count(count, 8, "node property table count"))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t objectId = in.i32("node object ID");
        auto& pairs = g.properties[objectId];
        for (;;)
        {
            int32_t key = in.i32("property key atom ID");
            if (!in.ok())
                return false;
            if (key == 0)
                break;
            int32_t value = in.i32("property value atom ID");
            pairs.emplace_back(key, value);
        }
    }
    return in.ok();
}

} // namespace

bool ReadLsg(const SegmentData& segment, bool littleEndian, ReadBudget& budget, LsgGraph& graph,
             ReadNotes& messages, std::string& error)
{
    graph = LsgGraph{};
    std::string where = segment.describe() + (segment.inflated ? " (inflated)" : "");
    FieldReader in(segment.data, segment.size, littleEndian, where, segment.fileOffset);
    bool ok = readElements(in, graph, budget, messages) &&
              readElements(in, graph, budget, messages) && readPropertyTable(in, graph, messages);
    if (!ok)
    {
        error = in.error();
        return false;
    }
    if (graph.nodes.empty())
    {
        error = where + ": the scene graph holds no node";
        return false;
    }
    if (graph.unknownElements > 0)
        messages.push_back("LSG: skipped " + std::to_string(graph.unknownElements) +
                           " element(s) of unknown type");
    return true;
}

} // namespace jt
