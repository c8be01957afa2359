#include "platform/jtk/format/ShapeLodWriter.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/Triangulator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace jt
{
namespace
{

constexpr uint8_t kShapeLodBaseType = 4;

// The element's fixed part before the primitive list: the element header (length, object type,
// base type), the vertex shape LOD data, the element version and the compressed rep data's
// version, bindings and quantization.
constexpr size_t kElementHeaderSize = 4 + 16 + 1 + (2 + 4 + 4) + 2 + (2 + 3 + 4);
// Room kept after the element for the end-of-elements marker that closes its segment, so that
// the segment can take over the element's buffer without growing it.
constexpr size_t kTrailingRoom = 20;

// How pass one found a set to go out in pass two.
enum class Plan : uint8_t
{
    Skipped,
    Zigzag,    // a convex polygon: one strip through its corners in zigzag order
    Triangles, // a concave polygon: one strip per triangle of its triangulation
    InOrder,   // a strip or polyline: every vertex in order, one primitive
    Points     // a point run: every vertex in order, one primitive each
};

// Little-endian, whatever the host's byte order.
void PutU32(uint8_t*& out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
    out += 4;
}

void PutF32(uint8_t*& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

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

// Writes vertex records straight into the element: [u v] [r g b] [nx ny nz] x y z, the
// bracketed groups only when bound per vertex; a set without a fitting array of a bound group
// takes the fallback (the face normal, the fallback colour, zero texture coordinates).
class RecordWriter
{
public:
    RecordWriter(const Shape& shape, const Rgba& fallbackColour)
        : normals_(shape.normalBinding == 1), colours_(shape.colourBinding == 1),
          texCoords_(shape.textureBinding == 1), fallback_(fallbackColour)
    {
    }

    int stride() const
    {
        return 3 + (normals_ ? 3 : 0) + (colours_ ? 3 : 0) + (texCoords_ ? 2 : 0);
    }
    bool normals() const { return normals_; }
    bool colours() const { return colours_; }
    bool texCoords() const { return texCoords_; }

    void start(uint8_t* out) { out_ = out; }

    void use(const ShapeSet& set, size_t count)
    {
        set_ = &set;
        vertices_ = set.vertices.data();
        const bool hasNormals = set.normals.size() == 3 * count;
        colourSize_ = set.colourSize == 4 ? 4 : 3;
        const bool hasColours =
            set.colourSize >= 3 && set.colourSize <= 4 && set.colours.size() == colourSize_ * count;
        const bool hasTexCoords = set.texCoords.size() == 2 * count;
        faceNormal_[0] = 0;
        faceNormal_[1] = 0;
        faceNormal_[2] = 1;
        if (normals_ && !hasNormals)
            FaceNormal(set.vertices.data(), count, faceNormal_);
        // Each group reads from the set's array, or from its one fallback value for every
        // vertex (step 0).
        normalSource_ = hasNormals ? set.normals.data() : faceNormal_;
        normalStep_ = hasNormals ? 3 : 0;
        colourSource_ = hasColours ? set.colours.data() : fallback_.data();
        colourStep_ = hasColours ? colourSize_ : 0;
        texSource_ = hasTexCoords ? set.texCoords.data() : kNoTexCoord;
        texStep_ = hasTexCoords ? 2 : 0;
    }

    void add(size_t i)
    {
        uint8_t* out = out_;
        if (texCoords_)
        {
            const float* t = texSource_ + texStep_ * i;
            PutF32(out, t[0]);
            PutF32(out, t[1]);
        }
        if (colours_)
        {
            // The lossless record keeps RGB only: alpha has no place in it.
            const float* c = colourSource_ + colourStep_ * i;
            PutF32(out, c[0]);
            PutF32(out, c[1]);
            PutF32(out, c[2]);
        }
        if (normals_)
        {
            const float* n = normalSource_ + normalStep_ * i;
            PutF32(out, n[0]);
            PutF32(out, n[1]);
            PutF32(out, n[2]);
        }
        const float* v = vertices_ + 3 * i;
        for (size_t k = 0; k < 3; ++k)
        {
            PutF32(out, v[k]);
            bboxMin_[k] = std::min(bboxMin_[k], v[k]);
            bboxMax_[k] = std::max(bboxMax_[k], v[k]);
        }
        out_ = out;
        ++vertexCount_;
    }

    uint64_t vertexCount() const { return vertexCount_; }
    const ShapeSet& set() const { return *set_; }
    void bbox(float* lo, float* hi) const
    {
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = vertexCount_ ? bboxMin_[k] : 0.0f;
            hi[k] = vertexCount_ ? bboxMax_[k] : 0.0f;
        }
    }

private:
    bool normals_;
    bool colours_;
    bool texCoords_;
    Rgba fallback_;
    uint8_t* out_ = nullptr;
    static constexpr float kNoTexCoord[2] = {0.0f, 0.0f};
    const ShapeSet* set_ = nullptr;
    const float* vertices_ = nullptr;
    const float* normalSource_ = nullptr;
    const float* colourSource_ = nullptr;
    const float* texSource_ = nullptr;
    size_t normalStep_ = 0;
    size_t colourStep_ = 0;
    size_t texStep_ = 0;
    size_t colourSize_ = 3;
    float faceNormal_[3] = {0, 0, 1};
    uint64_t vertexCount_ = 0;
    float bboxMin_[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::max()};
    float bboxMax_[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                         std::numeric_limits<float>::lowest()};
};

// The primitive list as the Stride1 residuals of a null-codec Int32 packet, entry by entry:
// r[i] = v[i] for the four priming entries, then v[i] - (2 v[i-1] - v[i-2]), in 32-bit
// wrap-around arithmetic.
class Stride1Writer
{
public:
    explicit Stride1Writer(uint8_t* out) : out_(out) {}
    void add(uint64_t value)
    {
        const uint32_t v = static_cast<uint32_t>(value);
        PutU32(out_, count_ < 4 ? v : v - (p1_ + (p1_ - p2_)));
        p2_ = p1_;
        p1_ = v;
        ++count_;
    }

private:
    uint8_t* out_;
    uint32_t p1_ = 0;
    uint32_t p2_ = 0;
    size_t count_ = 0;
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

// Adds the strip through the corners order[0..n) of the current set, and its triangle area.
void AddStrip(RecordWriter& records, Stride1Writer& primitives, const uint32_t* order, size_t n,
              double& area)
{
    const float* xyz = records.set().vertices.data();
    for (size_t j = 0; j + 2 < n; ++j)
        area += TriangleArea(xyz + 3 * order[j], xyz + 3 * order[j + 1], xyz + 3 * order[j + 2]);
    for (size_t j = 0; j < n; ++j)
        records.add(order[j]);
    primitives.add(records.vertexCount());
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

} // namespace

bool EncodeShapeLod(const Shape& shape, const Rgba& fallbackColour, const std::string& where,
                    EncodedShapeLod& out, std::vector<std::string>& messages)
{
    out = EncodedShapeLod{};
    RecordWriter records(shape, fallbackColour);
    const std::string primitive = PrimitiveName(shape.kind);

    // Pass one decides what becomes of each set and counts what the element will hold, so that
    // pass two can write the vertex records straight into an element of the exact size: a large
    // mesh then never has its records twice in memory.
    std::vector<Plan> plans(shape.sets.size(), Plan::Skipped);
    std::vector<uint32_t> concave;    // the triangles of the concave polygons, in set order
    std::vector<size_t> concaveSizes; // how many corners of concave each of them has
    PolygonTriangles pieces;
    uint64_t vertexCount = 0;
    uint64_t primitiveCount = 0;
    int64_t triangles = 0;
    for (size_t s = 0; s < shape.sets.size(); ++s)
    {
        const ShapeSet& set = shape.sets[s];
        const size_t count = set.vertices.size() / 3;
        // Named only when there is something to say: most sets go through silently.
        const auto which = [&] { return primitive + " " + std::to_string(s) + " of " + where; };
        if (set.vertices.size() % 3 != 0)
        {
            messages.push_back(which() + ": vertex array is not a whole number of points; skipped");
            continue;
        }
        if (!std::all_of(set.vertices.begin(), set.vertices.end(),
                         [](float c) { return std::isfinite(c); }))
        {
            messages.push_back(which() + " has a coordinate that is not a finite number; skipped");
            continue;
        }
        switch (shape.kind)
        {
        case Shape::Kind::PolygonSet:
            if (count < 3)
            {
                messages.push_back(which() + " has fewer than three vertices; skipped");
                continue;
            }
            if (!TriangulatePolygon(set.vertices.data(), count, pieces))
            {
                messages.push_back(which() + " has no area; skipped");
                continue;
            }
            if (pieces.convex)
            {
                plans[s] = Plan::Zigzag;
                vertexCount += count;
                primitiveCount += 1;
                triangles += static_cast<int64_t>(count) - 2;
                continue;
            }
            plans[s] = Plan::Triangles;
            {
                const size_t whole = pieces.triangles.size() / 3 * 3;
                concave.insert(concave.end(), pieces.triangles.begin(),
                               pieces.triangles.begin() + static_cast<std::ptrdiff_t>(whole));
                concaveSizes.push_back(whole);
                vertexCount += whole;
                primitiveCount += whole / 3;
                triangles += static_cast<int64_t>(whole / 3);
            }
            break;
        case Shape::Kind::TriStripSet:
            if (count < 3)
            {
                messages.push_back(which() + " has fewer than three vertices; skipped");
                continue;
            }
            plans[s] = Plan::InOrder;
            vertexCount += count;
            primitiveCount += 1;
            triangles += static_cast<int64_t>(count) - 2;
            break;
        case Shape::Kind::LineStripSet:
            if (count < 2)
            {
                messages.push_back(which() + " has fewer than two vertices; skipped");
                continue;
            }
            plans[s] = Plan::InOrder;
            vertexCount += count;
            primitiveCount += 1;
            break;
        case Shape::Kind::PointSet:
            if (count == 0)
            {
                messages.push_back(which() + " has no points; skipped");
                continue;
            }
            // One primitive per point, as the format defines point sets.
            plans[s] = Plan::Points;
            vertexCount += count;
            primitiveCount += count;
            break;
        }
    }

    if (vertexCount == 0)
    {
        messages.push_back(where + " has no vertices left to write; the shape is left out");
        return false;
    }
    // The primitive list starts with a 0 before the end of each primitive.
    const uint64_t listEntries = primitiveCount + 1;
    const uint64_t dataBytes = vertexCount * static_cast<uint64_t>(records.stride()) * 4;
    if (dataBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        listEntries > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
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
    out.normalBinding = records.normals() ? 1 : 0;
    out.colourBinding = records.colours() ? 1 : 0;
    out.textureBinding = records.texCoords() ? 1 : 0;

    const size_t listBytes = 1 + 4 + 4 * static_cast<size_t>(listEntries);
    const size_t elementSize = kElementHeaderSize + listBytes + 8 + static_cast<size_t>(dataBytes);
    ByteWriter w;
    w.reserve(elementSize + kTrailingRoom);
    const size_t start = w.beginElement(out.elementType, kShapeLodBaseType);
    const uint32_t bindings = static_cast<uint32_t>(out.normalBinding) |
                              (static_cast<uint32_t>(out.textureBinding) << 8) |
                              (static_cast<uint32_t>(out.colourBinding) << 16);
    w.i16(1); // Vertex Shape LOD Data version
    w.u32(bindings);
    for (int i = 0; i < 4; ++i)
        w.u8(0); // lossless: no quantization
    w.i16(1);    // element version
    w.i16(1);    // compressed rep data version
    w.u8(static_cast<uint8_t>(out.normalBinding));
    w.u8(static_cast<uint8_t>(out.textureBinding));
    w.u8(static_cast<uint8_t>(out.colourBinding));
    for (int i = 0; i < 4; ++i)
        w.u8(0);
    assert(w.size() == kElementHeaderSize);
    w.u8(0); // null codec
    w.i32(static_cast<int32_t>(listEntries));
    Stride1Writer list(w.extend(4 * static_cast<size_t>(listEntries)));
    w.i32(static_cast<int32_t>(dataBytes));
    w.i32(-static_cast<int32_t>(dataBytes)); // negative: stored raw, not deflated
    uint8_t* data = w.extend(static_cast<size_t>(dataBytes));
    assert(w.size() == elementSize);

    // Pass two: the records and the primitive list, in set order.
    records.start(data);
    list.add(0);
    double area = 0.0;
    size_t nextConcave = 0;
    size_t nextConcaveSet = 0;
    std::vector<uint32_t> order;
    for (size_t s = 0; s < shape.sets.size(); ++s)
    {
        const Plan plan = plans[s];
        if (plan == Plan::Skipped)
            continue;
        const ShapeSet& set = shape.sets[s];
        const size_t count = set.vertices.size() / 3;
        records.use(set, count);
        switch (plan)
        {
        case Plan::Skipped:
            break;
        case Plan::Zigzag:
        {
            // Zigzag through the corners: 0, 1, n-1, 2, n-2, ... keeps the winding.
            order.clear();
            size_t lo = 1;
            size_t hi = count - 1;
            order.push_back(0);
            for (bool low = true; lo <= hi; low = !low)
                order.push_back(static_cast<uint32_t>(low ? lo++ : hi--));
            AddStrip(records, list, order.data(), order.size(), area);
            break;
        }
        case Plan::Triangles:
        {
            const size_t whole = concaveSizes[nextConcaveSet++];
            assert(nextConcave + whole <= concave.size());
            for (size_t t = 0; t < whole; t += 3)
                AddStrip(records, list, concave.data() + nextConcave + t, 3, area);
            nextConcave += whole;
            break;
        }
        case Plan::InOrder:
            if (shape.kind == Shape::Kind::TriStripSet)
            {
                order.resize(count);
                for (size_t i = 0; i < count; ++i)
                    order[i] = static_cast<uint32_t>(i);
                AddStrip(records, list, order.data(), count, area);
                break;
            }
            for (size_t i = 0; i < count; ++i)
                records.add(i);
            list.add(records.vertexCount());
            break;
        case Plan::Points:
            for (size_t i = 0; i < count; ++i)
            {
                records.add(i);
                list.add(records.vertexCount());
            }
            break;
        }
    }
    assert(records.vertexCount() == vertexCount);

    records.bbox(out.bboxMin, out.bboxMax);
    out.area = area;
    out.vertexCount = static_cast<int32_t>(vertexCount);
    out.triangleCount = static_cast<int32_t>(std::min<int64_t>(triangles, INT32_MAX));
    out.primitiveCount = static_cast<int32_t>(primitiveCount);
    w.endElement(start);
    out.element = w.take();
    return true;
}

} // namespace jt
