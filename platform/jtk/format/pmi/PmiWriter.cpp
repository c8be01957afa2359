#include "platform/jtk/format/pmi/PmiWriter.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/pmi/PmiLayout.h"

#include <cstring>
#include <limits>

namespace jt
{
namespace pmi
{

namespace
{

constexpr uint8_t kManagerBaseType = 9;

class ElementWriter
{
public:
    ElementWriter(ByteWriter& out, const Gates& gates) : out_(out), gates_(gates) {}

    bool writeManager(const Manager& m);
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why)
    {
        if (error_.empty())
            error_ = why;
        return false;
    }
    void writeCount(size_t n) { out_.i32(static_cast<int32_t>(n)); }
    void writeFloats(const std::vector<float>& values)
    {
        writeCount(values.size());
        out_.f32Array(values.data(), values.size());
    }
    bool writeI16Indices(const std::vector<int32_t>& indices, const char* what)
    {
        for (int32_t v : indices)
        {
            if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
                return fail(std::string(what) + " " + std::to_string(v) +
                            " does not fit the 16-bit index of this layout");
            out_.i16(static_cast<int16_t>(v));
        }
        return true;
    }
    // Strings count one trailing NUL in the 8-bit layouts, as producers write them.
    void writeString(const std::string& s)
    {
        if (gates_.wideStrings())
        {
            out_.mbString(s);
            return;
        }
        writeCount(s.size() + 1);
        out_.bytes(s.data(), s.size());
        out_.u8(0);
    }
    void writeHiddenFlag(uint32_t flag)
    {
        if (gates_.wideStrings())
            out_.u8(static_cast<uint8_t>(flag));
        else if (gates_.propertyHiddenFlags())
            out_.u32(flag);
    }

    void writeBase(const Entity& e);
    bool writeTexts(const Entity& e);
    bool writePolylines(const Polylines& p);
    bool write2d(const Entity& e);
    bool write3d(const Entity& e);
    void writeDesignGroup(const Entity& e);
    void writeCoordinateSystem(const Entity& e);
    bool writeTyped(const Entity& e);
    void writeProperties(const std::vector<PropertyPair>& properties, bool unsignedCount);
    bool writeGeneric(const Entity& e);
    void writeAssociations(const Manager& m);
    void writeModelViews(const Manager& m);
    void writeCadTags(const Manager& m);
    bool writeTail9(const Manager& m);
    bool writeTail10(const Manager& m);

