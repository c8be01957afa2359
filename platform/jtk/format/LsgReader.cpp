/*
 * Decodes the bytes of an LSG segment into an LsgGraph, moving one FieldReader from front to back.
 * ReadLsg runs readElements twice and then readPropertyTable, and that order is the order of the
 * data. For each element readElements cuts out a bounded sub-reader, lets readNode, readAttribute
 * or readAtom decode it, enters the object's ID in the graph, and steps on by the declared length.
 * Layout carries the file's generation to these functions and tells them which fields are present.
 * Failures end the read and travel back through the outer reader's error; oddities that can be
 * passed over become notes.
 */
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

// What differs between the generations' element layouts.
struct Layout
{
    JtGeneration generation = JtGeneration::V8;

    // In 8.x the ID is the first field of the element's own data instead. Each element reader
    // therefore takes either headerId or one I32 from the body; doing both or neither would shift
    // every field after it.
    bool idInHeader() const { return generation != JtGeneration::V8; }
    bool v10() const { return generation == JtGeneration::V10; }
    // Most data collections of 9.x and 10.x start with a local version: I16, U8 in 10.x.
    void version(FieldReader& in, const char* field) const { versionValue(in, field); }
    // For 8.x this consumes nothing and returns 0, so callers can ask for a version without
    // testing the generation first. Only readMaterial looks at the value; the other callers go
    // through version() just to step over it.
    int versionValue(FieldReader& in, const char* field) const
    {
        if (generation == JtGeneration::V9)
            return in.i16(field);
        if (generation == JtGeneration::V10)
            return in.u8(field);
        return 0;
    }
};

// One row of the table that maps an object type to a node kind. The shape column has a meaning
// only where kind is Shape; the other rows fill it with Base.
struct NodeType
{
    const Guid* type;
    LsgNodeKind kind;
    LsgShapeKind shape;
};

// A type that is missing here is not read as a node: readElements tries it as an attribute, then
// as an atom, and otherwise counts it as unknown.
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

// Returns a pointer into the static table, so it stays valid for the whole run, or nullptr when
// the type is no node type.
const NodeType* nodeType(const Guid& g)
{
    for (const auto& t : kNodeTypes)
        if (*t.type == g)
            return &t;
    return nullptr;
}

// Tells whether a child list follows the base node data. An instance has a single child ID
// instead, which readNode reads by itself. A kind added to the enum counts as a group until it is
// excluded here.
bool hasGroupData(LsgNodeKind k)
{
    return k != LsgNodeKind::Base && k != LsgNodeKind::Instance && k != LsgNodeKind::Shape;
}

bool readIdList(FieldReader& in, std::vector<int32_t>& ids, const char* field)
{
    int32_t n = in.i32(field);
    // The count is checked against 4 bytes per ID before the resize, since n is signed and comes
    // from the file: cast unchecked, a negative value would become an enormous size.
    if (!in.count(n, 4, field))
        return false;
    ids.resize(static_cast<size_t>(n));
    for (auto& id : ids)
        id = in.i32(field);
    return in.ok();
}

// After the partition's file name: a box, the area, three count ranges and, by the flags, a
// second box.
constexpr size_t kPartitionTail = 24 + 4 + 24;
constexpr size_t kBoxSize = 24;

void readPartition(FieldReader& in, const Layout& layout, LsgNode& node)
{
    if (layout.v10())
    {
        // 10.x producers write a version byte before the flags; tell by what the fields leave.
        FieldReader probe = in.slice(in.remaining(), in.where());
        probe.u8("partition version");
        probe.i32("partition flags");
        probe.mbString("partition file name");
        size_t left = probe.remaining();
        // A trial read that assumes the version byte must leave exactly 52 bytes, or 76 with the
        // second box. If it does, the byte is taken from the real reader; if not, the flags are
        // read from the current position. The probe is a slice of its own, so trying costs the
        // real reader nothing.
        if (probe.ok() && (left == kPartitionTail || left == kPartitionTail + kBoxSize))
            in.u8("partition version");
    }
    in.i32("partition flags");
    // The boxes, area and count ranges behind the name are not read; readElements passes over them
    // with its skip.
    node.fileName = in.mbString("partition file name");
}

// Reads the base data all nodes share, then what the kind adds: one child ID for an instance, a
// child list for group kinds, the file name for a partition. Further fields of a kind are left
// unread, which is harmless because the caller advances by the element's length and not by what
// was consumed here.
bool readNode(FieldReader& in, const NodeType& t, const Layout& layout, int32_t headerId,
              LsgNode& node)
{
    node.type = *t.type;
    node.kind = t.kind;
    node.shapeKind = t.shape;
    node.id = layout.idInHeader() ? headerId : in.i32("object ID");
    layout.version(in, "base node version");
    node.flags = in.u32("node flags");
    if (!readIdList(in, node.attributes, "attribute count"))
        return false;
    if (t.kind == LsgNodeKind::Instance)
    {
        layout.version(in, "instance node version");
        // The single child goes into the same vector a group uses, so code that walks children
        // needs no special case for instances.
        node.children.assign(1, in.i32("child node object ID"));
        return in.ok();
    }
    if (!hasGroupData(t.kind))
        return in.ok();
    layout.version(in, "group node version");
    if (!readIdList(in, node.children, "child count"))
        return false;
    if (t.kind == LsgNodeKind::Partition)
        readPartition(in, layout, node);
    return in.ok();
}

