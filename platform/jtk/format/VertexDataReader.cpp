#include "platform/jtk/format/VertexDataReader.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/Inflate.h"
#include "platform/jtk/format/Quantizer.h"
#include "platform/jtk/format/codec/Int32Cdp.h"

#include <algorithm>
#include <cmath>

namespace jt
{

void VertexRecords::append(size_t v, const VertexBindings& b, ShapeSet& s) const
{
    if (!lossy)
    {
        const float* r = raw.data() + v * stride;
        s.vertices.insert(s.vertices.end(), r + posAt, r + posAt + 3);
        if (b.normal)
            s.normals.insert(s.normals.end(), r + normalAt, r + normalAt + 3);
        if (b.colour)
            s.colours.insert(s.colours.end(), r + colourAt, r + colourAt + 3);
        if (b.texture)
            s.texCoords.insert(s.texCoords.end(), r + texAt, r + texAt + 2);
        return;
    }
    size_t i = static_cast<size_t>(index[v]);
    s.vertices.insert(s.vertices.end(), pos.begin() + 3 * i, pos.begin() + 3 * i + 3);
    if (b.normal)
        s.normals.insert(s.normals.end(), nrm.begin() + 3 * i, nrm.begin() + 3 * i + 3);
    if (b.colour)
        s.colours.insert(s.colours.end(), col.begin() + colourSize * i,
                         col.begin() + colourSize * (i + 1));
    if (b.texture)
        s.texCoords.insert(s.texCoords.end(), tex.begin() + 2 * i, tex.begin() + 2 * i + 2);
}

namespace
{

bool charge(FieldReader& in, ReadBudget& budget, uint64_t count, size_t itemSize)
{
    if (budget.charge(count, itemSize))
        return true;
    return in.fail("vertex data exceed the memory limit of the read");
}

bool readCodes(FieldReader& in, ReadBudget& budget, uint64_t expect, std::vector<int32_t>& codes,
               const char* field)
{
    if (!ReadInt32Cdp(in, Int32Predictor::Lag1, budget, codes, field))
        return false;
    if (codes.size() != expect)
        return in.fail(std::string(field) + ": " + std::to_string(codes.size()) + " codes for " +
                       std::to_string(expect) + " records");
    return true;
}

bool readLossyCoordinates(FieldReader& in, ReadBudget& budget, VertexRecords& src, uint64_t& unique)
{
    UniformQuantizer q[3];
    for (auto& qq : q)
        if (!ReadUniformQuantizer(in, qq))
            return false;
    int32_t count = in.i32("vertex count");
    if (!in.ok())
        return false;
    if (count < 0)
        return in.fail("negative vertex count");
    unique = static_cast<uint64_t>(count);
    std::vector<int32_t> codes[3];
    const char* names[3] = {"X coordinate codes", "Y coordinate codes", "Z coordinate codes"};
    for (int a = 0; a < 3; ++a)
        if (!readCodes(in, budget, unique, codes[a], names[a]))
            return false;
    if (!charge(in, budget, unique, 12))
        return false;
    src.pos.resize(static_cast<size_t>(unique) * 3);
    for (size_t i = 0; i < unique; ++i)
        for (int a = 0; a < 3; ++a)
            src.pos[3 * i + a] = q[a].decode(static_cast<uint32_t>(codes[a][i]));
    return true;
}

bool readLossyNormals(FieldReader& in, ReadBudget& budget, VertexRecords& src)
{
    uint8_t bits = in.u8("normal bits");
    int32_t count = in.i32("normal count");
    if (!in.ok())
        return false;
    if (bits > 30 || count < 0)
        return in.fail("normal array of " + std::to_string(bits) + " bits and count " +
                       std::to_string(count));
    std::vector<int32_t> c[4];
    const char* names[4] = {"sextant codes", "octant codes", "theta codes", "psi codes"};
    for (int a = 0; a < 4; ++a)
        if (!readCodes(in, budget, uint64_t(count), c[a], names[a]))
            return false;
    if (!charge(in, budget, uint64_t(count), 12))
        return false;
    src.nrm.resize(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        auto n = DecodeDeeringNormal(
            static_cast<uint32_t>(c[0][i]) % 6, static_cast<uint32_t>(c[1][i]) & 7u,
            static_cast<uint32_t>(c[2][i]), static_cast<uint32_t>(c[3][i]), bits);
        src.nrm[3 * i] = n[0];
        src.nrm[3 * i + 1] = n[1];
        src.nrm[3 * i + 2] = n[2];
    }
    return true;
}

bool readLossyTexCoords(FieldReader& in, ReadBudget& budget, VertexRecords& src)
{
    UniformQuantizer q[2];
    for (auto& qq : q)
        if (!ReadUniformQuantizer(in, qq))
            return false;
    in.u8("texture coordinate bits");
    std::vector<int32_t> u, v;
    if (!ReadInt32Cdp(in, Int32Predictor::Lag1, budget, u, "U codes") ||
        !ReadInt32Cdp(in, Int32Predictor::Lag1, budget, v, "V codes"))
        return false;
    if (u.size() != v.size())
        return in.fail("texture coordinates: " + std::to_string(u.size()) + " U codes and " +
                       std::to_string(v.size()) + " V codes");
    if (!charge(in, budget, u.size(), 8))
        return false;
    src.tex.resize(u.size() * 2);
    for (size_t i = 0; i < u.size(); ++i)
    {
        src.tex[2 * i] = q[0].decode(static_cast<uint32_t>(u[i]));
        src.tex[2 * i + 1] = q[1].decode(static_cast<uint32_t>(v[i]));
    }
    return true;
}

void hsvToRgb(float h, float s, float v, float* rgb)
{
    // h in [0, 6): its integer part is the sextant of the colour wheel.
    float hh = std::fmod(std::max(h, 0.0f), 6.0f);
    int sector = static_cast<int>(hh);
    float f = hh - float(sector);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    for (int i = 0; i < 3; ++i)
        rgb[i] = table[sector % 6][i];
}

bool readLossyColours(FieldReader& in, ReadBudget& budget, VertexRecords& src)
{
    uint8_t hsv = in.u8("HSV flag");
    UniformQuantizer q[4];
    if (hsv == 0)
    {
        for (auto& qq : q)
            if (!ReadUniformQuantizer(in, qq))
                return false;
    }
    else
    {
        const float top[4] = {6.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
            q[i] = UniformQuantizer{0.0f, top[i], in.u8("HSV component bits")};
    }
    in.u8("colour bits");
    uint8_t floats = in.u8("number of colour floats");
    uint8_t componentArrays = in.u8("component arrays flag");
    if (!in.ok())
        return false;
    // Three floats are RGB (or HSV) with opaque alpha; four, and the packed form (one code of
    // four 8-bit components), keep their alpha.
    src.colourSize = floats == 3 ? 3 : 4;
    std::vector<int32_t> c[4];
    size_t count = 0;
    if (componentArrays == 1)
    {
        for (int a = 0; a < 4; ++a)
            if (!ReadInt32Cdp(in, Int32Predictor::Lag1, budget, c[a], "colour component codes"))
                return false;
        count = c[0].size();
        for (int a = 1; a < 4; ++a)
            if (c[a].size() != count)
                return in.fail("colour component arrays differ in length");
    }
    else
    {
        if (!ReadInt32Cdp(in, Int32Predictor::Null, budget, c[0], "packed colour codes"))
            return false;
        count = c[0].size();
    }
    if (!charge(in, budget, count, 4 * src.colourSize))
        return false;
    src.col.resize(count * static_cast<size_t>(src.colourSize));
    for (size_t i = 0; i < count; ++i)
    {
        float comp[4];
        if (componentArrays == 1)
        {
            for (int a = 0; a < 4; ++a)
                comp[a] = q[a].decode(static_cast<uint32_t>(c[a][i]));
        }
        else
        {
            // One 32-bit code holds 8 bits per component, the first component in the top byte.
            uint32_t v = static_cast<uint32_t>(c[0][i]);
            for (int a = 0; a < 4; ++a)
                comp[a] = float((v >> (24 - 8 * a)) & 0xFFu) / 255.0f;
            if (hsv)
                comp[0] *= 6.0f;
        }
        if (hsv)
            hsvToRgb(comp[0], comp[1], comp[2], comp);
        float* out = src.col.data() + i * static_cast<size_t>(src.colourSize);
        for (int a = 0; a < src.colourSize; ++a)
            out[a] = (src.colourSize == 3 || a < 3) ? comp[a] : comp[3];
    }
    return true;
}

} // namespace

bool ReadLosslessVertices(FieldReader& in, const VertexBindings& b, ReadBudget& budget,
                          VertexRecords& src)
{
    int32_t uncompressed = in.i32("uncompressed data size");
    int32_t compressed = in.i32("compressed data size");
    if (!in.ok())
        return false;
    const VertexRecordLayout layout(b);
    src.stride = layout.stride;
    src.texAt = layout.texAt;
    src.colourAt = layout.colourAt;
    src.normalAt = layout.normalAt;
    src.posAt = layout.posAt;
    size_t recordBytes = src.stride * 4;
    if (uncompressed < 0 || uncompressed % static_cast<int32_t>(recordBytes) != 0)
        return in.fail("uncompressed vertex data size " + std::to_string(uncompressed) +
                       " is not a whole number of " + std::to_string(recordBytes) +
                       "-byte vertex records");
    if (compressed == 0)
        return in.fail("compressed vertex data size 0");
    std::vector<uint8_t> inflated;
    const uint8_t* bytes = nullptr;
    if (compressed < 0)
    {
        if (compressed == INT32_MIN || -compressed != uncompressed)
            return in.fail("raw vertex data size " + std::to_string(-int64_t(compressed)) +
                           " differs from the uncompressed size " + std::to_string(uncompressed));
        if (!in.count(uncompressed, 1, "raw vertex data size"))
            return false;
        bytes = in.cursor();
        in.skip(static_cast<size_t>(uncompressed), "raw vertex data");
    }
    else
    {
        if (!in.count(compressed, 1, "compressed vertex data size"))
            return false;
        std::string why;
        if (!InflateZlib(in.cursor(), static_cast<size_t>(compressed),
                         static_cast<uint64_t>(uncompressed), uncompressed, budget, inflated, why))
            return in.fail("vertex data: " + why);
        bytes = inflated.data();
        in.skip(static_cast<size_t>(compressed), "compressed vertex data");
    }
    size_t floats = static_cast<size_t>(uncompressed) / 4;
    if (!charge(in, budget, floats, 4))
        return false;
    src.raw.resize(floats);
    ByteReader r(bytes, static_cast<size_t>(uncompressed), in.littleEndian());
    for (auto& f : src.raw)
        r.readF32(f);
    src.count = floats / src.stride;
    return in.ok();
}

bool ReadLossyVertices(FieldReader& in, const VertexBindings& b, ReadBudget& budget,
                       VertexRecords& src)
{
    src.lossy = true;
    uint64_t unique = 0;
    if (!readLossyCoordinates(in, budget, src, unique))
        return false;
    if (b.normal && !readLossyNormals(in, budget, src))
        return false;
    if (b.texture && !readLossyTexCoords(in, budget, src))
        return false;
    if (b.colour && !readLossyColours(in, budget, src))
        return false;
    if (!ReadInt32Cdp(in, Int32Predictor::StripIndex, budget, src.index, "vertex data indices"))
        return false;
    // One index serves every array, so each array must hold every indexed record.
    uint64_t limit = unique;
    if (b.normal)
        limit = std::min<uint64_t>(limit, src.nrm.size() / 3);
    if (b.texture)
        limit = std::min<uint64_t>(limit, src.tex.size() / 2);
    if (b.colour)
        limit = std::min<uint64_t>(limit, src.col.size() / size_t(src.colourSize));
    for (size_t v = 0; v < src.index.size(); ++v)
        if (src.index[v] < 0 || uint64_t(src.index[v]) >= limit)
            return in.fail("vertex data index " + std::to_string(src.index[v]) + " at " +
                           std::to_string(v) + " lies outside the " + std::to_string(limit) +
                           " vertex records");
    src.count = src.index.size();
    return true;
}

} // namespace jt
