#include "platform/jtk/format/v9/PrimitiveListLod.h"

#include "platform/jtk/format/v9/AuxiliaryFields.h"
#include "platform/jtk/format/v9/WordHash.h"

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

namespace
{

// What differs between the generations' layouts of these elements: local versions (I16, U8),
// the index lists' predictor (none, Lag1), the face group list (polylines only, always), the
// unique coordinate count before the run lengths (9.x only), and what frames the data (a V2
// tail in 9.x, a nested element in 10.x).
struct ListLayout
{
    FormatGeneration generation;
    bool v10() const { return generation == FormatGeneration::V10; }
    PacketFormat packets() const { return PacketFormat{generation, false}; }
    Predictor lists() const { return v10() ? Predictor::Lag1 : Predictor::Null; }
    bool readVersion(ByteReader& in) const
    {
        if (v10())
        {
            uint8_t v = 0;
            return in.readU8(v);
        }
        int16_t v = 0;
        return in.readI16(v);
    }
};

// A list of start offsets (face groups, primitives) holds one entry more than its count says,
// the closing offset, in the files of other writers; this writer's earlier files counted every
// entry. Both are read.
bool ReadIndexList(ByteReader& in, const ListLayout& layout, int32_t declared, bool offsets,
                   std::vector<int32_t>& out, const char* what, std::string& error,
                   DecodeBudget& budget)
{
    const size_t start = in.offset();
    if (!ReadVecI32(in, layout.packets(), layout.lists(), out, error, budget))
        return false;
    if (declared < 0)
        return Fail(error, start, std::string("negative ") + what + " list count");
    const size_t count = static_cast<size_t>(declared);
    if (out.size() != count && !(offsets && out.size() == count + 1))
        return Fail(error, start,
                    std::string(what) + " list holds " + std::to_string(out.size()) +
                        " entries, its count says " + std::to_string(count));
    return true;
}

// The lists and the vertex records: everything between the framing fields. groups: whether the
// face group list (and its count) is there.
bool ReadLists(ByteReader& in, const ListLayout& layout, bool groups, PrimitiveListLod& lod,
               std::string& error, DecodeBudget& budget)
{
    int32_t groupCount = 0, primitiveCount = 0, vertexCount = 0;
    if ((groups && !in.readI32(groupCount)) || !in.readI32(primitiveCount) ||
        !in.readI32(vertexCount))
        return Fail(error, in.offset(), "truncated list counts");
    if ((groups && !ReadIndexList(in, layout, groupCount, true, lod.faceGroups, "face group", error,
                                  budget)) ||
        !ReadIndexList(in, layout, primitiveCount, true, lod.primitives, "primitive", error,
                       budget) ||
        !ReadIndexList(in, layout, vertexCount, false, lod.vertexRecords, "vertex", error, budget))
        return false;

    const size_t recordsAt = in.offset();
    uint32_t listHash = 0;
    uint8_t quantization[4];
    if (!in.readU32(listHash) || !in.readU64(lod.bindings) || !in.readBytes(quantization, 4) ||
        !in.readI32(lod.recordCount))
        return Fail(error, recordsAt, "truncated vertex records");
    if (lod.recordCount < 0)
        return Fail(error, recordsAt, "negative vertex record count");
    if (lod.recordCount == 0)
        return true;
    int32_t uniqueCount = -1;
    std::vector<int32_t> lengths;
    uint32_t mapHash = 0;
    if (!layout.v10() && !in.readI32(uniqueCount))
        return Fail(error, recordsAt, "truncated vertex records");
    if (!ReadVecI32(in, layout.packets(), Predictor::Null, lengths, error, budget))
        return false;
    if (uniqueCount >= 0 && lengths.size() != static_cast<size_t>(uniqueCount))
        return Fail(error, recordsAt, "coordinate length list holds a different count");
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
    if (!ReadVertexArrays(in, layout.generation, lod.bindings, lod.arrays, error, budget))
        return false;
    if (lod.arrays.coordinateCount() != lengths.size())
        return Fail(error, recordsAt, "coordinate count differs from the unique count");
    const size_t records = static_cast<size_t>(lod.recordCount);
    if ((lod.bindings & bindings::kNormals) != 0 && lod.arrays.normalCount() != records)
        return Fail(error, recordsAt, "normal count differs from the record count");
    return true;
}

bool ReadPrimitiveListLod10(ByteReader& in, PrimitiveListLod& lod, std::string& error,
                            DecodeBudget& budget)
{
    const ListLayout layout{FormatGeneration::V10};
    const size_t start = in.offset();
    uint64_t lodBindings = 0;
    if (!layout.readVersion(in) || !layout.readVersion(in) || !in.readU64(lodBindings))
        return Fail(error, start, "truncated element header fields");
    const size_t nestedAt = in.offset();
    int32_t length = 0, objectId = 0;
    Guid type;
    uint8_t baseType = 0;
    if (!in.readI32(length) || !in.readGuid(type) || !in.readU8(baseType) || !in.readI32(objectId))
        return Fail(error, nestedAt, "truncated nested element");
    if (type != kCompressedLodData)
        return Fail(error, nestedAt,
                    "nested element of type " + type.toString() + " where the lists were expected");
    const size_t nestedEnd = nestedAt + 4 + static_cast<size_t>(std::max(length, 0));
    if (length < 21 || nestedEnd > in.size())
        return Fail(error, nestedAt, "nested element length does not fit");
    uint32_t recordsObjectId = 0;
    if (!layout.readVersion(in) || !in.readU32(recordsObjectId) || !layout.readVersion(in))
        return Fail(error, nestedAt, "truncated nested element");
    if (!ReadLists(in, layout, true, lod, error, budget))
        return false;
    if (in.offset() != nestedEnd)
        return Fail(error, nestedAt,
                    "nested element ends at " + std::to_string(in.offset()) + ", its length says " +
                        std::to_string(nestedEnd));
    if (!layout.readVersion(in))
        return Fail(error, in.offset(), "truncated element version");
    return true;
}

} // namespace

