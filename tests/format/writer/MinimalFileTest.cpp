// The two smallest useful JT 8.1 files, one part and an assembly placing that part twice, must
// come out of the writer byte for byte as the format lays them out. The expected bytes are
// spelled out here field by field, independently of the writer's own byte helpers; only the
// segment IDs (derived from content) and the zlib stream (any conforming deflate will do) are
// taken from the output, and the zlib stream is compared after inflating it.
#include "platform/jtk/format/JtWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using jt::JtScene;
using jt::Node;
using jt::Shape;
using jt::ShapeSet;

// A little-endian byte list built field by field.
struct Bytes
{
    std::vector<uint8_t> b;
    // Every append returns the object itself, so calls chain and the bytes land in the order the
    // calls are read.
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, and the wider types are built from this one: 0x11d1 becomes D1 11.
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Bytes& f32(float v)
    {
        // Copies the bit pattern, so floats are compared exactly, with no tolerance.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Bytes& raw(const std::vector<uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    // Writes the number of characters and then two bytes for each, 4 + 2n bytes in all. It widens
    // plain chars one by one, so it suits ASCII text only.
    Bytes& mb(const std::string& ascii)
    {
        i32(static_cast<int32_t>(ascii.size()));
        for (char c : ascii)
            u16(static_cast<uint16_t>(c));
        return *this;
    }
    // An element: I32 length (17 + data), the type GUID given as its on-disk LE bytes, base type.
    Bytes& element(const std::vector<uint8_t>& guid, uint8_t base, const Bytes& data)
    {
        // The length leaves out its own four bytes: 16 for the GUID and 1 for the base type make
        // the 17.
        i32(static_cast<int32_t>(17 + data.b.size()));
        raw(guid).u8(base);
        return raw(data.b);
    }
    Bytes& eoe()
    {
        // The end marker is an element with a GUID of all 0xFF and neither base type nor data,
        // hence length 16 and 20 bytes in the file.
        i32(16);
        for (int i = 0; i < 16; ++i)
            u8(0xFF);
        return *this;
    }
    Bytes& bbox(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        return f32(x0).f32(y0).f32(z0).f32(x1).f32(y1).f32(z1);
    }
    Bytes& rgba(const jt::Rgba& c) { return f32(c[0]).f32(c[1]).f32(c[2]).f32(c[3]); }
};

// Object type GUIDs in their little-endian disk form, second group 2ac8-11d1-9b6b-0080c7bb5997.
std::vector<uint8_t> Common(uint32_t first)
{
    Bytes g;
    // Only the first three GUID groups are swapped to little-endian; the last eight bytes stand in
    // the order they are written in text.
    g.u32(first).u16(0x2ac8).u16(0x11d1);
    for (uint8_t v : {0x9b, 0x6b, 0x00, 0x80, 0xc7, 0xbb, 0x59, 0x97})
        g.u8(v);
    return g.b;
}
std::vector<uint8_t> Asm(uint32_t first)
{
    Bytes g;
    g.u32(first).u16(0x38fb).u16(0x11d1);
    for (uint8_t v : {0xa5, 0x06, 0x00, 0x60, 0x97, 0xbd, 0xc6, 0xe1})
        g.u8(v);
    return g.b;
}
std::vector<uint8_t> LateLoadedGuid()
{
    Bytes g;
    g.u32(0xe0b05be5).u16(0xfbbd).u16(0x11d1);
    for (uint8_t v : {0xa3, 0xa7, 0x00, 0xaa, 0x00, 0xd1, 0x09, 0x54})
        g.u8(v);
    return g.b;
}

const float kInvSqrt3 = static_cast<float>(1.0 / std::sqrt(3.0));

// The tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1), faces wound outwards, flat normals.
const float kFaces[4][3][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
                               {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                               {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                               {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// One normal per face. The same constants feed the scene and the expected records, so rounding in
// the slanted normal cannot cause a difference.
const float kNormals[4][3] = {
    {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {kInvSqrt3, kInvSqrt3, kInvSqrt3}};

// Used both as scene input and to build the expected element, so changing a colour here changes
// both sides together.
jt::Material TestMaterial()
{
    jt::Material m;
    m.diffuse = {0.7f, 0.2f, 0.1f, 1.0f};
    m.ambient = {0.1f, 0.1f, 0.1f, 1.0f};
    m.specular = {0.8f, 0.8f, 0.8f, 1.0f};
    m.emission = {0.0f, 0.0f, 0.0f, 1.0f};
    m.shininess = 15.0f;
    return m;
}

Node TetraPart(const std::string& name)
{
    Shape shape;
    shape.kind = Shape::Kind::PolygonSet;
    shape.normalBinding = 1;
    // Refers to the first material of the scene, so a test must put TestMaterial there. Unit 2
    // below is the one that comes out as "Millimeters".
    shape.material = 0;
    for (int f = 0; f < 4; ++f)
    {
        ShapeSet set;
        for (int v = 0; v < 3; ++v)
        {
            for (int k = 0; k < 3; ++k)
            {
                set.vertices.push_back(kFaces[f][v][k]);
                set.normals.push_back(kNormals[f][k]);
            }
        }
        shape.sets.push_back(set);
    }
    Node part;
    part.kind = Node::Kind::Part;
    part.name = name;
    part.units = 2;
    part.lods.push_back({shape});
    return part;
}

float TetraArea()
{
    // Three right-angled faces of 0.5 each and a slanted one with sides of √2, whose area is √3 /
    // 2, about 0.866, make 2.366. The sum is kept in double and rounded to float once, because the
    // result is compared bit for bit.
    double area = 0.0;
    for (int f = 0; f < 3; ++f)
        area += 0.5;
    area += 0.5 * std::sqrt(3.0);
    return static_cast<float>(area);
}

// The vertex records of the tetrahedron: normal, then position, every face its own strip (no
// two faces share a vertex, their normals differ).
std::vector<uint8_t> TetraRecords()
{
    Bytes d;
    for (int f = 0; f < 4; ++f)
        for (int v = 0; v < 3; ++v)
            d.f32(kNormals[f][0])
                .f32(kNormals[f][1])
                .f32(kNormals[f][2])
                .f32(kFaces[f][v][0])
                .f32(kFaces[f][v][1])
                .f32(kFaces[f][v][2]);
    return d.b;
}

// The tri-strip LOD element of the tetrahedron, up to the zlib stream of its records
// (compressedSize bytes, which follow).
Bytes TetraLodElementHead(int32_t compressedSize)
{
    // The data before the records is 46 bytes. With the 17 bytes of GUID and base type and the
    // 4-byte length, this head is 67 bytes, the figure CheckFrame subtracts.
    Bytes d;
    d.i16(1).u32(1).u8(0).u8(0).u8(0).u8(0); // Vertex Shape LOD Data: normals per vertex
    d.i16(1);                                // element version
    d.i16(1).u8(1).u8(0).u8(0);              // rep version, bindings
    d.u8(0).u8(0).u8(0).u8(0);               // lossless
    // Primitive list 0 3 6 9 12 as Stride1 residuals 0 3 6 9 0, bitlength codec: 0 | 1110 0011 |
    // 0 0110 | 110 001001 | 10001 (28 bits, one word).
    d.u8(1).i32(28).i32(5).i32(1).u32(0x719B1310);
    // Twelve records of six floats, 24 bytes each, are 288 bytes before deflating.
    d.i32(12 * 24).i32(compressedSize);
    Bytes e;
    // The compressed records belong to the element, so its length counts them although they are
    // not appended here.
    e.i32(static_cast<int32_t>(17 + d.b.size()) + compressedSize);
    e.raw(Common(0x10dd10ab)).u8(4).raw(d.b);
    return e;
}

Bytes ShapeNode(int32_t id, int32_t materialId)
{
    Bytes d;
    d.i32(id).u32(0).i32(1).i32(materialId);
    d.bbox(0, 0, 0, 1, 1, 1).bbox(0, 0, 0, 1, 1, 1).f32(TetraArea());
    d.i32(12).i32(12).i32(1).i32(1).i32(4).i32(4); // vertices, nodes, triangles
    d.i32(0).f32(0.0f);                            // size unknown, lossless
    d.i32(1).i32(0).i32(0).u8(0).u8(0).u8(0).u8(0);
    Bytes e;
    e.element(Common(0x10dd1077), 2, d);
    return e;
}

Bytes MaterialElement(int32_t id)
{
    const jt::Material m = TestMaterial();
    Bytes d;
    // The 16-bit field stays 0 because the material is opaque. The colours go out as ambient,
    // diffuse, specular, emission, not in the order the material is filled in.
    d.i32(id).u8(0).u32(0).u16(0);
    d.rgba(m.ambient).rgba(m.diffuse).rgba(m.specular).rgba(m.emission).f32(m.shininess);
    Bytes e;
    e.element(Common(0x10dd1030), 3, d);
    return e;
}

Bytes GroupData(int32_t id, std::vector<int32_t> attributes, std::vector<int32_t> children)
{
    // The layout shared by partition, assembly, part, range LOD and group. Fields that belong to
    // one type are appended by the caller.
    Bytes d;
    d.i32(id).u32(0).i32(static_cast<int32_t>(attributes.size()));
    for (int32_t a : attributes)
        d.i32(a);
    d.i32(static_cast<int32_t>(children.size()));
    for (int32_t c : children)
        d.i32(c);
    return d;
}

// Part, range LOD, group, shape and material with consecutive IDs from first.
void PartElements(Bytes& out, int32_t first)
{
    // Takes five IDs, so the next free one is first + 5. Each element names its child by the
    // following ID, which ties the numbering to the order of the calls here.
    Bytes part = GroupData(first, {}, {first + 1});
    part.i16(1).i16(1).i32(0);
    out.element(Asm(0xce357244), 1, part);
    Bytes range = GroupData(first + 1, {}, {first + 2});
    range.i32(0).i32(0).i32(0).f32(0).f32(0).f32(0);
    out.element(Common(0x10dd104c), 1, range);
    out.element(Common(0x10dd101b), 1, GroupData(first + 2, {}, {first + 3}));
    out.raw(ShapeNode(first + 3, first + 4).b);
    out.raw(MaterialElement(first + 4).b);
}

Bytes StringAtom(int32_t id, const std::string& s)
{
    Bytes d;
    d.i32(id).u32(0).mb(s);
    Bytes e;
    e.element(Common(0x10dd106e), 5, d);
    return e;
}

Bytes LateLoadedAtom(int32_t id, const std::vector<uint8_t>& segmentGuid)
{
    Bytes d;
    // The trailing 7 is the shape segment's type, the same number that its segment header and TOC
    // entry carry.
    d.i32(id).u32(0).raw(segmentGuid).i32(7);
    Bytes e;
    e.element(LateLoadedGuid(), 8, d);
    return e;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n)
{
    // A range past the end is reported and gives an empty result, so the caller's comparison fails
    // instead of the iterators running off the vector.
    EXPECT_LE(at + n, v.size());
    if (at + n > v.size())
        return {};
    return std::vector<uint8_t>(v.begin() + static_cast<std::ptrdiff_t>(at),
                                v.begin() + static_cast<std::ptrdiff_t>(at + n));
}

int32_t I32At(const std::vector<uint8_t>& v, size_t at)
{
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | v.at(at + static_cast<size_t>(i));
    return static_cast<int32_t>(u);
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z)
{
    // The buffer sets a limit of 1 MiB on what can be inflated. zlib takes the capacity through
    // size and returns the real length in it.
    std::vector<uint8_t> out(1 << 20);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
    out.resize(size);
    return out;
}

struct Layout
{
    std::vector<uint8_t> lsgGuid;
    std::vector<uint8_t> lodGuid;
    std::vector<uint8_t> inflatedLsg;
};

// Checks header, TOC, LSG framing and the shape segment of a two-segment file, and hands back
// what depends on the content-derived IDs and the deflate stream.
Layout CheckFrame(const std::vector<uint8_t>& file)
{
    Layout layout;
    Bytes header;
    std::string version = "Version 8.1 JT";
    version.resize(75, ' ');
    for (char c : version)
        header.u8(static_cast<uint8_t>(c));
    // The 75 version characters and 5 line-break bytes make 80; a byte-order byte and two 32-bit
    // fields bring it to 89. The second field is the TOC's offset: 89 plus the 16-byte LSG segment
    // ID is 105.
    header.u8(0x20).u8(0x0A).u8(0x0D).u8(0x0A).u8(0x20).u8(0).i32(0).i32(105);
    EXPECT_EQ(Slice(file, 0, 89), header.b);
    layout.lsgGuid = Slice(file, 89, 16);

    // The TOC is a count and entries of 28 bytes: ID, offset, length and attributes. Two entries
    // start at 109 and 137 and end at 165, where the first segment begins.
    EXPECT_EQ(I32At(file, 105), 2);
    EXPECT_EQ(Slice(file, 109, 16), layout.lsgGuid);
    EXPECT_EQ(I32At(file, 125), 165); // the LSG follows the TOC
    const int32_t lsgLength = I32At(file, 129);
    // The segment type sits in the top byte: 1 for the LSG here, 7 for the shape segment below.
    EXPECT_EQ(I32At(file, 133), 0x01000000);
    layout.lodGuid = Slice(file, 137, 16);
    EXPECT_EQ(I32At(file, 153), 165 + lsgLength);
    const int32_t lodLength = I32At(file, 157);
    EXPECT_EQ(I32At(file, 161), 0x07000000);
    EXPECT_EQ(file.size(), static_cast<size_t>(165 + lsgLength + lodLength));

    EXPECT_EQ(Slice(file, 165, 16), layout.lsgGuid);
    EXPECT_EQ(I32At(file, 181), 1);
    EXPECT_EQ(I32At(file, 185), lsgLength);
    EXPECT_EQ(I32At(file, 189), 2); // zlib on
    // The stored length also counts the algorithm byte at 197, which is not part of the stream.
    // Flag, length and that byte are the 9 bytes added to the 24-byte segment header below.
    const int32_t zlibLength = I32At(file, 193) - 1;
    EXPECT_EQ(file.at(197), 2);
    EXPECT_EQ(24 + 9 + zlibLength, lsgLength);
    layout.inflatedLsg = Inflate(Slice(file, 198, static_cast<size_t>(zlibLength)));

    // The shape segment: header, element, end marker.
    const size_t lodAt = static_cast<size_t>(165 + lsgLength);
    // What remains of the segment after its 24-byte header, the 67-byte element head and the
    // 20-byte end marker is the zlib stream. Only the records are deflated here, not the whole
    // segment as with the LSG.
    const int32_t compressed = lodLength - 24 - 67 - 20;
    Bytes lod;
    lod.raw(layout.lodGuid).i32(7).i32(lodLength).raw(TetraLodElementHead(compressed).b);
    EXPECT_EQ(Slice(file, lodAt, lod.b.size()), lod.b);
    EXPECT_EQ(Inflate(Slice(file, lodAt + lod.b.size(), static_cast<size_t>(compressed))),
              TetraRecords());
    EXPECT_EQ(Slice(file, file.size() - 20, 20), Bytes().eoe().b);
    return layout;
}

TEST(MinimalFile, OnePartWithOneMeshAndOneMaterial)
{
    JtScene scene;
    scene.materials.push_back(TestMaterial());
    scene.nodes.push_back(TetraPart("part"));
    scene.root = 0;
    std::vector<uint8_t> file;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::WriteJt(scene, jt::WriteOptions{}, file, messages));
    EXPECT_TRUE(messages.empty());
    const Layout layout = CheckFrame(file);

    Bytes lsg;
    Bytes partition = GroupData(0, {}, {1});
    partition.i32(1).mb("part.jt").bbox(0, 0, 0, 1, 1, 1).f32(TetraArea());
    // Vertices, nodes and triangles, each given twice. The 5 nodes are the partition, part, range
    // LOD, group and shape; the material is an attribute and is not counted.
    partition.i32(12).i32(12).i32(5).i32(5).i32(4).i32(4).bbox(0, 0, 0, 1, 1, 1);
    lsg.element(Common(0x10dd103e), 1, partition);
    PartElements(lsg, 1);
    lsg.eoe();
    // Atoms continue the numbering after the graph's last ID, 5. A text used more than once is
    // written as one atom: both the partition and the part refer to 6 and 7.
    lsg.raw(StringAtom(6, "JT_PROP_NAME").b).raw(StringAtom(7, "part.part;0;0:").b);
    lsg.raw(StringAtom(8, "JT_PROP_MEASUREMENT_UNITS").b).raw(StringAtom(9, "Millimeters").b);
    lsg.raw(StringAtom(10, "JT_LLPROP_SHAPEIMPL").b).raw(LateLoadedAtom(11, layout.lodGuid).b);
    lsg.eoe();
    // The property table is a version, the number of elements with properties, then for each its
    // ID, key and value atom pairs and a closing 0. Zero can end the list because ID 0 belongs to
    // the partition and no atom has it.
    lsg.i16(1).i32(3);
    lsg.i32(0).i32(6).i32(7).i32(0);
    lsg.i32(1).i32(6).i32(7).i32(8).i32(9).i32(0);
    lsg.i32(4).i32(10).i32(11).i32(0);
    EXPECT_EQ(layout.inflatedLsg, lsg.b);
}

TEST(MinimalFile, AssemblyPlacingOnePartTwice)
{
    JtScene scene;
    scene.materials.push_back(TestMaterial());
    Node root;
    root.kind = Node::Kind::Assembly;
    root.name = "assembly";
    root.units = 2;
    root.children = {1, 2};
    scene.nodes.push_back(root);
    for (int i = 0; i < 2; ++i)
    {
        Node instance;
        instance.kind = Node::Kind::Instance;
        instance.target = 3;
        jt::Matrix4 m = jt::kIdentity;
        // The placements are (10, 0, 0) and (20, 5, -3): one moves along a single axis and the
        // other along all three, so the two transforms have different masks and lengths.
        m[12] = i == 0 ? 10.0 : 20.0;
        m[13] = i == 0 ? 0.0 : 5.0;
        m[14] = i == 0 ? 0.0 : -3.0;
        instance.transform = m;
        scene.nodes.push_back(instance);
    }
    scene.nodes.push_back(TetraPart("bracket"));
    scene.root = 0;
    std::vector<uint8_t> file;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::WriteJt(scene, jt::WriteOptions{}, file, messages));
    EXPECT_TRUE(messages.empty());
    // The same frame check fits, because a part placed twice still has only one shape segment.
    const Layout layout = CheckFrame(file);

    Bytes lsg;
    Bytes partition = GroupData(0, {}, {1});
    // The unit-sized part spans 10 to 11 in x at the first place and 20 to 21 at the second, where
    // y is 5 to 6 and z is -3 to -2. Together that is (10, 0, -3) to (21, 6, 1). The area counts
    // both placements.
    partition.i32(1).mb("assembly.jt").bbox(10, 0, -3, 21, 6, 1).f32(2 * TetraArea());
    // Counts go by occurrence, not by stored element: partition, assembly and two instances are 4,
    // and the part's four nodes counted twice add 8, making 12.
    partition.i32(24).i32(24).i32(12).i32(12).i32(8).i32(8).bbox(10, 0, -3, 21, 6, 1);
    lsg.element(Common(0x10dd103e), 1, partition);
    Bytes meta = GroupData(1, {}, {2, 3});
    meta.i16(1);
    lsg.element(Asm(0xce357245), 1, meta);
    for (int32_t i = 0; i < 2; ++i)
    {
        Bytes instance;
        // Instances have IDs 2 and 3, their transforms 4 and 5, and both name the part, 6. The
        // transforms follow both instances, and the shared part comes after them.
        instance.i32(2 + i).u32(0).i32(1).i32(4 + i).i32(6);
        lsg.element(Common(0x10dd102a), 0, instance);
    }
    Bytes moveA; // translation x only: mask bit 3 for element 12
    moveA.i32(4).u8(0).u32(0).u16(0x0008).f32(10);
    lsg.element(Common(0x10dd1083), 3, moveA);
    Bytes moveB; // elements 12, 13, 14
    moveB.i32(5).u8(0).u32(0).u16(0x000E).f32(20).f32(5).f32(-3);
    lsg.element(Common(0x10dd1083), 3, moveB);
    PartElements(lsg, 6);
    lsg.eoe();
    lsg.raw(StringAtom(11, "JT_PROP_NAME").b).raw(StringAtom(12, "assembly.asm;0;0:").b);
    lsg.raw(StringAtom(13, "JT_PROP_MEASUREMENT_UNITS").b).raw(StringAtom(14, "Millimeters").b);
    // The instances have no name of their own and take the part's, numbered 1 and 2. The part's
    // own name, numbered 0, comes after theirs because the part is written later.
    lsg.raw(StringAtom(15, "bracket.part;0;1:").b).raw(StringAtom(16, "bracket.part;0;2:").b);
    lsg.raw(StringAtom(17, "bracket.part;0;0:").b);
    lsg.raw(StringAtom(18, "JT_LLPROP_SHAPEIMPL").b).raw(LateLoadedAtom(19, layout.lodGuid).b);
    lsg.eoe();
    lsg.i16(1).i32(6);
    lsg.i32(0).i32(11).i32(12).i32(0);
    lsg.i32(1).i32(11).i32(12).i32(13).i32(14).i32(0);
    lsg.i32(2).i32(11).i32(15).i32(0);
    lsg.i32(3).i32(11).i32(16).i32(0);
    // The part reuses atoms 13 and 14 from the assembly, since both have the same unit.
    lsg.i32(6).i32(11).i32(17).i32(13).i32(14).i32(0);
    lsg.i32(9).i32(18).i32(19).i32(0);
    EXPECT_EQ(layout.inflatedLsg, lsg.b);
}

} // namespace