// With single set, one stored float stands for red, green and blue, and alpha becomes 1: a stored
// 0.2 gives {0.2, 0.2, 0.2, 1}. Otherwise four floats are read.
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

// Two results come back: the return value says whether the bytes could be read, problem says why a
// readable material was not taken over. A non-empty problem with a true return lets the file go on
// loading.
bool readMaterial(FieldReader& in, const Layout& layout, Material& m, std::string& problem)
{
    int version = layout.versionValue(in, "material version");
    uint16_t flags = in.u16("material data flags");
    bool patterns = (flags & 0x0001) != 0;
    // From 9.5 on the pattern bits are reserved: a material that sets them is not guessed at.
    if (patterns && (layout.v10() || (layout.generation == JtGeneration::V9 && version >= 2)))
    {
        problem = "material data flags " + std::to_string(flags) + " set reserved bits";
        return in.ok();
    }
    // The pattern bits count only when bit 0x0001 is set too, and they do not follow the field
    // order: 0x0002 is ambient, 0x0008 specular, 0x0004 emission. Diffuse is always stored in
    // full. Flags of 0x0003, for example, mean 1 + 4 + 4 + 4 floats, or 52 bytes, before the
    // shininess.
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

bool readTransform(FieldReader& in, const Layout& layout, Matrix4& m)
{
    layout.version(in, "transform version");
    uint16_t mask = in.u16("stored values mask");
    // The file's matrix is row-major for row vectors; as an array that is exactly the
    // column-major matrix for column vectors, which is how the scene keeps it.
    m = kIdentity;
    // The number of set mask bits is the number of values stored. In a 9.x element with three of
    // them, 24 bytes left over means F64 and 12 means F32.
    size_t stored = 0;
    for (int i = 0; i < 16; ++i)
        stored += (mask >> i) & 1u;
    // 8.x stores F32 values; 9.x producers write F64 where their notes say F32, 10.x F64: the
    // width is what the element leaves for the stored values.
    bool wide = layout.v10() || (layout.generation == JtGeneration::V9 && stored > 0 &&
                                 in.remaining() == stored * 8);
    // The highest bit belongs to element 0. A mask of 0x000E selects elements 12, 13 and 14, the
    // translation; elements whose bit is clear keep their identity value.
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << (15 - i)))
            m[static_cast<size_t>(i)] =
                wide ? in.f64("transform element") : in.f32("transform element");
    return in.ok();
}

// Reads the fields common to all attributes, then decodes materials, transforms and texture
// images. Other attribute types keep just their type, ID and state flags, so that node attribute
// lists naming them still resolve.
bool readAttribute(FieldReader& in, const Guid& type, const Layout& layout, int32_t headerId,
                   LsgAttribute& a, ReadBudget& budget)
{
    a.type = type;
    a.id = layout.idInHeader() ? headerId : in.i32("object ID");
    layout.version(in, "base attribute version");
    a.stateFlags = in.u8("state flags");
    in.u32("field inhibit flags");
    if (layout.v10())
        in.u32("field final flags");
    if (!in.ok())
        return false;
    if (type == types::kMaterialAttribute)
    {
        a.kind = LsgAttributeKind::Material;
        if (!readMaterial(in, layout, a.material, a.problem))
            return false;
        // Turning the kind to Other keeps half-filled material values from being taken for a
        // material, and it is also what makes readElements report the problem.
        if (!a.problem.empty())
            a.kind = LsgAttributeKind::Other;
        return true;
    }
    if (type == types::kGeometricTransformAttribute)
    {
        a.kind = LsgAttributeKind::Transform;
        return readTransform(in, layout, a.transform);
    }
    if (type == types::kTextureImageAttribute)
    {
        a.kind = LsgAttributeKind::Texture;
        if (layout.idInHeader())
            return ReadNewerTextureImage(in, layout.generation, budget, a.texture, a.problem);
        return ReadTextureImage(in, budget, a.texture, a.problem);
    }
    a.kind = LsgAttributeKind::Other;
    return true;
}

