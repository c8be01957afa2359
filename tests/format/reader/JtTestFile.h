// JtTestFile: builds small JT 8.1 files byte by byte for the reader's tests, following the
// format's minimal recipes (one part with one tri-strip mesh; an assembly placing one part
// twice), with switches for the variations real producers show (byte order, codecs, vertex
// storage, end markers, base types, NUL-terminated strings, out-of-range shininess...).
#pragma once

#include "platform/jtk/format/ByteReader.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace jttest
{

// Appends JT scalars in a chosen byte order.
class ByteWriter
{
public:
    explicit ByteWriter(bool littleEndian = true) : little_(littleEndian) {}

    void u8(uint8_t v) { bytes.push_back(v); }
    void i16(int16_t v) { scalar(static_cast<uint16_t>(v)); }
    void u16(uint16_t v) { scalar(v); }
    void i32(int32_t v) { scalar(static_cast<uint32_t>(v)); }
    void u32(uint32_t v) { scalar(v); }
    void f32(float v);
    void guid(const jt::Guid& g);
    void mbString(const std::string& ascii, bool nulTerminated = false);
    void raw(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void patchI32(size_t at, int32_t v);
    size_t size() const { return bytes.size(); }
    bool littleEndian() const { return little_; }

    std::vector<uint8_t> bytes;

private:
    template <typename T> void scalar(T v)
    {
        uint8_t b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            b[little_ ? i : sizeof(T) - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
        bytes.insert(bytes.end(), b, b + sizeof(T));
    }
    bool little_ = true;
};

enum class Codec
{
    Null,
    Bitlength
};

enum class ShapeKind
{
    TriStrips,
    Polylines,
    Points,
    Polygons
};

enum class EndMarker
{
    Inside, // counted in the segment length (the newest producers)
    Absent, // older producers
    Outside // written but not counted
};

struct Options
{
    bool bigEndian = false;
    Codec codec = Codec::Null;
    bool zlibVertices = false;
    bool normals = true;
    bool colours = false;
    bool texture = false; // a 2x2 RGB texture image and per-vertex texture coordinates
    EndMarker marker = EndMarker::Inside;
    bool baseTypeZero = false;     // every element with base type 0
    bool noDetectionBytes = false; // "Version 8.1" padded with spaces, no line-end bytes
    bool nulStrings = false;       // keys and values with a trailing NUL counted
    float shininess = 30.0f;
    bool duplicateAttribute = false; // the shape lists its material twice
    bool userProperties = false;     // integer, float and date atoms on the part
    bool metadata = false;           // a meta data segment with a property proxy on the part
    bool lsgUncompressed = false;    // LSG with compression flag 0
    bool lsgOneByteShort = false;    // LSG segment length one byte short of its payload
    // Quantised vertex data: coordinates in Huffman, arithmetic and bitlength packets, Deering
    // normals, StripIndex vertex indices (forces normals on); colours and texture coordinates
    // quantised too when asked for: colour i of the four corners is (i/3, 1 - i/3, 0.5, 1),
    // texture coordinate i is (i & 1, i >> 1).
    bool lossy = false;
    bool packedColours = false; // lossy colours as one packed 32-bit code each, RGBA
    ShapeKind shape = ShapeKind::TriStrips;
    bool emptyPrimitiveList = false; // points as some producers write them: no list at all
    bool shortPointSetNode = false;  // a point set node without bindings and quantisation
    int lods = 1; // the part file's range LOD holds this many groups, one shape each (1..3)
    std::string partName = "part";
};

// The minimal one-part file: a tetrahedron as four one-triangle strips.
std::vector<uint8_t> BuildPartFile(const Options& options = {});
// The minimal assembly: two instances of one part, translated by (0,0,0) and (20,0,0).
std::vector<uint8_t> BuildAssemblyFile(const Options& options = {});
// An assembly whose two instances place a partition that refers to the file partFile; the
// partition itself is moved along x by partitionShift when that is not 0.
std::vector<uint8_t> BuildReferringAssembly(const std::string& partFile,
                                            float partitionShift = 0.0f);

// A file whose root partition has no children and names file (its own name, which a reader
// must not follow).
std::vector<uint8_t> BuildLonePartition(const std::string& file);

// The tetrahedron: 4 triangles, 12 expanded vertices.
std::vector<std::array<float, 3>> TetrahedronVertices();

// Bitlength code of values, as (code text bits, words).
std::pair<int32_t, std::vector<uint32_t>> EncodeBitlength(const std::vector<int32_t>& values);

// An MSB-first bit string, for probability contexts and code text.
struct BitString
{
    std::vector<bool> bits;
    void put(uint32_t v, int n);
    void putString(const char* s); // '0' and '1', anything else ignored
    std::vector<uint8_t> bytes() const;
    std::vector<uint32_t> words() const;
};

struct TableEntry
{
    int32_t symbol;
    uint32_t occurrences;
    int32_t value; // table 0 only
    uint32_t next;
};

// Probability contexts with fixed field widths: symbol 8, occurrence 8, value 16, next 1
// (0 with one table).
void PutContexts(ByteWriter& w, const std::vector<std::vector<TableEntry>>& tables,
                 int32_t minValue);
void PutNullPacket(ByteWriter& w, const std::vector<int32_t>& values);
void PutBitlengthPacket(ByteWriter& w, const std::vector<int32_t>& values);
void PutCodeText(ByteWriter& w, const BitString& code);

// A 16-bit arithmetic encoder, the mirror of the reader's decoder.
class ArithmeticEncoder
{
public:
    void encode(uint32_t cumLow, uint32_t cumHigh, uint32_t total);
    BitString finish();

private:
    void emit(int bit);
    uint32_t low_ = 0, high_ = 0xFFFF;
    int pending_ = 0;
    BitString bits_;
};

} // namespace jttest
