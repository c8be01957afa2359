/*
 * Converts scene PMI to the element's Manager form and back, and sums up scene PMI as a short
 * hint. Writing turns entities into generic ones first and notes each one's new index, so the
 * views that follow can link their members by it; details the generic record has no field for
 * travel as text properties. Reading fills entities, then views, then resolves associations into
 * view members, because those links are positions in the lists already built. Both directions
 * share the property keys at the top, so a change on one side needs its match on the other.
 */
#include "platform/jtk/format/pmi/PmiScene.h"

#include "platform/jtk/format/pmi/PmiLayout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace jt
{
namespace pmi
{

namespace
{

// ManagerFromScene writes these keys and SceneFromManager compares them as exact text, so changing
// one loses that detail from existing files. kValueKey is the exception: it is read as a second
// source for an entity's text but not written here.
const char* const kTextKey = "Text[0].Item[0].string";
const char* const kValueKey = "value";
const char* const kBlankedKey = "blanked";
const char* const kGroupsKey = "polylineGroups";
const char* const kStylesKey = "polylineStyles";
const char* const kColoursKey = "polylineColours";
const char* const kDiffuseKey = "diffuseColour";
const char* const kAmbientKey = "ambientColour";
const char* const kEmissionKey = "emissionColour";
const char* const kSpecularKey = "specularColour";
const char* const kShininessKey = "shininess";
const char* const kDrawStyleKey = "drawStyle";
const char* const kDrawWidthKey = "drawWidth";
const char* const kCameraTypeKey = "ModelViewCameraType";
const char* const kPerspective = "Perspective";
const char* const kOrthographic = "Orthographic";

// Ties a scene kind to the codes and names its generic entity carries. On reading, the numeric
// type alone decides the kind; the type name only fills fileKind.
struct KindCode
{
    PmiEntity::Kind kind;
    uint16_t type;
    uint16_t parent;
    const char* typeName;
    const char* parentName;
};

// A kind without a row, such as Other, cannot be written. Each type here has a case in
// KindOfGeneric that gives the same kind back; a new row needs one too, or its entities return as
// Other.
const KindCode kKindCodes[] = {
    {PmiEntity::Kind::Dimension, kGenericDimension, kGenericPmi, "Dimension", "PMI"},
    {PmiEntity::Kind::GeometricTolerance, kGenericFeatureControlFrame, kGenericPmi,
     "FeatureControlFrame", "PMI"},
    {PmiEntity::Kind::Datum, kGenericDatumFeatureSymbol, kGenericPmi, "DatumFeatureSymbol", "PMI"},
    {PmiEntity::Kind::DatumTarget, kGenericDatumTarget, kGenericPmi, "DatumTarget", "PMI"},
    {PmiEntity::Kind::Note, kGenericNote, kGenericPmi, "Note", "PMI"},
    {PmiEntity::Kind::ReferencePoint, kGenericReferencePoint, kGenericReferenceGeometry,
     "ReferencePoint", "RefGeom"},
    {PmiEntity::Kind::ReferenceAxis, kGenericReferenceAxis, kGenericReferenceGeometry,
     "ReferenceAxis", "RefGeom"},
    {PmiEntity::Kind::ReferencePlane, kGenericReferencePlane, kGenericReferenceGeometry,
     "ReferencePlane", "RefGeom"},
};

// These kinds keep their geometry in points instead of polylines, so both directions treat them
// apart.
bool IsReferenceGeometry(PmiEntity::Kind kind)
{
    return kind == PmiEntity::Kind::ReferencePoint || kind == PmiEntity::Kind::ReferenceAxis ||
           kind == PmiEntity::Kind::ReferencePlane;
}

// Numbers as text that reads back to the same double.
std::string Numbers(const double* values, size_t n)
{
    std::string out;
    // The longest %.17g text of a finite double, such as -1.7976931348623157e+308, takes 24
    // characters plus the terminator.
    char buffer[32];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%.17g", values[i]);
        if (i != 0)
            out += ' ';
        out += buffer;
    }
    return out;
}

// Stops at the first text that is not a number and drops infinities and NaNs: "1 2 x 3" and "1 nan
// 2" both give {1, 2}. Nothing signals the loss, so users of the result check its count.
std::vector<double> ParseNumbers(const std::string& text)
{
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p != '\0')
    {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // strtod leaves end at p when it converts nothing; without this exit the loop would not
        // advance.
        if (end == p)
            break;
        if (std::isfinite(v))
            out.push_back(v);
        p = end;
    }
    return out;
}

// Whole numbers within int range, or nothing when any value is not one.
std::vector<int> ParseInts(const std::string& text)
{
    std::vector<int> out;
    for (double v : ParseNumbers(text))
    {
        // The range is tested before the cast, because converting a double outside int's range is
        // undefined. One bad value empties the whole list, so "3 4.5" gives {} and not {3}, which
        // could pass for a complete shorter list.
        if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
            return {};
        out.push_back(static_cast<int>(v));
    }
    return out;
}

// Gives each distinct string one ID, its position in the vector it appends to. The vector is held
// by reference: it must outlive the table and grow through id() alone, since strings added in
// other ways are not found again.
class StringTable
{
public:
    explicit StringTable(std::vector<std::string>& strings) : strings_(strings) {}
    int32_t id(const std::string& s)
    {
        auto found = ids_.find(s);
        if (found != ids_.end())
            return found->second;
        const int32_t id = static_cast<int32_t>(strings_.size());
        strings_.push_back(s);
        ids_.emplace(s, id);
        return id;
    }

private:
    std::vector<std::string>& strings_;
    std::map<std::string, int32_t> ids_;
};

void AddProperty(Entity& e, const std::string& key, const std::string& value)
{
    // Values other than the text are display details, hidden as producers hide them.
    const uint32_t hidden = key == kTextKey ? 0 : 1;
    e.properties.push_back({key, 0, value, hidden});
}

// An unset colour writes no property, so it reads back as unset and not as black.
void AddColour(Entity& e, const char* key, const std::optional<PmiEntity::Rgba>& rgba)
{
    if (rgba)
        AddProperty(e, key, Numbers(rgba->data(), 4));
}

// Offsets from 0 that never fall, ending within the points.
bool Consistent(const PmiPolylines& p)
{
    // The empty list goes first because front() and back() need an element. Starting at 0 without
    // falling also keeps the last offset non-negative for the size_t conversion below. Offsets {0,
    // 2, 5} need 15 numbers in points; equal neighbours pass and mean an empty polyline.
    if (p.offsets.empty() || p.offsets.front() != 0)
        return false;
    for (size_t i = 1; i < p.offsets.size(); ++i)
        if (p.offsets[i] < p.offsets[i - 1])
            return false;
    return size_t(p.offsets.back()) * 3 <= p.points.size();
}

// Puts the type above the shift and the list position in the bits below it; SceneFromManager
// undoes this with the same shift and masks. The work is done unsigned so that a high type bit
// cannot overflow a signed shift.
int32_t AssociationWord(int type, size_t index)
{
    return static_cast<int32_t>((uint32_t(type) << kAssociationTypeShift) |
                                (uint32_t(index) & kAssociationIndexMask));
}

} // namespace