// Two versions are read in 9.x and 10.x, one for the base atom data and one for the derived type,
// with the state flags between them. A base property atom matches no branch: it stays Other, but
// its ID is registered like the rest.
bool readAtom(FieldReader& in, const Guid& type, const Layout& layout, int32_t headerId,
              LsgAtom& atom)
{
    atom.id = layout.idInHeader() ? headerId : in.i32("object ID");
    layout.version(in, "base property atom version");
    in.u32("state flags");
    layout.version(in, "property atom version");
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

// Wider than what readAttribute decodes: a type listed here is stored in the graph under its ID
// even if its content is ignored, while an unlisted one is only counted as unknown.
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

// Must be called before the object is pushed, because the vector's current size is passed as its
// index. Nodes, attributes and atoms share one ID space. An object with a repeated ID is still
// stored in its vector, but lookups by ID reach the first one.
void registerId(LsgGraph& g, int32_t id, LsgGraph::RefKind kind, size_t index, ReadNotes& messages)
{
    if (!g.ids.emplace(id, LsgGraph::Ref{kind, index}).second)
        messages.push_back("LSG: object ID " + std::to_string(id) +
                           " is used twice; the first object keeps it");
}

// Reads elements up to the next end marker. Returns false on error.
bool readElements(FieldReader& in, const Layout& layout, LsgGraph& g, ReadBudget& budget,
                  ReadNotes& messages)
{
    // The element header: length, type, base type and, from 9.x on, the object ID.
    const size_t header = layout.idInHeader() ? 21 : 17;
    for (;;)
    {
        size_t start = in.offset();
        int32_t length = in.i32("element length");
        Guid type = in.guid("object type ID");
        if (!in.ok())
            return false;
        // The marker is tested before the length check and before the base type and ID are read,
        // as it ends right after its type.
        if (type == types::kEndOfElements)
            return true;
        // The length does not count its own four bytes but does count the type's 16, which have
        // been read by now; hence the + 16. The first test also rejects negative lengths, so the
        // cast in the second is sound.
        if (length < static_cast<int32_t>(header) ||
            static_cast<size_t>(length) > in.remaining() + 16)
            return in.failAt(start, ElementName(type) + ": element length " +
                                        std::to_string(length) + " does not fit the segment");
        in.u8("object base type");
        int32_t headerId = layout.idInHeader() ? in.i32("object ID") : 0;
        // What remains after type, base type and any ID is the element's own data: a length of 121
        // gives 104 bytes in 8.x and 100 from 9.x on.
        size_t dataSize = static_cast<size_t>(length) - header;
        // The slice keeps a bad count or string inside one element from running into the next, and
        // its description puts the element's name and offset into error messages.
        FieldReader body =
            in.slice(dataSize, in.where() + ", " + ElementName(type) + " at offset " +
                                   std::to_string(in.baseOffset() + start));
        bool ok = true;
        if (const NodeType* t = nodeType(type))
        {
            LsgNode node;
            node.offset = start;
            ok = readNode(body, *t, layout, headerId, node);
            if (ok)
            {
                registerId(g, node.id, LsgGraph::RefKind::Node, g.nodes.size(), messages);
                g.nodes.push_back(std::move(node));
            }
        }
        else if (isAttribute(type))
        {
            LsgAttribute a;
            ok = readAttribute(body, type, layout, headerId, a, budget);
            if (ok && a.kind == LsgAttributeKind::Other && !a.problem.empty())
                messages.push_back("LSG: attribute " + std::to_string(a.id) +
                                   " not read: " + a.problem);
            if (ok)
            {
                registerId(g, a.id, LsgGraph::RefKind::Attribute, g.attributes.size(), messages);
                g.attributes.push_back(std::move(a));
            }
        }
        else if (isAtom(type))
        {
            LsgAtom atom;
            ok = readAtom(body, type, layout, headerId, atom);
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
        // The error arose in the body's reader, but ReadLsg reports the error of the outer one, so
        // it has to be handed over.
        if (!ok)
            return in.fail(body.error());
        // Slicing left the outer reader at the start of the data, so the whole size is skipped
        // here however much the body reader used.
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
    // The smallest possible entry takes 8 bytes, an object ID and the zero key that ends its list,
    // which bounds how many entries the remaining data can hold.
    if (!in.count(count, 8, "node property table count"))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t objectId = in.i32("node object ID");
        // An object listed twice gets its later pairs appended to the earlier ones, and one
        // without pairs gets an empty list. The values 5, 10, 11, 0 store the pair (10, 11) under
        // object 5.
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

// The graph is cleared first, so nothing from an earlier read survives. After a failure it may
// hold the elements read up to that point, so the return value must be checked before using it.
// Notes are appended to messages, and error is written only on failure.
bool ReadLsg(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
             LsgGraph& graph, ReadNotes& messages, std::string& error)
{
    graph = LsgGraph{};
    Layout layout{header.generation()};
    std::string where = segment.describe() + (segment.inflated ? " (inflated)" : "");
    FieldReader in(segment.data, segment.size, header.littleEndian, where, segment.fileOffset);
    // Both element sections go through the same function, which accepts nodes, attributes and
    // atoms in either. The short-circuit stops at the first failure, leaving its error in the
    // reader.
    bool ok = readElements(in, layout, graph, budget, messages) &&
              readElements(in, layout, graph, budget, messages) &&
              readPropertyTable(in, graph, messages);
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
