#include "platform/jtk/format/ShapeLodWriter.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jt
{
namespace
{

constexpr uint8_t kShapeLodBaseType = 4;

// What one set offers for the groups the shape binds per vertex; a missing or mis-sized array
// is filled in from the fallbacks.
struct SetSource
{
    const ShapeSet* set = nullptr;
    bool normals = false;
    bool colours = false;
    bool texCoords = false;
    float normal[3] = {0, 0, 1};
};

class RecordBuilder
{
public:
    RecordBuilder(const Shape& shape, const Rgba& fallbackColour)
        : normals_(shape.normalBinding == 1), colours_(shape.colourBinding == 1),
          texCoords_(shape.textureBinding == 1), fallback_(fallbackColour)
    {
    }

    int stride() const
    {
        return 3 + (normals_ ? 3 : 0) + (colours_ ? 3 : 0) + (texCoords_ ? 2 : 0);
    }

    SetSource source(const ShapeSet& set, size_t count) const
    {
        SetSource s;
        s.set = &set;
        s.normals = set.normals.size() == 3 * count;
        const size_t cs = set.colourSize == 4 ? 4 : 3;
        s.colours = set.colourSize >= 3 && set.colourSize <= 4 && set.colours.size() == cs * count;
        s.texCoords = set.texCoords.size() == 2 * count;
        if (normals_ && !s.normals)
            FaceNormal(set.vertices.data(), count, s.normal);
        return s;
    }

    void add(const SetSource& s, size_t i)
    {
        const ShapeSet& set = *s.set;
        if (texCoords_)
        {
            records_.push_back(s.texCoords ? set.texCoords[2 * i] : 0.0f);
            records_.push_back(s.texCoords ? set.texCoords[2 * i + 1] : 0.0f);
        }
        if (colours_)
        {
            // The lossless record keeps RGB only: alpha has no place in it.
            const size_t cs = set.colourSize == 4 ? 4 : 3;
            for (size_t k = 0; k < 3; ++k)
                records_.push_back(s.colours ? set.colours[cs * i + k] : fallback_[k]);
        }
        if (normals_)
        {
            for (size_t k = 0; k < 3; ++k)
                records_.push_back(s.normals ? set.normals[3 * i + k] : s.normal[k]);
        }
        for (size_t k = 0; k < 3; ++k)
        {
            const float c = set.vertices[3 * i + k];
            records_.push_back(c);
            bboxMin_[k] = std::min(bboxMin_[k], c);
            bboxMax_[k] = std::max(bboxMax_[k], c);
        }
        ++vertexCount_;
    }

    // Ends the primitive started at the previous boundary.
    void endPrimitive() { primitives_.push_back(vertexCount_); }

    uint64_t vertexCount() const { return vertexCount_; }
    const std::vector<float>& records() const { return records_; }
    const std::vector<uint64_t>& primitives() const { return primitives_; }
    void bbox(float* lo, float* hi) const
    {
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = vertexCount_ ? bboxMin_[k] : 0.0f;
            hi[k] = vertexCount_ ? bboxMax_[k] : 0.0f;
        }
    }
    // Room for about vertices records, so that large shapes grow their arrays once.
    void reserve(size_t vertices, size_t primitives)
    {
        records_.reserve(vertices * static_cast<size_t>(stride()));
        primitives_.reserve(primitives + 1);
    }
    bool normals() const { return normals_; }
    bool colours() const { return colours_; }
    bool texCoords() const { return texCoords_; }

    static void FaceNormal(const float* xyz, size_t count, float* normal)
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

private:
    bool normals_;
    bool colours_;
    bool texCoords_;
    Rgba fallback_;
    std::vector<float> records_;
    std::vector<uint64_t> primitives_{0};
    uint64_t vertexCount_ = 0;
    float bboxMin_[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::max()};
    float bboxMax_[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                         std::numeric_limits<float>::lowest()};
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

// Adds strip vertices in the given corner order and the strip's triangle area.
void AddStrip(RecordBuilder& records, const SetSource& source, const std::vector<uint32_t>& order,
              double& area, int64_t& triangles)
{
    const float* xyz = source.set->vertices.data();
    for (size_t j = 0; j + 2 < order.size(); ++j)
        area += TriangleArea(xyz + 3 * order[j], xyz + 3 * order[j + 1], xyz + 3 * order[j + 2]);
    for (uint32_t corner : order)
        records.add(source, corner);
    records.endPrimitive();
    triangles += static_cast<int64_t>(order.size()) - 2;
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

// Appends the Stride1 residuals of values as a null-codec Int32 packet: r[i] = v[i] for the four
// priming entries, then v[i] - (2 v[i-1] - v[i-2]), in 32-bit wrap-around arithmetic.
void WriteStride1NullPacket(ByteWriter& w, const std::vector<uint64_t>& values)
{
    w.u8(0); // null codec
    w.i32(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        const uint32_t v = static_cast<uint32_t>(values[i]);
        if (i < 4)
        {
            w.u32(v);
            continue;
        }
        const uint32_t p1 = static_cast<uint32_t>(values[i - 1]);
        const uint32_t p2 = static_cast<uint32_t>(values[i - 2]);
        w.u32(v - (p1 + (p1 - p2)));
    }
}

} // namespace

bool EncodeShapeLod(const Shape& shape, const Rgba& fallbackColour, const std::string& where,
                    EncodedShapeLod& out, std::vector<std::string>& messages)
{
    out = EncodedShapeLod{};
    RecordBuilder records(shape, fallbackColour);
    double area = 0.0;
    int64_t triangles = 0;
    PolygonTriangles pieces;
    std::vector<uint32_t> order;
    const std::string primitive = PrimitiveName(shape.kind);
    size_t inputVertices = 0;
    for (const ShapeSet& set : shape.sets)
        inputVertices += set.vertices.size() / 3;
    records.reserve(inputVertices,
                    shape.kind == Shape::Kind::PointSet ? inputVertices : shape.sets.size());

    for (size_t s = 0; s < shape.sets.size(); ++s)
    {
        const ShapeSet& set = shape.sets[s];
        const size_t count = set.vertices.size() / 3;
        const std::string which = primitive + " " + std::to_string(s) + " of " + where;
        if (set.vertices.size() % 3 != 0)
        {
            messages.push_back(which + ": vertex array is not a whole number of points; skipped");
            continue;
        }
        if (!std::all_of(set.vertices.begin(), set.vertices.end(),
                         [](float c) { return std::isfinite(c); }))
        {
            messages.push_back(which + " has a coordinate that is not a finite number; skipped");
            continue;
        }
        const SetSource source = records.source(set, count);
        switch (shape.kind)
        {
        case Shape::Kind::PolygonSet:
        {
            if (count < 3)
            {
                messages.push_back(which + " has fewer than three vertices; skipped");
                continue;
            }
            if (!TriangulatePolygon(set.vertices.data(), count, pieces))
            {
                messages.push_back(which + " has no area; skipped");
                continue;
            }
            if (pieces.convex)
            {
                // Zigzag through the corners: 0, 1, n-1, 2, n-2, ... keeps the winding.
                order.clear();
                size_t lo = 1;
                size_t hi = count - 1;
                order.push_back(0);
                for (bool low = true; lo <= hi; low = !low)
                    order.push_back(static_cast<uint32_t>(low ? lo++ : hi--));
                AddStrip(records, source, order, area, triangles);
                continue;
            }
            for (size_t t = 0; t + 2 < pieces.triangles.size(); t += 3)
            {
                order.assign(pieces.triangles.begin() + static_cast<std::ptrdiff_t>(t),
                             pieces.triangles.begin() + static_cast<std::ptrdiff_t>(t + 3));
                AddStrip(records, source, order, area, triangles);
            }
            break;
        }
        case Shape::Kind::TriStripSet:
        {
            if (count < 3)
            {
                messages.push_back(which + " has fewer than three vertices; skipped");
                continue;
            }
            order.resize(count);
            for (size_t i = 0; i < count; ++i)
                order[i] = static_cast<uint32_t>(i);
            AddStrip(records, source, order, area, triangles);
            break;
        }
        case Shape::Kind::LineStripSet:
        {
            if (count < 2)
            {
                messages.push_back(which + " has fewer than two vertices; skipped");
                continue;
            }
            for (size_t i = 0; i < count; ++i)
                records.add(source, i);
            records.endPrimitive();
            break;
        }
        case Shape::Kind::PointSet:
        {
            if (count == 0)
            {
                messages.push_back(which + " has no points; skipped");
                continue;
            }
            // One primitive per point, as the format defines point sets.
            for (size_t i = 0; i < count; ++i)
            {
                records.add(source, i);
                records.endPrimitive();
            }
            break;
        }
        }
    }

    if (records.vertexCount() == 0)
    {
        messages.push_back(where + " has no vertices left to write; the shape is left out");
        return false;
    }
    const uint64_t dataBytes = static_cast<uint64_t>(records.records().size()) * 4;
    if (dataBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        records.primitives().size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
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
    records.bbox(out.bboxMin, out.bboxMax);
    out.area = area;
    out.vertexCount = static_cast<int32_t>(records.vertexCount());
    out.triangleCount = static_cast<int32_t>(std::min<int64_t>(triangles, INT32_MAX));
    out.primitiveCount = static_cast<int32_t>(records.primitives().size() - 1);

    ByteWriter w;
    w.reserve(static_cast<size_t>(dataBytes) + 4 * records.primitives().size() + 64);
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
    WriteStride1NullPacket(w, records.primitives());
    w.i32(static_cast<int32_t>(dataBytes));
    w.i32(-static_cast<int32_t>(dataBytes)); // negative: stored raw, not deflated
    w.f32Array(records.records().data(), records.records().size());
    w.endElement(start);
    out.element = w.take();
    return true;
}

} // namespace jt
