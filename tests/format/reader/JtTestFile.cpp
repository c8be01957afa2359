/*
 * Builds small JT 8.1 files in memory, byte by byte, so that reader tests need no files on disk.
 * The public builders describe a scene graph through Lsg, which gathers graph elements, property
 * atoms and the property table in separate buffers, and then turn it into the first segment. Shape
 * and metadata segments follow, and assemble() puts the file header and segment table in front and
 * works out all offsets. Numeric IDs link nodes, attributes and atoms, while GUIDs link
 * late-loaded atoms to segments, so both ends of a link must be given the same number. The packet
 * writers and the arithmetic encoder supply the compressed integer streams inside the shapes.
 */
#include "tests/format/reader/JtTestFile.h"

#include "platform/jtk/format/JtObjectTypes.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace jttest
{

namespace t = jt::types;

// The bits are copied into an integer of the same size, so a float takes the same scalar path as
// the integers.
void ByteWriter::f32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    scalar(u);
}

// The first three fields are written as numbers and follow the file's byte order; the last eight
// bytes go out as they are. The result is 16 bytes, a size the element lengths below rely on.
void ByteWriter::guid(const jt::Guid& g)
{
    u32(g.d1);
    u16(g.d2);
    u16(g.d3);
    bytes.insert(bytes.end(), g.d4, g.d4 + 8);
}

// The count is in 16-bit characters, not bytes, and includes the terminator when there is one:
// "abc" with a terminator writes 4 and then eight bytes.
void ByteWriter::mbString(const std::string& ascii, bool nulTerminated)
{
    i32(static_cast<int32_t>(ascii.size() + (nulTerminated ? 1 : 0)));
    for (char c : ascii)
        u16(static_cast<uint16_t>(c));
    if (nulTerminated)
        u16(0);
}

// Overwrites four bytes already written, in this writer's byte order. The range at to at + 4 must
// lie inside bytes, as nothing is grown or checked here.
void ByteWriter::patchI32(size_t at, int32_t v)
{
    ByteWriter w(little_);
    w.i32(v);
    std::memcpy(bytes.data() + at, w.bytes.data(), 4);
}

// Each value starts with a bit that says whether the field width changes, then holds the value in
// that width. The width carries over from value to value and starts at 0. For {0, 0, 0, 1} the
// bits are 0, 0, 0, then 1 1 0 to widen to 2, then 01: eight bits in the single word 0x19000000.
std::pair<int32_t, std::vector<uint32_t>> EncodeBitlength(const std::vector<int32_t>& values)
{
    std::vector<bool> bits;
    auto emit = [&](uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1u);
    };
    int w = 0;
    for (int32_t x : values)
    {
        // Finds the smallest even width whose two's complement range holds x: 2 bits for -2 to 1,
        // 4 bits for -8 to 7, so 3 needs 4. Zero needs no bits. The bounds are computed in 64 bits
        // so that they hold for every 32-bit value.
        int need = 0;
        if (x != 0)
        {
            need = 2;
            while (need < 32 && (int64_t(x) < -(int64_t(1) << (need - 1)) ||
                                 int64_t(x) > (int64_t(1) << (need - 1)) - 1))
                need += 2;
        }
        if (need == w)
            bits.push_back(false);
        else
        {
            // A change is a 1, one direction bit per step of two, and the opposite bit as the end
            // mark. Going from 0 to 4 gives 1 1 1 0, and from 4 to 2 gives 1 0 1.
            bits.push_back(true);
            bool up = need > w;
            for (int k = 0; k < std::abs(need - w) / 2; ++k)
                bits.push_back(up);
            bits.push_back(!up);
            w = need;
        }
        // Width 32 has its own mask because shifting a 32-bit 1 by 32 is undefined. At width 0 the
        // prefix bits alone stand for the value.
        if (w > 0)
            emit(static_cast<uint32_t>(x) & (w == 32 ? 0xFFFFFFFFu : ((1u << w) - 1)), w);
    }
    // The first bit goes to the top of the first word, and the last word is padded with zeros. The
    // exact bit count is returned too, so that padding can be told from data.
    std::vector<uint32_t> words((bits.size() + 31) / 32, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            words[i / 32] |= 1u << (31 - i % 32);
    return {static_cast<int32_t>(bits.size()), words};
}

// Writes the low n bits of v, highest first. With n equal to 0 nothing is written, which
// PutContexts relies on for a single table.
void BitString::put(uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        bits.push_back((v >> i) & 1u);
}

// Characters other than 0 and 1 are skipped, so a pattern may contain spaces as separators.
void BitString::putString(const char* s)
{
    for (; *s; ++s)
        if (*s == '0' || *s == '1')
            bits.push_back(*s == '1');
}

// Packs from the top bit of each byte and pads the end with zeros: 0100 becomes 0x40. The byte
// order of the file plays no part here, unlike with words().
std::vector<uint8_t> BitString::bytes() const
{
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    return out;
}

