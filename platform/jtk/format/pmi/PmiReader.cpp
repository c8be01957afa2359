/*
 * Decodes a PMI Manager element into a Manager, and locates that element at the start of a PMI
 * segment. ReadPmiSegment checks the element's type and length and hands its body to ReadManager,
 * where one ElementReader walks the fields in file order. The reader's methods share a FieldReader
 * that holds the error state, a Gates value that says which fields the layout has, and a
 * ReadBudget charged before lists are allocated. The version fields come first because they set
 * the gates for the lists after them. String IDs are checked last, once the string table is known.
 */
#include "platform/jtk/format/pmi/PmiReader.h"

#include "platform/jtk/format/ElementNames.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/pmi/PmiLayout.h"

namespace jt
{
namespace pmi
{

namespace
{

// The smallest record of each kind, for checking a list's count before reading it.
constexpr size_t kMinBaseData = 4 + 1 + 4;
// Eleven four-byte fields: string ID, font, two reserved fields, six box floats and the polyline
// index count. In 8.x and 9.x a text without polylines is exactly this long.
constexpr size_t kMinText = 11 * 4;
constexpr size_t kMinPropertyPair = 8;

// Reads one element from front to back. Methods often read a run of fields and test in_.ok() once
// at the end, so callers must look at the returned bool before they use the values. gates_ is a
// copy because readManager updates it with the versions it finds.
class ElementReader
{
public:
    ElementReader(FieldReader& in, const Gates& gates, ReadBudget& budget)
        : in_(in), gates_(gates), budget_(budget)
    {
    }

    bool readManager(Manager& m);

private:
    // Accounts for count items before the caller allocates them. An earlier read error returns
    // first, so the budget message does not replace it.
    bool charge(uint64_t count, size_t itemSize, const char* field)
    {
        if (!in_.ok())
            return false;
        if (budget_.charge(count, itemSize))
            return true;
        return in_.fail(std::string(field) + ": the read's memory limit is reached");
    }
    // I32 count of items of at least itemSize bytes each, checked and charged.
    bool readCount(const char* field, size_t itemSize, size_t chargeSize, size_t& n)
    {
        // itemSize is the least an item takes in the file, chargeSize what it takes in memory; for
        // texts these are 44 bytes and sizeof(Text). n is set only after both checks pass.
        const int32_t count = in_.i32(field);
        if (!in_.count(count, itemSize, field) || !charge(uint64_t(count), chargeSize, field))
            return false;
        n = static_cast<size_t>(count);
        return true;
    }
    bool readFloats(const char* field, std::vector<float>& out)
    {
        size_t n = 0;
        if (!readCount(field, 4, 4, n))
            return false;
        out.resize(n);
        for (float& v : out)
            v = in_.f32(field);
        return in_.ok();
    }
    // The count comes from the caller, because readTexts must see a count of 0 itself to decide
    // whether coordinates follow. Values are widened from 16 to 32 bits, hence 2 bytes checked and
    // 4 charged per item.
    bool readI16Indices(const char* field, size_t n, std::vector<int32_t>& out)
    {
        if (!in_.count(int64_t(n), 2, field) || !charge(n, 4, field))
            return false;
        out.resize(n);
        for (int32_t& v : out)
            v = in_.i16(field);
        return in_.ok();
    }
    std::string readString(const char* field)
    {
        return gates_.wideStrings() ? in_.mbString(field) : in_.string8(field);
    }
    // The flag is one byte in the wide-string layout and four bytes in the other layouts that have
    // it; elsewhere nothing is read and the result is 0.
    uint32_t readHiddenFlag(const char* field)
    {
        if (gates_.wideStrings())
            return in_.u8(field);
        return gates_.propertyHiddenFlags() ? in_.u32(field) : 0;
    }

