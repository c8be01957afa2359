/*
 * Builds a small but complete JT 9.x or 10.x file in memory, with one assembly, one placed part
 * and one triangle shape. Builder::file() first makes the segment bodies and then lays down the
 * header, the table of contents and the segments, because the offsets in the table depend on the
 * finished body sizes. Two sets of numbers tie the file together: object IDs link nodes,
 * attributes and property atoms inside the graph segment, and segmentId() links late-loaded
 * properties to the segments they name. The layout differences between generations are decided by
 * v10() and the minor version at the point where the bytes are written.
 */
#include "tests/format/newer/NewerJtTestFile.h"

#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "platform/jtk/format/v9/WordHash.h"
#include "tests/format/v9/ElementWriter.h"
#include "tests/format/v9/PacketWriter.h"

#include <lzma.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace jttest
{

namespace
{

using jt::Guid;
using jt::v9::testing::PacketWriter;
namespace types = jt::types;

// Little-endian bytes with the JT types the packet writer lacks.
struct Writer : PacketWriter
{
    // Writes 16 bytes: the first three fields as little-endian numbers, the last eight as plain
    // bytes in order. The casts only change the type, not the bits.
    Writer& guid(const Guid& g)
    {
        u32(g.d1);
        i16(static_cast<int16_t>(g.d2));
        i16(static_cast<int16_t>(g.d3));
        for (uint8_t b : g.d4)
            u8(b);
        return *this;
    }
    Writer& f64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        u64(bits);
        return *this;
    }
    // Passes through the signed writer with the bits unchanged: 0xCC0A becomes -13302 and is still
    // written as the bytes 0A CC.
    Writer& u16(uint16_t v)
    {
        i16(static_cast<int16_t>(v));
        return *this;
    }
    // The count is in characters, not bytes, and each character takes 16 bits, so "Steel" is 4 +
    // 10 = 14 bytes. The text must be ASCII, as a char is widened directly without any decoding.
    Writer& mbString(const std::string& ascii)
    {
        i32(static_cast<int32_t>(ascii.size()));
        for (char c : ascii)
            i16(static_cast<int16_t>(c));
        return *this;
    }
};

// The number goes into the first field and the last byte, so different numbers give different IDs.
// The same call is used where a segment is referred to and where it is written, which keeps the
// two in step.
Guid segmentId(uint8_t n)
{
    return Guid{0x5e6a0000u + n, 0x1234, 0x11eb, {0x80, 0x00, 0, 0, 0, 0, 0, n}};
}

// Numbers for segmentId() only, not JT segment types: the shape segment is number 2 here but has
// type 7 in the file.
constexpr uint8_t kLsg = 1, kShape = 2, kMeta = 3, kTools = 4, kPmi = 5;

struct Builder
{
    // Held by reference, so the options must outlive the builder.
    const NewerOptions& o;
    bool v10() const { return o.major >= 10; }

    // A version number is one byte in 10.x and two in 9.x. Writing the wrong width would shift
    // every field after it in the element.
    void version(Writer& w, int v) const
    {
        if (v10())
            w.u8(static_cast<uint8_t>(v));
        else
            w.i16(static_cast<int16_t>(v));
    }
    // One element: header (with the object ID) and data.
    void element(Writer& out, const Guid& type, uint8_t base, int32_t id, const Writer& data) const
    {
        // The length leaves out its own four bytes: 16 for the type GUID, 1 for the base type, 4
        // for the object ID, then the data. A 9.x string atom holding "1.0" has 2 + 4 + 2 + 10 =
        // 18 bytes of data and so a length of 39.
        out.i32(static_cast<int32_t>(16 + 1 + 4 + data.bytes().size()));
        out.guid(type);
        out.u8(base).i32(id);
        out.raw(data.bytes());
    }
    // An end marker is a bare GUID without base type or object ID, hence a length of 16 and not
    // 21.
    void endMarker(Writer& out) const
    {
        out.i32(16);
        out.guid(types::kEndOfElements);
    }
    // The attributes are object IDs of elements that lsg() writes after the nodes, so an ID given
    // here must match one used there.
    void baseNode(Writer& w, std::vector<int32_t> attributes) const
    {
        version(w, 1);
        w.u32(0).i32(static_cast<int32_t>(attributes.size()));
        for (int32_t a : attributes)
            w.i32(a);
    }
    void groupNode(Writer& w, std::vector<int32_t> attributes, std::vector<int32_t> children) const
    {
        baseNode(w, attributes);
        version(w, 1);
        w.i32(static_cast<int32_t>(children.size()));
        for (int32_t c : children)
            w.i32(c);
    }
    // Two corners, (0, 0, 0) and (1, 1, 1), 24 bytes in total; the same box is written whatever
    // the number of triangles.
    void box(Writer& w) const
    {
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            w.f32(f);
    }
    void baseAttribute(Writer& w) const
    {
        version(w, 1);
        w.u8(0x08).u32(0);
        if (v10())
            w.u32(0); // final flags
    }
    void stringAtom(Writer& out, int32_t id, const std::string& text) const
    {
        Writer d;
        version(d, v10() ? 2 : 1);
        d.u32(0x40000000);
        version(d, v10() ? 2 : 1);
        d.mbString(text);
        element(out, types::kStringPropertyAtom, 5, id, d);
    }
    // Points to another segment by ID and type. Both must agree with that segment's entry in
    // file(), for example kShape with type 7 and kMeta with type 4.
    void lateLoaded(Writer& out, int32_t id, uint8_t segment, int32_t type) const
    {
        Writer d;
        version(d, v10() ? 2 : 1);
        d.u32(0);
        version(d, v10() ? 2 : 1);
        d.guid(segmentId(segment)).i32(type).i32(id + 1);
        if (!v10())
            d.i32(1);
        element(out, types::kLateLoadedPropertyAtom, 8, id, d);
    }

    // The order is fixed: nodes and attributes, an end marker, property atoms, a second end
    // marker, then the table that ties atoms to nodes. Object IDs are chosen by hand and must stay
    // unique across both lists.
    std::vector<uint8_t> lsg() const
    {
        Writer e;
        Writer d;
        // Partition 0 -> instance 1 -> part 2 -> range LOD 3 -> group 4 -> shape 5.
        groupNode(d, {}, {1});
        if (v10() && o.partitionVersion)
            d.u8(1);
        d.i32(1);
        d.mbString("bracket.jt");
        box(d);
        d.f32(6.0f);
        for (int32_t n : {6, 6, 6, 6, 2, 2})
            d.i32(n);
        // Leaving the box out needs no other change, since element() measures the data: the
        // element simply becomes 24 bytes shorter.
        if (!v10() && o.partitionTrailingBox)
            box(d);
        element(e, types::kPartitionNode, 1, 0, d);

        // The scratch writer is reused for each element; without the reset the bytes of the
        // previous one would be written again in front of the new data.
        d = Writer();
        // Attribute 7 is the placement and 8 the material override, both written further down.
        baseNode(d, {7, 8});
        version(d, 1);
        // Object ID of the part that this instance places.
        d.i32(2);
        element(e, types::kInstanceNode, 0, 1, d);

        d = Writer();
        groupNode(d, {}, {3});
        version(d, 1);
        version(d, 1);
        d.i32(99);
        element(e, types::kPartNode, 1, 2, d);

        d = Writer();
        groupNode(d, {}, {4});
        version(d, 1);
        if (!v10())
            d.i32(0).i32(0); // reserved: an empty VecF32 and an I32
        version(d, 1);
        d.i32(0); // range limits
        d.f32(0).f32(0).f32(0);
        element(e, types::kRangeLODNode, 1, 3, d);

        d = Writer();
        groupNode(d, {}, {5});
        element(e, types::kGroupNode, 1, 4, d);

        d = Writer();
        baseNode(d, {6});
        version(d, 1);
        if (!v10())
            box(d); // reserved box
        box(d);
        d.f32(1.0f);
        // The count stated here and the triangles built in shapeElement() both come from
        // o.triangles, so the node and its geometry agree.
        for (int32_t n : {6, 6, 1, 1, o.triangles, o.triangles})
            d.i32(n);
        d.i32(0).f32(0.0f);
        // Only 9.x with a nonzero minor writes version 2, and the same files get the extra 64-bit
        // field below. 9.0 and 10.x both write version 1 although their layouts differ, so a
        // reader needs the file version as well.
        version(d, v10() || o.minor == 0 ? 1 : 2);
        d.u64(0x0A);
        if (!v10())
        {
            d.u8(0).u8(0).u8(0).u8(0);
            if (o.minor != 0)
                d.u64(0x0A);
        }
        element(e, types::kTriStripSetShapeNode, 2, 5, d);

        d = Writer();
        baseAttribute(d);
        // The tail grows with the generation: 9.0 ends after the shininess, 9.5 adds one float and
        // 10.x adds two, even though 10.x writes version 1 again.
        version(d, v10() || o.minor == 0 ? 1 : 2);
        d.i16(0x3980);
        for (float c : {0.1f, 0.1f, 0.1f, 1.0f, 0.2f, 0.4f, 0.6f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                        0.0f, 0.0f, 0.0f, 1.0f})
            d.f32(c);
        d.f32(20.0f);
        if (v10() || o.minor != 0)
            d.f32(0.1f); // reflectivity
        if (v10())
            d.f32(0.0f); // bumpiness
        element(e, types::kMaterialAttribute, 3, 6, d);

        d = Writer();
        baseAttribute(d);
        version(d, 1);
        // Rows (0 1 0 0), (-1 0 0 0), (0 0 1 0), (20 0 5 1): a quarter turn about z, then a
        // move by (20, 0, 5). Only the elements that differ from the identity are stored.
        d.u16(0xCC0A);
        // The mask is read from its top bit: 0xCC0A is 1100 1100 0000 1010, which selects elements
        // 0, 1, 4, 5, 12 and 14. The six values follow in that order, so changing the matrix means
        // changing the mask and the list together.
        const double values[] = {0, 1, -1, 0, 20, 5};
        // 10.x stores doubles whatever the option says; f64Transform matters only for 9.x, where
        // the six values take 48 or 24 bytes.
        for (double v : values)
            if (v10() || o.f64Transform)
                d.f64(v);
            else
                d.f32(static_cast<float>(v));
        element(e, types::kGeometricTransformAttribute, 3, 7, d);

        d = Writer();
        baseAttribute(d);
        version(d, 1);
        d.i16(0x3980);
        // Four colours of (0.5, 0.5, 0.5, 1): every fourth value is the alpha. They differ from
        // the shape's own material, so a test can tell the two apart.
        for (int k = 0; k < 16; ++k)
            d.f32(k % 4 == 3 ? 1.0f : 0.5f);
        d.f32(10.0f);
        if (v10() || o.minor != 0)
            d.f32(0.0f);
        if (v10())
            d.f32(0.0f);
        element(e, types::kMaterialAttribute, 3, 8, d);
        endMarker(e);

        stringAtom(e, 10, "JT_PROP_NAME");
        stringAtom(e, 11, "bracket.part;0;1:");
        stringAtom(e, 12, "JT_PROP_MEASUREMENT_UNITS");
        stringAtom(e, 13, "Millimeters");
        stringAtom(e, 14, "JT_LLPROP_SHAPEIMPL");
        lateLoaded(e, 15, kShape, 7);
        stringAtom(e, 16, "JT_LLPROP_METADATA");
        lateLoaded(e, 17, kMeta, 4);
        stringAtom(e, 18, "assembly.asm;0;0:");
        // The same condition guards the table row below and the segment in file(); all three must
        // change together or a reference would lead nowhere.
        if (!o.pmiElements.empty())
        {
            stringAtom(e, 19, "JT_LLPROP_PMI");
            lateLoaded(e, 20, kPmi, 3);
        }
        endMarker(e);

        // Table version, then the number of nodes that have properties. The count must match the
        // rows below: nodes 0, 2 and 5.
        e.i16(1).i32(3);
        e.i32(0).i32(10).i32(18).i32(0);
        // After the node's ID come pairs of key atom and value atom, here 10 with 11, 12 with 13
        // and 16 with 17. A zero key ends the row, so no atom may have the ID 0. Atom 10, the name
        // key, is shared with node 0.
        e.i32(2).i32(10).i32(11).i32(12).i32(13).i32(16).i32(17);
        if (!o.pmiElements.empty())
            e.i32(19).i32(20);
        e.i32(0);
        e.i32(5).i32(14).i32(15).i32(0);
        return e.bytes();
    }

    std::vector<uint8_t> shapeElement() const
    {
        jt::v9::TopologyStreams streams = jt::v9::testing::SeparateTriangles(o.triangles);
        // Done before the body is encoded, so the packets themselves are well formed and the fault
        // appears only when the topology is put together.
        if (o.damagedShape)
            streams.vertexValences.pop_back();
        std::vector<jt::v9::testing::Vec3> points, normals;
        for (int t = 0; t < o.triangles; ++t)
        {
            // Triangle t lies in the plane z = t, which lets a test recognise it after decoding.
            const float z = static_cast<float>(t);
            for (jt::v9::testing::Vec3 p : {jt::v9::testing::Vec3{0, 0, z}, {1, 0, z}, {0, 1, z}})
            {
                // Corners are not shared between triangles, so three triangles give nine points
                // and nine normals, in matching order.
                points.push_back(p);
                normals.push_back({0, 0, 1});
            }
        }
        Writer body;
        if (v10())
            body.raw(tenBody(streams, points, normals));
        else
        {
            jt::v9::testing::TriStripBody b;
            b.streams = streams;
            b.coordinates = points;
            b.normals = normals;
            b.v2Tail = o.minor != 0;
            body.raw(jt::v9::testing::WriteTriStripBody(b));
        }
        Writer out;
        element(out, types::kTriStripSetShapeLOD, 4, 0, body);
        return out.bytes();
    }

    // The 10.x body: the topology nested in an element of its own, every array a null-codec
    // packet (the same in every generation), whole-array hashes.
    std::vector<uint8_t> tenBody(const jt::v9::TopologyStreams& s,
                                 const std::vector<jt::v9::testing::Vec3>& points,
                                 const std::vector<jt::v9::testing::Vec3>& normals) const
    {
        using jt::v9::testing::NullPacket;
        // Replaces each value from index 4 on by its difference from the one before; the first
        // four stay as they are. {5, 5, 5, 5, 7, 10} becomes {5, 5, 5, 5, 2, 3}.
        auto lag1 = [](std::vector<int32_t> v)
        {
            // Runs from the end so that v[i - 1] is still the original value when it is
            // subtracted. Arrays of four or fewer are left untouched. The arithmetic is unsigned
            // because float bit patterns can differ by more than an int32_t holds.
            for (size_t i = v.size(); i-- > 4;)
                v[i] = static_cast<int32_t>(static_cast<uint32_t>(v[i]) -
                                            static_cast<uint32_t>(v[i - 1]));
            return v;
        };
        Writer n;
        n.u8(1).u32(484).u8(1);
        for (const auto& d : s.faceDegrees)
            n.raw(NullPacket(d));
        n.raw(NullPacket(s.vertexValences));
        n.raw(NullPacket(s.vertexGroups));
        n.raw(NullPacket(lag1(s.vertexFlags)));
        for (const auto& m : s.faceAttributeMasks)
            n.raw(NullPacket(m));
        // The length is taken from mask stream 7, so the two arrays stay equally long.
        n.raw(NullPacket(std::vector<int32_t>(s.faceAttributeMasks[7].size(), 0)));
        n.i32(0); // high-degree masks
        n.raw(NullPacket(lag1(s.splitFaceSymbols)));
        n.raw(NullPacket(s.splitFacePositions));
        n.u32(jt::v9::TopologyHash(s, jt::v9::FormatGeneration::V10));
        n.u64(0x0A).u8(0).u8(0).u8(0).u8(0);
        n.i32(static_cast<int32_t>(points.size())).i32(static_cast<int32_t>(normals.size()));
        // Writes one component of all vectors at a time, x then y then z, as raw float bits,
        // followed by one hash over the three.
        auto arrays = [&](const std::vector<jt::v9::testing::Vec3>& v, bool predicted)
        {
            uint32_t hash = 0;
            for (int k = 0; k < 3; ++k)
            {
                std::vector<int32_t> bits;
                for (const auto& p : v)
                {
                    uint32_t b = 0;
                    std::memcpy(&b, &p[static_cast<size_t>(k)], 4);
                    bits.push_back(static_cast<int32_t>(b));
                }
                // Each component's hash seeds the next, so the order of the components matters. It
                // covers the values before lag1, which means a decoder has to undo the prediction
                // before it can compare.
                hash = jt::v9::HashWords(reinterpret_cast<const uint32_t*>(bits.data()),
                                         bits.size(), hash);
                n.raw(NullPacket(predicted ? lag1(bits) : bits));
            }
            n.u32(hash);
        };
        n.i32(static_cast<int32_t>(points.size())).u8(3);
        for (int k = 0; k < 3; ++k)
            n.f32(0).f32(0).u8(0);
        arrays(points, true);
        n.i32(static_cast<int32_t>(normals.size())).u8(3).u8(0);
        arrays(normals, false);

        Writer w;
        w.u8(1).u8(1).u64(0x0A);
        // Framed as in element(), and only once n is complete, because the length needs its final
        // size.
        w.i32(static_cast<int32_t>(16 + 1 + 4 + n.bytes().size()));
        w.guid(jt::v9::kTopologicallyCompressedLodData);
        w.u8(9).i32(1);
        w.raw(n.bytes());
        w.u8(1);
        return w.bytes();
    }

    // Each entry is a key, a type byte and a value: 1 for a string, 2 for an integer, 3 for a
    // float, 4 for a date.
    std::vector<uint8_t> metaElement() const
    {
        Writer d;
        version(d, 1);
        d.mbString("Material::").u8(1);
        d.mbString("Steel");
        d.mbString("Revision::").u8(2).i32(3);
        d.mbString("Mass::").u8(3).f32(1.5f);
        d.mbString("Last Save Date::").u8(4);
        // Six 16-bit fields from year to second. The month is counted from 1 in the file, while
        // the reader reports it from 0.
        for (int16_t f : {2021, 3, 14, 9, 26, 53})
            d.i16(f);
        d.i32(0); // empty key
        Writer out;
        element(out, types::kPropertyProxyMetaData, 9, 0, d);
        return out.bytes();
    }

    std::vector<uint8_t> toolsElement() const
    {
        Writer out;
        stringAtom(out, 1, "JT_PROP_TOOLKIT_VERSION");
        stringAtom(out, 2, "1.0");
        return out.bytes();
    }

    // A single-element segment's elements: the element, the end marker and an empty table.
    std::vector<uint8_t> closed(std::vector<uint8_t> elements, bool table) const
    {
        Writer w;
        w.raw(elements);
        endMarker(w);
        // An empty property table: version 1 and no nodes, with the same start as the filled one
        // in lsg().
        if (table)
            w.i16(1).i32(0);
        return w.bytes();
    }

    std::vector<uint8_t> compress(const std::vector<uint8_t>& plain) const
    {
        Writer w;
        if (!o.compressed)
        {
            // The length covers the codec byte as well as the data, hence the + 1: 100 bytes of
            // plain data are announced as 101. Codec 1 means stored plain.
            w.u32(0).i32(static_cast<int32_t>(plain.size() + 1)).u8(1);
            w.raw(plain);
            return w.bytes();
        }
        std::vector<uint8_t> packed;
        if (v10())
        {
            // The bound is the worst case for this input, so the one-shot encoder has room enough;
            // the buffer is then cut to the bytes really used.
            packed.resize(lzma_stream_buffer_bound(plain.size()));
            size_t used = 0;
            lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, plain.data(), plain.size(),
                                    packed.data(), &used, packed.size());
            packed.resize(used);
        }
        else
        {
            // Goes in as the room available and comes back as the bytes written. The call needs
            // the leading :: because this method hides zlib's function of the same name.
            uLongf size = compressBound(static_cast<uLong>(plain.size()));
            packed.resize(size);
            ::compress(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()));
            packed.resize(size);
        }
        w.u32(v10() ? 3 : 2).i32(static_cast<int32_t>(packed.size() + 1)).u8(v10() ? 3 : 2);
        w.raw(packed);
        return w.bytes();
    }

    std::vector<uint8_t> file() const
    {
        struct Segment
        {
            uint8_t id;
            int32_t type;
            std::vector<uint8_t> body;
        };
        // The shape segment does not go through compress(), so o.compressed has no effect on it.
        std::vector<Segment> segments = {
            {kLsg, 1, compress(lsg())},
            {kShape, 7, closed(shapeElement(), true)},
            {kMeta, 4, compress(closed(metaElement(), true))},
        };
        if (o.unknownSegment)
            segments.push_back({kTools, 31, compress(closed(toolsElement(), true))});
        // The caller's bytes are taken as they are, without closed(), so they must already hold
        // any end marker and table they need.
        if (!o.pmiElements.empty())
            segments.push_back({kPmi, 3, compress(o.pmiElements)});

        Writer w;
        std::string text = "Version " + std::to_string(o.major) + "." + std::to_string(o.minor) +
                           " JT  test build";
        // Padded to 75 characters, so that with the five bytes added next the version text takes
        // exactly 80.
        text.resize(75, ' ');
        text += std::string("\x20\x0a\x0d\x0a\x20", 5);
        for (char c : text)
            w.u8(static_cast<uint8_t>(c));
        w.u8(0).i32(0);
        // 80 for the text, 1 + 4 for the two fields above, 4 or 8 for the table's offset and 16
        // for the GUID: 105 or 109. The table follows the header directly, so this size is also
        // its offset.
        const size_t headerSize = v10() ? 109 : 105;
        if (v10())
            w.u64(headerSize);
        else
            w.i32(static_cast<int32_t>(headerSize));
        w.guid(segmentId(kLsg));
        // GUID 16, offset 4 or 8, length 4 and type word 4.
        const size_t entry = v10() ? 32 : 28;
        // The first segment starts after the count and the entries: with four segments that is 105
        // + 4 + 4 * 28 = 221 in 9.x and 109 + 4 + 4 * 32 = 241 in 10.x.
        uint64_t offset = headerSize + 4 + entry * segments.size();
        w.i32(static_cast<int32_t>(segments.size()));
        for (const Segment& s : segments)
        {
            w.guid(segmentId(s.id));
            // The 24 bytes are the segment's own header: GUID 16, type 4, length 4.
            const uint32_t length = static_cast<uint32_t>(24 + s.body.size());
            if (v10())
                w.u64(offset);
            else
                w.i32(static_cast<int32_t>(offset));
            // The type sits in the top byte, so type 7 is written as 0x07000000.
            w.u32(length).u32(static_cast<uint32_t>(s.type) << 24);
            offset += length;
        }
        // Must run in the same order as the loop above and add nothing between segments, or the
        // offsets already written would be wrong.
        for (const Segment& s : segments)
        {
            w.guid(segmentId(s.id)).i32(s.type).i32(static_cast<int32_t>(24 + s.body.size()));
            w.raw(s.body);
        }
        return w.bytes();
    }
};

} // namespace

std::vector<uint8_t> BuildNewerFile(const NewerOptions& options)
{
    // The builder only borrows the options, and file() returns its own bytes before the temporary
    // ends.
    return Builder{options}.file();
}

} // namespace jttest