// The same bits give 0x40000000 here, and the writer's byte order then decides how each word is
// stored.
std::vector<uint32_t> BitString::words() const
{
    std::vector<uint32_t> out((bits.size() + 31) / 32, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[i / 32] |= 1u << (31 - i % 32);
    return out;
}

// Writes the table count as a byte and everything else as one bit stream, padded to a whole byte
// only at the end. Each table states its field widths before its entries. Symbols and occurrences
// get 8 bits and values 16, so larger numbers would be cut off.
void PutContexts(ByteWriter& w, const std::vector<std::vector<TableEntry>>& tables,
                 int32_t minValue)
{
    w.u8(static_cast<uint8_t>(tables.size()));
    BitString b;
    // The next-table index needs no bits when there is only one table. One bit can tell two tables
    // apart, so more than two cannot be addressed.
    int nextBits = tables.size() > 1 ? 1 : 0;
    for (size_t t = 0; t < tables.size(); ++t)
    {
        b.put(static_cast<uint32_t>(tables[t].size()), 32);
        b.put(8, 6);
        b.put(8, 6);
        // The value width, the minimum value and the values themselves are stored in the first
        // table alone; later tables leave them out.
        if (t == 0)
            b.put(16, 6);
        b.put(static_cast<uint32_t>(nextBits), 6);
        if (t == 0)
            b.put(static_cast<uint32_t>(minValue), 32);
        for (const TableEntry& e : tables[t])
        {
            // Symbols are stored with 2 added, so -2 becomes 0 and is the lowest that fits the
            // unsigned field. Values are likewise stored as their distance from minValue.
            b.put(static_cast<uint32_t>(e.symbol + 2), 8);
            b.put(e.occurrences, 8);
            if (t == 0)
                b.put(static_cast<uint32_t>(e.value - minValue), 16);
            b.put(e.next, nextBits);
        }
    }
    w.raw(b.bytes());
}

// Codec 0: a count followed by the plain values.
void PutNullPacket(ByteWriter& w, const std::vector<int32_t>& values)
{
    w.u8(0);
    w.i32(static_cast<int32_t>(values.size()));
    for (int32_t v : values)
        w.i32(v);
}

// Codec 1: the bit count, value count and word count come before the words, in that order.
void PutBitlengthPacket(ByteWriter& w, const std::vector<int32_t>& values)
{
    auto [bits, words] = EncodeBitlength(values);
    w.u8(1);
    w.i32(bits);
    w.i32(static_cast<int32_t>(values.size()));
    w.i32(static_cast<int32_t>(words.size()));
    for (uint32_t x : words)
        w.u32(x);
}

// Writes the word count and the words only; the caller must already have written the bit count and
// the value count.
void PutCodeText(ByteWriter& w, const BitString& code)
{
    auto words = code.words();
    w.i32(static_cast<int32_t>(words.size()));
    for (uint32_t v : words)
        w.u32(v);
}

// Narrows the interval from low_ to high_ to the symbol's share, cumLow to cumHigh out of total,
// then shifts out the bits that are settled. From a full interval of 0 to 0xFFFF, a symbol with
// share 0 to 3 of 4 leaves 0 to 0xBFFF and writes nothing yet.
void ArithmeticEncoder::encode(uint32_t cumLow, uint32_t cumHigh, uint32_t total)
{
    // Range and high_ must be computed before low_ changes, as both use the old low_.
    uint32_t range = high_ - low_ + 1;
    high_ = low_ + range * cumHigh / total - 1;
    low_ = low_ + range * cumLow / total;
    for (;;)
    {
        // Both ends lie in the lower half, so the next bit is certain to be 0. The next case is
        // the same for the upper half, which is moved down after writing 1.
        if (high_ < 0x8000)
            emit(0);
        else if (low_ >= 0x8000)
        {
            emit(1);
            low_ -= 0x8000;
            high_ -= 0x8000;
        }
        else if (low_ >= 0x4000 && high_ < 0xC000)
        {
            // The interval straddles the middle but lies within the two middle quarters, so the
            // bit is not known yet. It is counted, and emit() writes it as the opposite of the
            // next known bit.
            ++pending_;
            low_ -= 0x4000;
            high_ -= 0x4000;
        }
        else
            break;
        // Doubling the interval restores precision; high_ takes a 1 at the bottom because it is
        // the inclusive end.
        low_ = 2 * low_;
        high_ = 2 * high_ + 1;
    }
}

// Writes enough bits to name a point inside the final interval. The extra pending bit makes this
// at least two bits: 01 if the interval starts in the lowest quarter, otherwise 10. Call it once,
// after the last symbol.
BitString ArithmeticEncoder::finish()
{
    ++pending_;
    emit(low_ < 0x4000 ? 0 : 1);
    return bits_;
}

// Writes the bit and then every pending bit as its opposite, which leaves the pending count at
// zero.
void ArithmeticEncoder::emit(int bit)
{
    bits_.put(static_cast<uint32_t>(bit), 1);
    for (; pending_ > 0; --pending_)
        bits_.put(static_cast<uint32_t>(!bit), 1);
}

// Corners are repeated for each face, giving 12 vertices for 4 triangles. The order within each
// face makes it point outwards, which agrees with the face normals in shapeSegment().
std::vector<std::array<float, 3>> TetrahedronVertices()
{
    const std::array<float, 3> p[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const int tris[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<std::array<float, 3>> out;
    for (const auto& tr : tris)
        for (int k : tr)
            out.push_back(p[k]);
    return out;
}

namespace
{

// compressBound gives the largest possible result, and compress2 then sets size to the real
// length, to which the buffer is cut.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9);
    out.resize(size);
    return out;
}

// The same n always gives the same GUID, which is how an atom and the segment it loads are made to
// agree.
jt::Guid segmentGuid(uint32_t n)
{
    return {0x5e600000u + n, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(n)}};
}

// The graph, the atoms and the property table of an LSG segment, as they are built up.
class Lsg
{
public:
    // Only a reference to the options is kept, so they must outlive this object. The graph and
    // atom buffers are separate, so calls for the two may be mixed without disturbing the order in
    // the file.
    explicit Lsg(const Options& o) : o_(o), graph_(!o.bigEndian), atoms_(!o.bigEndian) {}

    // The length covers the 16-byte GUID, the base type byte and the body, but not the length
    // field itself: hence 17 plus the body.
    void element(ByteWriter& w, const jt::Guid& type, uint8_t base, const ByteWriter& body)
    {
        w.i32(static_cast<int32_t>(17 + body.size()));
        w.guid(type);
        w.u8(o_.baseTypeZero ? 0 : base);
        w.raw(body.bytes);
    }
    ByteWriter body() const { return ByteWriter(!o_.bigEndian); }
    static void ids(ByteWriter& b, const std::vector<int32_t>& v)
    {
        b.i32(static_cast<int32_t>(v.size()));
        for (int32_t x : v)
            b.i32(x);
    }
    // The common start of all group-like nodes: attribute IDs and then child IDs, each list led by
    // its count. Callers append their own fields to the returned writer.
    ByteWriter groupData(int32_t id, const std::vector<int32_t>& attrs,
                         const std::vector<int32_t>& children) const
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0);
        ids(b, attrs);
        ids(b, children);
        return b;
    }
    // A partition with children holds its graph in this file; BuildReferringAssembly passes none
    // and uses the file name to point elsewhere.
    void partition(int32_t id, const std::vector<int32_t>& children, const std::string& file,
                   const std::vector<int32_t>& attrs = {})
    {
        ByteWriter b = groupData(id, attrs, children);
        b.i32(1);
        b.mbString(file);
        for (int i = 0; i < 6; ++i)
            b.f32(i < 3 ? 0.0f : 30.0f);
        b.f32(0);
        for (int i = 0; i < 6; ++i)
            b.i32(12);
        for (int i = 0; i < 6; ++i)
            b.f32(i < 3 ? 0.0f : 30.0f);
        element(graph_, t::kPartitionNode, 1, b);
    }
    void part(int32_t id, const std::vector<int32_t>& attrs, const std::vector<int32_t>& children)
    {
        ByteWriter b = groupData(id, attrs, children);
        b.i16(1);
        b.i16(1);
        b.i32(0);
        element(graph_, t::kPartNode, 1, b);
    }
    void rangeLod(int32_t id, const std::vector<int32_t>& children)
    {
        ByteWriter b = groupData(id, {}, children);
        b.i32(0); // reserved VecF32
        b.i32(0);
        b.i32(0); // range limits
        b.f32(0);
        b.f32(0);
        b.f32(0);
        element(graph_, t::kRangeLODNode, 1, b);
    }
    void group(int32_t id, const std::vector<int32_t>& children)
    {
        element(graph_, t::kGroupNode, 1, groupData(id, {}, children));
    }
    void metaData(int32_t id, const std::vector<int32_t>& children)
    {
        ByteWriter b = groupData(id, {}, children);
        b.i16(1);
        element(graph_, t::kMetaDataNode, 1, b);
    }
    // Holds a single child ID without a count, unlike the group nodes. Several instances may name
    // the same child, and that places one part more than once.
    void instance(int32_t id, const std::vector<int32_t>& attrs, int32_t child)
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0);
        ids(b, attrs);
        b.i32(child);
        element(graph_, t::kInstanceNode, 0, b);
    }
    // Despite its name this writes any of the four shape nodes, depending on the shape option. The
    // vertex and triangle counts are each written twice, as the two equal ends of a range.
    void triStripShape(int32_t id, const std::vector<int32_t>& attrs, int32_t vertices,
                       int32_t triangles)
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0);
        ids(b, attrs);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 6; ++i)
                b.f32(i < 3 ? 0.0f : 10.0f);
        b.f32(0);
        b.i32(vertices);
        b.i32(vertices);
        b.i32(1);
        b.i32(1);
        b.i32(triangles);
        b.i32(triangles);
        b.i32(0);
        b.f32(0);
        // The short form leaves out the three binding fields and four bytes after them, making a
        // point set node 16 bytes smaller.
        bool shortForm = o_.shape == ShapeKind::Points && o_.shortPointSetNode;
        if (!shortForm)
        {
            b.i32(o_.normals ? 1 : 0);
            b.i32(o_.texture ? 1 : 0);
            b.i32(o_.colours ? 1 : 0);
            for (int i = 0; i < 4; ++i)
                b.u8(0);
        }
        // Polyline and point nodes have this extra float at the end, in the short form as well.
        if (o_.shape == ShapeKind::Polylines || o_.shape == ShapeKind::Points)
            b.f32(1.0f); // area factor
        const jt::Guid& type = o_.shape == ShapeKind::Polylines  ? t::kPolylineSetShapeNode
                               : o_.shape == ShapeKind::Points   ? t::kPointSetShapeNode
                               : o_.shape == ShapeKind::Polygons ? t::kPolygonSetShapeNode
                                                                 : t::kTriStripSetShapeNode;
        element(graph_, type, 2, b);
    }
    void attributeHeader(ByteWriter& b, int32_t id) const
    {
        b.i32(id);
        b.u8(0x08);
        b.u32(0);
    }
    void material(int32_t id)
    {
        ByteWriter b = body();
        attributeHeader(b, id);
        b.u16(0x3980);
        // The four colours all differ, so reading them in the wrong order gives a visibly wrong
        // material.
        const float c[4][4] = {
            {0.1f, 0.2f, 0.3f, 1}, {0.8f, 0.4f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}};
        for (const auto& rgba : c)
            for (float v : rgba)
                b.f32(v);
        b.f32(o_.shininess);
        element(graph_, t::kMaterialAttribute, 3, b);
    }
    // The mask says which of the 16 matrix elements are stored, the first element having the
    // highest bit. 0x8000 shifted down by 12 is 0x0008, so only element 12, the x translation,
    // follows. A zero translation stores no elements and still makes an attribute.
    void translation(int32_t id, float tx)
    {
        ByteWriter b = body();
        attributeHeader(b, id);
        b.u16(tx == 0.0f ? 0x0000 : 0x0008);
        if (tx != 0.0f)
            b.f32(tx);
        element(graph_, t::kGeometricTransformAttribute, 3, b);
    }
    void texture(int32_t id)
    {
        ByteWriter b = body();
        attributeHeader(b, id);
        b.i16(1);
        b.i32(12); // texel bytes: 2x2 RGB
        b.u32(1);  // RGB
        b.u32(3);  // U8
        b.i16(2);
        b.i32(2);
        b.i32(2);
        b.u32(0);
        b.u32(0);
        // The bytes run 0, 20, up to 220, so each channel of each texel has its own value.
        for (int i = 0; i < 12; ++i)
            b.u8(static_cast<uint8_t>(i * 20));
        b.i32(2);
        b.i32(2);
        b.i32(2); // S wrap: repeat
        b.i32(1); // T wrap: clamp
        b.i32(2);
        for (int i = 0; i < 4; ++i)
            b.f32(1);
        // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity matrix.
        for (int i = 0; i < 16; ++i)
            b.f32(i % 5 == 0 ? 1.0f : 0.0f);
        element(graph_, t::kTextureImageAttribute, 3, b);
    }
    // Must come after the last graph element and before content(), which closes only the atoms
    // itself.
    void endGraph() { eoe(graph_); }

    // The nulStrings option applies to these strings alone, not to partition file names or
    // metadata.
    void stringAtom(int32_t id, const std::string& s)
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0x40000000);
        b.mbString(s, o_.nulStrings);
        element(atoms_, t::kStringPropertyAtom, 5, b);
    }
    void intAtom(int32_t id, int32_t v)
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0x40000000);
        b.i32(v);
        element(atoms_, t::kIntegerPropertyAtom, 5, b);
    }
    void floatAtom(int32_t id, float v)
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0x40000000);
        b.f32(v);
        element(atoms_, t::kFloatingPointPropertyAtom, 5, b);
    }
    void dateAtom(int32_t id, const int16_t (&f)[6])
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0x40000000);
        for (int16_t v : f)
            b.i16(v);
        element(atoms_, t::kDatePropertyAtom, 5, b);
    }
    // The GUID and type must match those of a segment handed to assemble(), or the atom points to
    // nothing.
    void lateLoaded(int32_t id, const jt::Guid& segment, int32_t type)
    {
        ByteWriter b = body();
        b.i32(id);
        b.u32(0);
        b.guid(segment);
        b.i32(type);
        element(atoms_, t::kLateLoadedPropertyAtom, 8, b);
    }
    // Adds the pair to the node's row if it has one, otherwise starts a new row. Rows and pairs
    // keep the order of the calls, and a repeated key is not replaced.
    void property(int32_t node, int32_t key, int32_t value)
    {
        for (auto& [n, pairs] : table_)
            if (n == node)
            {
                pairs.emplace_back(key, value);
                return;
            }
        table_.push_back({node, {{key, value}}});
    }
    // The end marker has no base type byte, so its length is 16 and it takes 20 bytes in all.
    static void eoe(ByteWriter& w)
    {
        w.i32(16);
        w.guid(t::kEndOfElements);
    }
    // Joins the parts in file order. It takes what has been added so far, so all nodes, atoms and
    // properties must be in place before it is called.
    std::vector<uint8_t> content()
    {
        ByteWriter out(!o_.bigEndian);
        out.raw(graph_.bytes);
        out.raw(atoms_.bytes);
        eoe(out);
        out.i16(1);
        out.i32(static_cast<int32_t>(table_.size()));
        for (const auto& [node, pairs] : table_)
        {
            out.i32(node);
            for (const auto& [k, v] : pairs)
            {
                out.i32(k);
                out.i32(v);
            }
            // A key of 0 ends the node's pairs, so no key atom may have ID 0.
            out.i32(0);
        }
        return out.bytes;
    }

