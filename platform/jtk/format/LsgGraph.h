// LsgGraph: the Logical Scene Graph of a JT file as read, before it is turned into a scene.
//
// Nodes, attributes and property atoms are kept in file order, each with its object ID; the
// links between them (children, attributes, property pairs) are still IDs, resolved through
// find(). The graph is a DAG as the file states it: nothing here has been checked for cycles.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtScene.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jt
{

enum class LsgNodeKind
{
    Partition,
    Group,
    Switch,
    Base,
    MetaData,
    Part,
    Instance,
    Lod,
    RangeLod,
    Shape
};

enum class LsgShapeKind
{
    TriStripSet,
    PolylineSet,
    PointSet,
    PolygonSet,
    Null,
    PrimitiveSet,
    WireHarnessSet,
    Vertex,
    Base
};

struct LsgNode
{
    int32_t id = 0;
    Guid type; // the element's object type
    LsgNodeKind kind = LsgNodeKind::Base;
    LsgShapeKind shapeKind = LsgShapeKind::Base; // kind == Shape
    uint32_t flags = 0;                          // bit 0: ignored by traversals
    std::vector<int32_t> attributes;
    std::vector<int32_t> children; // Instance: the one node it places
    std::string fileName;          // Partition
    size_t offset = 0;             // of the element in the inflated LSG, for messages

    bool ignored() const { return (flags & 1u) != 0; }
};

enum class LsgAttributeKind
{
    Material,
    Transform,
    Texture,
    Other
};

struct LsgAttribute
{
    int32_t id = 0;
    LsgAttributeKind kind = LsgAttributeKind::Other;
    Guid type;
    uint8_t stateFlags = 0; // bit 0: final (lower attributes of its type do not override it)
    Material material;
    Matrix4 transform = kIdentity; // column-major, column vectors (as JtScene keeps it)
    TextureImage texture;
    std::string problem; // why a texture could not be taken over, if it could not

    bool final() const { return (stateFlags & 1u) != 0; }
};

enum class LsgAtomKind
{
    String,
    Int,
    Float,
    Date,
    LateLoaded,
    ObjectReference,
    Other
};

struct LsgAtom
{
    int32_t id = 0;
    LsgAtomKind kind = LsgAtomKind::Other;
    std::string text;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    Date date;      // months as the file has them (1-12)
    Guid segmentId; // LateLoaded
    int32_t segmentType = 0;
    int32_t objectId = 0; // ObjectReference
};

struct LsgGraph
{
    enum class RefKind
    {
        Node,
        Attribute,
        Atom
    };
    struct Ref
    {
        RefKind kind;
        size_t index;
    };

    std::vector<LsgNode> nodes;
    std::vector<LsgAttribute> attributes;
    std::vector<LsgAtom> atoms;
    std::unordered_map<int32_t, Ref> ids;
    // Object ID -> (key atom ID, value atom ID) pairs, in file order.
    std::unordered_map<int32_t, std::vector<std::pair<int32_t, int32_t>>> properties;
    size_t unknownElements = 0;

    const LsgNode* node(int32_t id) const;
    const LsgAttribute* attribute(int32_t id) const;
    const LsgAtom* atom(int32_t id) const;
    // The properties of an object as (key text, value atom), keys without a value skipped;
    // the texts are the graph's own (valid as long as it is).
    std::vector<std::pair<std::string_view, const LsgAtom*>> propertiesOf(int32_t id) const;
    // The string value of key on object id, or nullptr.
    const LsgAtom* property(int32_t id, const std::string& key) const;
};

} // namespace jt
