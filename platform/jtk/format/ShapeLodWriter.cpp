#include "platform/jtk/format/ShapeLodWriter.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/StripBuilder.h"
#include "platform/jtk/format/Triangulator.h"
#include "platform/jtk/format/VertexDataWriter.h"
#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/codec/Int32Cdp.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include <sys/mman.h>

namespace jt
{
namespace
{

constexpr uint8_t kShapeLodBaseType = 4;

// The element's fixed part before the primitive list: the element header
// (length, object type, base type), the vertex shape LOD data, the element
// version and the compressed rep data's version, bindings and quantization.
constexpr size_t kElementHeaderSize = 4 + 16 + 1 + (2 + 4 + 4) + 2 + (2 + 3 + 4);
// Room kept after the element for the end-of-elements marker that closes its
// segment, so that the segment can take over the element's buffer without
// growing it.
constexpr size_t kTrailingRoom = 20;

void FaceNormal(const float* xyz, size_t count, float* normal)
{
    double n[3] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i)
    {
        const float* a = xyz + 3 * i;
        const float* b = xyz + 3 * ((i + 1) % count);
        n[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        n[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        n[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0))
        return;
    for (int k = 0; k < 3; ++k)
        normal[k] = static_cast<float>(n[k] / len);
}

// Builds the lossless record of each vertex of a set: [u v] [r g b] [nx ny nz]
// x y z, the bracketed groups only when bound per vertex; a set without a
// fitting array of a bound group takes the fallback (the face normal, the
// fallback colour, zero texture coordinates).
class RecordMaker
{
public:
    RecordMaker(const Shape& shape, const Rgba& fallbackColour)
        : bindings_(BindingsOf(shape)), layout_(bindings_), fallback_(fallbackColour)
    {
    }

    const VertexBindings& bindings() const { return bindings_; }
    const VertexRecordLayout& layout() const { return layout_; }

    void use(const SetView& set, size_t count)
    {
        const bool hasNormals = set.normalFloats == 3 * count;
        const size_t colourSize = set.colourSize == 4 ? 4 : 3;
        const bool hasColours =
            set.colourSize >= 3 && set.colourSize <= 4 && set.colourFloats == colourSize * count;
        const bool hasTexCoords = set.texCoordFloats == 2 * count;
        faceNormal_[0] = 0;
        faceNormal_[1] = 0;
        faceNormal_[2] = 1;
        if (bindings_.normal && !hasNormals)
            FaceNormal(set.vertices, count, faceNormal_);
        // Each group reads from the set's array, or from its one fallback value for
        // every vertex (step 0).
        vertices_ = set.vertices;
        normalSource_ = hasNormals ? set.normals : faceNormal_;
        normalStep_ = hasNormals ? 3 : 0;
        colourSource_ = hasColours ? set.colours : fallback_.data();
        colourStep_ = hasColours ? colourSize : 0;
        texSource_ = hasTexCoords ? set.texCoords : kNoTexCoord;
        texStep_ = hasTexCoords ? 2 : 0;
    }

    // Writes the record of vertex i of the current set to record (layout().stride
    // floats).
    void make(size_t i, float* record) const
    {
        if (bindings_.texture)
        {
            const float* t = texSource_ + texStep_ * i;
            record[layout_.texAt] = t[0];
            record[layout_.texAt + 1] = t[1];
        }
        if (bindings_.colour)
        {
            // The lossless record keeps RGB only: alpha has no place in it.
            const float* c = colourSource_ + colourStep_ * i;
            for (size_t k = 0; k < 3; ++k)
                record[layout_.colourAt + k] = c[k];
        }
        if (bindings_.normal)
        {
            const float* n = normalSource_ + normalStep_ * i;
            for (size_t k = 0; k < 3; ++k)
                record[layout_.normalAt + k] = n[k];
        }
        const float* v = vertices_ + 3 * i;
        for (size_t k = 0; k < 3; ++k)
            record[layout_.posAt + k] = v[k];
    }

private:
    static VertexBindings BindingsOf(const Shape& shape)
    {
        VertexBindings b;
        b.normal = shape.normalBinding == 1 ? 1 : 0;
        b.colour = shape.colourBinding == 1 ? 1 : 0;
        b.texture = shape.textureBinding == 1 ? 1 : 0;
        return b;
    }

    VertexBindings bindings_;
    VertexRecordLayout layout_;
    Rgba fallback_;
    static constexpr float kNoTexCoord[2] = {0.0f, 0.0f};
    const float* vertices_ = nullptr;
    const float* normalSource_ = nullptr;
    const float* colourSource_ = nullptr;
    const float* texSource_ = nullptr;
    size_t normalStep_ = 0;
    size_t colourStep_ = 0;
    size_t texStep_ = 0;
    float faceNormal_[3] = {0, 0, 1};
};

// A table of record ids, all kEmpty at first. Large tables ask for huge pages
// where the system has them: the welder's probes land anywhere in the table,
// and with small pages nearly every probe of a large mesh would also miss the
// address translation cache.
class IdTable
{
public:
    static constexpr uint32_t kEmpty = ~0u;

    explicit IdTable(size_t size) : size_(size)
    {
        void* p = nullptr;
        constexpr size_t kHuge = size_t(2) << 20;
        const size_t bytes = size * sizeof(uint32_t);
        if (bytes >= kHuge && posix_memalign(&p, kHuge, (bytes + kHuge - 1) / kHuge * kHuge) == 0)
        {
#ifdef MADV_HUGEPAGE
            madvise(p, (bytes + kHuge - 1) / kHuge * kHuge, MADV_HUGEPAGE);
#endif
        }
        else
        {
            p = std::malloc(std::max<size_t>(bytes, 1));
        }
        ids_.reset(static_cast<uint32_t*>(p));
        if (ids_)
            std::fill(ids_.get(), ids_.get() + size, kEmpty);
        else
            size_ = 0;
    }

    size_t size() const
    {
        return size_;
    }
    uint32_t& operator[](size_t i)
    {
        return ids_.get()[i];
    }

private:
    struct Free
    {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t, Free> ids_;
    size_t size_;
};

// Two floats to a word, each word through its own multiplier (independent, so
// the words are mixed side by side rather than one after another), then one
// final mix that spreads every input bit over the low bits a table takes: the
// low bits of coordinates and normals are often all zero (whole numbers, axis
// normals).
uint64_t HashRecord(const float* record, size_t stride)
{
    static constexpr uint64_t kWordMix[8] = {
        0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0xC2B2AE3D27D4EB4Full,
        0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull};
    uint64_t h = stride;
    size_t k = 0;
    for (; k + 2 <= stride; k += 2)
    {
        // Read as two 32-bit halves: the record was just written a float at a time.
        uint32_t lo, hi;
        std::memcpy(&lo, record + k, 4);
        std::memcpy(&hi, record + k + 1, 4);
        const uint64_t word = uint64_t(lo) | uint64_t(hi) << 32;
        h ^= (word ^ (word >> 29)) * kWordMix[k / 2];
    }
    if (k < stride)
    {
        uint32_t bits;
        std::memcpy(&bits, record + k, 4);
        h ^= (uint64_t(bits) + 0x632BE59BD9B4E019ull) * kWordMix[7];
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// Arrays of ids and hashes that are written before they are read: not zeroed first, so that the
// room a chunk leaves unused is never touched.
using IdArray = std::vector<uint32_t, UninitialisedAllocator<uint32_t>>;

// Whether two records of stride floats are equal bit for bit.
bool SameRecord(const float* a, const float* b, size_t stride)
{
    uint32_t differ = 0;
    for (size_t k = 0; k < stride; ++k)
    {
        uint32_t x, y;
        std::memcpy(&x, a + k, 4);
        std::memcpy(&y, b + k, 4);
        differ |= x ^ y;
    }
    return differ == 0;
}

// The unique records of a strip, polyline or point shape: records equal bit for
// bit (every bound value exactly) are one record, found through an
// open-addressing table of record ids. Most repeats of a vertex come from the
// primitives just before, so a small table of the records seen last is asked
// first: a large shape then reaches into the big table mainly for new ones.
// (Polygon sets are welded side by side on the worker threads instead:
// WeldRecords.)
class RecordWelder
{
public:
    // expected: how many records may come at most. The table starts at room for a
    // quarter of them (a mesh's corners are shared by several polygons) and grows
    // when it must.
    RecordWelder(size_t stride, size_t expected)
        : stride_(stride), table_(TableSize(expected / 4)), recentBits_(RecentBits(expected)),
          recent_(size_t(1) << recentBits_, IdTable::kEmpty), recentTag_(recent_.size(), 0)
    {
        records_.reserve(expected * stride);
    }

    uint32_t add(const float* record)
    {
        const uint64_t h = HashRecord(record, stride_);
        const size_t r = static_cast<size_t>(h >> (64 - recentBits_));
        uint32_t& recent = recent_[r];
        // The hash's low half is checked first: a different record is then told
        // apart without reading it (it is rarely in the cache).
        const uint32_t tag = static_cast<uint32_t>(h);
        if (recent != IdTable::kEmpty && recentTag_[r] == tag && same(recent, record))
            return recent;
        recentTag_[r] = tag;
        if (2 * (inTable_ + 1) > table_.size())
            grow();
        const size_t mask = table_.size() - 1;
        for (size_t slot = h & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t id = table_[slot];
            if (id == IdTable::kEmpty)
            {
                table_[slot] = append(record);
                ++inTable_;
                recent = table_[slot];
                return recent;
            }
            if (same(id, record))
            {
                recent = id;
                return id;
            }
        }
    }

    size_t count() const { return count_; }
    const float* record(uint32_t id) const { return records_.data() + size_t(id) * stride_; }
    // The records, once every one is in; the welder is done with then.
    RecordArray take()
    {
        table_ = IdTable(0);
        return std::move(records_);
    }

private:
    // Room for the records of the last few rows of a large grid: a vertex comes
    // back a row of polygons later, thousands of records on. A small shape keeps
    // a small table.
    static int RecentBits(size_t expected)
    {
        int bits = 8;
        while (bits < 16 && (size_t(1) << bits) < expected)
            ++bits;
        return bits;
    }

    static size_t TableSize(size_t expected)
    {
        size_t size = 1024;
        while (size < 2 * expected && size < (size_t(1) << 30))
            size *= 2;
        return size;
    }

    bool same(uint32_t id, const float* record) const
    {
        return SameRecord(records_.data() + size_t(id) * stride_, record, stride_);
    }

    uint32_t append(const float* record)
    {
        records_.insert(records_.end(), record, record + stride_);
        return static_cast<uint32_t>(count_++);
    }

    void grow()
    {
        IdTable bigger(table_.size() * 2);
        const size_t mask = bigger.size() - 1;
        for (size_t i = 0; i < table_.size(); ++i)
        {
            const uint32_t id = table_[i];
            if (id == IdTable::kEmpty)
                continue;
            size_t slot = HashRecord(record(id), stride_) & mask;
            while (bigger[slot] != IdTable::kEmpty)
                slot = (slot + 1) & mask;
            bigger[slot] = id;
        }
        table_ = std::move(bigger);
    }

    size_t stride_;
    size_t count_ = 0;
    size_t inTable_ = 0; // records in the big table
    RecordArray records_;
    IdTable table_;
    int recentBits_;
    std::vector<uint32_t> recent_;
    std::vector<uint32_t> recentTag_;
};

double TriangleArea(const float* a, const float* b, const float* c)
{
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1];
    const double y = u[2] * v[0] - u[0] * v[2];
    const double z = u[0] * v[1] - u[1] * v[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

std::string PrimitiveName(Shape::Kind kind)
{
    switch (kind)
    {
    case Shape::Kind::PolygonSet:
        return "polygon";
    case Shape::Kind::TriStripSet:
        return "triangle strip";
    case Shape::Kind::LineStripSet:
        return "polyline";
    case Shape::Kind::PointSet:
        return "point run";
    }
    return "primitive";
}

// What a shape becomes before any byte is written: its unique records, and the
// primitives as runs of record ids (the expanded vertex sequence) with their
// starts.
struct PreparedShape
{
    explicit PreparedShape(size_t recordStride) : stride(recordStride) {}
    size_t stride;
    RecordArray records; // stride floats each
    std::vector<uint32_t> expanded;
    std::vector<uint32_t> starts{0};
    int64_t triangles = 0;
    double area = 0.0;

    size_t count() const { return records.size() / stride; }
    const float* record(size_t id) const { return records.data() + id * stride; }
};

// The reason a set of a shape is left out, or empty when it is not.
std::string SetFault(const Shape& shape, const SetView& set)
{
    if (set.vertexFloats % 3 != 0)
        return ": vertex array is not a whole number of points; skipped";
    if (!std::all_of(set.vertices, set.vertices + set.vertexFloats,
                     [](float c) { return std::isfinite(c); }))
        return " has a coordinate that is not a finite number; skipped";
    const size_t count = set.vertexFloats / 3;
    const size_t least = shape.kind == Shape::Kind::LineStripSet ? 2
                         : shape.kind == Shape::Kind::PointSet   ? 1
                                                                 : 3;
    if (count < least)
        return least == 1   ? " has no points; skipped"
               : least == 2 ? " has fewer than two vertices; skipped"
                            : " has fewer than three vertices; skipped";
    return std::string();
}

// Welds records given in order of first use: records equal bit for bit become one, numbered in
// the order in which they first come. The occurrences are those of the ranges [begin, end) of
// records, in order; hashes[i] is the top half of HashRecord of occurrence i. On return ids[i]
// is the record id of occurrence i, and records holds the unique records only, in id order
// (compacted in place).
//
// The occurrences are shared out by the top bits of their hash, and each share is welded on its
// own thread, in order, through an open-addressing table of its own: what each occurrence
// becomes is the first occurrence equal to it, whatever the number of threads. The numbering
// then takes one pass in order.
using Ranges = std::vector<std::pair<size_t, size_t>>;
void WeldRecords(RecordArray& records, size_t stride, const IdArray& hashes, const Ranges& ranges,
                 IdArray& ids)
{
    size_t n = 0;
    for (const auto& [begin, end] : ranges)
        n += end - begin;
    // A share per thread or so, fixed by the size alone; small shapes are one share.
    int shareBits = 0;
    while (shareBits < 6 && (n >> shareBits) > (size_t(1) << 15))
        ++shareBits;
    const size_t shares = size_t(1) << shareBits;
    const auto shareOf = [shareBits](uint32_t h)
    { return shareBits == 0 ? size_t(0) : size_t(h >> (32 - shareBits)); };
    // The occurrences of each share together, each share's in order: counted and placed range by
    // range side by side.
    const size_t blocks = ranges.size();
    std::vector<size_t> placed(blocks * shares + 1, 0); // [share][range], then made starts
    ParallelFor(blocks,
                [&](size_t b)
                {
                    for (size_t i = ranges[b].first; i < ranges[b].second; ++i)
                        ++placed[shareOf(hashes[i]) * blocks + b + 1];
                });
    for (size_t k = 1; k < placed.size(); ++k)
        placed[k] += placed[k - 1];
    IdArray order(n);
    ParallelFor(blocks,
                [&](size_t b)
                {
                    std::vector<size_t> at(shares);
                    for (size_t share = 0; share < shares; ++share)
                        at[share] = placed[share * blocks + b];
                    for (size_t i = ranges[b].first; i < ranges[b].second; ++i)
                        order[at[shareOf(hashes[i])]++] = static_cast<uint32_t>(i);
                });
    const float* base = records.data();
    ParallelFor(shares,
                [&](size_t share)
                {
                    const size_t from = placed[share * blocks];
                    const size_t to = placed[(share + 1) * blocks];
                    // Sized for the share, at most half full.
                    size_t size = 1024;
                    while (size < 2 * (to - from) + 2)
                        size *= 2;
                    IdTable table(size);
                    const size_t mask = table.size() - 1;
                    for (size_t k = from; k < to; ++k)
                    {
                        const size_t i = order[k];
                        const uint32_t h = hashes[i];
                        const float* record = base + i * stride;
                        for (size_t slot = h & mask;; slot = (slot + 1) & mask)
                        {
                            const uint32_t id = table[slot];
                            if (id == IdTable::kEmpty)
                            {
                                table[slot] = static_cast<uint32_t>(i);
                                ids[i] = static_cast<uint32_t>(i);
                                break;
                            }
                            if (hashes[id] == h &&
                                SameRecord(base + size_t(id) * stride, record, stride))
                            {
                                ids[i] = id;
                                break;
                            }
                        }
                    }
                });
    // In order: a first occurrence takes the next id (and its record moves down to it); any
    // other takes the id its first occurrence took, which comes earlier and is already numbered.
    uint32_t next = 0;
    float* at = records.data();
    for (const auto& [begin, end] : ranges)
        for (size_t i = begin; i < end; ++i)
        {
            if (ids[i] == i)
            {
                if (next != i)
                    std::memcpy(at + size_t(next) * stride, at + i * stride,
                                stride * sizeof(float));
                ids[i] = next++;
            }
            else
            {
                ids[i] = ids[ids[i]];
            }
        }
    records.resize(size_t(next) * stride);
}

// Welds the triangles of a polygon set. The sets are checked and triangulated
// first on the worker threads, in chunks of a fixed number of sets (so that
// nothing depends on the number of threads). The records of the corners then
// go, chunk by chunk on the worker threads, into one array in the order in
// which the polygons' triangles first use them, and are welded there
// (WeldRecords), so that record ids follow first use.
void PreparePolygons(const Shape& shape, const RecordMaker& maker, const std::string& where,
                     PreparedShape& out, std::vector<std::string>& messages)
{
    constexpr size_t kSetsPerChunk = 4096;
    enum : uint8_t
    {
        kSkipped,
        kFan,   // convex: triangles (0, i, i + 1)
        kListed // triangles listed in the chunk's list: their count of indices,
                // then them
    };
    const size_t setCount = SetCount(shape);
    const size_t chunks = (setCount + kSetsPerChunk - 1) / kSetsPerChunk;
    std::vector<uint8_t> status(setCount, kSkipped);
    std::vector<std::vector<uint32_t>> listed(chunks);
    std::vector<std::vector<std::string>> notes(chunks);
    // Per chunk: the records its triangles use (each vertex of a set once) and
    // its triangles.
    std::vector<size_t> chunkRecords(chunks + 1, 0);
    std::vector<size_t> chunkTriangles(chunks + 1, 0);
    ParallelFor(chunks,
                [&](size_t c)
                {
                    PolygonTriangles pieces;
                    std::vector<uint8_t> seen;
                    const size_t end = std::min(setCount, (c + 1) * kSetsPerChunk);
                    for (size_t s = c * kSetsPerChunk; s < end; ++s)
                    {
                        const SetView set = SetAt(shape, s);
                        // Named only when there is something to say.
                        const auto which = [&]
                        { return "polygon " + std::to_string(s) + " of " + where; };
                        const std::string fault = SetFault(shape, set);
                        if (!fault.empty())
                        {
                            notes[c].push_back(which() + fault);
                            continue;
                        }
                        const size_t count = set.vertexFloats / 3;
                        if (!TriangulatePolygon(set.vertices, count, pieces))
                        {
                            notes[c].push_back(which() + " has no area; skipped");
                            continue;
                        }
                        if (pieces.convex)
                        {
                            status[s] = kFan;
                            chunkRecords[c + 1] += count; // a fan uses every vertex
                            chunkTriangles[c + 1] += count - 2;
                            continue;
                        }
                        status[s] = kListed;
                        const size_t whole = pieces.triangles.size() / 3 * 3;
                        listed[c].push_back(static_cast<uint32_t>(whole));
                        listed[c].insert(listed[c].end(), pieces.triangles.begin(),
                                         pieces.triangles.begin() + whole);
                        seen.assign(count, 0);
                        for (size_t k = 0; k < whole; ++k)
                        {
                            chunkRecords[c + 1] += seen[pieces.triangles[k]] == 0 ? 1 : 0;
                            seen[pieces.triangles[k]] = 1;
                        }
                        chunkTriangles[c + 1] += whole / 3;
                    }
                });
    for (size_t c = 0; c < chunks; ++c)
    {
        chunkRecords[c + 1] += chunkRecords[c];
        chunkTriangles[c + 1] += chunkTriangles[c];
        messages.insert(messages.end(), notes[c].begin(), notes[c].end());
        std::vector<std::string>().swap(notes[c]);
    }
    const size_t occurrences = chunkRecords[chunks];
    const size_t triangleCount = chunkTriangles[chunks];
    // Record ids are 32-bit; so many would be far over the format's 2 GiB anyway.
    if (occurrences >= size_t(std::numeric_limits<uint32_t>::max()))
    {
        messages.push_back(where + " is too large for one JT shape (over 2 GiB of vertex data)");
        return;
    }

    // Every corner's record in order of first use, its hash, the occurrences each triangle uses,
    // and each triangle's area. A record equal to one made before in the same chunk (neighbours
    // share corners) is not made again: the corner takes that occurrence, which is what welding
    // would give it. Each chunk writes from where its records would start were none equal, and
    // the room it leaves unused is never touched.
    const size_t stride = out.stride;
    RecordArray& records = out.records;
    // (Small pages: with huge ones the unused room would be touched after all.)
    records.resize(occurrences * stride);
    IdArray hashes(occurrences);
    IdArray corners(3 * triangleCount);
    std::vector<double> areas(triangleCount);
    Ranges ranges(chunks);
    ParallelFor(chunks,
                [&](size_t c)
                {
                    RecordMaker local = maker;
                    std::vector<uint32_t> first; // occurrence of each vertex of the set, or kNone
                    constexpr uint32_t kNone = ~0u;
                    const size_t begin = chunkRecords[c];
                    size_t table = 64;
                    while (table < 2 * (chunkRecords[c + 1] - begin))
                        table *= 2;
                    std::vector<uint32_t> made(table, kNone); // the chunk's records by hash
                    const size_t mask = table - 1;
                    size_t occurrence = begin;
                    size_t triangle = chunkTriangles[c];
                    const uint32_t* list = listed[c].data();
                    const size_t end = std::min(setCount, (c + 1) * kSetsPerChunk);
                    for (size_t s = c * kSetsPerChunk; s < end; ++s)
                    {
                        if (status[s] == kSkipped)
                            continue;
                        const SetView set = SetAt(shape, s);
                        const size_t count = set.vertexFloats / 3;
                        local.use(set, count);
                        first.assign(count, kNone);
                        size_t triangles = count - 2;
                        const uint32_t* listedCorners = nullptr;
                        if (status[s] == kListed)
                        {
                            triangles = list[0] / 3;
                            listedCorners = list + 1;
                            list += 1 + list[0];
                        }
                        for (size_t t = 0; t < triangles; ++t, ++triangle)
                        {
                            uint32_t fan[3] = {0, static_cast<uint32_t>(t + 1),
                                               static_cast<uint32_t>(t + 2)};
                            const uint32_t* tri =
                                listedCorners != nullptr ? listedCorners + 3 * t : fan;
                            for (int k = 0; k < 3; ++k)
                            {
                                uint32_t& id = first[tri[k]];
                                if (id == kNone)
                                {
                                    float* record = records.data() + occurrence * stride;
                                    local.make(tri[k], record);
                                    const uint32_t h =
                                        static_cast<uint32_t>(HashRecord(record, stride) >> 32);
                                    for (size_t slot = h & mask;; slot = (slot + 1) & mask)
                                    {
                                        const uint32_t seen = made[slot];
                                        if (seen == kNone)
                                        {
                                            made[slot] = static_cast<uint32_t>(occurrence);
                                            hashes[occurrence] = h;
                                            id = static_cast<uint32_t>(occurrence++);
                                            break;
                                        }
                                        if (hashes[seen] == h &&
                                            SameRecord(records.data() + size_t(seen) * stride,
                                                       record, stride))
                                        {
                                            id = seen;
                                            break;
                                        }
                                    }
                                }
                                corners[3 * triangle + k] = id;
                            }
                            areas[triangle] =
                                TriangleArea(set.vertices + 3 * tri[0], set.vertices + 3 * tri[1],
                                             set.vertices + 3 * tri[2]);
                        }
                    }
                    assert(occurrence <= chunkRecords[c + 1]);
                    assert(triangle == chunkTriangles[c + 1]);
                    ranges[c] = {begin, occurrence};
                    std::vector<uint32_t>().swap(listed[c]);
                });

    IdArray ids(occurrences);
    WeldRecords(records, stride, hashes, ranges, ids);
    IdArray().swap(hashes);
    // The triangles by record id. Corners equal in every value make a triangle of
    // no area, which the triangulation never gives; the strips could not hold it
    // either.
    size_t kept = 0;
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = ids[corners[3 * t]];
        const uint32_t b = ids[corners[3 * t + 1]];
        const uint32_t c = ids[corners[3 * t + 2]];
        if (a == b || b == c || a == c)
            continue;
        corners[3 * kept] = a;
        corners[3 * kept + 1] = b;
        corners[3 * kept + 2] = c;
        ++kept;
        out.area += areas[t];
    }
    out.triangles = static_cast<int64_t>(kept);
    IdArray().swap(ids);
    std::vector<double>().swap(areas);
    TriangleStrips strips;
    BuildStrips(corners.data(), kept, out.count(), strips);
    IdArray().swap(corners);
    out.expanded = std::move(strips.indices);
    out.starts = std::move(strips.starts);
}

// Checks and welds the sets of shape. Polygons are triangulated in their own
// plane and their triangles go into strips that follow shared edges; strips,
// polylines and point runs keep their vertices in order, one primitive each (a
// point run one per point).
void PrepareShape(const Shape& shape, RecordMaker& maker, const std::string& where,
                  PreparedShape& out, std::vector<std::string>& messages)
{
    if (shape.kind == Shape::Kind::PolygonSet)
        return PreparePolygons(shape, maker, where, out, messages);
    const std::string primitive = PrimitiveName(shape.kind);
    // Every vertex of every set, the most records the shape can have.
    size_t corners = 0;
    for (size_t i = 0; i < SetCount(shape); ++i)
        corners += SetAt(shape, i).vertexFloats / 3;
    RecordWelder unique(out.stride, corners);
    float record[16]; // the longest record: 2 + 3 + 3 + 3 floats
    const size_t setCount = SetCount(shape);
    for (size_t s = 0; s < setCount; ++s)
    {
        const SetView set = SetAt(shape, s);
        const size_t count = set.vertexFloats / 3;
        const std::string fault = SetFault(shape, set);
        if (!fault.empty())
        {
            messages.push_back(primitive + " " + std::to_string(s) + " of " + where + fault);
            continue;
        }
        maker.use(set, count);
        for (size_t i = 0; i < count; ++i)
        {
            maker.make(i, record);
            out.expanded.push_back(unique.add(record));
            if (shape.kind == Shape::Kind::PointSet)
                out.starts.push_back(static_cast<uint32_t>(out.expanded.size()));
        }
        if (shape.kind == Shape::Kind::TriStripSet)
        {
            const float* xyz = set.vertices;
            for (size_t j = 0; j + 2 < count; ++j)
                out.area += TriangleArea(xyz + 3 * j, xyz + 3 * (j + 1), xyz + 3 * (j + 2));
            out.triangles += static_cast<int64_t>(count) - 2;
        }
        if (shape.kind != Shape::Kind::PointSet)
            out.starts.push_back(static_cast<uint32_t>(out.expanded.size()));
    }
    out.records = unique.take();
}

} // namespace

VertexQuantisation QuantisationFor(double level)
{
    if (!(level > 0.0))
        return {};
    struct Preset
    {
        double level;
        double bits[4];
    };
    static const Preset presets[] = {
        {0.2, {21, 7, 14, 7}}, {0.3, {20, 7, 13, 7}}, {0.5, {17, 6, 11, 6}}, {1.0, {9, 3, 6, 4}}};
    level = std::min(level, 1.0);
    size_t i = 0;
    while (i + 2 < std::size(presets) && level > presets[i + 1].level)
        ++i;
    const Preset& lo = presets[i];
    const Preset& hi = presets[i + 1];
    const double f = std::max(0.0, (level - lo.level) / (hi.level - lo.level));
    uint8_t bits[4];
    for (int k = 0; k < 4; ++k)
        bits[k] = static_cast<uint8_t>(std::lround(lo.bits[k] + f * (hi.bits[k] - lo.bits[k])));
    return {bits[0], bits[1], bits[2], bits[3]};
}

bool EncodeShapeLod(const Shape& shape, const Rgba& fallbackColour, const std::string& where,
                    EncodedShapeLod& out, std::vector<std::string>& messages,
                    const ShapeLodOptions& options)
{
    out = EncodedShapeLod{};
    RecordMaker maker(shape, fallbackColour);
    PreparedShape prepared(maker.layout().stride);
    PrepareShape(shape, maker, where, prepared, messages);
    const uint64_t vertexCount = prepared.expanded.size();
    const uint64_t primitiveCount = prepared.starts.size() - 1;
    if (vertexCount == 0)
    {
        messages.push_back(where + " has no vertices left to write; the shape is left out");
        return false;
    }
    const uint64_t dataBytes = vertexCount * static_cast<uint64_t>(maker.layout().stride) * 4;
    if (dataBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        primitiveCount + 1 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    {
        messages.push_back(where + " is too large for one JT shape (over 2 GiB of vertex data)");
        return false;
    }

    switch (shape.kind)
    {
    case Shape::Kind::PolygonSet:
    case Shape::Kind::TriStripSet:
        out.nodeType = types::kTriStripSetShapeNode;
        out.elementType = types::kTriStripSetShapeLOD;
        break;
    case Shape::Kind::LineStripSet:
        out.nodeType = types::kPolylineSetShapeNode;
        out.elementType = types::kPolylineSetShapeLOD;
        break;
    case Shape::Kind::PointSet:
        out.nodeType = types::kPointSetShapeNode;
        out.elementType = types::kPointSetShapeLOD;
        break;
    }
    const VertexBindings& b = maker.bindings();
    out.normalBinding = b.normal;
    out.colourBinding = b.colour;
    out.textureBinding = b.texture;

    // The box of every record written: each unique record is used by some vertex.
    const VertexRecordLayout& layout = maker.layout();
    for (int k = 0; k < 3; ++k)
    {
        out.bboxMin[k] = std::numeric_limits<float>::max();
        out.bboxMax[k] = std::numeric_limits<float>::lowest();
    }
    for (size_t id = 0; id < prepared.count(); ++id)
    {
        const float* p = prepared.record(id) + layout.posAt;
        for (int k = 0; k < 3; ++k)
        {
            out.bboxMin[k] = std::min(out.bboxMin[k], p[k]);
            out.bboxMax[k] = std::max(out.bboxMax[k], p[k]);
        }
    }

    ByteWriter w;
    const size_t start = w.beginElement(out.elementType, kShapeLodBaseType);
    const uint32_t bindings = static_cast<uint32_t>(out.normalBinding) |
                              (static_cast<uint32_t>(out.textureBinding) << 8) |
                              (static_cast<uint32_t>(out.colourBinding) << 16);
    // Quantization: bits per vertex (0 for lossless records), normal bits,
    // texture coordinate bits, colour bits; the same in both places.
    const VertexQuantisation q = QuantisationFor(options.compressionLevel);
    out.quantisation = q;
    const uint8_t quantization[4] = {q.vertexBits, q.normalBits, q.texCoordBits, q.colourBits};
    w.i16(1); // Vertex Shape LOD Data version
    w.u32(bindings);
    w.bytes(quantization, 4);
    w.i16(1); // element version
    w.i16(1); // compressed rep data version
    w.u8(static_cast<uint8_t>(out.normalBinding));
    w.u8(static_cast<uint8_t>(out.textureBinding));
    w.u8(static_cast<uint8_t>(out.colourBinding));
    w.bytes(quantization, 4);
    assert(w.size() == kElementHeaderSize);
    WriteInt32Cdp(w, Int32Predictor::Stride1,
                  std::vector<int32_t>(prepared.starts.begin(), prepared.starts.end()));
    std::vector<uint32_t>().swap(prepared.starts);

    std::string why;
    if (q.vertexBits != 0)
    {
        if (!WriteLossyVertices(prepared.records, layout, b, q, prepared.expanded, w, why))
        {
            messages.push_back(where + ": " + why);
            return false;
        }
    }
    else
    {
        if (!WriteLosslessVertices(prepared.records, layout, prepared.expanded, w, why,
                                   kTrailingRoom))
        {
            messages.push_back(where + ": " + why);
            return false;
        }
    }

    out.area = prepared.area;
    out.vertexCount = static_cast<int32_t>(vertexCount);
    out.triangleCount = static_cast<int32_t>(std::min<int64_t>(prepared.triangles, INT32_MAX));
    out.primitiveCount = static_cast<int32_t>(primitiveCount);
    w.endElement(start);
    // Room for the end-of-elements marker that closes the segment, which takes
    // the buffer over.
    w.reserve(w.size() + kTrailingRoom);
    out.element = w.take();
    return true;
}

} // namespace jt