private:
    const Options& o_;
    ByteWriter graph_, atoms_;
    std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>> table_;
};

struct Segment
{
    jt::Guid id;
    int type;
    std::vector<uint8_t> bytes; // after the segment header
    size_t extra = 0;           // bytes written after the declared length
};

// Wraps the graph in the header that carries the compression state. Uncompressed content is marked
// by zeros and method byte 1.
std::vector<uint8_t> lsgSegment(const Options& o, Lsg& lsg)
{
    std::vector<uint8_t> content = lsg.content();
    ByteWriter w(!o.bigEndian);
    if (o.lsgUncompressed)
    {
        w.u32(0);
        w.i32(0);
        w.u8(1);
        w.raw(content);
        return w.bytes;
    }
    std::vector<uint8_t> z = deflate(content);
    w.u32(2);
    // The stored length includes the method byte that follows it, hence the 1.
    w.i32(static_cast<int32_t>(z.size() + 1));
    w.u8(2);
    w.raw(z);
    return w.bytes;
}

// StripIndex residuals of values (the encoder's side of the predictor).
std::vector<int32_t> stripIndexResiduals(const std::vector<int32_t>& v)
{
    // The first four values stay as they are. Later ones are predicted from the values two and
    // four places back, continuing a step smaller than 8 and otherwise assuming a step of 2. For
    // 0, 2, 1, 0, 1 the fifth prediction is 1 + 1 = 2, so the residual is -1.
    std::vector<int32_t> r = v;
    for (size_t i = 4; i < v.size(); ++i)
    {
        int32_t d = v[i - 2] - v[i - 4];
        int32_t p = (d > -8 && d < 8) ? v[i - 2] + d : v[i - 2] + 2;
        r[i] = v[i] - p;
    }
    return r;
}