// Whatever cannot be written is reported in messages and skipped while the rest still goes out, so
// a returned Manager may hold less than the scene. Coordinates, frames and view values narrow to
// float, whereas numbers stored as properties keep their double precision.
Manager ManagerFromScene(const NodePmi& pmi, int generation, std::vector<std::string>& messages)
{
    Manager m;
    // Other generations move to a supported one: 11 becomes 10 and 7 becomes 8.
    m.generation = generation >= 10 ? 10 : generation == 9 ? 9 : 8;
    m.localVersion = m.generation == 8 ? 0 : 2;
    m.version = 8;
    m.reserved = -1;
    StringTable strings(m.strings);
    // An entity that is left out stays at -1. For an Other followed by a Note this ends as {-1,
    // 0}: a view showing scene entity 1 links to generic 0, and one showing scene entity 0 gets a
    // message.
    std::vector<int> generic(pmi.entities.size(), -1); // scene entity -> generic index

    for (size_t i = 0; i < pmi.entities.size(); ++i)
    {
        const PmiEntity& s = pmi.entities[i];
        const KindCode* code = nullptr;
        // Each kind has at most one row, so running to the end picks the same row as stopping at
        // the match. No match leaves code null.
        for (const KindCode& c : kKindCodes)
            code = c.kind == s.kind ? &c : code;
        if (code == nullptr)
        {
            messages.push_back("a PMI entity of kind \"" + s.fileKind +
                               "\" has no generic form; left out of the file");
            continue;
        }
        Entity e;
        e.kind = EntityKind::Generic;
        // -1 stands for no name, which keeps an empty string out of the table on this entity's
        // account.
        e.userLabel = s.name.empty() ? -1 : strings.id(s.name);
        e.frameFlag = kDummyFrame;
        if (s.frame)
        {
            for (size_t k = 0; k < 9; ++k)
                e.frame[k] = static_cast<float>((*s.frame)[k]);
        }
        e.polylines.dimension = 3;
        if (IsReferenceGeometry(s.kind))
        {
            // The geometry is drawn as one polyline; a plane's outline is closed.
            std::vector<double> points = s.points;
            // Four corners are 12 numbers; repeating the first makes 15, so n becomes 5. The
            // source is s.points because a vector's own range may not be inserted into itself.
            // ReferencePoints keeps only the first four corners, so repeated round trips do not
            // add more.
            if (s.kind == PmiEntity::Kind::ReferencePlane && points.size() == 12)
                points.insert(points.end(), s.points.begin(), s.points.begin() + 3);
            // The division drops an incomplete last vertex: 8 numbers give n = 2, and six of them
            // are written.
            const int n = static_cast<int>(points.size() / 3);
            e.polylines.indices = {0, n};
            e.polylines.types = PolylineTypePairs({0});
            for (size_t k = 0; k < size_t(n) * 3; ++k)
                e.polylines.coordinates.push_back(static_cast<float>(points[k]));
        }
        else if (s.polylines.count() > 0)
        {
            const PmiPolylines& p = s.polylines;
            const size_t vertices = p.points.size() / 3;
            // The offsets must be checked first, as the last branch indexes points by them. A
            // refused entity loses its polylines with their groups, styles and colours, but its
            // text, display properties and view links are still written. Below generation 10 the
            // limit applies to the offset count as well as the points, since many empty polylines
            // need few points.
            if (!Consistent(p))
                messages.push_back("the PMI entity \"" + s.name +
                                   "\" has polyline offsets that do not fit its points; its "
                                   "graphics are left out");
            else if (m.generation < 10 && (vertices > size_t(kMaxPolylineVertices) ||
                                           p.offsets.size() > size_t(kMaxPolylineVertices)))
            {
                messages.push_back("the PMI entity \"" + s.name + "\" has " +
                                   std::to_string(vertices) + " polyline points in " +
                                   std::to_string(p.count()) +
                                   " polylines, more than one entity holds; its graphics are "
                                   "left out");
            }
            else
            {
                e.polylines.indices.assign(p.offsets.begin(), p.offsets.end());
                // The types must match the polylines one for one, so a short list is filled with 0
                // and a long one is cut.
                std::vector<int> types = p.types;
                types.resize(p.count(), 0);
                e.polylines.types = PolylineTypePairs(types);
                e.polylines.coordinates.reserve(size_t(p.offsets.back()) * 3);
                // Points past the last offset belong to no polyline and are not written: offsets
                // {0, 2} with nine numbers write six.
                for (size_t k = 0; k < size_t(p.offsets.back()) * 3; ++k)
                    e.polylines.coordinates.push_back(static_cast<float>(p.points[k]));
                if (!p.groups.empty())
                {
                    // A double holds each 32-bit int exactly, so these print as whole numbers and
                    // pass ParseInts on the way back.
                    std::vector<double> groups(p.groups.begin(), p.groups.end());
                    AddProperty(e, kGroupsKey, Numbers(groups.data(), groups.size()));
                }
                if (!p.styles.empty())
                {
                    std::vector<double> styles(p.styles.begin(), p.styles.end());
                    AddProperty(e, kStylesKey, Numbers(styles.data(), styles.size()));
                }
                if (!p.colours.empty())
                    AddProperty(e, kColoursKey, Numbers(p.colours.data(), p.colours.size()));
            }
        }
        if (!s.text.empty())
            AddProperty(e, kTextKey, s.text);
        // The stored flag has the opposite sense: a visible entity writes "0". When visibility is
        // unset no property is written, which keeps unset apart from hidden.
        if (s.visible)
            AddProperty(e, kBlankedKey, *s.visible != 0 ? "0" : "1");
        AddColour(e, kDiffuseKey, s.diffuse);
        AddColour(e, kAmbientKey, s.ambient);
        AddColour(e, kEmissionKey, s.emission);
        AddColour(e, kSpecularKey, s.specular);
        if (s.shininess)
            AddProperty(e, kShininessKey, Numbers(&*s.shininess, 1));
        if (s.drawType)
            AddProperty(e, kDrawStyleKey, std::to_string(*s.drawType));
        if (s.drawWidth)
            AddProperty(e, kDrawWidthKey, Numbers(&*s.drawWidth, 1));
        e.typeNameId = strings.id(code->typeName);
        e.parentNameId = strings.id(code->parentName);
        e.type = code->type;
        e.parentType = code->parent;
        // Taken before the push, when the list's size is the index this entity is about to get.
        generic[i] = static_cast<int>(m.generic.size());
        m.generic.push_back(std::move(e));
    }

    for (size_t v = 0; v < pmi.views.size(); ++v)
    {
        const PmiModelView& s = pmi.views[v];
        ModelView view;
        for (size_t k = 0; k < 3; ++k)
        {
            view.eyeDirection[k] = static_cast<float>(s.direction[k]);
            view.eyePosition[k] = static_cast<float>(s.eye[k]);
            view.targetPoint[k] = static_cast<float>(s.target[k]);
        }
        view.angle = static_cast<float>(s.twist);
        view.viewportDiameter = static_cast<float>(s.viewportDiameter.value_or(0.0));
        view.active = s.active ? 1 : 0;
        // View IDs start at 1, while associations name a view by its position v from 0. The first
        // view therefore has ID 1 but association index 0; the two must not be mixed.
        view.viewId = static_cast<int32_t>(v + 1);
        view.nameId = strings.id(s.name);
        const char* cameraType = s.cameraType == 0 ? kPerspective : kOrthographic;
        // From generation 9 the camera type sits on the view itself. Generation 8 puts it in the
        // manager's user attributes, with the view ID in the key: a first view in perspective
        // gives "ModelViewCameraType:1" with the value "Perspective".
        if (m.generation >= 9)
            view.properties.push_back({kCameraTypeKey, 0, cameraType, 0});
        else
            m.userAttributes.push_back(
                {strings.id(std::string(kCameraTypeKey) + ":" + std::to_string(view.viewId)),
                 strings.id(cameraType)});
        for (int member : s.members)
        {
            // The tests run in this order so that a negative member is caught before the cast
            // makes it huge, and generic is indexed only within its bounds.
            if (member < 0 || size_t(member) >= generic.size() || generic[size_t(member)] < 0)
            {
                messages.push_back("the model view \"" + s.name +
                                   "\" shows an entity that is not written; left out");
                continue;
            }
            // The entity is the source and the view the destination; SceneFromManager accepts only
            // links that point this way.
            m.associations.push_back(
                {AssociationWord(kAssocGeneric, size_t(generic[size_t(member)])),
                 AssociationWord(kAssocModelView, v), kReasonIncluded, -1, -1});
        }
        m.modelViews.push_back(std::move(view));
    }
    // One count per generic entity, so this has to wait until the last of them is added.
    if (m.generation >= 9)
        m.polygonVertexCounts.assign(m.generic.size(), 0);
    return m;
}