    ByteWriter& out_;
    Gates gates_;
    std::string error_;
};

void ElementWriter::writeBase(const Entity& e)
{
    out_.i32(e.userLabel);
    out_.u8(e.frameFlag);
    if (e.frameFlag != 0)
        out_.f32Array(e.frame.data(), e.frame.size());
    out_.f32(e.textHeight);
    if (gates_.symbolValidFlag())
        out_.u8(e.symbolValid);
}

bool ElementWriter::writeTexts(const Entity& e)
{
    writeCount(e.texts.size());
    for (const Text& t : e.texts)
    {
        out_.i32(t.stringId);
        out_.i32(t.font);
        out_.i32(t.reserved);
        out_.f32(t.reservedFloat);
        out_.f32Array(t.box.data(), t.box.size());
        writeCount(t.polylineIndices.size());
        if (!t.polylineIndices.empty() &&
            !writeI16Indices(t.polylineIndices, "text polyline index"))
            return false;
        if (!t.polylineIndices.empty() || gates_.generation >= 10)
            writeFloats(t.polylineCoordinates);
    }
    return true;
}

bool ElementWriter::writePolylines(const Polylines& p)
{
    writeCount(p.indices.size());
    if (gates_.wideIndices())
    {
        for (int32_t v : p.indices)
            out_.i32(v);
    }
    else if (!writeI16Indices(p.indices, "polyline index"))
        return false;
    if (gates_.polylineTypes())
    {
        writeCount(p.types.size());
        for (int16_t v : p.types)
            out_.i16(v);
    }
    if (gates_.generation >= 10)
        writeFloats(p.widths);
    writeFloats(p.coordinates);
    return true;
}

bool ElementWriter::write2d(const Entity& e)
{
    writeBase(e);
    return writeTexts(e) && writePolylines(e.polylines);
}

bool ElementWriter::write3d(const Entity& e)
{
    writeBase(e);
    out_.i32(e.stringId);
    out_.i16(e.dimensionality);
    writeCount(e.polylines.indices.size());
    if (!writeI16Indices(e.polylines.indices, "polyline index"))
        return false;
    writeFloats(e.polylines.coordinates);
    return true;
}

void ElementWriter::writeDesignGroup(const Entity& e)
{
    out_.i32(e.nameId);
    if (!gates_.designGroupAttributes())
        return;
    writeCount(e.attributes.size());
    for (const DesignGroupAttribute& a : e.attributes)
    {
        out_.i32(a.type);
        if (a.type == 2)
        {
            uint64_t bits = 0;
            std::memcpy(&bits, &a.doubleValue, sizeof bits);
            out_.u32(static_cast<uint32_t>(bits)); // little-endian: the low word first
            out_.u32(static_cast<uint32_t>(bits >> 32));
        }
        else
            out_.i32(a.intValue);
        out_.i32(a.labelId);
        out_.i32(a.descriptionId);
    }
}

void ElementWriter::writeCoordinateSystem(const Entity& e)
{
    out_.i32(e.nameId);
    out_.f32Array(e.axes.data(), e.axes.size());
}

bool ElementWriter::writeTyped(const Entity& e)
{
    switch (e.kind)
    {
    case EntityKind::Note:
        if (!write2d(e))
            return false;
        if (gates_.noteUrlFlag())
            out_.u32(e.urlFlag);
        return true;
    case EntityKind::SpotWeld:
    case EntityKind::MeasurementPoint:
        if (!write3d(e))
            return false;
        if (gates_.pointRecords())
            out_.f32Array(e.point.data(), e.point.size());
        if (gates_.pointExtra())
            out_.i32(e.pointExtra);
        return true;
    case EntityKind::ReferenceGeometry:
        return write3d(e);
    case EntityKind::DesignGroup:
        writeDesignGroup(e);
        return true;
    case EntityKind::CoordinateSystem:
        writeCoordinateSystem(e);
        return true;
    default:
        return write2d(e);
    }
}

void ElementWriter::writeProperties(const std::vector<PropertyPair>& properties, bool unsignedCount)
{
    if (unsignedCount)
        out_.u32(static_cast<uint32_t>(properties.size()));
    else
        writeCount(properties.size());
    for (const PropertyPair& p : properties)
    {
        out_.mbString(p.key);
        writeHiddenFlag(p.keyHidden);
        out_.mbString(p.value);
        writeHiddenFlag(p.valueHidden);
    }
}

bool ElementWriter::writeGeneric(const Entity& e)
{
    if (!write2d(e))
        return false;
    writeProperties(e.properties, gates_.generation >= 10);
    out_.i32(e.typeNameId);
    out_.i32(e.parentNameId);
    out_.u16(e.type);
    out_.u16(e.parentType);
    if (gates_.genericUserFlags())
        out_.u16(e.userFlags);
    return true;
}

void ElementWriter::writeAssociations(const Manager& m)
{
    writeCount(m.associations.size());
    for (const Association& a : m.associations)
    {
        if (gates_.generation >= 10)
        {
            out_.i32(a.source);
            out_.i32(a.sourceOwner);
            out_.i32(a.reason);
            out_.i32(a.destination);
            out_.i32(a.destinationOwner);
            continue;
        }
        out_.i32(a.source);
        out_.i32(a.destination);
        out_.i32(a.reason);
        if (gates_.associationOwners())
        {
            out_.i32(a.sourceOwner);
            out_.i32(a.destinationOwner);
        }
    }
}

void ElementWriter::writeModelViews(const Manager& m)
{
    writeCount(m.modelViews.size());
    for (const ModelView& v : m.modelViews)
    {
        out_.f32Array(v.eyeDirection.data(), 3);
        out_.f32(v.angle);
        out_.f32Array(v.eyePosition.data(), 3);
        out_.f32Array(v.targetPoint.data(), 3);
        out_.f32Array(v.viewAngle.data(), 3);
        out_.f32(v.viewportDiameter);
        out_.f32(v.reserved);
        out_.i32(v.reservedInt);
        out_.i32(v.active);
        out_.i32(v.viewId);
        out_.i32(v.nameId);
        if (gates_.generation >= 10)
            writeProperties(v.properties, false);
    }
}

void ElementWriter::writeCadTags(const Manager& m)
{
    out_.u32(m.cadTagsFlag);
    if (m.cadTagsFlag != 1)
        return;
    writeCount(m.cadTagIndices.size());
    for (int32_t v : m.cadTagIndices)
        out_.i32(v);
    out_.bytes(m.cadTagData.data(), m.cadTagData.size());
}

bool ElementWriter::writeTail9(const Manager& m)
{
    for (const ModelView& v : m.modelViews)
        writeProperties(v.properties, false);
    for (int32_t n : m.polygonVertexCounts)
    {
        if (n != 0)
            return fail("filled PMI polygons are not written");
    }
    if (m.fontCount != 0)
        return fail("PMI fonts are not written");
    out_.i16(m.polygonVersion);
    writeCount(m.polygonVertexCounts.size());
    writeCount(m.polygonVertexCounts.size());
    for (int32_t n : m.polygonVertexCounts)
        out_.i32(n);
    for (int i = 0; i < 8; ++i)
        out_.u8(0);
    out_.i32(0); // fonts
    return true;
}

bool ElementWriter::writeTail10(const Manager& m)
{
    for (int32_t n : m.polygonVertexCounts)
    {
        if (n != 0)
            return fail("filled PMI polygons are not written");
    }
    if (m.fontCount != 0)
        return fail("PMI fonts are not written");
    out_.u8(static_cast<uint8_t>(m.polygonVersion));
    writeCount(m.polygonVertexCounts.size());
    writeCount(m.polygonVertexCounts.size());
    for (int32_t n : m.polygonVertexCounts)
        out_.i32(n);
    writeCount(0); // bindings
    writeCount(0); // polygon dimensions
    writeCadTags(m);
    for (int i = 0; i < 20; ++i) // fonts, properties and view sort orders, all empty
        out_.u8(0);
    return true;
}

bool ElementWriter::writeManager(const Manager& m)
{
    if (gates_.generation >= 10)
    {
        out_.u8(static_cast<uint8_t>(m.localVersion));
        out_.i16(m.reserved);
    }
    else
    {
        if (gates_.generation == 9)
            out_.i16(m.localVersion);
        out_.i16(m.version);
        out_.i16(m.reserved);
    }
    if (gates_.typedLists())
    {
        // The entities in list order, whatever order they were given in.
        for (int list = 0; list < kTypedListCount; ++list)
        {
            const EntityKind kind = static_cast<EntityKind>(list);
            writeCount(m.count(kind));
            for (const Entity& e : m.entities)
            {
                if (e.kind == kind && !writeTyped(e))
                    return false;
            }
        }
    }
    else
    {
        writeCount(m.count(EntityKind::DesignGroup));
        for (const Entity& e : m.entities)
        {
            if (e.kind == EntityKind::DesignGroup)
                writeDesignGroup(e);
        }
    }
    writeAssociations(m);
    writeCount(m.userAttributes.size());
    for (const UserAttribute& a : m.userAttributes)
    {
        out_.i32(a.keyId);
        out_.i32(a.valueId);
    }
    writeCount(m.strings.size());
    for (const std::string& s : m.strings)
        writeString(s);
    if (gates_.modelViews())
        writeModelViews(m);
    if (gates_.genericEntities())
    {
        if (gates_.generation >= 10)
            out_.u32(static_cast<uint32_t>(m.generic.size()));
        else
            writeCount(m.generic.size());
        for (const Entity& e : m.generic)
        {
            if (!writeGeneric(e))
                return false;
        }
    }
    if (gates_.generation >= 10)
        return writeTail10(m);
    if (gates_.cadTagsFlag())
        writeCadTags(m);
    if (gates_.tail9())
        return writeTail9(m);
    return true;
}

} // namespace

bool WriteManager(const Manager& m, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    ByteWriter bytes;
    ElementWriter writer(bytes, GatesOf(m));
    if (!writer.writeManager(m))
    {
        error = writer.error();
        return false;
    }
    out = bytes.take();
    return true;
}

bool WritePmiSegmentElements(const Manager& m, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> data;
    if (!WriteManager(m, data, error))
        return false;
    ByteWriter w;
    const size_t start = w.beginElement(types::kPMIManagerMetaData, kManagerBaseType);
    if (m.generation >= 9)
        w.i32(0); // object ID
    w.append(data);
    w.endElement(start);
    w.endOfElements();
    if (m.generation >= 9)
    {
        w.i16(1); // the segment's property table: version 1, no entries
        w.i32(0);
    }
    out = w.take();
    return true;
}

} // namespace pmi
} // namespace jt
