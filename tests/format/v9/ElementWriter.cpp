#include "tests/format/v9/ElementWriter.h"

#include "platform/jtk/format/v9/WordHash.h"

#include <cstring>

namespace jt
{
namespace v9
{
namespace testing
{
namespace
{

std::vector<int32_t> Residuals(std::vector<int32_t> values, Predictor predictor)
{
    if (predictor == Predictor::Null)
        return values;
    for (size_t i = values.size(); i-- > 4;)
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(values[i]) -
                                         static_cast<uint32_t>(values[i - 1]));
    return values;
}

void WritePacket(PacketWriter& w, const std::vector<int32_t>& values, Predictor predictor)
{
    w.raw(FixedWidthPacket(Residuals(values, predictor)));
}

std::vector<std::vector<float>> Components(const std::vector<Vec3>& v)
{
    std::vector<std::vector<float>> c(3);
    for (const Vec3& p : v)
    {
        for (int k = 0; k < 3; ++k)
            c[k].push_back(p[k]);
    }
    return c;
}

} // namespace

void WriteLossless(PacketWriter& w, const std::vector<std::vector<float>>& components,
                   Predictor predictor, bool withHash)
{
    uint32_t hash = 0;
    for (const std::vector<float>& component : components)
    {
        std::vector<int32_t> exponents, mantissae;
        for (float f : component)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            exponents.push_back(static_cast<int32_t>(bits >> 23));
            mantissae.push_back(static_cast<int32_t>(bits & 0x7FFFFF));
            hash = HashWords(&bits, 1, hash);
        }
        WritePacket(w, exponents, predictor);
        WritePacket(w, mantissae, predictor);
    }
    if (withHash)
        w.u32(hash);
}

void WriteLosslessCoordinates(PacketWriter& w, const std::vector<Vec3>& points)
{
    w.i32(static_cast<int32_t>(points.size())).u8(3);
    for (int k = 0; k < 3; ++k)
        w.f32(0).f32(0).u8(0);
    WriteLossless(w, Components(points), Predictor::Lag1);
}

void WriteLosslessNormals(PacketWriter& w, const std::vector<Vec3>& normals)
{
    w.i32(static_cast<int32_t>(normals.size())).u8(3).u8(0);
    WriteLossless(w, Components(normals), Predictor::Null);
}

std::vector<uint8_t> WriteTriStripBody(const TriStripBody& body)
{
    const TopologyStreams& s = body.streams;
    PacketWriter w;
    w.i16(1).i16(1).u64(body.bindings).i16(body.v2Tail ? 2 : 1).i32(484).i16(body.v2Tail ? 2 : 1);
    for (const std::vector<int32_t>& d : s.faceDegrees)
        WritePacket(w, d, Predictor::Null);
    WritePacket(w, s.vertexValences, Predictor::Null);
    WritePacket(w, s.vertexGroups, Predictor::Null);
    WritePacket(w, s.vertexFlags, Predictor::Lag1);
    for (const std::vector<int32_t>& m : s.faceAttributeMasks)
        WritePacket(w, m, Predictor::Null);
    WritePacket(w, s.mask7Bits30To59, Predictor::Null);
    WritePacket(w, s.mask7Bits60To63, Predictor::Null);
    w.i32(static_cast<int32_t>(s.highDegreeMasks.size()));
    for (uint32_t word : s.highDegreeMasks)
        w.u32(word);
    WritePacket(w, s.splitFaceSymbols, Predictor::Lag1);
    WritePacket(w, s.splitFacePositions, Predictor::Null);
    const uint32_t hash = TopologyHash(s, FormatGeneration::V9);
    w.u32(body.zeroHash ? 0 : body.correctHash ? hash : hash ^ 1);

    w.u64(body.bindings).u8(0).u8(0).u8(0).u8(0);
    w.i32(static_cast<int32_t>(body.coordinates.size()));
    if (!body.coordinates.empty())
    {
        w.i32(body.attributeCount >= 0 ? body.attributeCount
                                       : static_cast<int32_t>(body.normals.size()));
        if (body.bindings & 0x07)
            WriteLosslessCoordinates(w, body.coordinates);
        if (body.bindings & 0x08)
            WriteLosslessNormals(w, body.normals);
    }
    if (body.v2Tail)
        w.i16(1).u64(body.tailBindings).raw(body.afterTail);
    w.i16(1);
    return w.bytes();
}

TopologyStreams SeparateTriangles(int count)
{
    TopologyStreams s;
    for (int t = 0; t < count; ++t)
    {
        s.faceDegrees[1].push_back(2);
        s.faceDegrees[0].insert(s.faceDegrees[0].end(), {2, 2});
        s.vertexValences.insert(s.vertexValences.end(), {3, 3});
        s.vertexGroups.insert(s.vertexGroups.end(), {0, -1});
        s.vertexFlags.insert(s.vertexFlags.end(), {0, 1});
        s.faceAttributeMasks[0].insert(s.faceAttributeMasks[0].end(), {1, 1, 1});
    }
    return s;
}

} // namespace testing
} // namespace v9
} // namespace jt
