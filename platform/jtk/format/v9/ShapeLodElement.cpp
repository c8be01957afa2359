#include "platform/jtk/format/v9/ShapeLodElement.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/Triangulator.h"
#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/v9/DualMeshEncoder.h"
#include "platform/jtk/format/v9/PrimitiveListLod.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"
#include "platform/jtk/format/v9/VertexCoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace jt
{
namespace v9
{

namespace
{

// The scene has no place for auxiliary vertex fields: the shape is kept without them.
void NoteAuxiliaryFields(const VertexArrays& arrays, std::string* note)
{
    if (note && arrays.auxiliaryFields > 0)
        *note = std::to_string(arrays.auxiliaryFields) +
                " auxiliary vertex field(s) read past and left out";
}

} // namespace

bool ReadShapeLodElement(const Guid& type, ByteReader& payload, FormatGeneration generation,
                         Shape& shape, std::string& error, uint64_t maxValues, std::string* note)
{
    if (note)
        note->clear();
    DecodeBudget budget = DecodeBudget::ForElement(payload.remaining());
    if (budget.values > maxValues)
        budget.values = maxValues;
    if (type == types::kTriStripSetShapeLOD)
    {
        TriStripSetLod lod;
        if (!ReadTriStripSetLod(payload, generation, lod, error, budget) ||
            !BuildTriangleShape(lod, shape, error))
            return false;
        NoteAuxiliaryFields(lod.arrays, note);
        return true;
    }
    PrimitiveListLod::Kind kind = PrimitiveListLod::Kind::Polyline;
    if (type == types::kPointSetShapeLOD)
        kind = PrimitiveListLod::Kind::Point;
    else if (type == types::kPolygonSetShapeLOD)
        kind = PrimitiveListLod::Kind::Polygon;
    else if (type != types::kPolylineSetShapeLOD)
    {
        error =
            "shape LOD element of type " + type.toString() + " holds no mesh this reader decodes";
        return false;
    }
    PrimitiveListLod lod;
    if (!ReadPrimitiveListLod(payload, generation, kind, lod, error, budget) ||
        !BuildPrimitiveShape(lod, shape, error))
        return false;
    NoteAuxiliaryFields(lod.arrays, note);
    return true;
}

// ---- Writing -----------------------------------------------------------------------------

namespace
{

// One set of a shape, in whichever form the shape holds it (JtScene's SetAt), with the few
// vector-like reads the writer makes of its arrays.
struct FloatSpan
{
    const float* p = nullptr;
    size_t n = 0;
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    const float* data() const { return p; }
    const float& operator[](size_t i) const { return p[i]; }
};

struct SetRef
{
    FloatSpan vertices, normals, colours, texCoords;
    int colourSize = 3;
};

SetRef RefOf(const Shape& shape, size_t i)
{
    const SetView v = SetAt(shape, i);
    return {{v.vertices, v.vertexFloats},
            {v.normals, v.normalFloats},
            {v.colours, v.colourFloats},
            {v.texCoords, v.texCoordFloats},
            v.colourSize};
}

// A bitwise key of a few floats, for sharing equal coordinates and equal records. Keys are
// numbered in the order they are first met. Meshes handed over as separate polygons repeat a
// vertex within a few polygons, or a row of them, of its last use: a small direct-mapped table
// of recent keys answers most lookups before the large table, whose slots would mostly miss
// the cache.
struct FloatKeyTable
{
    size_t width = 0; // floats per key
    std::vector<float> keys;
    std::vector<int32_t> slots; // index into keys / width, -1 empty
    size_t mask = 0;

    struct Recent
    {
        uint64_t hash = 0;
        int32_t id = -1;
    };
    static constexpr size_t kRecent = 16384;
    std::vector<Recent> recent;

    explicit FloatKeyTable(size_t w, size_t expected) : width(w), recent(kRecent)
    {
        size_t size = 16;
        while (size < 2 * expected)
            size <<= 1;
        slots.assign(size, -1);
        mask = size - 1;
        keys.reserve(expected * w);
    }
    static uint64_t Hash(const float* v, size_t n)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (size_t k = 0; k < n; ++k)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &v[k], 4);
            h = (h ^ bits) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        return h;
    }
    bool same(int32_t id, const float* v) const
    {
        const float* key = &keys[static_cast<size_t>(id) * width];
        for (size_t k = 0; k < width; ++k)
        {
            uint32_t a = 0, b = 0;
            std::memcpy(&a, &key[k], 4);
            std::memcpy(&b, &v[k], 4);
            if (a != b)
                return false;
        }
        return true;
    }
    size_t count() const { return width == 0 ? 0 : keys.size() / width; }
    int32_t find(const float* v)
    {
        const uint64_t h = Hash(v, width);
        Recent& r = recent[(h >> 40) & (kRecent - 1)];
        if (r.id >= 0 && r.hash == h && same(r.id, v))
            return r.id;
        if (count() * 2 >= slots.size())
            grow();
        for (size_t at = h & mask;; at = (at + 1) & mask)
        {
            const int32_t id = slots[at];
            if (id < 0)
            {
                slots[at] = static_cast<int32_t>(count());
                keys.insert(keys.end(), v, v + width);
                r = {h, slots[at]};
                return slots[at];
            }
            if (same(id, v))
            {
                r = {h, id};
                return id;
            }
        }
    }
    void grow()
    {
        slots.assign(slots.size() * 2, -1);
        mask = slots.size() - 1;
        for (size_t id = 0; id < count(); ++id)
        {
            size_t at = Hash(&keys[id * width], width) & mask;
            while (slots[at] >= 0)
                at = (at + 1) & mask;
            slots[at] = static_cast<int32_t>(id);
        }
    }
};

// From this many triangle corners on, a shape's independent passes run on the worker pool.
constexpr size_t kParallelCorners = size_t(1) << 15;

bool Finite(const float* v, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        if (!std::isfinite(v[k]))
            return false;
    return true;
}

double TriangleArea(const float* a, const float* b, const float* c)
{
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1];
    const double y = u[2] * v[0] - u[0] * v[2];
    const double z = u[0] * v[1] - u[1] * v[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// The attribute tuple of vertex v of a set: normal, colour (colourSize), texture coordinate, as
// bound; missing values default as the 8.1 writer's do.
size_t RecordOf(const Shape& shape, const SetRef& set, size_t v, int colourSize, float* record)
{
    size_t at = 0;
    if (shape.normalBinding == 1)
        for (size_t c = 0; c < 3; ++c)
            record[at++] = 3 * v + 2 < set.normals.size() ? set.normals[3 * v + c] : 0.0f;
    if (shape.colourBinding == 1)
    {
        const size_t size = static_cast<size_t>(set.colourSize);
        for (int c = 0; c < colourSize; ++c)
        {
            const size_t i = size * v + static_cast<size_t>(c);
            record[at++] = c < set.colourSize && i < set.colours.size() ? set.colours[i] : 1.0f;
        }
    }
    if (shape.textureBinding == 1)
        for (size_t c = 0; c < 2; ++c)
            record[at++] = 2 * v + 1 < set.texCoords.size() ? set.texCoords[2 * v + c] : 0.0f;
    return at;
}

int ColourSizeOf(const Shape& shape)
{
    int colourSize = 3;
    for (size_t k = 0; k < SetCount(shape); ++k)
    {
        const SetRef set = RefOf(shape, k);
        if (!set.colours.empty())
            colourSize = std::max(colourSize, std::min(4, std::max(3, set.colourSize)));
    }
    return colourSize;
}

uint64_t BindingsOf(const Shape& shape, int colourSize)
{
    uint64_t bits = 0x02; // x, y, z
    if (shape.normalBinding == 1)
        bits |= bindings::kNormals;
    if (shape.colourBinding == 1)
        bits |= colourSize == 4 ? 0x20 : 0x10;
    if (shape.textureBinding == 1)
        bits |= 0x200; // channel 0, two components
    return bits;
}

// Splits records (normal, colour, texture coordinate tuples, as RecordOf lays them out) into
// the arrays.
void AddRecord(const Shape& shape, const float* src, int colourSize, VertexArrays& arrays)
{
    size_t at = 0;
    if (shape.normalBinding == 1)
    {
        arrays.normals.insert(arrays.normals.end(), src, src + 3);
        at += 3;
    }
    if (shape.colourBinding == 1)
    {
        arrays.colours.insert(arrays.colours.end(), src + at, src + at + colourSize);
        at += static_cast<size_t>(colourSize);
        arrays.colourSize = colourSize;
    }
    if (shape.textureBinding == 1)
    {
        arrays.texCoords[0].insert(arrays.texCoords[0].end(), src + at, src + at + 2);
        arrays.texSize[0] = 2;
    }
}

// Polylines and point runs: one primitive per polyline and per point (as the 8.1 writer has
// them), the vertices as records grouped by their shared coordinates.
bool WritePrimitiveElement(const Shape& shape, FormatGeneration generation,
                           const VertexQuantization& quantization, const std::string& where,
                           EncodedShapeLod& out, std::vector<std::string>& messages)
{
    const bool polyline = shape.kind == Shape::Kind::LineStripSet;
    const size_t least = polyline ? 2 : 1;
    const int colourSize = ColourSizeOf(shape);
    size_t vertices = 0;
    for (size_t k = 0; k < SetCount(shape); ++k)
        vertices += RefOf(shape, k).vertices.size() / 3;
    FloatKeyTable positions(3, vertices);
    FloatKeyTable records(12, vertices); // coordinate index, then the attribute tuple
    PrimitiveListLod lod;
    lod.kind = polyline ? PrimitiveListLod::Kind::Polyline : PrimitiveListLod::Kind::Point;
    float key[12] = {};
    size_t skipped = 0;
    for (size_t k = 0; k < SetCount(shape); ++k)
    {
        const SetRef set = RefOf(shape, k);
        const size_t n = set.vertices.size() / 3;
        if (n < least || !Finite(set.vertices.data(), 3 * n))
        {
            ++skipped;
            continue;
        }
        if (polyline)
            lod.primitives.push_back(static_cast<int32_t>(lod.vertexRecords.size()));
        for (size_t v = 0; v < n; ++v)
        {
            if (!polyline)
                lod.primitives.push_back(static_cast<int32_t>(lod.vertexRecords.size()));
            std::fill(key, key + 12, 0.0f);
            const int32_t c = positions.find(&set.vertices[3 * v]);
            std::memcpy(&key[0], &c, 4);
            RecordOf(shape, set, v, colourSize, key + 1);
            lod.vertexRecords.push_back(records.find(key));
        }
    }
    if (skipped > 0)
        messages.push_back(
            where + ": " + std::to_string(skipped) +
            (polyline ? " polyline(s) of fewer than two vertices" : " empty point run(s)") +
            " or with coordinates that are not finite; left out");
    if (lod.primitives.empty())
    {
        messages.push_back(where + ": nothing left to write; left out");
        return false;
    }
    lod.primitives.push_back(static_cast<int32_t>(lod.vertexRecords.size()));
    lod.faceGroups = {0, static_cast<int32_t>(lod.primitives.size() - 1)}; // one group of all

    // Records ordered by coordinate, so that each coordinate's records are one run.
    const size_t recordCount = records.count();
    std::vector<int32_t> coordinateOf(recordCount);
    for (size_t r = 0; r < recordCount; ++r)
        std::memcpy(&coordinateOf[r], &records.keys[12 * r], 4);
    std::vector<int32_t> byCoordinate(recordCount);
    for (size_t r = 0; r < recordCount; ++r)
        byCoordinate[r] = static_cast<int32_t>(r);
    std::stable_sort(
        byCoordinate.begin(), byCoordinate.end(),
        [&](int32_t a, int32_t b)
        { return coordinateOf[static_cast<size_t>(a)] < coordinateOf[static_cast<size_t>(b)]; });
    std::vector<int32_t> newIndex(recordCount);
    for (size_t k = 0; k < recordCount; ++k)
        newIndex[static_cast<size_t>(byCoordinate[k])] = static_cast<int32_t>(k);
    for (int32_t& r : lod.vertexRecords)
        r = newIndex[static_cast<size_t>(r)];
    lod.recordCount = static_cast<int32_t>(recordCount);
    lod.recordStarts.assign(positions.count() + 1, 0);
    for (int32_t c : coordinateOf)
        ++lod.recordStarts[static_cast<size_t>(c) + 1];
    for (size_t c = 0; c < positions.count(); ++c)
        lod.recordStarts[c + 1] += lod.recordStarts[c];
    lod.bindings = BindingsOf(shape, colourSize);
    lod.arrays.coordinates = positions.keys;
    for (int32_t r : byCoordinate)
        AddRecord(shape, &records.keys[12 * static_cast<size_t>(r) + 1], colourSize, lod.arrays);

    const VertexQuantization q{
        quantization.coordinateBits,
        shape.normalBinding == 1 ? quantization.normalBits : uint8_t(0),
        shape.colourBinding == 1 ? std::min<uint8_t>(quantization.colourBits, 8) : uint8_t(0),
        shape.textureBinding == 1 ? quantization.textureBits : uint8_t(0)};
    ByteWriter w;
    const Guid& type = polyline ? types::kPolylineSetShapeLOD : types::kPointSetShapeLOD;
    const size_t start = w.beginElement(type, 4);
    w.i32(0); // object ID
    std::string error;
    if (!WritePrimitiveListLod(w, generation, lod, q, error))
    {
        messages.push_back(where + ": " + error);
        return false;
    }
    w.endElement(start);
    out.nodeType = polyline ? types::kPolylineSetShapeNode : types::kPointSetShapeNode;
    out.elementType = type;
    out.normalBinding = shape.normalBinding == 1 ? 1 : 0;
    out.colourBinding = shape.colourBinding == 1 ? 1 : 0;
    out.textureBinding = shape.textureBinding == 1 ? 1 : 0;
    for (int c = 0; c < 3; ++c)
        coding::ComponentRange(positions.keys, 3, static_cast<size_t>(c), out.bboxMin[c],
                               out.bboxMax[c]);
    out.vertexCount = static_cast<int32_t>(lod.vertexRecords.size());
    out.primitiveCount = static_cast<int32_t>(lod.primitives.size() - 1);
    out.bindings = lod.bindings;
    out.nodeQuantization = {q.coordinateBits, q.normalBits, q.textureBits, q.colourBits};
    out.element = w.take();
    return true;
}

// The triangles of a shape as corners into its sets: strips in their alternating winding,
// polygons triangulated in their own plane.
struct Corner
{
    uint32_t set;
    uint32_t vertex;
};

// Whether a three-corner polygon is certainly one TriangulatePolygon keeps whole: its area
// (twice it, from the cross product in double) well above the triangulator's collinearity
// bound, 1e-6 * extent * (extent + magnitude). The margin of two covers the rounding by which
// the two computations differ; a triangle near the bound is left to the triangulator itself,
// so both writers keep and drop the same triangles.
bool PlainTriangleKept(const float* p)
{
    const double a[3] = {p[0], p[1], p[2]};
    const double u[3] = {p[3] - a[0], p[4] - a[1], p[5] - a[2]};
    const double v[3] = {p[6] - a[0], p[7] - a[1], p[8] - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1];
    const double y = u[2] * v[0] - u[0] * v[2];
    const double z = u[0] * v[1] - u[1] * v[0];
    const double twiceArea = std::sqrt(x * x + y * y + z * z);
    const double extent = std::sqrt(
        std::max(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    double magnitude = 0.0;
    for (int k = 0; k < 9; ++k)
        magnitude = std::max(magnitude, std::fabs(static_cast<double>(p[k])));
    return twiceArea > 2.0 * 1e-6 * extent * (extent + magnitude) && std::isfinite(twiceArea);
}

// The triangles of sets first .. last - 1, appended to corners; returns how many sets were
// left out.
size_t GatherRange(const Shape& shape, size_t first, size_t last, std::vector<Corner>& corners)
{
    PolygonTriangles pieces;
    size_t skipped = 0;
    size_t expected = 0;
    for (size_t k = first; k < last; ++k)
    {
        const size_t n = RefOf(shape, k).vertices.size() / 3;
        expected += n >= 3 ? 3 * (n - 2) : 0;
    }
    corners.reserve(corners.size() + expected);
    for (size_t s = first; s < last; ++s)
    {
        const SetRef set = RefOf(shape, s);
        const size_t n = set.vertices.size() / 3;
        if (!Finite(set.vertices.data(), 3 * n))
        {
            ++skipped;
            continue;
        }
        const uint32_t si = static_cast<uint32_t>(s);
        if (shape.kind == Shape::Kind::TriStripSet)
        {
            if (n < 3)
            {
                ++skipped;
                continue;
            }
            for (size_t i = 0; i + 2 < n; ++i)
            {
                const uint32_t a = static_cast<uint32_t>(i);
                // Every second triangle of a strip runs the other way round.
                const uint32_t b = static_cast<uint32_t>(i % 2 == 0 ? i + 1 : i + 2);
                const uint32_t c = static_cast<uint32_t>(i % 2 == 0 ? i + 2 : i + 1);
                corners.push_back({si, a});
                corners.push_back({si, b});
                corners.push_back({si, c});
            }
            continue;
        }
        if (n == 3 && PlainTriangleKept(set.vertices.data()))
        {
            // The triangulator would give the triangle as it stands.
            corners.push_back({si, 0});
            corners.push_back({si, 1});
            corners.push_back({si, 2});
            continue;
        }
        if (!TriangulatePolygon(set.vertices.data(), n, pieces))
        {
            ++skipped;
            continue;
        }
        // The 8.1 writer takes the triangulation's triangles too, so both versions hold the
        // same triangles.
        for (uint32_t v : pieces.triangles)
            corners.push_back({si, v});
    }
    return skipped;
}

// The corners of a shape's triangles in set order, in the pieces they were gathered in (a large
// shape's are not copied into one array).
struct TriangleCorners
{
    std::vector<std::vector<Corner>> pieces;
    size_t size = 0;

    // Calls visit(k, set, vertex) for corner k = 0, 1, ... in order, with set the corner's
    // set (looked up once per run of corners in one set).
    template <class Visit> void forEach(const Shape& shape, const Visit& visit) const
    {
        size_t k = 0;
        uint32_t last = std::numeric_limits<uint32_t>::max();
        SetRef set;
        for (const std::vector<Corner>& piece : pieces)
        {
            for (const Corner& c : piece)
            {
                if (c.set != last)
                {
                    set = RefOf(shape, c.set);
                    last = c.set;
                }
                visit(k++, set, static_cast<size_t>(c.vertex));
            }
        }
    }
};

// A shape of many sets is triangulated in this many pieces on the worker pool, kept in set
// order: the same corners whatever the number of threads.
constexpr size_t kGatherPieces = 64;
constexpr size_t kParallelSets = 8192;

void GatherTriangles(const Shape& shape, const std::string& where, TriangleCorners& corners,
                     std::vector<std::string>& messages)
{
    const size_t sets = SetCount(shape);
    size_t skipped = 0;
    if (sets < kParallelSets)
    {
        corners.pieces.resize(1);
        skipped = GatherRange(shape, 0, sets, corners.pieces[0]);
    }
    else
    {
        corners.pieces.resize(kGatherPieces);
        std::vector<size_t> left(kGatherPieces, 0);
        ParallelFor(kGatherPieces,
                    [&](size_t k)
                    {
                        left[k] = GatherRange(shape, sets * k / kGatherPieces,
                                              sets * (k + 1) / kGatherPieces, corners.pieces[k]);
                    });
        for (size_t k = 0; k < kGatherPieces; ++k)
            skipped += left[k];
    }
    corners.size = 0;
    for (const std::vector<Corner>& piece : corners.pieces)
        corners.size += piece.size();
    if (skipped > 0)
        messages.push_back(where + ": " + std::to_string(skipped) +
                           (shape.kind == Shape::Kind::TriStripSet
                                ? " strip(s) of fewer than three vertices or with coordinates "
                                  "that are not finite; left out"
                                : " polygon(s) without area or with coordinates that are not "
                                  "finite; left out"));
}

} // namespace

bool WriteShapeLodElement(const Shape& shape, FormatGeneration generation,
                          const VertexQuantization& quantization, const std::string& where,
                          EncodedShapeLod& out, std::vector<std::string>& messages)
{
    out = EncodedShapeLod();
    if (shape.kind == Shape::Kind::LineStripSet || shape.kind == Shape::Kind::PointSet)
        return WritePrimitiveElement(shape, generation, quantization, where, out, messages);
    TriangleCorners corners;
    GatherTriangles(shape, where, corners, messages);
    if (corners.size == 0)
    {
        messages.push_back(where + ": no triangle left to write; left out");
        return false;
    }
    const bool normals = shape.normalBinding == 1;
    const bool colours = shape.colourBinding == 1;
    const bool textures = shape.textureBinding == 1;
    int colourSize = 3;
    for (size_t k = 0; k < SetCount(shape); ++k)
    {
        const SetRef set = RefOf(shape, k);
        if (!set.colours.empty())
            colourSize = std::max(colourSize, std::min(4, std::max(3, set.colourSize)));
    }

    // Share equal positions as coordinates and equal attribute tuples as records.
    const size_t recordWidth =
        (normals ? 3 : 0) + (colours ? static_cast<size_t>(colourSize) : 0) + (textures ? 2 : 0);
    // A closed triangle mesh has about one vertex per six corners: tables sized for that stay
    // small enough to keep in cache, and grow when the mesh shares less.
    FloatKeyTable positions(3, corners.size / 6);
    FloatKeyTable records(std::max<size_t>(recordWidth, 1), corners.size / 6);
    DualMesh mesh;
    mesh.cornerCoordinates.resize(corners.size);
    mesh.cornerRecords.resize(corners.size);
    mesh.triangleGroups.assign(corners.size / 3, 0);
    // The two tables do not depend on each other: on a large shape they are built side by
    // side.
    const auto positionPass = [&]
    {
        corners.forEach(shape, [&](size_t k, const SetRef& set, size_t v)
                        { mesh.cornerCoordinates[k] = positions.find(&set.vertices[3 * v]); });
    };
    const auto recordPass = [&]
    {
        if (recordWidth == 0)
        {
            std::fill(mesh.cornerRecords.begin(), mesh.cornerRecords.end(), -1);
            return;
        }
        float record[9] = {};
        corners.forEach(shape,
                        [&](size_t k, const SetRef& set, size_t v)
                        {
                            size_t at = 0;
                            if (normals)
                                for (int c = 0; c < 3; ++c)
                                    record[at++] = 3 * v + 2 < set.normals.size()
                                                       ? set.normals[3 * v + c]
                                                       : 0.0f;
                            if (colours)
                            {
                                const size_t size = static_cast<size_t>(set.colourSize);
                                for (int c = 0; c < colourSize; ++c)
                                {
                                    const size_t i = size * v + static_cast<size_t>(c);
                                    record[at++] = c < set.colourSize && i < set.colours.size()
                                                       ? set.colours[i]
                                                       : 1.0f;
                                }
                            }
                            if (textures)
                                for (int c = 0; c < 2; ++c)
                                    record[at++] = 2 * v + 1 < set.texCoords.size()
                                                       ? set.texCoords[2 * v + c]
                                                       : 0.0f;
                            mesh.cornerRecords[k] = records.find(record);
                        });
    };
    if (corners.size >= kParallelCorners)
        ParallelFor(2, [&](size_t pass) { pass == 0 ? positionPass() : recordPass(); });
    else
    {
        positionPass();
        recordPass();
    }
    // The corners are numbered now; their list can go.
    std::vector<std::vector<Corner>>().swap(corners.pieces);
    double area = 0.0;
    for (size_t t = 0; t < corners.size; t += 3)
    {
        const float* p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = &positions.keys[3 * static_cast<size_t>(mesh.cornerCoordinates[t + c])];
        area += TriangleArea(p[0], p[1], p[2]);
    }
    mesh.faceCount = static_cast<int32_t>(positions.count());
    mesh.attributeCount = recordWidth == 0 ? 0 : static_cast<int32_t>(records.count());

    TopologyStreams streams;
    DualMeshOrder order;
    std::string error;
    if (!EncodeDualMesh(mesh, streams, order, error))
    {
        // Every reader decodes one component per triangle; it shares no vertex.
        messages.push_back(where + ": " + error + "; written one triangle per component");
        DualMeshEncodeOptions single;
        single.oneComponentPerTriangle = true;
        if (!EncodeDualMesh(mesh, streams, order, error, single))
        {
            messages.push_back(where + ": " + error);
            return false;
        }
    }

    // The arrays in the order the topology numbers coordinates and records.
    VertexArrays arrays;
    arrays.coordinates.resize(3 * order.coordinates.size());
    for (size_t i = 0; i < order.coordinates.size(); ++i)
        std::memcpy(&arrays.coordinates[3 * i],
                    &positions.keys[3 * static_cast<size_t>(order.coordinates[i])], 12);
    uint64_t bindingBits = 0x02; // x, y, z
    for (int32_t r : order.records)
    {
        const float* src = &records.keys[static_cast<size_t>(r) * records.width];
        size_t at = 0;
        if (normals)
        {
            arrays.normals.insert(arrays.normals.end(), src, src + 3);
            at += 3;
        }
        if (colours)
        {
            arrays.colours.insert(arrays.colours.end(), src + at, src + at + colourSize);
            at += static_cast<size_t>(colourSize);
        }
        if (textures)
            arrays.texCoords[0].insert(arrays.texCoords[0].end(), src + at, src + at + 2);
    }
    if (normals)
        bindingBits |= bindings::kNormals;
    if (colours)
    {
        bindingBits |= colourSize == 4 ? 0x20 : 0x10;
        arrays.colourSize = colourSize;
    }
    if (textures)
    {
        bindingBits |= 0x200; // channel 0, two components
        arrays.texSize[0] = 2;
    }
    const VertexQuantization q{quantization.coordinateBits,
                               normals ? quantization.normalBits : uint8_t(0),
                               colours ? std::min<uint8_t>(quantization.colourBits, 8) : uint8_t(0),
                               textures ? quantization.textureBits : uint8_t(0)};

    ByteWriter w;
    const size_t start = w.beginElement(types::kTriStripSetShapeLOD, 4);
    w.i32(0); // object ID
    if (!WriteTriStripSetLod(w, generation, streams, bindingBits, arrays, q, error))
    {
        messages.push_back(where + ": " + error);
        return false;
    }
    w.endElement(start);
    if (w.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
    {
        messages.push_back(where + ": shape too large for one JT segment");
        return false;
    }

    out.nodeType = types::kTriStripSetShapeNode;
    out.elementType = types::kTriStripSetShapeLOD;
    out.normalBinding = normals ? 1 : 0;
    out.colourBinding = colours ? 1 : 0;
    out.textureBinding = textures ? 1 : 0;
    for (int c = 0; c < 3; ++c)
    {
        float lo = 0, hi = 0;
        coding::ComponentRange(positions.keys, 3, static_cast<size_t>(c), lo, hi);
        out.bboxMin[c] = lo;
        out.bboxMax[c] = hi;
    }
    out.area = area;
    out.vertexCount = static_cast<int32_t>(order.coordinates.size());
    out.triangleCount = static_cast<int32_t>(corners.size / 3);
    out.primitiveCount = out.triangleCount;
    out.bindings = bindingBits;
    out.nodeQuantization = {q.coordinateBits, q.normalBits, q.textureBits, q.colourBits};
    out.element = w.take();
    return true;
}

} // namespace v9
} // namespace jt