namespace
{

bool ReadPrimitiveListLod9(ByteReader& in, bool groups, PrimitiveListLod& lod, std::string& error,
                           DecodeBudget& budget)
{
    const ListLayout layout{FormatGeneration::V9};
    const size_t start = in.offset();
    int16_t baseVersion = 0, vertexVersion = 0, topoVersion = 0, compressedVersion = 0;
    uint64_t lodBindings = 0;
    int32_t recordsObjectId = 0;
    if (!in.readI16(baseVersion) || !in.readI16(vertexVersion) || !in.readU64(lodBindings) ||
        !in.readI16(topoVersion) || !in.readI32(recordsObjectId) || !in.readI16(compressedVersion))
        return Fail(error, start, "truncated element header fields");
    if (!ReadLists(in, layout, groups, lod, error, budget))
        return false;
    return ReadTail9(in, lod.arrays.auxiliaryFields, error, budget);
}

} // namespace

bool ReadPrimitiveListLod(ByteReader& in, PrimitiveListLod::Kind kind, PrimitiveListLod& lod,
                          std::string& error, DecodeBudget& budget)
{
    lod = PrimitiveListLod();
    lod.kind = kind;
    if (kind != PrimitiveListLod::Kind::Polygon)
        return ReadPrimitiveListLod9(in, kind == PrimitiveListLod::Kind::Polyline, lod, error,
                                     budget);
    // 9.x defines no polygon set LOD element. One that turns up is read as its polyline
    // sibling, face groups first (as 10.x always has them), then without them (as point sets).
    const size_t start = in.offset();
    const DecodeBudget before = budget;
    if (ReadPrimitiveListLod9(in, true, lod, error, budget))
        return true;
    const std::string first = error;
    in.seek(start);
    budget = before;
    lod = PrimitiveListLod();
    lod.kind = kind;
    if (ReadPrimitiveListLod9(in, false, lod, error, budget))
        return true;
    error = first;
    return false;
}

bool ReadPrimitiveListLod(ByteReader& in, FormatGeneration generation, PrimitiveListLod::Kind kind,
                          PrimitiveListLod& lod, std::string& error, DecodeBudget& budget)
{
    if (generation != FormatGeneration::V10)
        return ReadPrimitiveListLod(in, kind, lod, error, budget);
    lod = PrimitiveListLod();
    lod.kind = kind;
    return ReadPrimitiveListLod10(in, lod, error, budget);
}