namespace
{

// Reference geometry falls to Other here, and SceneFromManager then picks its kind from the vertex
// count. Other typed kinds without a case stay Other and are told apart by fileKind.
PmiEntity::Kind KindOfTyped(EntityKind kind)
{
    switch (kind)
    {
    case EntityKind::Dimension:
        return PmiEntity::Kind::Dimension;
    case EntityKind::Note:
        return PmiEntity::Kind::Note;
    case EntityKind::DatumFeatureSymbol:
        return PmiEntity::Kind::Datum;
    case EntityKind::DatumTarget:
        return PmiEntity::Kind::DatumTarget;
    case EntityKind::FeatureControlFrame:
        return PmiEntity::Kind::GeometricTolerance;
    default:
        return PmiEntity::Kind::Other;
    }
}

// Several types share a kind, so reading and writing again can change the code: kGenericFaceNote
// comes back as kGenericNote, and kGenericGdt as kGenericFeatureControlFrame.
PmiEntity::Kind KindOfGeneric(uint16_t type)
{
    switch (type)
    {
    case kGenericDimension:
        return PmiEntity::Kind::Dimension;
    case kGenericGdt:
    case kGenericFeatureControlFrame:
        return PmiEntity::Kind::GeometricTolerance;
    case kGenericDatumFeatureSymbol:
        return PmiEntity::Kind::Datum;
    case kGenericDatumTarget:
        return PmiEntity::Kind::DatumTarget;
    case kGenericNote:
    case kGenericFaceNote:
    case kGenericViewLabelNote:
        return PmiEntity::Kind::Note;
    case kGenericReferencePoint:
        return PmiEntity::Kind::ReferencePoint;
    case kGenericReferenceAxis:
        return PmiEntity::Kind::ReferenceAxis;
    case kGenericReferencePlane:
        return PmiEntity::Kind::ReferencePlane;
    }
    return PmiEntity::Kind::Other;
}

// Places 2D frame coordinates in 3D: origin + x u + y v with the axes normalised (producers
// put the axis points at any distance).
bool FrameAxes(const std::array<float, 9>& f, std::array<double, 9>& axes)
{
    // f holds the origin, a point on the x axis and a point on the y axis. With (1,0,0), (3,0,0)
    // and (1,4,0), u is (2,0,0) and v is (0,4,0), which normalise to (1,0,0) and (0,1,0); the 2D
    // vertex (5,2) then lands at (6,2,0).
    double u[3], v[3];
    double lu = 0, lv = 0;
    for (int k = 0; k < 3; ++k)
    {
        u[k] = double(f[3 + k]) - f[k];
        v[k] = double(f[6 + k]) - f[k];
        lu += u[k] * u[k];
        lv += v[k] * v[k];
    }
    // Written as !(lu > 0) so that NaN fails along with a zero length, which would divide by zero
    // below. On false, axes is left as it was.
    if (!(lu > 0) || !(lv > 0) || !std::isfinite(lu) || !std::isfinite(lv))
        return false;
    lu = std::sqrt(lu);
    lv = std::sqrt(lv);
    for (int k = 0; k < 3; ++k)
    {
        axes[k] = f[k];
        axes[3 + k] = u[k] / lu;
        axes[6 + k] = v[k] / lv;
    }
    return true;
}

// Gives each vertex three numbers whatever the source dimension, so the offsets carry over
// unchanged. It relies on coordinates holding dimension times vertexCount() numbers. Run it before
// ReadProperties, which compares list lengths with the polyline count set here.
void Graphics(const Entity& e, PmiEntity& s)
{
    const Polylines& p = e.polylines;
    s.polylines.offsets.assign(p.indices.begin(), p.indices.end());
    s.polylines.types = PolylineTypes(p);
    const size_t vertices = p.vertexCount();
    s.polylines.points.reserve(vertices * 3);
    std::array<double, 9> axes{};
    // Without usable axes a 2D vertex keeps its x and y and gets z = 0, so the graphics survive a
    // degenerate frame.
    const bool planar = p.dimension == 2 && FrameAxes(e.frame, axes);
    for (size_t i = 0; i < vertices; ++i)
    {
        if (p.dimension == 3)
        {
            for (int k = 0; k < 3; ++k)
                s.polylines.points.push_back(p.coordinates[3 * i + size_t(k)]);
            continue;
        }
        const double x = p.coordinates[2 * i];
        const double y = p.coordinates[2 * i + 1];
        for (int k = 0; k < 3; ++k)
            s.polylines.points.push_back(planar ? axes[k] + x * axes[3 + k] + y * axes[6 + k]
                                                : (k == 0   ? x
                                                   : k == 1 ? y
                                                            : 0.0));
    }
    // A frame of nine zeros counts as absent even when its flag is set, and s.frame stays unset.
    bool zero = true;
    for (float v : e.frame)
        zero = zero && v == 0.0f;
    if (e.frameFlag != 0 && !zero)
    {
        std::array<double, 9> frame;
        for (size_t k = 0; k < 9; ++k)
            frame[k] = e.frame[k];
        s.frame = frame;
    }
}

// Anything but four finite numbers gives no colour: "1 0 0" is dropped, not completed with an
// alpha.
std::optional<PmiEntity::Rgba> Colour(const std::string& text)
{
    const std::vector<double> v = ParseNumbers(text);
    if (v.size() != 4)
        return std::nullopt;
    return PmiEntity::Rgba{v[0], v[1], v[2], v[3]};
}

// Properties apply in stored order and unknown keys are passed over. Lists whose length does not
// fit are ignored, so a bad styles or colours list costs only itself.
void ReadProperties(const Entity& e, PmiEntity& s)
{
    for (const PropertyPair& p : e.properties)
    {
        // The text key wins in either order: it overwrites what is there, while "value" fills in
        // only when the text is still empty.
        if (p.key == kTextKey || (p.key == kValueKey && s.text.empty()))
            s.text = p.value;
        else if (p.key == kBlankedKey)
            s.visible = p.value == "0" ? 1 : 0;
        else if (p.key == kGroupsKey)
        {
            const std::vector<int> v = ParseInts(p.value);
            if (v.size() % 2 == 0)
                s.polylines.groups = v;
        }
        else if (p.key == kStylesKey)
        {
            const std::vector<int> v = ParseInts(p.value);
            if (v.size() == s.polylines.count())
                s.polylines.styles = v;
        }
        else if (p.key == kColoursKey)
        {
            const std::vector<double> v = ParseNumbers(p.value);
            // Four numbers per polyline, so three polylines need exactly 12.
            if (v.size() == 4 * s.polylines.count())
                s.polylines.colours = v;
        }
        else if (p.key == kDiffuseKey)
            s.diffuse = Colour(p.value);
        else if (p.key == kAmbientKey)
            s.ambient = Colour(p.value);
        else if (p.key == kEmissionKey)
            s.emission = Colour(p.value);
        else if (p.key == kSpecularKey)
            s.specular = Colour(p.value);
        else if (p.key == kShininessKey || p.key == kDrawWidthKey)
        {
            const std::vector<double> v = ParseNumbers(p.value);
            if (v.size() == 1)
                (p.key == kShininessKey ? s.shininess : s.drawWidth) = v[0];
        }
        else if (p.key == kDrawStyleKey)
        {
            const std::vector<int> v = ParseInts(p.value);
            if (v.size() == 1)
                s.drawType = v[0];
        }
    }
}

// Reference geometry keeps its points; a closed plane outline gives its four corners.
void ReferencePoints(PmiEntity& s)
{
    // This refers into s.polylines, so the polylines are cleared only after the copy. With fewer
    // points than the kind needs, s.points is left alone. Call it after ReadProperties, which
    // could otherwise put groups back on the cleared polylines.
    std::vector<double>& points = s.polylines.points;
    const size_t want = s.kind == PmiEntity::Kind::ReferencePoint  ? 1
                        : s.kind == PmiEntity::Kind::ReferenceAxis ? 2
                                                                   : 4;
    if (points.size() >= want * 3)
        s.points.assign(points.begin(), points.begin() + long(want * 3));
    s.polylines = PmiPolylines{};
}

} // namespace

