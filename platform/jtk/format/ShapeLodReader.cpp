#include "platform/jtk/format/ShapeLodReader.h"

#include "platform/jtk/format/ElementNames.h"
#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/VertexDataReader.h"
#include "platform/jtk/format/codec/Int32Cdp.h"
#include "platform/jtk/format/v9/ShapeLodElement.h"

namespace jt
{

namespace
{

bool charge(FieldReader& in, ReadBudget& budget, uint64_t count, size_t itemSize)
{
    if (budget.charge(count, itemSize))
        return true;
    return in.fail("vertex data exceed the memory limit of the read");
}

Shape::Kind shapeKindOf(const Guid& type)
{
    if (type == types::kPolylineSetShapeLOD)
        return Shape::Kind::LineStripSet;
    if (type == types::kPointSetShapeLOD)
        return Shape::Kind::PointSet;
    if (type == types::kPolygonSetShapeLOD)
        return Shape::Kind::PolygonSet;
    return Shape::Kind::TriStripSet;
}

bool readVertexShapeLod(FieldReader& in, const Guid& type, ReadBudget& budget, ShapeLod& out)
{
    in.i16("vertex shape LOD version");
    in.i32("binding attributes");
    in.skip(4, "quantization parameters");
    in.i16("element version");
    in.i16("compressed rep version");
    VertexBindings b;
    b.normal = in.u8("normal binding");
    b.texture = in.u8("texture coordinate binding");
    b.colour = in.u8("colour binding");
    uint8_t bitsPerVertex = in.u8("bits per vertex");
    in.skip(3, "quantization parameters");
    if (!in.ok())
        return false;
    std::vector<int32_t> primitives;
    if (!ReadInt32Cdp(in, Int32Predictor::Stride1, budget, primitives, "primitive list indices"))
        return false;
    if (b.normal > 1 || b.texture > 1 || b.colour > 1)
    {
        // Per-facet and per-primitive data have no defined place in the vertex records.
        out.note = "per-facet or per-primitive bindings (" + std::to_string(b.normal) + ", " +
                   std::to_string(b.texture) + ", " + std::to_string(b.colour) +
                   ") are not supported";
        return true;
    }
    VertexRecords src;
    if (!(bitsPerVertex == 0 ? ReadLosslessVertices(in, b, budget, src)
                             : ReadLossyVertices(in, b, budget, src)))
        return false;

    Shape& shape = out.shape;
    shape.kind = shapeKindOf(type);
    shape.normalBinding = b.normal;
    shape.textureBinding = b.texture;
    shape.colourBinding = b.colour;
    // Points may come without a primitive list: every vertex is then a point.
    if (primitives.empty() && shape.kind == Shape::Kind::PointSet && src.count > 0)
        primitives = {0, static_cast<int32_t>(std::min<uint64_t>(src.count, INT32_MAX))};
    for (size_t k = 0; k < primitives.size(); ++k)
    {
        int32_t prev = k == 0 ? 0 : primitives[k - 1];
        if (primitives[k] < prev || uint64_t(primitives[k]) > src.count)
            return in.fail("primitive list entry " + std::to_string(k) + " (" +
                           std::to_string(primitives[k]) + ") is out of order or beyond the " +
                           std::to_string(src.count) + " vertices");
    }
    size_t floatsPerVertex =
        3 + (b.normal ? 3 : 0) + (b.texture ? 2 : 0) + (b.colour ? size_t(src.colourSize) : 0);
    uint64_t used = primitives.empty() ? 0 : uint64_t(primitives.back() - primitives.front());
    if (!charge(in, budget, used, floatsPerVertex * 4) ||
        !charge(in, budget, primitives.size(), sizeof(ShapeSet)))
        return false;
    out.vertices = src.count;
    out.quantised = bitsPerVertex != 0;
    if (shape.kind == Shape::Kind::TriStripSet || shape.kind == Shape::Kind::PolygonSet)
        out.strips = primitives.empty() ? 0 : primitives.size() - 1;
    // Every array's final size is known up front: a mesh of small strips would otherwise spend
    // most of its time growing millions of small arrays step by step.
    if (primitives.size() > 1)
        shape.sets.reserve(shape.sets.size() + primitives.size() - 1);
    for (size_t k = 0; k + 1 < primitives.size(); ++k)
    {
        size_t begin = static_cast<size_t>(primitives[k]);
        size_t end = static_cast<size_t>(primitives[k + 1]);
        ShapeSet set;
        set.colourSize = src.colourSize;
        const size_t n = end - begin;
        set.vertices.reserve(3 * n);
        if (b.normal)
            set.normals.reserve(3 * n);
        if (b.colour)
            set.colours.reserve(static_cast<size_t>(src.colourSize) * n);
        if (b.texture)
            set.texCoords.reserve(2 * n);
        for (size_t v = begin; v < end; ++v)
            src.append(v, b, set);
        if (shape.kind == Shape::Kind::TriStripSet || shape.kind == Shape::Kind::PolygonSet)
            out.triangles += n >= 3 ? n - 2 : 0;
        else if (shape.kind == Shape::Kind::LineStripSet)
            ++out.polylines;
        else
            out.points += n;
        shape.sets.push_back(std::move(set));
    }
    out.hasGeometry = true;
    return true;
}

// The counts of a decoded 9.x / 10.x shape, charged to the read's budget.
bool countShape(FieldReader& in, ReadBudget& budget, ShapeLod& out)
{
    uint64_t floats = 0;
    for (const ShapeSet& set : out.shape.sets)
    {
        uint64_t n = set.vertices.size() / 3;
        floats +=
            set.vertices.size() + set.normals.size() + set.colours.size() + set.texCoords.size();
        out.vertices += n;
        if (out.shape.kind == Shape::Kind::TriStripSet || out.shape.kind == Shape::Kind::PolygonSet)
            out.triangles += n >= 3 ? n - 2 : 0;
        else if (out.shape.kind == Shape::Kind::LineStripSet)
            ++out.polylines;
        else if (out.shape.kind == Shape::Kind::PointSet)
            out.points += n;
    }
    return charge(in, budget, floats, sizeof(float)) &&
           charge(in, budget, out.shape.sets.size(), sizeof(ShapeSet));
}

bool readNewerShapeLod(FieldReader& body, const Guid& type, const SegmentData& segment,
                       const JtHeader& header, ReadBudget& budget, ShapeLod& out)
{
    // The decoders take a reader cut at the element's end; offsets stay those of the segment.
    ByteReader payload(body.data(), body.size(), body.littleEndian());
    payload.seek(body.offset());
    v9::FormatGeneration generation = header.generation() == JtGeneration::V10
                                          ? v9::FormatGeneration::V10
                                          : v9::FormatGeneration::V9;
    // The decoded values and the arrays built from them stay within what the read has left
    // (a value costs four bytes, held about four times over while a mesh is decoded).
    const uint64_t maxValues = (budget.limit() - budget.used()) / 16;
    std::string why, leftOut;
    if (!v9::ReadShapeLodElement(type, payload, generation, out.shape, why, maxValues, &leftOut))
    {
        out.shape = Shape{};
        out.note = out.elementName + " in the " + segment.describe() + " not read: " + why;
        return true;
    }
    if (!countShape(body, budget, out))
        return false;
    out.hasGeometry = true;
    if (!leftOut.empty())
        out.note = out.elementName + " in the " + segment.describe() + ": " + leftOut;
    return true;
}

} // namespace

bool ReadShapeLod(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
                  ShapeLod& out, std::string& error)
{
    out = ShapeLod{};
    bool newer = header.generation() != JtGeneration::V8;
    const size_t elementHeader = newer ? 21 : 17;
    FieldReader in(segment.data, segment.size, header.littleEndian, segment.describe(),
                   segment.fileOffset);
    size_t start = in.offset();
    int32_t length = in.i32("element length");
    Guid type = in.guid("object type ID");
    if (!in.ok())
    {
        error = in.error();
        return false;
    }
    out.elementName = ElementName(type);
    if (length < static_cast<int32_t>(elementHeader) ||
        static_cast<size_t>(length) > in.remaining() + 16)
    {
        in.failAt(start, out.elementName + ": element length " + std::to_string(length) +
                             " does not fit the segment");
        error = in.error();
        return false;
    }
    in.u8("object base type");
    if (newer)
        in.i32("object ID");
    FieldReader body = in.slice(static_cast<size_t>(length) - elementHeader,
                                segment.describe() + ", " + out.elementName);
    bool vertexBased = type == types::kTriStripSetShapeLOD || type == types::kPolylineSetShapeLOD ||
                       type == types::kPointSetShapeLOD || type == types::kPolygonSetShapeLOD;
    if (!vertexBased)
    {
        out.note = out.elementName + " carries no geometry the scene can hold";
        return true;
    }
    if (newer)
    {
        if (readNewerShapeLod(body, type, segment, header, budget, out))
            return true;
        error = body.error();
        out.shape = Shape{};
        out.hasGeometry = false;
        return false;
    }
    if (!readVertexShapeLod(body, type, budget, out))
    {
        error = body.error();
        out.shape = Shape{};
        out.hasGeometry = false;
        return false;
    }
    return true;
}

} // namespace jt
