// JtFileWalk: a small, independent walk over a written JT 8.1 file for the writer's tests. It
// checks the framing as it goes (TOC against segment headers, element lengths, end markers, the
// property table filling the LSG exactly) and hands back the pieces the tests look into.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jtwalk
{

// Turns the bytes of a written file into segments, elements and property pairs, through
// little-endian readers that throw when asked for a byte past the end. Walk follows the table of
// contents to cut out the segment bodies, inflates the type 1 segment and runs Elements over it
// twice with one shared position, for the graph and then the atoms; another segment yields a shape
// element. ReadLosslessLod goes one level deeper, into the data of such an element. Walk records
// faults as non-fatal test failures and carries on where it can, while Elements and
// ReadLosslessLod return false.
inline uint32_t U32(const std::vector<uint8_t>& v, size_t at)
{
    // The loop goes from the last byte to the first, so 69 00 00 00 in hex gives 0x69, which is
    // 105.
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | v.at(at + static_cast<size_t>(i));
    return u;
}
inline int32_t I32(const std::vector<uint8_t>& v, size_t at)
{
    return static_cast<int32_t>(U32(v, at));
}
inline uint16_t U16(const std::vector<uint8_t>& v, size_t at)
{
    return static_cast<uint16_t>(v.at(at) | (v.at(at + 1) << 8));
}
inline float F32(const std::vector<uint8_t>& v, size_t at)
{
    const uint32_t u = U32(v, at);
    float f;
    // The bits are copied, not converted: 0x3f800000 becomes 1.0f. A pointer cast here would break
    // the aliasing rules.
    std::memcpy(&f, &u, 4);
    return f;
}

struct Element
{
    uint32_t type = 0; // first field of the object type GUID
    uint8_t base = 0;
    std::vector<uint8_t> data; // object data after the base type
    // Needs at least four bytes of data; with fewer, the reader throws.
    int32_t id() const { return I32(data, 0); }
};

struct Segment
{
    std::vector<uint8_t> guid;
    int32_t type = 0;
    std::vector<uint8_t> body; // after the segment header
};

struct File
{
    std::vector<Segment> segments; // in TOC order
    // The elements before the first end marker of the inflated graph segment; the atoms are those
    // between the first and the second.
    std::vector<Element> graph;
    std::vector<Element> atoms;
    // From element id to its key and value pairs, in stored order. An element listed without pairs
    // still has an entry, an empty one.
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> properties;
    std::vector<Element> shapeElements; // one per shape segment, in TOC order

    // The first match wins, and null means no atom has the id. The pointer leads into atoms, so it
    // lasts only as long as this File and its unchanged vector.
    const Element* atom(int32_t id) const
    {
        for (const Element& e : atoms)
            if (e.id() == id)
                return &e;
        return nullptr;
    }
    // The text of a string atom (ASCII only).
    std::string text(int32_t id) const
    {
        const Element* e = atom(id);
        if (!e || e->type != 0x10dd106e)
            return "<not a string>";
        std::string s;
        const int32_t n = I32(e->data, 8);
        // The count at 8 is in 16-bit units, not bytes, so a two-letter text takes the four bytes
        // from 12 to 15. A count of zero gives an empty string.
        for (int32_t i = 0; i < n; ++i)
            s += static_cast<char>(U16(e->data, 12 + 2 * static_cast<size_t>(i)));
        return s;
    }
    // Gives pointers into graph in file order, so the File must be held in a variable while they
    // are used.
    std::vector<const Element*> graphOf(uint32_t type) const
    {
        std::vector<const Element*> out;
        for (const Element& e : graph)
            if (e.type == type)
                out.push_back(&e);
        return out;
    }
};

// Reads elements from v at pos until an end marker; false on a framing fault.
inline bool Elements(const std::vector<uint8_t>& v, size_t& pos, std::vector<Element>& out)
{
    // Twenty bytes is the size of an end marker, a 4-byte length and a 16-byte GUID, and no
    // element is shorter. Running out of bytes before a marker is a fault.
    while (pos + 20 <= v.size())
    {
        const int32_t length = I32(v, pos);
        if (length == 16 && U32(v, pos + 4) == 0xffffffffu)
        {
            // Leaves pos just past the marker, so a second call picks up the next list.
            pos += 20;
            return true;
        }
        // The length leaves out its own four bytes but covers the GUID and the base type, hence at
        // least 17. Testing that first also keeps a negative length from reaching the cast to
        // size_t.
        if (length < 17 || pos + 4 + static_cast<size_t>(length) > v.size())
            return false;
        Element e;
        e.type = U32(v, pos + 4);
        e.base = v[pos + 20];
        // Data start after length (4), GUID (16) and base type (1). An element of length 30 at pos
        // 0 has its data in bytes 21 to 33, 13 bytes in all.
        e.data.assign(v.begin() + static_cast<std::ptrdiff_t>(pos + 21),
                      v.begin() + static_cast<std::ptrdiff_t>(pos + 4 + length));
        out.push_back(std::move(e));
        pos += 4 + static_cast<size_t>(length);
    }
    return false;
}

inline File Walk(const std::vector<uint8_t>& f)
{
    File file;
    EXPECT_GE(f.size(), 109u);
    // An EXPECT does not stop the function, so the bounds need a real test before the fixed header
    // fields and the segment count, which ends at byte 109, are read.
    if (f.size() < 109)
        return file;
    EXPECT_EQ(std::string(f.begin(), f.begin() + 14), "Version 8.1 JT");
    EXPECT_EQ(I32(f, 85), 105);
    const int32_t count = I32(f, 105);
    // Each entry takes 28 bytes: GUID, offset, length and attributes. With two segments the first
    // must start at 109 + 56 = 165.
    size_t expectedOffset = 105 + 4 + 28 * static_cast<size_t>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const size_t e = 109 + 28 * static_cast<size_t>(i);
        Segment s;
        s.guid.assign(f.begin() + static_cast<std::ptrdiff_t>(e),
                      f.begin() + static_cast<std::ptrdiff_t>(e + 16));
        const size_t offset = static_cast<size_t>(I32(f, e + 16));
        const size_t length = static_cast<size_t>(I32(f, e + 20));
        // The segment type sits in the top byte of the attributes, so 0x01000000 is type 1; the
        // other 24 bits must be zero.
        s.type = static_cast<int32_t>(U32(f, e + 24) >> 24);
        EXPECT_EQ(U32(f, e + 24) & 0xFFFFFF, 0u);
        EXPECT_EQ(offset, expectedOffset) << "segments are packed in TOC order";
        expectedOffset = offset + length;
        EXPECT_LE(offset + length, f.size());
        if (offset + length > f.size())
            return file;
        EXPECT_TRUE(std::equal(s.guid.begin(), s.guid.end(),
                               f.begin() + static_cast<std::ptrdiff_t>(offset)));
        EXPECT_EQ(I32(f, offset + 16), s.type);
        EXPECT_EQ(static_cast<size_t>(I32(f, offset + 20)), length);
        // The segment header repeats GUID, type and length in 24 bytes, and the length includes
        // that header.
        s.body.assign(f.begin() + static_cast<std::ptrdiff_t>(offset + 24),
                      f.begin() + static_cast<std::ptrdiff_t>(offset + length));
        file.segments.push_back(std::move(s));
    }
    EXPECT_EQ(expectedOffset, f.size());
    for (const Segment& s : file.segments)
    {
        if (s.type == 1)
        {
            EXPECT_TRUE(std::equal(s.guid.begin(), s.guid.end(), f.begin() + 89));
            EXPECT_EQ(U32(s.body, 0), 2u);
            // The stored length also counts the algorithm byte at 8, so the zlib stream itself is
            // one shorter and starts at 9.
            const size_t zlength = static_cast<size_t>(I32(s.body, 4) - 1);
            EXPECT_EQ(9 + zlength, s.body.size());
            // The inflated size is not known beforehand, so the buffer is a fixed 64 MiB.
            // uncompress takes that capacity in size and replaces it with the true length.
            std::vector<uint8_t> lsg(64u << 20);
            uLongf size = static_cast<uLongf>(lsg.size());
            EXPECT_EQ(uncompress(lsg.data(), &size, s.body.data() + 9, static_cast<uLong>(zlength)),
                      Z_OK);
            lsg.resize(size);
            size_t pos = 0;
            EXPECT_TRUE(Elements(lsg, pos, file.graph));
            EXPECT_TRUE(Elements(lsg, pos, file.atoms));
            EXPECT_EQ(U16(lsg, pos), 1);
            const int32_t nodes = I32(lsg, pos + 2);
            pos += 6;
            for (int32_t n = 0; n < nodes; ++n)
            {
                const int32_t id = I32(lsg, pos);
                pos += 4;
                auto& pairs = file.properties[id];
                // A zero key ends the list and has no value, so only four bytes are skipped after
                // it. Words 7, 3, 4, 0 give element 7 the single pair (3, 4) and use 16 bytes.
                for (int32_t key = I32(lsg, pos); key != 0; key = I32(lsg, pos))
                {
                    pairs.emplace_back(key, I32(lsg, pos + 4));
                    pos += 8;
                }
                pos += 4;
            }
            EXPECT_EQ(pos, lsg.size()) << "nothing follows the property table";
            continue;
        }
        std::vector<Element> one;
        size_t pos = 0;
        EXPECT_TRUE(Elements(s.body, pos, one)) << "shape element, then an end marker";
        EXPECT_EQ(one.size(), 1u);
        EXPECT_EQ(pos, s.body.size());
        // The count check above does not stop the walk, and front() on an empty vector is
        // undefined.
        if (!one.empty())
            file.shapeElements.push_back(one.front());
    }
    return file;
}