// Typed entities come first and generic ones after, so with three typed entities generic 0 is
// scene entity 3. View members hold these scene indices, not the file's own.
NodePmi SceneFromManager(const Manager& m)
{
    NodePmi out;
    // Scene entity of each typed list position and generic index, for the associations.
    std::vector<std::vector<int>> typedIndex(kTypedListCount);
    std::vector<int> genericIndex;
    for (const Entity& e : m.entities)
    {
        // Positions count within each kind: Note, Dimension, Note gives the notes {0, 2}, so an
        // association to note 1 reaches scene entity 2. The kind is used as an index unchecked
        // here and must be below kTypedListCount.
        typedIndex[size_t(e.kind)].push_back(static_cast<int>(out.entities.size()));
        PmiEntity s;
        s.kind = KindOfTyped(e.kind);
        s.fileKind = EntityKindName(e.kind);
        if (e.kind == EntityKind::ReferenceGeometry)
        {
            // The vertex count says what it is: a point, a line or a polygon.
            const size_t n = e.polylines.vertexCount();
            // Five vertices are a plane outline that repeats its first corner, four one that does
            // not.
            s.kind = n == 1             ? PmiEntity::Kind::ReferencePoint
                     : n == 2           ? PmiEntity::Kind::ReferenceAxis
                     : n == 4 || n == 5 ? PmiEntity::Kind::ReferencePlane
                                        : PmiEntity::Kind::Other;
        }
        if (e.kind == EntityKind::DesignGroup || e.kind == EntityKind::CoordinateSystem)
            s.name = m.string(e.nameId);
        // Empty strings are skipped, so "A", "" and "B" give "A" and "B" on two lines with no
        // blank between them. The entity's own string is used only when this yields nothing.
        for (const Text& t : e.texts)
        {
            const std::string& text = m.string(t.stringId);
            if (text.empty())
                continue;
            s.text += (s.text.empty() ? "" : "\n") + text;
        }
        if (s.text.empty())
            s.text = m.string(e.stringId);
        Graphics(e, s);
        if (s.kind == PmiEntity::Kind::ReferencePoint || s.kind == PmiEntity::Kind::ReferenceAxis ||
            s.kind == PmiEntity::Kind::ReferencePlane)
            ReferencePoints(s);
        out.entities.push_back(std::move(s));
    }
    for (const Entity& e : m.generic)
    {
        genericIndex.push_back(static_cast<int>(out.entities.size()));
        PmiEntity s;
        s.kind = KindOfGeneric(e.type);
        s.fileKind = m.string(e.typeNameId);
        // Producers keep the entity's name as a string ID in the user label.
        s.name = m.string(e.userLabel);
        Graphics(e, s);
        ReadProperties(e, s);
        if (IsReferenceGeometry(s.kind))
            ReferencePoints(s);
        out.entities.push_back(std::move(s));
    }

    std::map<int32_t, int> cameraTypes; // view ID -> type, from 8.x user attributes
    const std::string cameraPrefix = std::string(kCameraTypeKey) + ":";
    for (const UserAttribute& a : m.userAttributes)
    {
        const std::string& key = m.string(a.keyId);
        if (key.compare(0, cameraPrefix.size(), cameraPrefix) != 0)
            continue;
        // The digits after the prefix are the view ID, so "ModelViewCameraType:12" sets the type
        // of the view whose viewId is 12.
        const long id = std::strtol(key.c_str() + cameraPrefix.size(), nullptr, 10);
        cameraTypes[static_cast<int32_t>(id)] = m.string(a.valueId) == kPerspective ? 0 : 1;
    }
    for (const ModelView& v : m.modelViews)
    {
        PmiModelView s;
        s.name = m.string(v.nameId);
        s.active = v.active != 0;
        for (size_t k = 0; k < 3; ++k)
        {
            s.eye[k] = v.eyePosition[k];
            s.target[k] = v.targetPoint[k];
            s.direction[k] = v.eyeDirection[k];
        }
        s.twist = v.angle;
        s.viewportDiameter = v.viewportDiameter;
        auto found = cameraTypes.find(v.viewId);
        if (found != cameraTypes.end())
            s.cameraType = found->second;
        // Runs after the user attribute lookup, so a type stored on the view itself overrides one
        // found there. With neither, the scene view keeps its default.
        for (const PropertyPair& p : v.properties)
        {
            if (p.key == kCameraTypeKey)
                s.cameraType = p.value == kPerspective ? 0 : 1;
        }
        // Views are added one for one and in order, which lets the associations below use their
        // index on out.views directly.
        out.views.push_back(std::move(s));
    }
    for (const Association& a : m.associations)
    {
        if (a.reason != kReasonIncluded && a.reason != kReasonShownByView)
            continue;
        const uint32_t src = static_cast<uint32_t>(a.source);
        const uint32_t dst = static_cast<uint32_t>(a.destination);
        // Joining the words tests the bit on both ends at once. Such links are skipped, so the
        // decoding below treats an index only as a list position.
        if ((src | dst) & kAssociationCadTagBit)
            continue;
        const int dstType = int((dst >> kAssociationTypeShift) & kAssociationTypeMask);
        const size_t view = dst & kAssociationIndexMask;
        if (dstType != kAssocModelView || view >= out.views.size())
            continue;
        const int srcType = int((src >> kAssociationTypeShift) & kAssociationTypeMask);
        const size_t index = src & kAssociationIndexMask;
        int entity = -1;
        if (srcType == kAssocGeneric)
            entity = index < genericIndex.size() ? genericIndex[index] : -1;
        else
        {
            // List numbers and association types are separate numberings, so each list is asked
            // for its type. An index past the end of the matching list gives -1 and the link is
            // dropped.
            for (int list = 0; list < kTypedListCount; ++list)
            {
                if (AssociationType(EntityKind(list)) == srcType)
                    entity = index < typedIndex[size_t(list)].size()
                                 ? typedIndex[size_t(list)][index]
                                 : -1;
            }
        }
        // Links are taken as they come: one that appears twice adds the entity to the view twice.
        if (entity >= 0)
            out.views[view].members.push_back(entity);
    }
    return out;
}

// Reference geometry counts as visible too, so a lone datum plane gives
// "ReferenceGeometry,VisiblePMI", and a view adds ",ModelViews". Views without entities give
// "EmptyModelViews", and an empty scene gives "none".
std::string ContentHint(const NodePmi& pmi)
{
    bool reference = false;
    bool visible = false;
    for (const PmiEntity& e : pmi.entities)
    {
        if (IsReferenceGeometry(e.kind))
            reference = true;
        else
            visible = true;
    }
    std::string hint;
    if (reference)
        hint = "ReferenceGeometry";
    if (visible || reference)
        hint += std::string(hint.empty() ? "" : ",") + "VisiblePMI";
    if (!pmi.views.empty())
        return hint.empty() ? "EmptyModelViews" : hint + ",ModelViews";
    return hint.empty() ? "none" : hint;
}

} // namespace pmi
} // namespace jt