    bool readBase(Entity& e);
    bool readTexts(Entity& e);
    bool readPolylines(Polylines& p, int dimension);
    bool read2d(Entity& e, int dimension);
    bool read3d(Entity& e);
    bool readDesignGroup(Entity& e);
    bool readCoordinateSystem(Entity& e);
    bool readTyped(EntityKind kind, Entity& e);
    bool readProperties(std::vector<PropertyPair>& out, bool unsignedCount);
    bool readGeneric(Entity& e);
    bool readAssociations(Manager& m);
    bool readModelViews(Manager& m);
    bool readCadTags(Manager& m);
    bool readTail9(Manager& m);
    bool readTail10(Manager& m);

    FieldReader& in_;
    Gates gates_;
    ReadBudget& budget_;
};

bool ElementReader::readBase(Entity& e)
{
    e.userLabel = in_.i32("PMI base data user label");
    e.frameFlag = in_.u8("PMI base data 2D-frame flag");
    // The nine frame floats are stored only behind a nonzero flag; otherwise the text height
    // follows at once and the frame keeps its zeros.
    if (e.frameFlag != 0)
    {
        for (float& v : e.frame)
            v = in_.f32("PMI base data 2D reference frame");
    }
    e.textHeight = in_.f32("PMI base data text height");
    if (gates_.symbolValidFlag())
        e.symbolValid = in_.u8("PMI base data symbol valid flag");
    return in_.ok();
}

bool ElementReader::readTexts(Entity& e)
{
    size_t n = 0;
    if (!readCount("PMI 2D data text entity count", kMinText, sizeof(Text), n))
        return false;
    e.texts.resize(n);
    for (Text& t : e.texts)
    {
        t.stringId = in_.i32("2D text string ID");
        t.font = in_.i32("2D text font");
        t.reserved = in_.i32("2D text reserved field");
        t.reservedFloat = in_.f32("2D text reserved field");
        for (float& v : t.box)
            v = in_.f32("2D text box");
        const int32_t count = in_.i32("2D text polyline index count");
        // 8.x/9.x store the coordinates only when there are indices; 10.x always.
        if (count < 0)
            return in_.fail("2D text polyline index count is negative (" + std::to_string(count) +
                            ")");
        if (count > 0 &&
            !readI16Indices("2D text polyline indices", size_t(count), t.polylineIndices))
            return false;
        // With a count of 0 a 9.x text ends at the count, while in 10.x a coordinate count still
        // follows and must be consumed to stay in step.
        if ((count > 0 || gates_.generation >= 10) &&
            !readFloats("2D text polyline coordinates", t.polylineCoordinates))
            return false;
    }
    return in_.ok();
}

// The boundaries must rise from 0 and end at the vertex count.
bool CheckPolylines(FieldReader& in, const Polylines& p, const char* what)
{
    // Starting at 0 also rejects a negative first index, which keeps the later conversion to
    // size_t valid. Equal neighbours pass and make a polyline without vertices.
    int32_t previous = 0;
    for (size_t i = 0; i < p.indices.size(); ++i)
    {
        if (p.indices[i] < previous)
            return in.fail(std::string(what) + " index " + std::to_string(i) + " (" +
                           std::to_string(p.indices[i]) + ") falls below the one before it");
        previous = p.indices[i];
    }
    // With two floats per vertex, indices 0, 3, 5 call for 10 coordinates. An empty index list is
    // accepted only with no coordinates.
    const size_t vertices = p.indices.empty() ? 0 : size_t(p.indices.back());
    if (vertices * size_t(p.dimension) != p.coordinates.size())
        return in.fail(std::string(what) + " indices end at vertex " + std::to_string(vertices) +
                       " but " + std::to_string(p.coordinates.size()) + " coordinates follow (" +
                       std::to_string(p.dimension) + " per vertex)");
    return true;
}

bool ElementReader::readPolylines(Polylines& p, int dimension)
{
    size_t m = 0;
    // The count is checked against the index width in the file but charged at 4 bytes, since both
    // widths are stored as int32_t.
    const size_t indexSize = gates_.wideIndices() ? 4 : 2;
    if (!readCount("polyline index count", indexSize, 4, m))
        return false;
    p.indices.resize(m);
    for (int32_t& v : p.indices)
        v = gates_.wideIndices() ? in_.i32("polyline indices") : in_.i16("polyline indices");
    if (gates_.polylineTypes())
    {
        size_t t = 0;
        if (!readCount("polyline type count", 2, 2, t))
            return false;
        p.types.resize(t);
        for (int16_t& v : p.types)
            v = in_.i16("polyline types");
    }
    if (gates_.generation >= 10)
    {
        size_t w = 0;
        if (!readCount("polyline width count", 4, 4, w))
            return false;
        p.widths.resize(w);
        for (float& v : p.widths)
            v = in_.f32("polyline widths");
    }
    if (!readFloats("polyline vertex coordinates", p.coordinates))
        return false;
    // Must be set before the check, which multiplies by it: generic entities pass 3, the other 2D
    // kinds 2.
    p.dimension = dimension;
    return CheckPolylines(in_, p, "polyline");
}

bool ElementReader::read2d(Entity& e, int dimension)
{
    return readBase(e) && readTexts(e) && readPolylines(e.polylines, dimension);
}

// 3D data has no type list, and its stated dimensionality is not what the samples keep to:
// measurement points hold 2D vertices in their frame. The coordinates say which it is.
bool ElementReader::read3d(Entity& e)
{
    if (!readBase(e))
        return false;
    e.stringId = in_.i32("PMI 3D data string ID");
    e.dimensionality = in_.i16("PMI 3D data polyline dimensionality");
    size_t m = 0;
    Polylines& p = e.polylines;
    if (!readCount("PMI 3D data polyline index count", 2, 4, m) ||
        !readI16Indices("PMI 3D data polyline indices", m, p.indices) ||
        !readFloats("PMI 3D data polyline vertex coordinates", p.coordinates))
        return false;
    p.dimension = 3;
    // A last index of 5 with 10 coordinates means 2D, with 15 it means 3D; other sizes are refused
    // by CheckPolylines. The stated dimensionality stays in the entity as read and takes no part
    // in the choice.
    if (!p.indices.empty() && p.indices.back() > 0 &&
        p.coordinates.size() == 2 * size_t(p.indices.back()))
        p.dimension = 2;
    return CheckPolylines(in_, p, "PMI 3D data polyline");
}

bool ElementReader::readDesignGroup(Entity& e)
{
    e.nameId = in_.i32("design group name string ID");
    if (!gates_.designGroupAttributes())
        return in_.ok();
    size_t n = 0;
    // Sixteen bytes is the shortest attribute: type, integer or string ID, label and description
    // at four bytes each. A double makes it 20.
    if (!readCount("design group attribute count", 16, sizeof(DesignGroupAttribute), n))
        return false;
    e.attributes.resize(n);
    for (DesignGroupAttribute& a : e.attributes)
    {
        a.type = in_.i32("design group attribute type");
        // The type decides the size of the value, so an unknown type leaves no way to find the
        // next field and ends the read. If the reader has already failed, the type is not blamed
        // and the first error stands.
        if (a.type == 2)
            a.doubleValue = in_.f64("design group attribute value");
        else if (a.type == 1 || a.type == 3)
            a.intValue = in_.i32("design group attribute value");
        else if (in_.ok())
            return in_.fail("design group attribute type " + std::to_string(a.type) +
                            " is not 1, 2 or 3");
        a.labelId = in_.i32("design group attribute label string ID");
        a.descriptionId = in_.i32("design group attribute description string ID");
    }
    return in_.ok();
}

bool ElementReader::readCoordinateSystem(Entity& e)
{
    e.nameId = in_.i32("coordinate system name string ID");
    for (float& v : e.axes)
        v = in_.f32("coordinate system axes");
    return in_.ok();
}

bool ElementReader::readTyped(EntityKind kind, Entity& e)
{
    // The record does not state its kind; it follows from the list the record stands in.
    e.kind = kind;
    switch (kind)
    {
    case EntityKind::Note:
        if (!read2d(e, 2))
            return false;
        if (gates_.noteUrlFlag())
            e.urlFlag = in_.u32("note URL flag");
        return in_.ok();
    case EntityKind::SpotWeld:
    case EntityKind::MeasurementPoint:
        if (!read3d(e))
            return false;
        // The twelve floats and the extra word have separate gates; in layouts without them the
        // fields keep their zeros.
        if (gates_.pointRecords())
        {
            for (float& v : e.point)
                v = in_.f32(kind == EntityKind::SpotWeld ? "spot weld point and directions"
                                                         : "measurement point and directions");
        }
        if (gates_.pointExtra())
            e.pointExtra = in_.i32("point record extra word");
        return in_.ok();
    case EntityKind::ReferenceGeometry:
        return read3d(e);
    case EntityKind::DesignGroup:
        return readDesignGroup(e);
    case EntityKind::CoordinateSystem:
        return readCoordinateSystem(e);
    default:
        return read2d(e, 2);
    }
}

bool ElementReader::readProperties(std::vector<PropertyPair>& out, bool unsignedCount)
{
    const char* field = "PMI property count";
    // The count is unsigned only for 10.x generic entities. Widening both forms to int64_t lets a
    // negative or very large count reach the check below with its value intact.
    int64_t count = unsignedCount ? int64_t(in_.u32(field)) : int64_t(in_.i32(field));
    if (!in_.count(count, kMinPropertyPair, field) ||
        !charge(uint64_t(count), sizeof(PropertyPair), field))
        return false;
    out.resize(size_t(count));
    for (PropertyPair& p : out)
    {
        p.key = in_.mbString("PMI property key");
        p.keyHidden = readHiddenFlag("PMI property key hidden flag");
        p.value = in_.mbString("PMI property value");
        p.valueHidden = readHiddenFlag("PMI property value hidden flag");
    }
    return in_.ok();
}

bool ElementReader::readGeneric(Entity& e)
{
    e.kind = EntityKind::Generic;
    // Generic entities use the 2D record but with three coordinates per vertex, and their
    // properties stand before the type fields.
    if (!read2d(e, 3) || !readProperties(e.properties, gates_.generation >= 10))
        return false;
    e.typeNameId = in_.i32("generic entity type name string ID");
    e.parentNameId = in_.i32("generic entity parent type name string ID");
    e.type = in_.u16("generic entity type");
    e.parentType = in_.u16("generic entity parent type");
    if (gates_.genericUserFlags())
        e.userFlags = in_.u16("generic entity user flags");
    return in_.ok();
}

bool ElementReader::readAssociations(Manager& m)
{
    // Five or three four-byte words, depending on whether the layout has owners. Owners that are
    // not read stay at -1, which CheckStringIds accepts as no string.
    const size_t record = gates_.associationOwners() ? 20 : 12;
    size_t n = 0;
    if (!readCount("association count", record, sizeof(Association), n))
        return false;
    m.associations.resize(n);
    for (Association& a : m.associations)
    {
        // 10.x puts each owner right after its end of the association, with the reason between the
        // two halves; the other layout keeps the three base words together and appends the owners.
        // Reading one as the other would mix reasons, ends and owners without any read error.
        if (gates_.generation >= 10)
        {
            a.source = in_.i32("association source");
            a.sourceOwner = in_.i32("association source owner");
            a.reason = in_.i32("association reason code");
            a.destination = in_.i32("association destination");
            a.destinationOwner = in_.i32("association destination owner");
            continue;
        }
        a.source = in_.i32("association source");
        a.destination = in_.i32("association destination");
        a.reason = in_.i32("association reason code");
        if (gates_.associationOwners())
        {
            a.sourceOwner = in_.i32("association source owner");
            a.destinationOwner = in_.i32("association destination owner");
        }
    }
    return in_.ok();
}

bool ElementReader::readModelViews(Manager& m)
{
    size_t n = 0;
    if (!readCount("model view count", kModelViewRecordSize, sizeof(ModelView), n))
        return false;
    m.modelViews.resize(n);
    for (ModelView& v : m.modelViews)
    {
        for (float& f : v.eyeDirection)
            f = in_.f32("model view eye direction");
        v.angle = in_.f32("model view angle");
        for (float& f : v.eyePosition)
            f = in_.f32("model view eye position");
        for (float& f : v.targetPoint)
            f = in_.f32("model view target point");
        for (float& f : v.viewAngle)
            f = in_.f32("model view view angle");
        v.viewportDiameter = in_.f32("model view viewport diameter");
        v.reserved = in_.f32("model view reserved field");
        v.reservedInt = in_.i32("model view reserved field");
        v.active = in_.i32("model view active flag");
        v.viewId = in_.i32("model view ID");
        v.nameId = in_.i32("model view name string ID");
        // In 10.x the properties are part of the view's record and must be consumed before the
        // next view; 9.x stores them later, for readTail9.
        if (gates_.generation >= 10 && !readProperties(v.properties, false))
            return false;
    }
    return in_.ok();
}

bool ElementReader::readCadTags(Manager& m)
{
    m.cadTagsFlag = in_.u32("CAD tags flag");
    // Only a flag of exactly 1 announces tag data; any other value is kept and nothing more is
    // read.
    if (m.cadTagsFlag != 1)
        return in_.ok();
    size_t k = 0;
    if (!readCount("CAD tag index count", 4, 4, k))
        return false;
    m.cadTagIndices.resize(k);
    for (int32_t& v : m.cadTagIndices)
        v = in_.i32("CAD tag indices");
    // The compressed tag data is kept as it stands: its length field says where it ends.
    const size_t start = in_.offset();
    // start lies before the version, so the version is part of the kept bytes. It takes two bytes
    // in 9.x and one in 10.x, and 8.x has none.
    if (gates_.generation == 9)
        in_.i16("compressed CAD tag data version");
    else if (gates_.generation >= 10)
        in_.u8("compressed CAD tag data version");
    const size_t lengthAt = in_.offset();
    const int32_t length = in_.i32("compressed CAD tag data length");
    if (!in_.ok())
        return false;
    // The length includes its own four bytes: a length of 10 means six more follow. Values below 4
    // are refused before the subtraction, which would wrap around. The error is placed at the
    // length field rather than after it.
    if (length < 4 || size_t(length) - 4 > in_.remaining())
        return in_.failAt(lengthAt, "compressed CAD tag data length " + std::to_string(length) +
                                        " does not fit the element");
    if (!in_.skip(size_t(length) - 4, "compressed CAD tag data"))
        return false;
    const size_t end = in_.offset();
    if (!charge(end - start, 1, "compressed CAD tag data"))
        return false;
    m.cadTagData.assign(in_.data() + start, in_.data() + end);
    return true;
}

// Polygon data holding anything but empty elements is not decoded; the element's length then
// ends it.
bool ElementReader::readTail9(Manager& m)
{
    // The lists carry no view count of their own: there is one per view, in view order, so the
    // model views must have been read already.
    for (ModelView& v : m.modelViews)
    {
        if (!readProperties(v.properties, false))
            return false;
    }
    m.polygonVersion = in_.i16("PMI polygon data version");
    in_.i32("PMI polygon data reserved field");
    size_t n = 0;
    if (!readCount("PMI polygon data vertex count list", 4, 4, n))
        return false;
    m.polygonVertexCounts.resize(n);
    bool empty = true;
    for (int32_t& v : m.polygonVertexCounts)
    {
        v = in_.i32("PMI polygon data vertex counts");
        empty = empty && v == 0;
    }
    if (!in_.ok())
        return false;
    if (!empty)
    {
        // Returning true keeps what was read so far; with tailRead false, ReadManager does not
        // require the element to be used up.
        m.tailRead = false;
        return true;
    }
    in_.skip(8, "PMI polygon data end");
    m.fontCount = in_.i32("font count");
    if (m.fontCount != 0)
        m.tailRead = false;
    return in_.ok();
}

bool ElementReader::readTail10(Manager& m)
{
    m.polygonVersion = in_.u8("PMI polygon data version");
    in_.i32("PMI polygon data element count");
    size_t n = 0;
    if (!readCount("PMI polygon data vertex count list", 4, 4, n))
        return false;
    m.polygonVertexCounts.resize(n);
    bool empty = true;
    for (int32_t& v : m.polygonVertexCounts)
    {
        v = in_.i32("PMI polygon data vertex counts");
        empty = empty && v == 0;
    }
    // These two lists are counted and skipped, not stored, hence the charge size of 0. A single
    // item in either marks the polygon data as filled.
    for (const char* field : {"PMI polygon data bindings", "PMI polygon data dimensions"})
    {
        size_t k = 0;
        if (!readCount(field, 4, 0, k) || !in_.skip(4 * k, field))
            return false;
        empty = empty && k == 0;
    }
    if (!empty)
    {
        m.tailRead = false;
        return true;
    }
    // The tags stand behind the polygon data, so they are reached only when that data is empty;
    // otherwise cadTagsFlag keeps its 0.
    if (!readCadTags(m))
        return false;
    // Fonts and two more lists follow, empty in every file seen; the element's end is taken
    // from its length.
    if (in_.remaining() >= 4)
        m.fontCount = static_cast<int32_t>(in_.u32("font count"));
    if (m.fontCount != 0)
        m.tailRead = false;
    // Using up the rest here leaves nothing over for the end check in ReadManager.
    in_.skip(in_.remaining(), "element tail");
    return in_.ok();
}

bool ElementReader::readManager(Manager& m)
{
    // 10.x has a one-byte local version and no PMI version, 9.x a two-byte local version ahead of
    // the PMI version, and 8.x only the PMI version.
    if (gates_.generation >= 10)
    {
        m.localVersion = in_.u8("PMI manager local version");
        m.reserved = in_.i16("PMI manager empty field");
    }
    else
    {
        if (gates_.generation == 9)
            m.localVersion = in_.i16("PMI manager local version");
        m.version = in_.i16("PMI version number");
        m.reserved = in_.i16("PMI manager reserved field");
    }
    // Tested before the range check, so that a header cut short is reported as a read error and
    // not as a bad version number.
    if (!in_.ok())
        return false;
    if (gates_.generation < 10 && (m.version < 3 || m.version > 8))
        return in_.fail("PMI version number " + std::to_string(m.version) + " is not 3..8");
    // The gates depend on these values, so they must be set before the first list is read. 10.x
    // has no PMI version and is treated as 8, the highest one accepted.
    gates_.localVersion = m.localVersion;
    gates_.version = gates_.generation >= 10 ? 8 : m.version;

    if (gates_.typedLists())
    {
        // List order in the file is enum order, so the index converts straight to the kind.
        // Reordering EntityKind would make the lists be read as the wrong records.
        for (int list = 0; list < kTypedListCount; ++list)
        {
            const EntityKind kind = static_cast<EntityKind>(list);
            size_t n = 0;
            // A design group has at least its name ID; a coordinate system is a name ID and nine
            // floats, 4 + 36 = 40 bytes; the other kinds start with base data, 9 bytes without a
            // frame.
            const size_t minimum = kind == EntityKind::DesignGroup        ? 4
                                   : kind == EntityKind::CoordinateSystem ? 40
                                                                          : kMinBaseData;
            if (!readCount((std::string(EntityKindName(kind)) + " count").c_str(), minimum,
                           sizeof(Entity), n))
                return false;
            // The lists share one vector that grows entry by entry. The reference from back() must
            // not be held past the next emplace_back, which may move the entities.
            for (size_t i = 0; i < n; ++i)
            {
                m.entities.emplace_back();
                if (!readTyped(kind, m.entities.back()))
                    return false;
            }
        }
    }
    else
    {
        // Design groups are the only kind of the typed lists stored in this layout; eight bytes
        // cover a name ID and an attribute count.
        size_t n = 0;
        if (!readCount("design group count", 8, sizeof(Entity), n))
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            m.entities.emplace_back();
            m.entities.back().kind = EntityKind::DesignGroup;
            if (!readDesignGroup(m.entities.back()))
                return false;
        }
    }
    if (!readAssociations(m))
        return false;

