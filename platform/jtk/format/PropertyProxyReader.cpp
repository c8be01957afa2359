/*
 * Turns the bytes of an opened meta data segment into properties in the scene's form. An element
 * of another type ends the read early, as a success with a note; only a Property Proxy goes on to
 * its records. The element length cuts a sub-reader out of the segment, and the records are read
 * from that alone, so they end with the element and not with the segment. The caller gets the
 * whole list or, on failure, an empty one with the reason in error.
 */
#include "platform/jtk/format/PropertyProxyReader.h"

#include "platform/jtk/format/ElementNames.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtObjectTypes.h"

namespace jt
{

namespace
{

constexpr uint8_t kValueNone = 0;
constexpr uint8_t kValueString = 1;
constexpr uint8_t kValueInt = 2;
constexpr uint8_t kValueFloat = 3;
constexpr uint8_t kValueDate = 4;

} // namespace

Date SceneDate(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
               int16_t second)
{
    Date d;
    d.year = year;
    // File month 12 becomes 11; a month of 0 or less becomes 0 instead of a negative index.
    d.month = static_cast<int16_t>(month > 0 ? month - 1 : 0);
    d.day = day;
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    return d;
}

bool ReadPropertyProxy(const SegmentData& segment, const JtHeader& header,
                       std::vector<Property>& properties, std::string& note, std::string& error)
{
    properties.clear();
    const JtGeneration generation = header.generation();
    // The element length leaves out its own four bytes. It counts the 16-byte type ID and the base
    // type byte, 17 in all, and from 9.x on the four-byte object ID too, which makes 21.
    const size_t elementHeader = generation == JtGeneration::V8 ? 17 : 21;
    std::string where = segment.describe() + (segment.inflated ? " (inflated)" : "");
    FieldReader in(segment.data, segment.size, header.littleEndian, where, segment.fileOffset);
    int32_t length = in.i32("element length");
    Guid type = in.guid("object type ID");
    if (!in.ok())
    {
        error = in.error();
        return false;
    }
    if (type != types::kPropertyProxyMetaData)
    {
        note = ElementName(type) + " not read";
        return true;
    }
    // The type ID has been read by now, so its 16 bytes are added back to what remains. The lower
    // bound keeps the subtraction for the slice below from wrapping around.
    if (length < static_cast<int32_t>(elementHeader) ||
        static_cast<size_t>(length) > in.remaining() + 16)
    {
        in.fail("Property Proxy element length " + std::to_string(length) +
                " does not fit the segment");
        error = in.error();
        return false;
    }
    in.u8("object base type");
    if (generation != JtGeneration::V8)
        in.i32("object ID");
    FieldReader body =
        in.slice(static_cast<size_t>(length) - elementHeader, where + ", Property Proxy");
    if (generation == JtGeneration::V9)
        body.i16("property proxy version");
    else if (generation == JtGeneration::V10)
        body.u8("property proxy version");
    while (body.remaining() > 0)
    {
        std::string key = body.mbString("property key");
        if (!body.ok() || key.empty())
            break;
        uint8_t kind = body.u8("property value type");
        Property p;
        p.key = key;
        switch (kind)
        {
        case kValueNone:
            // A key without a value is kept, as a text property whose text stays at its default.
            p.kind = Property::Kind::Text;
            break;
        case kValueString:
            p.kind = Property::Kind::Text;
            p.text = body.mbString("string value");
            break;
        case kValueInt:
            p.kind = Property::Kind::Int;
            p.intValue = body.i32("integer value");
            break;
        case kValueFloat:
            p.kind = Property::Kind::Float;
            p.floatValue = body.f32("float value");
            break;
        case kValueDate:
        {
            int16_t f[6];
            for (auto& v : f)
                v = body.i16("date field");
            p.kind = Property::Kind::Date;
            p.date = SceneDate(f[0], f[1], f[2], f[3], f[4], f[5]);
            break;
        }
        default:
            body.fail("property \"" + key + "\" has unknown value type " + std::to_string(kind));
            break;
        }
        // Leaving before the push keeps a half-read value out of the list.
        if (!body.ok())
            break;
        properties.push_back(std::move(p));
    }
    if (!body.ok())
    {
        error = body.error();
        properties.clear();
        return false;
    }
    return true;
}

} // namespace jt
