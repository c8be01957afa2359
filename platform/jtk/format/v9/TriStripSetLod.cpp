#include "platform/jtk/format/v9/TriStripSetLod.h"

#include "platform/jtk/format/v9/AuxiliaryFields.h"
#include "platform/jtk/format/v9/DualMeshTraversal.h"
#include "platform/jtk/format/v9/TriangleStrips.h"
#include "platform/jtk/format/v9/WordHash.h"

#include <algorithm>
#include <unordered_map>

namespace jt
{
namespace v9
{
namespace
{

bool Fail(std::string& error, size_t offset, const std::string& what)
{
    error = "tri-strip set LOD at offset " + std::to_string(offset) + ": " + what;
    return false;
}

bool ReadPlainWords(ByteReader& in, std::vector<uint32_t>& words, std::string& error)
{
    const size_t start = in.offset();
    int32_t count = 0;
    if (!in.readI32(count))
        return Fail(error, start, "truncated high-degree mask list");
    if (count < 0 || !in.canHold(static_cast<uint64_t>(count), 4))
        return Fail(error, start,
                    "high-degree mask list of " + std::to_string(count) + " words does not fit");
    words.resize(static_cast<size_t>(count));
    for (uint32_t& w : words)
        in.readU32(w);
    return true;
}

// The vertex records: bindings, quantisation (informative: every array carries its own), the
// coordinate and record counts, then the arrays.
bool ReadVertexRecords(ByteReader& in, FormatGeneration generation, TriStripSetLod& lod,
                       std::string& error, DecodeBudget& budget)
{
    const size_t start = in.offset();
    uint8_t quantization[4];
    if (!in.readU64(lod.bindings) || !in.readBytes(quantization, 4) ||
        !in.readI32(lod.topologicalVertices))
        return Fail(error, start, "truncated vertex records");
    if (lod.topologicalVertices < 0)
        return Fail(error, start, "negative topological vertex count");
    if (lod.topologicalVertices == 0)
        return true;
    if (!in.readI32(lod.vertexAttributes))
        return Fail(error, start, "truncated vertex records");
    if (lod.vertexAttributes < 0)
        return Fail(error, start, "negative vertex attribute count");
    if ((lod.bindings & bindings::kCoordinates) == 0)
        return Fail(error, start, "vertex records without coordinates");
    if (!ReadVertexArrays(in, generation, lod.bindings, lod.arrays, error, budget))
        return false;
    if (lod.arrays.coordinateCount() != static_cast<size_t>(lod.topologicalVertices))
        return Fail(error, start, "coordinate count differs from the topological vertex count");
    const size_t records = static_cast<size_t>(lod.vertexAttributes);
    if ((lod.bindings & bindings::kNormals) != 0 && lod.arrays.normalCount() != records)
        return Fail(error, start, "normal count differs from the vertex attribute count");
    return true;
}

// Runs the dual-mesh decoder and checks the mesh against the records' counts.
bool DecodeTopology(const TopologyStreams& streams, size_t start, TriStripSetLod& lod,
                    std::string& error, const DecodeBudget& budget)
{
    std::string meshError;
    if (!DecodeDualMesh(streams, lod.mesh, meshError, budget.meshWork))
        return Fail(error, start, meshError);
    if (lod.mesh.faceCount != lod.topologicalVertices)
        return Fail(error, start,
                    "topology has " + std::to_string(lod.mesh.faceCount) +
                        " vertices, the records " + std::to_string(lod.topologicalVertices));
    // Records beyond what the masks refer to are harmless; fewer would leave corners without
    // data.
    if (lod.mesh.attributeCount > lod.vertexAttributes)
        return Fail(error, start,
                    "topology refers to " + std::to_string(lod.mesh.attributeCount) +
                        " vertex records, the records hold " +
                        std::to_string(lod.vertexAttributes));
    return true;
}

uint32_t ChainWords(const std::vector<int32_t>& values, uint32_t seed)
{
    return HashWords(reinterpret_cast<const uint32_t*>(values.data()), values.size(), seed);
}

// A stored hash of 0 is taken as "not computed": writers without the recipe leave it so.
bool CheckTopologyHash(const TopologyStreams& streams, FormatGeneration generation, uint32_t stored,
                       size_t offset, std::string& error)
{
    if (stored == 0 || TopologyHash(streams, generation) == stored)
        return true;
    return Fail(error, offset, "topology streams do not match their composite hash");
}

} // namespace

uint32_t TopologyHash(const TopologyStreams& s, FormatGeneration generation)
{
    uint32_t h = 0;
    for (const std::vector<int32_t>& degrees : s.faceDegrees)
        h = ChainWords(degrees, h);
    h = ChainWords(s.vertexValences, h);
    h = ChainWords(s.vertexGroups, h);
    std::vector<uint16_t> flags(s.vertexFlags.size());
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = static_cast<uint16_t>(s.vertexFlags[i] & 0xFFFF);
    h = HashHalfWords(flags.data(), flags.size(), h);
    for (int c = 0; c < 7; ++c)
        h = ChainWords(s.faceAttributeMasks[c], h);
    // Context-7 masks are hashed in the halves the generation stores them in.
    const std::vector<int32_t>& low = s.faceAttributeMasks[7];
    std::vector<int32_t> a(low.size()), b(low.size());
    for (size_t i = 0; i < low.size(); ++i)
    {
        const uint64_t mid = i < s.mask7Bits30To59.size() ? uint32_t(s.mask7Bits30To59[i]) : 0;
        const uint64_t top = i < s.mask7Bits60To63.size() ? uint32_t(s.mask7Bits60To63[i]) : 0;
        const uint64_t mask = (uint32_t(low[i]) & 0x3FFFFFFFu) | (mid << 30) | (top << 60);
        if (generation == FormatGeneration::V10)
        {
            a[i] = static_cast<int32_t>(static_cast<uint32_t>(mask));
            b[i] = static_cast<int32_t>(static_cast<uint32_t>(mask >> 32));
        }
        else
        {
            a[i] = static_cast<int32_t>(mask & 0x3FFFFFFF);
        }
    }
    h = ChainWords(a, h);
    if (generation == FormatGeneration::V10)
    {
        h = ChainWords(b, h);
    }
    else
    {
        h = ChainWords(s.mask7Bits30To59, h);
        h = ChainWords(s.mask7Bits60To63, h);
    }
    h = HashWords(s.highDegreeMasks.data(), s.highDegreeMasks.size(), h);
    h = ChainWords(s.splitFaceSymbols, h);
    return ChainWords(s.splitFacePositions, h);
}

namespace
{

bool ReadTriStripSetLod9(ByteReader& in, TriStripSetLod& lod, std::string& error,
                         DecodeBudget& budget)
{
    const size_t start = in.offset();
    int16_t baseVersion = 0, vertexVersion = 0, topoVersion = 0, compressedVersion = 0;
    uint64_t lodBindings = 0;
    int32_t recordsObjectId = 0;
    if (!in.readI16(baseVersion) || !in.readI16(vertexVersion) || !in.readU64(lodBindings) ||
        !in.readI16(topoVersion) || !in.readI32(recordsObjectId) || !in.readI16(compressedVersion))
        return Fail(error, start, "truncated element header fields");

    TopologyStreams streams;
    if (!ReadTopologyStreams(in, FormatGeneration::V9, streams, lod.compositeHash, error, budget) ||
        !CheckTopologyHash(streams, FormatGeneration::V9, lod.compositeHash, start, error) ||
        !ReadVertexRecords(in, FormatGeneration::V9, lod, error, budget))
        return false;

    if (!ReadTail9(in, lod.arrays.auxiliaryFields, error, budget))
        return false;

    return DecodeTopology(streams, start, lod, error, budget);
}

bool ReadTriStripSetLod10(ByteReader& in, TriStripSetLod& lod, std::string& error,
                          DecodeBudget& budget)
{
    const size_t start = in.offset();
    uint8_t baseVersion = 0, vertexVersion = 0;
    uint64_t lodBindings = 0;
    if (!in.readU8(baseVersion) || !in.readU8(vertexVersion) || !in.readU64(lodBindings))
        return Fail(error, start, "truncated element header fields");
    const size_t nestedAt = in.offset();
    int32_t length = 0;
    Guid type;
    uint8_t baseType = 0;
    int32_t objectId = 0;
    if (!in.readI32(length) || !in.readGuid(type) || !in.readU8(baseType) || !in.readI32(objectId))
        return Fail(error, nestedAt, "truncated nested topology element");
    if (type != kTopologicallyCompressedLodData)
        return Fail(error, nestedAt,
                    "nested element of type " + type.toString() +
                        " where the topology was expected");
    // The nested length counts from after its own field to just before the element version.
    const size_t nestedEnd = nestedAt + 4 + static_cast<size_t>(std::max(length, 0));
    if (length < 21 || nestedEnd > in.size())
        return Fail(error, nestedAt, "nested topology element length does not fit");
    uint8_t topoVersion = 0, compressedVersion = 0;
    uint32_t recordsObjectId = 0;
    if (!in.readU8(topoVersion) || !in.readU32(recordsObjectId) || !in.readU8(compressedVersion))
        return Fail(error, nestedAt, "truncated nested topology element");

    TopologyStreams streams;
    if (!ReadTopologyStreams(in, FormatGeneration::V10, streams, lod.compositeHash, error,
                             budget) ||
        !CheckTopologyHash(streams, FormatGeneration::V10, lod.compositeHash, nestedAt, error) ||
        !ReadVertexRecords(in, FormatGeneration::V10, lod, error, budget))
        return false;
    if (in.offset() != nestedEnd)
        return Fail(error, nestedAt,
                    "nested topology element ends at " + std::to_string(in.offset()) +
                        ", its length says " + std::to_string(nestedEnd));
    uint8_t elementVersion = 0;
    if (!in.readU8(elementVersion))
        return Fail(error, in.offset(), "truncated element version");
    return DecodeTopology(streams, start, lod, error, budget);
}

} // namespace

bool ReadTopologyStreams(ByteReader& in, FormatGeneration generation, TopologyStreams& s,
                         uint32_t& compositeHash, std::string& error, DecodeBudget& budget)
{
    const PacketFormat format{generation, false};
    auto read = [&](Predictor predictor, std::vector<int32_t>& out)
    { return ReadVecI32(in, format, predictor, out, error, budget); };
    for (std::vector<int32_t>& degrees : s.faceDegrees)
    {
        if (!read(Predictor::Null, degrees))
            return false;
    }
    if (!read(Predictor::Null, s.vertexValences) || !read(Predictor::Null, s.vertexGroups) ||
        !read(Predictor::Lag1, s.vertexFlags))
        return false;
    for (std::vector<int32_t>& masks : s.faceAttributeMasks)
    {
        if (!read(Predictor::Null, masks))
            return false;
    }
    if (generation == FormatGeneration::V10)
    {
        // JT 10 splits the 64-bit masks of context 7 into two 32-bit halves; the decoder
        // takes them in the 30 + 30 + 4 split of 9.x.
        std::vector<int32_t> high;
        if (!read(Predictor::Null, high))
            return false;
        std::vector<int32_t>& low = s.faceAttributeMasks[7];
        s.mask7Bits30To59.assign(high.size(), 0);
        s.mask7Bits60To63.assign(high.size(), 0);
        for (size_t i = 0; i < high.size(); ++i)
        {
            const uint64_t mask = static_cast<uint32_t>(i < low.size() ? low[i] : 0) |
                                  (static_cast<uint64_t>(static_cast<uint32_t>(high[i])) << 32);
            s.mask7Bits30To59[i] = static_cast<int32_t>((mask >> 30) & 0x3FFFFFFF);
            s.mask7Bits60To63[i] = static_cast<int32_t>(mask >> 60);
            if (i < low.size())
                low[i] = static_cast<int32_t>(mask & 0x3FFFFFFF);
        }
    }
    else if (!read(Predictor::Null, s.mask7Bits30To59) || !read(Predictor::Null, s.mask7Bits60To63))
    {
        return false;
    }
    if (!ReadPlainWords(in, s.highDegreeMasks, error) ||
        !read(Predictor::Lag1, s.splitFaceSymbols) || !read(Predictor::Null, s.splitFacePositions))
        return false;
    if (!in.readU32(compositeHash))
        return Fail(error, in.offset(), "truncated composite hash");
    return true;
}

bool ReadTriStripSetLod(ByteReader& in, FormatGeneration generation, TriStripSetLod& lod,
                        std::string& error, DecodeBudget& budget)
{
    lod = TriStripSetLod();
    if (generation == FormatGeneration::V10)
        return ReadTriStripSetLod10(in, lod, error, budget);
    return ReadTriStripSetLod9(in, lod, error, budget);
}

bool BuildTriangleShape(const TriStripSetLod& lod, Shape& shape, std::string& error)
{
    const DualMesh& mesh = lod.mesh;
    const VertexArrays& a = lod.arrays;
    shape = Shape();
    shape.kind = Shape::Kind::TriStripSet;
    const bool normals = !a.normals.empty();
    const bool colours = !a.colours.empty();
    const bool textures = !a.texCoords[0].empty();
    const bool records = normals || colours || textures;
    shape.normalBinding = normals ? 1 : 0;
    shape.colourBinding = colours ? 1 : 0;
    shape.textureBinding = textures ? 1 : 0;
    const size_t colourSize = static_cast<size_t>(a.colourSize);
    const size_t texSize = static_cast<size_t>(a.texSize[0]);

    // A strip vertex is a coordinate with one vertex record: corners that share both can
    // share a strip vertex.
    std::vector<int32_t> ids(mesh.cornerCoordinates.size());
    std::vector<std::pair<int32_t, int32_t>> vertices;
    std::unordered_map<uint64_t, int32_t> idOf;
    idOf.reserve(ids.size());
    for (size_t k = 0; k < ids.size(); ++k)
    {
        const int32_t c = mesh.cornerCoordinates[k];
        const int32_t r = records ? mesh.cornerRecords[k] : -1;
        const size_t record = static_cast<size_t>(r);
        if (c < 0 || static_cast<size_t>(c) >= a.coordinateCount())
        {
            error = "triangle " + std::to_string(k / 3) + " refers to a missing coordinate";
            return false;
        }
        if (records && (r < 0 || (normals && record >= a.normalCount()) ||
                        (colours && record >= a.colours.size() / colourSize) ||
                        (textures && record >= a.texCoords[0].size() / texSize)))
        {
            error = "triangle " + std::to_string(k / 3) + " refers to a missing vertex record";
            return false;
        }
        const uint64_t key =
            (static_cast<uint64_t>(static_cast<uint32_t>(c)) << 32) | static_cast<uint32_t>(r);
        const auto inserted = idOf.emplace(key, static_cast<int32_t>(vertices.size()));
        if (inserted.second)
            vertices.emplace_back(c, r);
        ids[k] = inserted.first->second;
    }
    TriangleStrips strips;
    BuildStrips(ids, strips);

    shape.sets.resize(strips.count());
    for (size_t k = 0; k < strips.count(); ++k)
    {
        ShapeSet& set = shape.sets[k];
        const size_t n = strips.starts[k + 1] - strips.starts[k];
        set.colourSize = colours ? a.colourSize : 3;
        set.vertices.reserve(3 * n);
        if (normals)
            set.normals.reserve(3 * n);
        for (size_t v = strips.starts[k]; v < strips.starts[k + 1]; ++v)
        {
            const size_t c =
                static_cast<size_t>(vertices[static_cast<size_t>(strips.vertices[v])].first);
            const size_t r =
                static_cast<size_t>(vertices[static_cast<size_t>(strips.vertices[v])].second);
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

// ---- Writing -----------------------------------------------------------------------------

bool WriteTopologyStreams(PacketStream& out, FormatGeneration generation, const TopologyStreams& s,
                          std::string& error)
{
    bool ok = true;
    auto write = [&](Predictor predictor, std::vector<int32_t> values)
    { ok = ok && out.vecI32(predictor, std::move(values)); };
    for (const std::vector<int32_t>& degrees : s.faceDegrees)
        write(Predictor::Null, degrees);
    write(Predictor::Null, s.vertexValences);
    write(Predictor::Null, s.vertexGroups);
    write(Predictor::Lag1, s.vertexFlags);
    if (generation == FormatGeneration::V10)
    {
        // The context-7 masks as two 32-bit halves.
        const std::vector<int32_t>& low = s.faceAttributeMasks[7];
        std::vector<int32_t> lowHalf(low.size()), highHalf(low.size());
        for (size_t i = 0; i < low.size(); ++i)
        {
            const uint64_t mask =
                JoinMask7(static_cast<uint32_t>(low[i]),
                          i < s.mask7Bits30To59.size() ? uint32_t(s.mask7Bits30To59[i]) : 0u,
                          i < s.mask7Bits60To63.size() ? uint32_t(s.mask7Bits60To63[i]) : 0u);
            lowHalf[i] = static_cast<int32_t>(static_cast<uint32_t>(mask));
            highHalf[i] = static_cast<int32_t>(static_cast<uint32_t>(mask >> 32));
        }
        for (int c = 0; c < 7; ++c)
            write(Predictor::Null, s.faceAttributeMasks[c]);
        write(Predictor::Null, std::move(lowHalf));
        write(Predictor::Null, std::move(highHalf));
    }
    else
    {
        for (const std::vector<int32_t>& masks : s.faceAttributeMasks)
            write(Predictor::Null, masks);
        write(Predictor::Null, s.mask7Bits30To59);
        write(Predictor::Null, s.mask7Bits60To63);
    }
    if (!ok)
    {
        error = "topology streams too large for one packet";
        return false;
    }
    ByteWriter& fixed = out.bytes();
    fixed.i32(static_cast<int32_t>(s.highDegreeMasks.size()));
    for (uint32_t w : s.highDegreeMasks)
        fixed.u32(w);
    write(Predictor::Lag1, s.splitFaceSymbols);
    write(Predictor::Null, s.splitFacePositions);
    if (!ok)
    {
        error = "topology streams too large for one packet";
        return false;
    }
    out.bytes().u32(TopologyHash(s, generation));
    return true;
}

bool WriteTopologyStreams(ByteWriter& out, FormatGeneration generation, const TopologyStreams& s,
                          std::string& error)
{
    PacketStream stream({generation, false}, out.bigEndian());
    if (!WriteTopologyStreams(stream, generation, s, error))
        return false;
    stream.finish(out);
    return true;
}

namespace
{

// The vertex records: bindings, quantisation, the coordinate and record counts, the arrays.
bool WriteVertexRecords(PacketStream& stream, FormatGeneration generation, uint64_t bindingBits,
                        const VertexArrays& arrays, const VertexQuantization& quantization,
                        std::string& error)
{
    ByteWriter& out = stream.bytes();
    out.u64(bindingBits);
    out.u8(quantization.coordinateBits);
    out.u8(quantization.normalBits);
    out.u8(quantization.textureBits);
    out.u8(quantization.colourBits);
    out.i32(static_cast<int32_t>(arrays.coordinateCount()));
    if (arrays.coordinateCount() == 0)
        return true;
    size_t records = arrays.normalCount();
    if (records == 0 && arrays.colourSize > 0)
        records = arrays.colours.size() / static_cast<size_t>(arrays.colourSize);
    if (records == 0 && arrays.texSize[0] > 0)
        records = arrays.texCoords[0].size() / static_cast<size_t>(arrays.texSize[0]);
    out.i32(static_cast<int32_t>(records));
    return WriteVertexArrays(stream, generation, bindingBits, arrays, quantization, error);
}

} // namespace

bool WriteTriStripSetLod(ByteWriter& out, FormatGeneration generation,
                         const TopologyStreams& streams, uint64_t bindingBits,
                         const VertexArrays& arrays, const VertexQuantization& quantization,
                         std::string& error)
{
    if (generation == FormatGeneration::V10)
    {
        out.u8(1); // base shape LOD version
        out.u8(1); // vertex shape LOD version
        out.u64(bindingBits);
        // The topology is an element of its own, whose length stops before the element
        // version.
        const size_t nested = out.beginElement(kTopologicallyCompressedLodData, 9);
        out.i32(1); // object ID
        out.u8(1);  // topology LOD version
        out.u32(0); // vertex records object ID
        out.u8(1);  // topologically compressed version
        PacketStream stream({generation, false}, out.bigEndian());
        if (!WriteTopologyStreams(stream, generation, streams, error) ||
            !WriteVertexRecords(stream, generation, bindingBits, arrays, quantization, error))
            return false;
        stream.finish(out);
        out.endElement(nested);
        out.u8(1); // element version
        return true;
    }
    out.i16(1); // base shape LOD version
    out.i16(1); // vertex shape LOD version
    out.u64(bindingBits);
    out.i16(2); // topology LOD version
    out.i32(0); // vertex records object ID
    out.i16(2); // topologically compressed version: the V2 tail follows the records
    PacketStream stream({generation, false}, out.bigEndian());
    if (!WriteTopologyStreams(stream, generation, streams, error) ||
        !WriteVertexRecords(stream, generation, bindingBits, arrays, quantization, error))
        return false;
    stream.finish(out);
    out.i16(1); // V2 tail version
    out.u64(bindingBits);
    out.i16(1); // element version
    return true;
}

} // namespace v9
} // namespace jt