// ---- Writing -----------------------------------------------------------------------------

namespace
{

void WriteVersion(ByteWriter& out, const ListLayout& layout, int v)
{
    if (layout.v10())
        out.u8(static_cast<uint8_t>(v));
    else
        out.i16(static_cast<int16_t>(v));
}

uint32_t ChainHash(const std::vector<int32_t>& values, uint32_t seed)
{
    return HashWords(reinterpret_cast<const uint32_t*>(values.data()), values.size(), seed);
}

bool WriteLists(ByteWriter& out, const ListLayout& layout, const PrimitiveListLod& lod,
                const VertexQuantization& quantization, std::string& error)
{
    const bool groups = layout.v10() || lod.kind == PrimitiveListLod::Kind::Polyline;
    // Offset lists are counted without their closing entry.
    const auto offsets = [](const std::vector<int32_t>& list)
    { return static_cast<int32_t>(list.empty() ? 0 : list.size() - 1); };
    if (groups)
        out.i32(offsets(lod.faceGroups));
    out.i32(offsets(lod.primitives));
    out.i32(static_cast<int32_t>(lod.vertexRecords.size()));
    uint32_t listHash = 0;
    for (const std::vector<int32_t>* list : {&lod.faceGroups, &lod.primitives, &lod.vertexRecords})
    {
        if (list == &lod.faceGroups && !groups)
            continue;
        if (!WriteVecI32(out, layout.packets(), layout.lists(), *list))
        {
            error = "index lists too large for one packet";
            return false;
        }
        listHash = ChainHash(*list, listHash);
    }
    out.u32(listHash);
    out.u64(lod.bindings);
    out.u8(quantization.coordinateBits);
    out.u8(quantization.normalBits);
    out.u8(quantization.textureBits);
    out.u8(quantization.colourBits);
    out.i32(lod.recordCount);
    if (lod.recordCount == 0)
        return true;
    std::vector<int32_t> lengths(lod.recordStarts.size() - 1);
    for (size_t k = 0; k < lengths.size(); ++k)
        lengths[k] = static_cast<int32_t>(lod.recordStarts[k + 1] - lod.recordStarts[k]);
    if (!layout.v10())
        out.i32(static_cast<int32_t>(lengths.size()));
    if (!WriteVecI32(out, PacketFormat{layout.generation, false}, Predictor::Null, lengths))
    {
        error = "coordinate length list too large for one packet";
        return false;
    }
    out.u32(ChainHash(lengths, 0));
    return WriteVertexArrays(out, layout.generation, lod.bindings, lod.arrays, quantization, error);
}

} // namespace

bool WritePrimitiveListLod(ByteWriter& out, FormatGeneration generation,
                           const PrimitiveListLod& lod, const VertexQuantization& quantization,
                           std::string& error)
{
    const ListLayout layout{generation};
    if (lod.recordCount > 0 && lod.recordStarts.size() < 2)
    {
        error = "vertex records without coordinate runs";
        return false;
    }
    WriteVersion(out, layout, 1); // base shape LOD
    WriteVersion(out, layout, 1); // vertex shape LOD
    out.u64(lod.bindings);
    if (layout.v10())
    {
        const size_t nested = out.beginElement(kCompressedLodData, 9);
        out.i32(1); // object ID
        out.u8(1);  // topology LOD version
        out.u32(0); // vertex records object ID
        out.u8(1);  // compressed LOD version
        if (!WriteLists(out, layout, lod, quantization, error))
            return false;
        out.endElement(nested);
        out.u8(1); // element version
        return true;
    }
    out.i16(1); // topology LOD version
    out.i32(0); // vertex records object ID
    out.i16(2); // compressed LOD version: the V2 tail follows the records
    if (!WriteLists(out, layout, lod, quantization, error))
        return false;
    out.i16(1); // V2 tail version
    out.u64(lod.bindings);
    out.i16(1); // element version
    return true;
}

bool BuildPrimitiveShape(const PrimitiveListLod& lod, Shape& shape, std::string& error)
{
    shape = Shape();
    shape.kind = lod.kind == PrimitiveListLod::Kind::Polyline  ? Shape::Kind::LineStripSet
                 : lod.kind == PrimitiveListLod::Kind::Polygon ? Shape::Kind::PolygonSet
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