// The lossless vertex shape LOD element's data as the tests read it: the primitive list (a
// null or bitlength packet of Stride1 residuals) and the records (raw or zlib). Decoded here
// from the format's rules, apart from the writer's and the reader's own code.
struct LosslessLod
{
    uint8_t listCodec = 0;
    std::vector<int64_t> list;
    int32_t compressedSize = 0; // as stored: positive for zlib, negative for raw
    std::vector<float> records;
    size_t end = 0; // where the element's data end
};

// On false, out may already be partly filled, so its contents count only after true.
inline bool ReadLosslessLod(const std::vector<uint8_t>& d, LosslessLod& out)
{
    size_t at = 21; // vertex shape LOD data, element version, rep version, bindings, quantization
    // Covers the codec byte and the four-byte count or bit length after it; later fields rely on
    // the readers' own bounds checks.
    if (d.size() < at + 5)
        return false;
    out.listCodec = d.at(at++);
    std::vector<int32_t> residuals;
    if (out.listCodec == 0)
    {
        const int32_t count = I32(d, at);
        at += 4;
        for (int32_t i = 0; i < count; ++i, at += 4)
            residuals.push_back(I32(d, at));
    }
    else if (out.listCodec == 1)
    {
        const int32_t bits = I32(d, at);
        const int32_t values = I32(d, at + 4);
        const int32_t words = I32(d, at + 8);
        at += 12;
        // Bits run from the top of each 32-bit word: bit 0 is the highest bit of the first word
        // and bit 33 the second highest of the next.
        auto bit = [&](int64_t i)
        { return (U32(d, at + 4 * size_t(i / 32)) >> (31 - i % 32)) & 1u; };
        int64_t i = 0;
        // The field width carries over from value to value; at width 0 a value takes no further
        // bits and is zero.
        int width = 0;
        while (i < bits)
        {
            // A leading 1 announces a new width. The next bit gives the direction, and each repeat
            // of it adds another step of two until the opposite bit ends the run: 1 1 0 widens by
            // 2, 1 1 1 0 by 4, and 1 0 1 narrows by 2.
            if (bit(i++))
            {
                const uint32_t up = bit(i++);
                do
                    width += up ? 2 : -2;
                while (bit(i++) == up);
            }
            uint32_t raw = 0;
            for (int k = 0; k < width; ++k)
                raw = (raw << 1) | bit(i++);
            int64_t v = raw;
            // The top bit of the field is the sign: at width 4, 1110 reads as 14 and becomes 14 -
            // 16 = -2.
            if (width > 0 && width < 32 && (raw >> (width - 1)))
                v -= int64_t(1) << width;
            residuals.push_back(static_cast<int32_t>(v));
        }
        if (static_cast<int32_t>(residuals.size()) != values)
            return false;
        // Skips whole words, since the last may hold unused bits after the coded ones.
        at += 4 * size_t(words);
    }
    else
    {
        return false;
    }
    out.list.clear();
    // The first four values are stored as they are; later ones are offsets from a straight line
    // through the two before. After 0, 3, 6, 9 a residual of 0 gives 2 * 9 - 6 = 12.
    for (size_t i = 0; i < residuals.size(); ++i)
        out.list.push_back(i < 4 ? residuals[i]
                                 : residuals[i] + 2 * out.list[i - 1] - out.list[i - 2]);
    const int32_t size = I32(d, at);
    out.compressedSize = I32(d, at + 4);
    at += 8;
    std::vector<uint8_t> bytes;
    if (out.compressedSize < 0)
    {
        bytes.assign(d.begin() + static_cast<std::ptrdiff_t>(at),
                     d.begin() + static_cast<std::ptrdiff_t>(at) + size);
        at += static_cast<size_t>(size);
    }
    else
    {
        bytes.resize(static_cast<size_t>(size));
        uLongf n = static_cast<uLongf>(size);
        if (uncompress(bytes.data(), &n, d.data() + at, static_cast<uLong>(out.compressedSize)) !=
                Z_OK ||
            n != static_cast<uLongf>(size))
            return false;
        // Moves on by the stored size, not the inflated one, as the zlib stream is what occupies
        // d.
        at += static_cast<size_t>(out.compressedSize);
    }
    out.records.resize(bytes.size() / 4);
    for (size_t k = 0; k < out.records.size(); ++k)
        out.records[k] = F32(bytes, 4 * k);
    out.end = at;
    return true;
}

} // namespace jtwalk
