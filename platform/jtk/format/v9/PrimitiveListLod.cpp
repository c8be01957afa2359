#include "platform/jtk/format/v9/PrimitiveListLod.h"

#include <algorithm>

namespace jt
{
namespace v9
{
namespace
{

bool Fail(std::string& error, size_t offset, const std::string& what)
{
    error = "primitive list LOD at offset " + std::to_string(offset) + ": " + what;
    return false;
}

bool ReadList(ByteReader& in, int32_t declared, std::vector<int32_t>& out, const char* what,
              std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    if (!ReadVecI32(in, Predictor::Null, out, error, budget))
        return false;
    if (out.size() != static_cast<size_t>(std::max(declared, 0)))
        return Fail(error, start, std::string(what) + " list holds a different count");
    return true;
}

// The spans of the primitives over the vertex list. Producers write start offsets, normally
// closed by the vertex count; a list without that closing entry runs its last primitive to the
// end.
bool PrimitiveSpans(const PrimitiveListLod& lod, std::vector<std::pair<size_t, size_t>>& spans,
                    std::string& error)
{
    spans.clear();
    const std::vector<int32_t>& p = lod.primitives;
    const size_t vertices = lod.vertexRecords.size();
    if (p.empty())
    {
        if (vertices > 0)
            spans.emplace_back(0, vertices);
        return true;
    }
    for (size_t k = 0; k < p.size(); ++k)
    {
        if (p[k] < 0 || static_cast<size_t>(p[k]) > vertices || (k > 0 && p[k] < p[k - 1]))
        {
            error = "primitive list entry " + std::to_string(k) + " out of order or range";
            return false;
        }
    }
    const bool closed = static_cast<size_t>(p.back()) == vertices;
    const size_t count = closed ? p.size() - 1 : p.size();
    for (size_t k = 0; k < count; ++k)
    {
        const size_t end = k + 1 < p.size() ? static_cast<size_t>(p[k + 1]) : vertices;
        spans.emplace_back(static_cast<size_t>(p[k]), end);
    }
    return true;
}

} // namespace

int32_t PrimitiveListLod::coordinateOf(int32_t record) const
{
    if (record < 0 || record >= recordCount || recordStarts.size() < 2)
        return -1;
    const auto it = std::upper_bound(recordStarts.begin(), recordStarts.end(), record);
    return static_cast<int32_t>(it - recordStarts.begin() - 1);
}

bool ReadPrimitiveListLod(ByteReader& in, PrimitiveListLod::Kind kind, PrimitiveListLod& lod,
                          std::string& error, DecodeBudget& budget)
{
    lod = PrimitiveListLod();
    lod.kind = kind;
    const bool polyline = kind == PrimitiveListLod::Kind::Polyline;
    const size_t start = in.offset();
    int16_t baseVersion = 0, vertexVersion = 0, topoVersion = 0, compressedVersion = 0;
    uint64_t lodBindings = 0;
    int32_t recordsObjectId = 0;
    if (!in.readI16(baseVersion) || !in.readI16(vertexVersion) || !in.readU64(lodBindings) ||
        !in.readI16(topoVersion) || !in.readI32(recordsObjectId) || !in.readI16(compressedVersion))
        return Fail(error, start, "truncated element header fields");

    int32_t groupCount = 0, primitiveCount = 0, vertexCount = 0;
    if ((polyline && !in.readI32(groupCount)) || !in.readI32(primitiveCount) ||
        !in.readI32(vertexCount))
        return Fail(error, in.offset(), "truncated list counts");
    if ((polyline && !ReadList(in, groupCount, lod.faceGroups, "face group", error, budget)) ||
        !ReadList(in, primitiveCount, lod.primitives, "primitive", error, budget) ||
        !ReadList(in, vertexCount, lod.vertexRecords, "vertex", error, budget))
        return false;

    const size_t recordsAt = in.offset();
    uint32_t listHash = 0;
    uint8_t quantization[4];
    if (!in.readU32(listHash) || !in.readU64(lod.bindings) || !in.readBytes(quantization, 4) ||
        !in.readI32(lod.recordCount))
        return Fail(error, recordsAt, "truncated vertex records");
    if (lod.recordCount < 0)
        return Fail(error, recordsAt, "negative vertex record count");
    if (lod.recordCount > 0)
    {
        int32_t uniqueCount = 0;
        std::vector<int32_t> lengths;
        uint32_t mapHash = 0;
        if (!in.readI32(uniqueCount))
            return Fail(error, recordsAt, "truncated vertex records");
        if (!ReadList(in, uniqueCount, lengths, "coordinate length", error, budget))
            return false;
        if (!in.readU32(mapHash))
            return Fail(error, in.offset(), "truncated coordinate map hash");
        lod.recordStarts.reserve(lengths.size() + 1);
        int64_t sum = 0;
        lod.recordStarts.push_back(0);
        for (int32_t length : lengths)
        {
            if (length < 0)
                return Fail(error, recordsAt, "negative coordinate run length");
            sum += length;
            lod.recordStarts.push_back(sum);
        }
        if (sum != lod.recordCount)
            return Fail(error, recordsAt, "coordinate runs do not cover the vertex records");
        if ((lod.bindings & bindings::kCoordinates) == 0)
            return Fail(error, recordsAt, "vertex records without coordinates");
        if (!ReadVertexArrays(in, lod.bindings, lod.arrays, error, budget))
            return false;
        if (lod.arrays.coordinateCount() != lengths.size())
            return Fail(error, recordsAt, "coordinate count differs from the unique count");
        const size_t records = static_cast<size_t>(lod.recordCount);
        if ((lod.bindings & bindings::kNormals) != 0 && lod.arrays.normalCount() != records)
            return Fail(error, recordsAt, "normal count differs from the record count");
    }

    const size_t tailAt = in.offset();
    if (in.remaining() != 2 && in.remaining() < 12)
        return Fail(error, tailAt,
                    std::to_string(in.remaining()) +
                        " bytes after the vertex lists fit neither layout");
    if (in.remaining() >= 12)
    {
        int16_t tailVersion = 0;
        uint64_t tailBindings = 0;
        in.readI16(tailVersion);
        in.readU64(tailBindings);
        if ((tailBindings & bindings::kAuxiliaryFields) != 0)
            return Fail(error, tailAt, "auxiliary vertex fields are not supported");
    }
    int16_t elementVersion = 0;
    if (!in.readI16(elementVersion))
        return Fail(error, tailAt, "truncated element version");
    return true;
}

bool ReadPrimitiveListLod(ByteReader& in, FormatGeneration generation, PrimitiveListLod::Kind kind,
                          PrimitiveListLod& lod, std::string& error, DecodeBudget& budget)
{
    if (generation == FormatGeneration::V10)
        return Fail(error, in.offset(), "JT 10 polyline and point set LODs are not supported");
    return ReadPrimitiveListLod(in, kind, lod, error, budget);
}

bool BuildPrimitiveShape(const PrimitiveListLod& lod, Shape& shape, std::string& error)
{
    shape = Shape();
    shape.kind = lod.kind == PrimitiveListLod::Kind::Polyline ? Shape::Kind::LineStripSet
                                                              : Shape::Kind::PointSet;
    const VertexArrays& a = lod.arrays;
    const bool normals = !a.normals.empty();
    const bool colours = !a.colours.empty();
    const bool textures = !a.texCoords[0].empty();
    shape.normalBinding = normals ? 1 : 0;
    shape.colourBinding = colours ? 1 : 0;
    shape.textureBinding = textures ? 1 : 0;
    const size_t colourSize = static_cast<size_t>(a.colourSize);
    const size_t texSize = static_cast<size_t>(a.texSize[0]);

    std::vector<std::pair<size_t, size_t>> spans;
    if (!PrimitiveSpans(lod, spans, error))
        return false;
    shape.sets.resize(spans.size());
    for (size_t k = 0; k < spans.size(); ++k)
    {
        ShapeSet& set = shape.sets[k];
        set.colourSize = colours ? a.colourSize : 3;
        for (size_t v = spans[k].first; v < spans[k].second; ++v)
        {
            const int32_t record = lod.vertexRecords[v];
            const int32_t c = lod.coordinateOf(record);
            const size_t r = static_cast<size_t>(record);
            if (c < 0 || static_cast<size_t>(c) >= a.coordinateCount() ||
                (normals && r >= a.normalCount()) ||
                (colours && r >= a.colours.size() / colourSize) ||
                (textures && r >= a.texCoords[0].size() / texSize))
            {
                error = "primitive " + std::to_string(k) + " refers to a missing vertex record";
                return false;
            }
            set.vertices.insert(set.vertices.end(), &a.coordinates[3 * c],
                                &a.coordinates[3 * c] + 3);
            if (normals)
                set.normals.insert(set.normals.end(), &a.normals[3 * r], &a.normals[3 * r] + 3);
            if (colours)
                set.colours.insert(set.colours.end(), &a.colours[colourSize * r],
                                   &a.colours[colourSize * r] + colourSize);
            if (textures)
            {
                const float* uv = &a.texCoords[0][texSize * r];
                set.texCoords.push_back(uv[0]);
                set.texCoords.push_back(texSize > 1 ? uv[1] : 0.0f);
            }
        }
    }
    return true;
}

} // namespace v9
} // namespace jt
