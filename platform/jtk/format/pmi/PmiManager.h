// PmiManager: the PMI Manager element of a JT file, field for field, as the reader gives it
// and the writer takes it.
//
// A part or an assembly keeps its product and manufacturing information (dimensions, notes,
// tolerances, welds, reference geometry, saved views...) in one PMI Manager element, the only
// element of a segment its node reaches through JT_LLPROP_PMI. This is the element's content in
// the file's own terms: string IDs are indices into `strings`, 2D graphics stay in their
// entity's frame, associations keep their packed source and destination words. What it means
// for a scene (annotations in 3D, views with members) is PmiScene's business.
//
// Three layouts share this model (PmiLayout.h names their differences): the 8.x element, the
// 9.x element (a local version in front, the per-view property lists, polygon data and fonts
// behind) and the 10.x element (no typed lists, UTF-16 strings, properties inside each view).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace pmi
{

// The typed entity lists in file order, then generic entities (not a typed list: they follow
// the model views).
enum class EntityKind : uint8_t
{
    Dimension,
    Note,
    DatumFeatureSymbol,
    DatumTarget,
    FeatureControlFrame,
    LineWeld,
    SpotWeld,
    SurfaceFinish,
    MeasurementPoint,
    Locator,
    ReferenceGeometry,
    DesignGroup,
    CoordinateSystem,
    Generic
};
inline constexpr int kTypedListCount = 13;

// "dimension", "note", "datum feature symbol", ..., "generic".
const char* EntityKindName(EntityKind kind);

// A PMI property: a key and a value atom, each text with a hidden flag.
struct PropertyPair
{
    std::string key;
    uint32_t keyHidden = 0;
    std::string value;
    uint32_t valueHidden = 0;
};

// One text of a 2D entity: a string with its font and box in the entity's frame.
struct Text
{
    int32_t stringId = -1;
    int32_t font = 0;
    int32_t reserved = 0;
    float reservedFloat = 0.0f;
    std::array<float, 6> box{}; // origin x, y; lower right x, y; upper left x, y
    std::vector<int32_t> polylineIndices;
    std::vector<float> polylineCoordinates;
};

// The non-text polylines of an entity. indices holds the first vertex of each polyline and then
// the vertex count (m indices, m - 1 polylines); coordinates hold `dimension` floats per vertex.
// types is the raw list of (end, type) pairs; PolylineTypes() reads it.
struct Polylines
{
    int dimension = 2;
    std::vector<int32_t> indices;
    std::vector<int16_t> types;
    std::vector<float> widths; // 10.x only
    std::vector<float> coordinates;

    size_t polylineCount() const { return indices.size() < 2 ? 0 : indices.size() - 1; }
    size_t vertexCount() const
    {
        return dimension > 0 ? coordinates.size() / size_t(dimension) : 0;
    }
};

struct DesignGroupAttribute
{
    int32_t type = 1;     // 1 integer, 2 double, 3 string
    int32_t intValue = 0; // also the string ID of a string attribute
    double doubleValue = 0.0;
    int32_t labelId = -1;
    int32_t descriptionId = -1;
};

// An entity of any list; the fields a kind does not have stay at their defaults.
struct Entity
{
    EntityKind kind = EntityKind::Generic;
    // Base data (every kind but design groups and coordinate systems).
    int32_t userLabel = 0;
    uint8_t frameFlag = 0;        // 0 none, 2 a dummy frame (3D graphics), other values a frame
    std::array<float, 9> frame{}; // origin, x-axis point, y-axis point
    float textHeight = 0.0f;
    uint8_t symbolValid = 1;
    // 2D data.
    std::vector<Text> texts;
    Polylines polylines;
    // 3D data (spot welds, measurement points, reference geometry).
    int32_t stringId = -1;
    int16_t dimensionality = 3;
    // Notes.
    uint32_t urlFlag = 0;
    // Spot welds and measurement points: a point and three directions, then one more word in
    // 9.x local version 2.
    std::array<float, 12> point{};
    int32_t pointExtra = 0;
    // Design groups and coordinate systems.
    int32_t nameId = -1;
    std::vector<DesignGroupAttribute> attributes;
    std::array<float, 9> axes{}; // coordinate systems: origin, x-axis point, y-axis point
    // Generic entities.
    std::vector<PropertyPair> properties;
    int32_t typeNameId = -1;
    int32_t parentNameId = -1;
    uint16_t type = 0;
    uint16_t parentType = 0;
    uint16_t userFlags = 0;
};

// Bits 0-23 of an association word: an index into the list of its type (bits 24-30); bit 31
// set: an index into the CAD tag list instead.
struct Association
{
    int32_t source = 0;
    int32_t destination = 0;
    int32_t reason = 0;
    int32_t sourceOwner = -1;
    int32_t destinationOwner = -1;
};

struct UserAttribute
{
    int32_t keyId = -1;
    int32_t valueId = -1;
};

struct ModelView
{
    std::array<float, 3> eyeDirection{};
    float angle = 0.0f; // roll about the eye direction, degrees
    std::array<float, 3> eyePosition{};
    std::array<float, 3> targetPoint{};
    std::array<float, 3> viewAngle{};
    float viewportDiameter = 0.0f;
    float reserved = 0.0f;
    int32_t reservedInt = 0;
    int32_t active = 0;
    int32_t viewId = 0;
    int32_t nameId = -1;
    // 9.x (element tail) and 10.x (in the record).
    std::vector<PropertyPair> properties;
};

struct Manager
{
    int generation = 8;       // 8, 9 or 10: which of the three layouts
    int16_t localVersion = 0; // 9.x and 10.x
    int16_t version = 8;      // the PMI version (3..8); absent in 10.x
    int16_t reserved = -1;
    std::vector<Entity> entities; // the typed lists, in list order
    std::vector<Association> associations;
    std::vector<UserAttribute> userAttributes;
    std::vector<std::string> strings; // UTF-8
    std::vector<ModelView> modelViews;
    std::vector<Entity> generic;
    uint32_t cadTagsFlag = 0;
    std::vector<int32_t> cadTagIndices;
    std::vector<uint8_t> cadTagData; // kept as read, from its version or length field on
    // The 9.x/10.x tail.
    int16_t polygonVersion = 1;
    std::vector<int32_t> polygonVertexCounts;
    int32_t fontCount = 0;
    // False when the tail held filled polygons or fonts, which are not decoded: the element was
    // read up to them and its end taken from its length.
    bool tailRead = true;

    size_t count(EntityKind kind) const;
    // The string with ID id, or empty for -1 and IDs out of range.
    const std::string& string(int32_t id) const;
};

// The type of each polyline of p (0 general line, 1 arrow, 4 and 5 extension lines, 8 text
// line, ...), from its (end, type) pairs, which producers fill in one of two forms: runs by
// polyline position, or one pair per polyline naming its last vertex. A list that fits neither
// gives type 0 throughout.
std::vector<int> PolylineTypes(const Polylines& p);

// The (end, type) pairs of the run form for one type per polyline: the inverse of the above.
std::vector<int16_t> PolylineTypePairs(const std::vector<int>& types);

} // namespace pmi
} // namespace jt