// The tetrahedron's four corners on a 1-bit grid over [0, 10], one (1,0,0) Deering normal per
// corner, and the 12 expanded vertices as indices.
void putLossyVertices(ByteWriter& b, const Options& o)
{
    // With one bit per axis, code 0 is 0 and code 1 is 10. The three axes below give each corner
    // one code apiece and use a different codec each.
    for (int axis = 0; axis < 3; ++axis)
    {
        b.f32(0.0f);
        b.f32(10.0f);
        b.u8(1);
    }
    b.i32(4);
    // X codes 0 1 0 0 in a Huffman packet: with counts {0: 3, 1: 1} the code of 1 is "1".
    b.u8(2);
    PutContexts(b, {{{0, 3, 0, 0}, {1, 1, 1, 0}}}, 0);
    b.i32(0);
    BitString x;
    x.putString("0100");
    b.i32(4);
    b.i32(4);
    PutCodeText(b, x);
    // Y codes 0 0 1 0 in an arithmetic packet.
    ArithmeticEncoder enc;
    // The shares must match the table written next: symbol 0 occurs 3 times in 4 and takes 0 to 3,
    // symbol 1 takes 3 to 4.
    for (int s : {0, 0, 1, 0})
        enc.encode(s == 0 ? 0 : 3, s == 0 ? 3 : 4, 4);
    BitString y = enc.finish();
    b.u8(3);
    PutContexts(b, {{{0, 3, 0, 0}, {1, 1, 1, 0}}}, 0);
    b.i32(0);
    b.i32(static_cast<int32_t>(y.bits.size()));
    b.i32(4);
    PutCodeText(b, y);
    // Z codes 0 0 0 1 in a bitlength packet.
    PutBitlengthPacket(b, {0, 0, 0, 1});
    // Normals: sextant 0, octant 7, theta 2^6, psi 0 is (1, 0, 0).
    b.u8(6);
    b.i32(4);
    PutNullPacket(b, {0, 0, 0, 0});
    PutNullPacket(b, {7, 7, 7, 7});
    PutNullPacket(b, {64, 64, 64, 64});
    PutNullPacket(b, {0, 0, 0, 0});
    // One-bit codes over 0 to 1 put the four corners at (0,0), (1,0), (0,1) and (1,1).
    if (o.texture)
    {
        for (int axis = 0; axis < 2; ++axis)
        {
            b.f32(0.0f);
            b.f32(1.0f);
            b.u8(1);
        }
        b.u8(1);
        PutNullPacket(b, {0, 1, 0, 1});
        PutBitlengthPacket(b, {0, 0, 1, 1});
    }
    // Red rises from 0 to 255 while green falls, with blue at 128 and alpha at 255. The codes are
    // the same whether they are packed into one integer per corner or split into a packet per
    // channel.
    if (o.colours)
    {
        b.u8(0); // RGB, not HSV
        for (int c = 0; c < 4; ++c)
        {
            b.f32(0.0f);
            b.f32(1.0f);
            b.u8(8);
        }
        b.u8(8);
        b.u8(o.packedColours ? 1 : 4);
        b.u8(o.packedColours ? 0 : 1);
        const int32_t r[4] = {0, 85, 170, 255};
        if (o.packedColours)
        {
            std::vector<int32_t> packed;
            // Red takes the top byte: the second corner, 85, 170, 128, 255, packs to 0x55AA80FF.
            // From the third corner on the top bit is set and the integer is negative.
            for (int i = 0; i < 4; ++i)
                packed.push_back(static_cast<int32_t>(
                    uint32_t(r[i]) << 24 | uint32_t(255 - r[i]) << 16 | uint32_t(128) << 8 | 255u));
            PutNullPacket(b, packed);
        }
        else
        {
            PutNullPacket(b, {r[0], r[1], r[2], r[3]});
            PutNullPacket(b, {255 - r[0], 255 - r[1], 255 - r[2], 255 - r[3]});
            PutBitlengthPacket(b, {128, 128, 128, 128});
            PutNullPacket(b, {255, 255, 255, 255});
        }
    }
    // These indices repeat the corner order of TetrahedronVertices(), so lossy and lossless files
    // describe the same triangles.
    PutBitlengthPacket(b, stripIndexResiduals({0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
}

// Writes the bindings, the primitive list and the vertex data, then wraps them in an element of
// the chosen shape type. The type argument sets the segment's LOD and must equal the one in the
// atom that loads it.
Segment shapeSegment(const Options& o, uint32_t n, int type = 7)
{
    ByteWriter b(!o.bigEndian);
    auto verts = TetrahedronVertices();
    int32_t nv = static_cast<int32_t>(verts.size());
    b.i16(1);
    b.i32((o.normals ? 1 : 0) | (o.texture ? 0x100 : 0) | (o.colours ? 0x10000 : 0));
    for (int i = 0; i < 4; ++i)
        b.u8(0);
    b.i16(1);
    b.i16(1);
    b.u8(o.normals ? 1 : 0);
    b.u8(o.texture ? 1 : 0);
    b.u8(o.colours ? 1 : 0);
    b.u8(o.lossy ? 1 : 0); // bits per vertex: 0 is lossless
    for (int i = 0; i < 3; ++i)
        b.u8(0);
    // Primitive list 0, 3, 6, 9, 12 as Stride1 residuals.
    std::vector<int32_t> residuals = {0, 3, 6, 9, 0};
    // The residuals above are the starts of four triangles and the end, 12: the fifth value is
    // predicted as 9 + 3, so its residual is 0. Clearing them still writes a packet, with a count
    // of 0.
    if (o.emptyPrimitiveList)
        residuals.clear();
    if (o.codec == Codec::Null)
    {
        b.u8(0);
        b.i32(static_cast<int32_t>(residuals.size()));
        for (int32_t r : residuals)
            b.i32(r);
    }
    else
    {
        auto [bits, words] = EncodeBitlength(residuals);
        b.u8(1);
        b.i32(bits);
        b.i32(static_cast<int32_t>(residuals.size()));
        b.i32(static_cast<int32_t>(words.size()));
        for (uint32_t w : words)
            b.u32(w);
    }
    ByteWriter data(!o.bigEndian);
    // Vertices are interleaved as texture coordinates, colour, normal and position, with absent
    // ones left out. Lossy shapes skip this loop and get their vertices from putLossyVertices().
    for (int32_t v = 0; v < nv && !o.lossy; ++v)
    {
        const auto& p = verts[static_cast<size_t>(v)];
        int tri = v / 3;
        if (o.texture)
        {
            data.f32(static_cast<float>(v % 3) * 0.5f);
            data.f32(static_cast<float>(tri) * 0.25f);
        }
        if (o.colours)
        {
            data.f32(1.0f);
            data.f32(static_cast<float>(tri) / 4.0f);
            data.f32(0.0f);
        }
        if (o.normals)
        {
            // One normal per face, in the face order of TetrahedronVertices(); 0.577 is about one
            // over the square root of 3.
            const float n[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0.577f, 0.577f, 0.577f}};
            for (float c : n[tri])
                data.f32(c);
        }
        for (float c : p)
            data.f32(c);
    }
    // Lossless data states its raw size first and its stored size second. A negative stored size
    // means uncompressed: positions alone take 12 times 12 bytes, so 144 is followed by -144.
    if (!o.lossy)
        b.i32(static_cast<int32_t>(data.size()));
    if (o.lossy)
        putLossyVertices(b, o);
    else if (o.zlibVertices)
    {
        std::vector<uint8_t> z = deflate(data.bytes);
        b.i32(static_cast<int32_t>(z.size()));
        b.raw(z);
    }
    else
    {
        b.i32(-static_cast<int32_t>(data.size()));
        b.raw(data.bytes);
    }
    ByteWriter seg(!o.bigEndian);
    seg.i32(static_cast<int32_t>(17 + b.size()));
    seg.guid(o.shape == ShapeKind::Polylines  ? t::kPolylineSetShapeLOD
             : o.shape == ShapeKind::Points   ? t::kPointSetShapeLOD
             : o.shape == ShapeKind::Polygons ? t::kPolygonSetShapeLOD
                                              : t::kTriStripSetShapeLOD);
    seg.u8(o.baseTypeZero ? 0 : 4);
    seg.raw(b.bytes);
    Segment s{segmentGuid(n), type, {}, 0};
    if (o.marker != EndMarker::Absent)
        Lsg::eoe(seg);
    s.bytes = seg.bytes;
    // An outside marker is present in the bytes but left out of the declared length; 20 is the
    // full size of what eoe() writes.
    s.extra = o.marker == EndMarker::Outside ? 20 : 0;
    return s;
}

// Each entry is a key, a type byte and a value: 1 for a string, 2 for an integer, 3 for a float
// and 4 for a date of six 16-bit numbers.
Segment metadataSegment(const Options& o, uint32_t n)
{
    ByteWriter b(!o.bigEndian);
    b.mbString("Author::");
    b.u8(1);
    b.mbString("Tester");
    b.mbString("Lines::");
    b.u8(2);
    b.i32(42);
    b.mbString("Weight::");
    b.u8(3);
    b.f32(2.5f);
    b.mbString("Last Save Date::");
    b.u8(4);
    for (int16_t v : {2007, 2, 12, 17, 5, 9})
        b.i16(v);
    // A zero where the next key's length would stand ends the list.
    b.i32(0);
    ByteWriter content(!o.bigEndian);
    content.i32(static_cast<int32_t>(17 + b.size()));
    content.guid(t::kPropertyProxyMetaData);
    content.u8(9);
    content.raw(b.bytes);
    Lsg::eoe(content);
    std::vector<uint8_t> z = deflate(content.bytes);
    ByteWriter w(!o.bigEndian);
    w.u32(2);
    w.i32(static_cast<int32_t>(z.size() + 1));
    w.u8(2);
    w.raw(z);
    return {segmentGuid(n), 4, w.bytes, 0};
}

// Needs at least one segment, and the first must be the scene graph, since the header names it by
// GUID. The segment table is written before the data, so offsets are computed ahead from the
// sizes.
std::vector<uint8_t> assemble(const Options& o, std::vector<Segment> segments)
{
    ByteWriter f(!o.bigEndian);
    std::string version = o.noDetectionBytes ? "Version 8.1" : "Version 8.1 JT";
    // The version text and the five detection bytes fill 80 bytes together; without those bytes
    // the text is padded to 80 alone. Everything after it thus stays in place.
    version.resize(o.noDetectionBytes ? 80 : 75, ' ');
    for (char c : version)
        f.u8(static_cast<uint8_t>(c));
    if (!o.noDetectionBytes)
        for (uint8_t c : {0x20, 0x0A, 0x0D, 0x0A, 0x20})
            f.u8(c);
    f.u8(o.bigEndian ? 1 : 0);
    f.i32(0);
    // The table begins after 80 + 1 + 4 + 4 + 16 bytes, which is the size of this header.
    f.i32(105);
    f.guid(segments.front().id);
    f.i32(static_cast<int32_t>(segments.size()));
    size_t offset = 105 + 4 + 28 * segments.size();
    for (const auto& s : segments)
    {
        // 24 is the segment's own header: GUID, type and length. The length may be declared
        // shorter than the data, while the offset below moves on by the full size so that the next
        // segment is still found.
        size_t length = 24 + s.bytes.size() - s.extra;
        if (s.type == 1 && o.lsgOneByteShort)
            length -= 1;
        f.guid(s.id);
        f.i32(static_cast<int32_t>(offset));
        f.i32(static_cast<int32_t>(length));
        // The table keeps the type in the top byte; the segment header stores it as a plain
        // number.
        f.u32(static_cast<uint32_t>(s.type) << 24);
        offset += 24 + s.bytes.size();
    }
    // Segments must follow in the order of the table, with the same lengths, or the offsets
    // already written would be wrong.
    for (const auto& s : segments)
    {
        size_t length = 24 + s.bytes.size() - s.extra;
        if (s.type == 1 && o.lsgOneByteShort)
            length -= 1;
        f.guid(s.id);
        f.i32(s.type);
        f.i32(static_cast<int32_t>(length));
        f.raw(s.bytes);
    }
    return f.bytes;
}

// Atoms shared by both recipes; returns the ID after the last one used.
void partAtoms(const Options& o, Lsg& lsg, int32_t part, int32_t shape, int32_t first,
               const jt::Guid& lod, const jt::Guid& meta)
{
    // IDs are handed out in a fixed order that the callers rely on: first is the name key, first +
    // 2 the units key and first + 4 the shape key. With all options on, 14 IDs are used, so 6
    // leads to 19 and 11 to 24, just clear of the IDs used elsewhere.
    int32_t id = first;
    int32_t nameKey = id++, nameValue = id++, unitsKey = id++, unitsValue = id++;
    int32_t shapeKey = id++, shapeValue = id++;
    lsg.stringAtom(nameKey, "JT_PROP_NAME");
    lsg.stringAtom(nameValue, o.partName + ".part;0;0:");
    lsg.stringAtom(unitsKey, "JT_PROP_MEASUREMENT_UNITS");
    lsg.stringAtom(unitsValue, "Millimeters");
    lsg.stringAtom(shapeKey, "JT_LLPROP_SHAPEIMPL");
    lsg.lateLoaded(shapeValue, lod, 7);
    lsg.property(part, nameKey, nameValue);
    lsg.property(part, unitsKey, unitsValue);
    lsg.property(shape, shapeKey, shapeValue);
    if (o.userProperties)
    {
        int32_t k1 = id++, v1 = id++, k2 = id++, v2 = id++, k3 = id++, v3 = id++;
        lsg.stringAtom(k1, "Revision::");
        lsg.intAtom(v1, -7);
        lsg.stringAtom(k2, "Density::");
        lsg.floatAtom(v2, 7.85f);
        lsg.stringAtom(k3, "Translation Date::");
        lsg.dateAtom(v3, {2024, 12, 31, 23, 59, 58});
        lsg.property(part, k1, v1);
        lsg.property(part, k2, v2);
        lsg.property(part, k3, v3);
    }
    if (o.metadata)
    {
        int32_t k = id++, v = id++;
        lsg.stringAtom(k, "JT_LLPROP_METADATA");
        lsg.lateLoaded(v, meta, 4);
        lsg.property(part, k, v);
    }
}

// duplicateAttribute lists the same material ID twice while the material itself is written once.
std::vector<int32_t> shapeAttributes(const Options& o, int32_t material, int32_t texture)
{
    std::vector<int32_t> a = {material};
    if (o.duplicateAttribute)
        a.push_back(material);
    if (o.texture)
        a.push_back(texture);
    return a;
}

// putLossyVertices() writes normals in every case, so the binding fields have to announce them.
Options normalized(Options o)
{
    if (o.lossy)
    {
        o.normals = true;
    }
    return o;
}

} // namespace

std::vector<uint8_t> BuildPartFile(const Options& requested)
{
    const Options o = normalized(requested);
    Lsg lsg(o);
    lsg.partition(0, {1}, o.partName + ".jt");
    lsg.part(1, {}, {2});
    // Coarser LODs: groups 30 + k holding shapes 40 + k, linked by atoms 50 + k.
    std::vector<int32_t> lodGroups = {3};
    // The three ID ranges stay apart as long as k does not exceed 10.
    for (int k = 1; k < o.lods; ++k)
        lodGroups.push_back(30 + k);
    lsg.rangeLod(2, lodGroups);
    lsg.group(3, {4});
    lsg.triStripShape(4, shapeAttributes(o, 5, 20), 12, 4);
    for (int k = 1; k < o.lods; ++k)
    {
        lsg.group(30 + k, {40 + k});
        lsg.triStripShape(40 + k, {5}, 12, 4);
    }
    lsg.material(5);
    if (o.texture)
        lsg.texture(20);
    lsg.endGraph();
    partAtoms(o, lsg, 1, 4, 6, segmentGuid(2), segmentGuid(3));
    // The partition shares the part's name atoms, 6 and 7.
    lsg.property(0, 6, 7);
    for (int k = 1; k < o.lods; ++k)
    {
        // GUID number 3 belongs to the metadata segment, so the coarser shapes start at 4. Key 10
        // is the shape key made by partAtoms() from a first ID of 6.
        lsg.lateLoaded(50 + k, segmentGuid(static_cast<uint32_t>(3 + k)), 7 + k);
        lsg.property(40 + k, 10, 50 + k);
    }
    std::vector<Segment> segs;
    segs.push_back({segmentGuid(1), 1, lsgSegment(o, lsg), 0});
    segs.push_back(shapeSegment(o, 2));
    for (int k = 1; k < o.lods; ++k)
        segs.push_back(shapeSegment(o, static_cast<uint32_t>(3 + k), 7 + k));
    if (o.metadata)
        segs.push_back(metadataSegment(o, 3));
    return assemble(o, segs);
}

// Places one part twice, the second time 20 further along x. Part, shape and LOD exist once in the
// graph, and both instances lead to them.
std::vector<uint8_t> BuildAssemblyFile(const Options& requested)
{
    const Options o = normalized(requested);
    Lsg lsg(o);
    lsg.partition(0, {1}, "assembly.jt");
    lsg.metaData(1, {2, 3});
    lsg.instance(2, {4}, 6);
    lsg.instance(3, {5}, 6);
    lsg.translation(4, 0.0f);
    lsg.translation(5, 20.0f);
    lsg.part(6, {}, {7});
    lsg.rangeLod(7, {8});
    lsg.group(8, {9});
    lsg.triStripShape(9, shapeAttributes(o, 10, 40), 12, 4);
    lsg.material(10);
    if (o.texture)
        lsg.texture(40);
    lsg.endGraph();
    partAtoms(o, lsg, 6, 9, 11, segmentGuid(2), segmentGuid(3));
    lsg.stringAtom(30, "assembly.asm;0;0:");
    lsg.stringAtom(31, o.partName + ".part;0;1:");
    lsg.stringAtom(32, o.partName + ".part;0;2:");
    // The name key 11 from partAtoms() serves all nodes, with values 30 to 32 of their own. Node 1
    // also takes the units atoms, 13 and 14.
    lsg.property(0, 11, 30);
    lsg.property(1, 11, 30);
    lsg.property(1, 13, 14);
    lsg.property(2, 11, 31);
    lsg.property(3, 11, 32);
    std::vector<Segment> segs;
    segs.push_back({segmentGuid(1), 1, lsgSegment(o, lsg), 0});
    segs.push_back(shapeSegment(o, 2));
    if (o.metadata)
        segs.push_back(metadataSegment(o, 3));
    return assemble(o, segs);
}

// Both instances share a childless partition that names partFile, and no shape is stored. A
// nonzero shift adds a transform to that partition, on top of those on the instances; a zero shift
// adds no attribute at all.
std::vector<uint8_t> BuildReferringAssembly(const std::string& partFile, float partitionShift)
{
    Options o;
    Lsg lsg(o);
    lsg.partition(0, {1}, "assembly.jt");
    lsg.metaData(1, {2, 3});
    lsg.instance(2, {4}, 6);
    lsg.instance(3, {5}, 6);
    lsg.translation(4, 0.0f);
    lsg.translation(5, 20.0f);
    if (partitionShift != 0.0f)
    {
        lsg.partition(6, {}, partFile, {7});
        lsg.translation(7, partitionShift);
    }
    else
        lsg.partition(6, {}, partFile);
    lsg.endGraph();
    lsg.stringAtom(11, "JT_PROP_NAME");
    lsg.stringAtom(30, "assembly.asm;0;0:");
    lsg.property(0, 11, 30);
    lsg.property(1, 11, 30);
    return assemble(o, {{segmentGuid(1), 1, lsgSegment(o, lsg), 0}});
}

// A single partition without children, atoms or properties, so the property table is written with
// a count of 0.
std::vector<uint8_t> BuildLonePartition(const std::string& file)
{
    Options o;
    Lsg lsg(o);
    lsg.partition(0, {}, file);
    lsg.endGraph();
    return assemble(o, {{segmentGuid(1), 1, lsgSegment(o, lsg), 0}});
}

} // namespace jttest