    size_t n = 0;
    if (!readCount("user attribute count", 8, sizeof(UserAttribute), n))
        return false;
    m.userAttributes.resize(n);
    for (UserAttribute& a : m.userAttributes)
    {
        a.keyId = in_.i32("user attribute key string ID");
        a.valueId = in_.i32("user attribute value string ID");
    }
    if (!readCount("string count", 4, sizeof(std::string), n))
        return false;
    m.strings.resize(n);
    for (std::string& s : m.strings)
    {
        s = readString("string table entry");
        if (!in_.ok())
            return false;
    }
    if (gates_.modelViews() && !readModelViews(m))
        return false;
    if (gates_.genericEntities())
    {
        const char* field = "generic entity count";
        const int64_t count =
            gates_.generation >= 10 ? int64_t(in_.u32(field)) : int64_t(in_.i32(field));
        if (!in_.count(count, kMinBaseData, field) ||
            !charge(uint64_t(count), sizeof(Entity), field))
            return false;
        m.generic.resize(size_t(count));
        for (Entity& e : m.generic)
        {
            if (!readGeneric(e))
                return false;
        }
    }
    // The order differs here: 10.x has its CAD tags inside the tail, after the polygon data, while
    // the earlier layouts have them before the tail.
    if (gates_.generation >= 10)
        return readTail10(m);
    if (gates_.cadTagsFlag() && !readCadTags(m))
        return false;
    if (gates_.tail9())
        return readTail9(m);
    return true;
}

// IDs are stored ahead of the string table, so they can be checked only after the whole element is
// read. -1 stands for no string: with three strings, -1 to 2 pass and 3 fails. problem describes
// the first bad ID found.
bool CheckStringIds(const Manager& m, std::string& problem)
{
    const int32_t count = static_cast<int32_t>(m.strings.size());
    auto bad = [&](int32_t id, const char* field)
    {
        if (id >= -1 && id < count)
            return false;
        problem = std::string(field) + " " + std::to_string(id) + " is outside the " +
                  std::to_string(count) + "-string table";
        return true;
    };
    // ID fields that a kind does not have keep their default of -1 and pass, so one loop serves
    // all kinds.
    for (const std::vector<Entity>* list : {&m.entities, &m.generic})
    {
        for (const Entity& e : *list)
        {
            if (bad(e.stringId, "string ID") || bad(e.nameId, "name string ID") ||
                bad(e.typeNameId, "type name string ID") ||
                bad(e.parentNameId, "parent type name string ID"))
                return false;
            for (const Text& t : e.texts)
                if (bad(t.stringId, "text string ID"))
                    return false;
            // intValue is a string ID only for type 3; for type 1 it is a plain number and may
            // have any value.
            for (const DesignGroupAttribute& a : e.attributes)
                if (bad(a.labelId, "attribute label string ID") ||
                    bad(a.descriptionId, "attribute description string ID") ||
                    (a.type == 3 && bad(a.intValue, "attribute value string ID")))
                    return false;
        }
    }
    for (const UserAttribute& a : m.userAttributes)
        if (bad(a.keyId, "user attribute key string ID") ||
            bad(a.valueId, "user attribute value string ID"))
            return false;
    for (const Association& a : m.associations)
        if (bad(a.sourceOwner, "association owner string ID") ||
            bad(a.destinationOwner, "association owner string ID"))
            return false;
    for (const ModelView& v : m.modelViews)
        if (bad(v.nameId, "model view name string ID"))
            return false;
    return true;
}

} // namespace

// Decodes one element body, without the element header. On each failure out is reset to an empty
// Manager, so callers never see a half-filled one.
bool ReadManager(const uint8_t* data, size_t size, bool littleEndian, int generation,
                 ReadBudget& budget, Manager& out, std::string& error, const std::string& where,
                 size_t baseOffset)
{
    out = Manager{};
    // Other numbers are drawn to the nearest layout: 7 becomes 8 and 12 becomes 10.
    out.generation = generation >= 10 ? 10 : generation == 9 ? 9 : 8;
    FieldReader in(data, size, littleEndian, where, baseOffset);
    ElementReader reader(in, Gates{out.generation, 0, 8}, budget);
    if (!reader.readManager(out))
    {
        error = in.error();
        out = Manager{};
        return false;
    }
    // A tail that was fully decoded must end exactly at the element's end; bytes left over mean
    // the fields did not match the layout. With filled polygons or fonts the rest is left unread
    // on purpose.
    if (out.tailRead && in.remaining() != 0)
    {
        in.fail("the PMI Manager element ends " + std::to_string(in.remaining()) +
                " bytes after its last field");
        error = in.error();
        out = Manager{};
        return false;
    }
    std::string problem;
    if (!CheckStringIds(out, problem))
    {
        error = where + ": " + problem;
        out = Manager{};
        return false;
    }
    return true;
}

// There are three outcomes: false with error set, true with a filled Manager, or true with a note
// and an empty Manager when the segment starts with another type of element.
bool ReadPmiSegment(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
                    Manager& out, std::string& note, std::string& error)
{
    out = Manager{};
    const JtGeneration generation = header.generation();
    // The bytes the length counts ahead of the body: the 16-byte type ID plus 1 in 8.x or 5 in the
    // later generations.
    const size_t headerAfterLength = generation == JtGeneration::V8 ? 17 : 21;
    const std::string where = segment.describe() + (segment.inflated ? " (inflated)" : "");
    FieldReader in(segment.data, segment.size, header.littleEndian, where, segment.fileOffset);
    const int32_t length = in.i32("element length");
    const Guid type = in.guid("object type ID");
    if (!in.ok())
    {
        error = in.error();
        return false;
    }
    if (type != types::kPMIManagerMetaData)
    {
        note = ElementName(type) + " not read";
        return true;
    }
    // The first test rejects negative and short lengths, which makes the cast in the second valid.
    // segment.size - 4 cannot wrap, because the length field itself has already been read.
    if (length < static_cast<int32_t>(headerAfterLength) ||
        static_cast<size_t>(length) > segment.size - 4)
    {
        in.fail("PMI Manager element length " + std::to_string(length) +
                " does not fit the segment");
        error = in.error();
        return false;
    }
    // The length does not count its own four bytes, hence the 4 in both bounds. In 8.x a length of
    // 100 gives a body from 21 to 104, 83 bytes.
    const size_t start = 4 + headerAfterLength;
    const size_t end = 4 + static_cast<size_t>(length);
    const int gen = generation == JtGeneration::V8 ? 8 : generation == JtGeneration::V9 ? 9 : 10;
    return ReadManager(segment.data + start, end - start, header.littleEndian, gen, budget, out,
                       error, where + ", PMI Manager element", segment.fileOffset + start);
}

} // namespace pmi
} // namespace jt
