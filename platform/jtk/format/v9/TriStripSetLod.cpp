#include "platform/jtk/format/v9/TriStripSetLod.h"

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
bool ReadVertexRecords(ByteReader& in, TriStripSetLod& lod, std::string& error,
                       DecodeBudget& budget)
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
    if (!ReadVertexArrays(in, lod.bindings, lod.arrays, error, budget))
        return false;
    if (lod.arrays.coordinateCount() != static_cast<size_t>(lod.topologicalVertices))
        return Fail(error, start, "coordinate count differs from the topological vertex count");
    const size_t records = static_cast<size_t>(lod.vertexAttributes);
    if ((lod.bindings & bindings::kNormals) != 0 && lod.arrays.normalCount() != records)
        return Fail(error, start, "normal count differs from the vertex attribute count");
    return true;
}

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
    if (!ReadTopologyStreams(in, streams, lod.compositeHash, error, budget))
        return false;
    if (!ReadVertexRecords(in, lod, error, budget))
        return false;

    // What follows the records is told apart by length: the element version alone (9.0), or
    // first the V2 tail of a version, the bindings again and, with bit 63, auxiliary fields.
    const size_t tailAt = in.offset();
    if (in.remaining() != 2 && in.remaining() < 12)
        return Fail(error, tailAt,
                    std::to_string(in.remaining()) +
                        " bytes after the vertex records fit neither layout");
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

    std::string meshError;
    if (!DecodeDualMesh(streams, lod.mesh, meshError))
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

bool ReadTriStripSetLod10(ByteReader& in, TriStripSetLod&, std::string& error)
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
    if (length < 21 || static_cast<size_t>(length) + 1 > in.remaining() + 21)
        return Fail(error, nestedAt, "nested topology element length does not fit");
    uint8_t topoVersion = 0, compressedVersion = 0;
    uint32_t recordsObjectId = 0;
    if (!in.readU8(topoVersion) || !in.readU32(recordsObjectId) || !in.readU8(compressedVersion))
        return Fail(error, nestedAt, "truncated nested topology element");
    return Fail(error, in.offset(),
                "JT 10 mesh data (third-generation integer packets) is not supported");
}

} // namespace

bool ReadTopologyStreams(ByteReader& in, TopologyStreams& s, uint32_t& compositeHash,
                         std::string& error, DecodeBudget& budget)
{
    for (std::vector<int32_t>& degrees : s.faceDegrees)
    {
        if (!ReadVecI32(in, Predictor::Null, degrees, error, budget))
            return false;
    }
    if (!ReadVecI32(in, Predictor::Null, s.vertexValences, error, budget) ||
        !ReadVecI32(in, Predictor::Null, s.vertexGroups, error, budget) ||
        !ReadVecI32(in, Predictor::Lag1, s.vertexFlags, error, budget))
        return false;
    for (std::vector<int32_t>& masks : s.faceAttributeMasks)
    {
        if (!ReadVecI32(in, Predictor::Null, masks, error, budget))
            return false;
    }
    if (!ReadVecI32(in, Predictor::Null, s.mask7Bits30To59, error, budget) ||
        !ReadVecI32(in, Predictor::Null, s.mask7Bits60To63, error, budget) ||
        !ReadPlainWords(in, s.highDegreeMasks, error) ||
        !ReadVecI32(in, Predictor::Lag1, s.splitFaceSymbols, error, budget) ||
        !ReadVecI32(in, Predictor::Null, s.splitFacePositions, error, budget))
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
        return ReadTriStripSetLod10(in, lod, error);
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
    shape.normalBinding = normals ? 1 : 0;
    shape.colourBinding = colours ? 1 : 0;
    shape.textureBinding = textures ? 1 : 0;
    const size_t coordinates = a.coordinateCount();
    const size_t colourSize = static_cast<size_t>(a.colourSize);
    const size_t texSize = static_cast<size_t>(a.texSize[0]);

    shape.sets.resize(mesh.triangleCount());
    for (size_t t = 0; t < mesh.triangleCount(); ++t)
    {
        ShapeSet& set = shape.sets[t];
        set.colourSize = colours ? a.colourSize : 3;
        for (size_t k = 0; k < 3; ++k)
        {
            const int32_t c = mesh.cornerCoordinates[3 * t + k];
            const int32_t r = mesh.cornerRecords[3 * t + k];
            if (c < 0 || static_cast<size_t>(c) >= coordinates)
            {
                error = "triangle " + std::to_string(t) + " refers to a missing coordinate";
                return false;
            }
            set.vertices.insert(set.vertices.end(), &a.coordinates[3 * c],
                                &a.coordinates[3 * c] + 3);
            if (!normals && !colours && !textures)
                continue;
            const size_t record = static_cast<size_t>(r);
            if (r < 0 || (normals && record >= a.normalCount()) ||
                (colours && record >= a.colours.size() / colourSize) ||
                (textures && record >= a.texCoords[0].size() / texSize))
            {
                error = "triangle " + std::to_string(t) + " refers to a missing vertex record";
                return false;
            }
            if (normals)
                set.normals.insert(set.normals.end(), &a.normals[3 * record],
                                   &a.normals[3 * record] + 3);
            if (colours)
                set.colours.insert(set.colours.end(), &a.colours[colourSize * record],
                                   &a.colours[colourSize * record] + colourSize);
            if (textures)
            {
                const float* uv = &a.texCoords[0][texSize * record];
                set.texCoords.push_back(uv[0]);
                set.texCoords.push_back(texSize > 1 ? uv[1] : 0.0f);
            }
        }
    }
    return true;
}

} // namespace v9
} // namespace jt
