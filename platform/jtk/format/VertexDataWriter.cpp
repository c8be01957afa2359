#include "platform/jtk/format/VertexDataWriter.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/Quantizer.h"
#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/codec/Int32Cdp.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace jt
{
namespace
{

// Floats in one piece: large enough that a piece compresses as well as the stream would, small
// enough that a shape of a few thousand triangles still spreads over the threads.
constexpr size_t kPieceFloats = 1 << 18;
// Speed over the last few per cent: deflating the records of a million triangles at zlib's
// default level costs several times what every other step of the export does together, for a
// file only slightly smaller.
constexpr int kDeflateLevel = 1;

// One piece as a raw deflate run: ended by an empty stored block (a byte boundary) so that the
// next piece can follow it, or, for the last piece, by the final block.
// Byte buffers that are written in full before they are read: not zeroed first.
using Bytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

bool DeflatePiece(const Bytes& in, bool last, Bytes& out)
{
    z_stream z{};
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return ok;
}

} // namespace

bool WriteLosslessVertices(const RecordArray& unique, const VertexRecordLayout& layout,
                           const std::vector<uint32_t>& expanded, ByteWriter& out,
                           std::string& error, size_t roomAfter)
{
    const size_t stride = layout.stride;
    const uint64_t rawBytes = uint64_t(expanded.size()) * stride * 4;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (rawBytes > limit)
    {
        error = "over 2 GiB of vertex data";
        return false;
    }
    // Pieces of a fixed number of records (the bytes do not depend on the threads), gathered,
    // deflated and summed each on its own, only the compressed bytes kept.
    const size_t perPiece = std::max<size_t>(1, kPieceFloats / stride);
    const size_t pieceCount = std::max<size_t>(1, (expanded.size() + perPiece - 1) / perPiece);
    std::vector<Bytes> compressed(pieceCount);
    std::vector<uint32_t> sums(pieceCount, 1);
    std::vector<char> ok(pieceCount, 0);
    ParallelFor(pieceCount,
                [&](size_t i)
                {
                    const size_t first = i * perPiece;
                    const size_t last = std::min(expanded.size(), first + perPiece);
                    Bytes raw(4 * stride * (last - first)); // every byte written below
                    uint8_t* at = raw.data();
                    for (size_t v = first; v < last; ++v)
                    {
                        const float* record = unique.data() + size_t(expanded[v]) * stride;
                        // The file is little-endian: least significant byte first.
                        for (size_t k = 0; k < stride; ++k)
                        {
                            uint32_t bits;
                            std::memcpy(&bits, record + k, 4);
                            at[0] = static_cast<uint8_t>(bits);
                            at[1] = static_cast<uint8_t>(bits >> 8);
                            at[2] = static_cast<uint8_t>(bits >> 16);
                            at[3] = static_cast<uint8_t>(bits >> 24);
                            at += 4;
                        }
                    }
                    sums[i] = static_cast<uint32_t>(
                        adler32(1, raw.data(), static_cast<uInt>(raw.size())));
                    ok[i] = DeflatePiece(raw, i + 1 == pieceCount, compressed[i]) ? 1 : 0;
                });
    uint64_t size = 2 + 4; // the zlib header and the checksum
    uLong adler = 1;
    for (size_t i = 0; i < pieceCount; ++i)
    {
        if (!ok[i])
        {
            error = "compressing the vertex records failed";
            return false;
        }
        size += compressed[i].size();
        const size_t records = std::min(expanded.size(), (i + 1) * perPiece) - i * perPiece;
        adler = adler32_combine(adler, sums[i], static_cast<z_off_t>(4 * stride * records));
    }
    if (size > limit)
    {
        error = "over 2 GiB of vertex data";
        return false;
    }
    out.i32(static_cast<int32_t>(rawBytes));
    out.i32(static_cast<int32_t>(size)); // positive: a zlib stream follows
    out.reserve(out.size() + size + roomAfter);
    // The zlib header: deflate with a 32 KiB window, the fastest level.
    out.u8(0x78);
    out.u8(0x01);
    for (Bytes& piece : compressed)
    {
        out.bytes(piece.data(), piece.size());
        Bytes().swap(piece);
    }
    for (int shift = 24; shift >= 0; shift -= 8) // the checksum, most significant first
        out.u8(static_cast<uint8_t>(adler >> shift));
    return true;
}

namespace
{

// One quantizer over the values unique[at + k * stride] of every record.
UniformQuantizerEncoder RangeQuantizer(const RecordArray& unique, size_t stride, size_t at,
                                       uint8_t bits)
{
    UniformQuantizerEncoder e;
    e.q.bits = bits;
    bool any = false;
    for (size_t i = at; i < unique.size(); i += stride)
    {
        const float v = unique[i];
        if (!std::isfinite(v))
            continue;
        e.q.min = any ? std::min(e.q.min, v) : v;
        e.q.max = any ? std::max(e.q.max, v) : v;
        any = true;
    }
    return e;
}

void PutQuantizer(ByteWriter& out, const UniformQuantizer& q)
{
    out.f32(q.min);
    out.f32(q.max);
    out.u8(q.bits);
}

// The codes of component at of every record, as one Lag1 packet.
void PutCodes(ByteWriter& out, const RecordArray& unique, size_t stride, size_t at,
              const UniformQuantizerEncoder& e)
{
    std::vector<int32_t> codes;
    codes.reserve(unique.size() / stride);
    for (size_t i = at; i < unique.size(); i += stride)
        codes.push_back(static_cast<int32_t>(e.encode(unique[i])));
    WriteInt32Cdp(out, Int32Predictor::Lag1, std::move(codes));
}

} // namespace

bool WriteLossyVertices(const RecordArray& unique, const VertexRecordLayout& layout,
                        const VertexBindings& bindings, const VertexQuantisation& q,
                        const std::vector<uint32_t>& expanded, ByteWriter& out, std::string& error)
{
    const size_t stride = layout.stride;
    const size_t count = unique.size() / stride;
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        expanded.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        error = "too many vertices for the format's 32-bit counts";
        return false;
    }
    UniformQuantizerEncoder axes[3];
    for (size_t k = 0; k < 3; ++k)
    {
        axes[k] = RangeQuantizer(unique, stride, layout.posAt + k, q.vertexBits);
        PutQuantizer(out, axes[k].q);
    }
    out.i32(static_cast<int32_t>(count));
    for (size_t k = 0; k < 3; ++k)
        PutCodes(out, unique, stride, layout.posAt + k, axes[k]);

    if (bindings.normal)
    {
        out.u8(q.normalBits);
        out.i32(static_cast<int32_t>(count));
        std::vector<int32_t> codes[4];
        for (auto& c : codes)
            c.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            const DeeringCodes d =
                EncodeDeeringNormal(unique.data() + i * stride + layout.normalAt, q.normalBits);
            codes[0].push_back(static_cast<int32_t>(d.sextant));
            codes[1].push_back(static_cast<int32_t>(d.octant));
            codes[2].push_back(static_cast<int32_t>(d.theta));
            codes[3].push_back(static_cast<int32_t>(d.psi));
        }
        for (auto& c : codes)
            WriteInt32Cdp(out, Int32Predictor::Lag1, std::move(c));
    }
    if (bindings.texture)
    {
        UniformQuantizerEncoder uv[2];
        for (size_t k = 0; k < 2; ++k)
        {
            uv[k] = RangeQuantizer(unique, stride, layout.texAt + k, q.texCoordBits);
            PutQuantizer(out, uv[k].q);
        }
        out.u8(q.texCoordBits);
        for (size_t k = 0; k < 2; ++k)
            PutCodes(out, unique, stride, layout.texAt + k, uv[k]);
    }
    if (bindings.colour)
    {
        // RGB components, alpha opaque: its quantizer spans [1, 1] and every code is 0.
        out.u8(0); // not HSV
        UniformQuantizerEncoder rgb[3];
        for (size_t k = 0; k < 3; ++k)
        {
            rgb[k] = RangeQuantizer(unique, stride, layout.colourAt + k, q.colourBits);
            PutQuantizer(out, rgb[k].q);
        }
        PutQuantizer(out, UniformQuantizer{1.0f, 1.0f, q.colourBits});
        out.u8(q.colourBits);
        out.u8(3); // colour floats: RGB
        out.u8(1); // one code array per component
        for (size_t k = 0; k < 3; ++k)
            PutCodes(out, unique, stride, layout.colourAt + k, rgb[k]);
        WriteInt32Cdp(out, Int32Predictor::Lag1, std::vector<int32_t>(count, 0));
    }
    WriteInt32Cdp(out, Int32Predictor::StripIndex,
                  std::vector<int32_t>(expanded.begin(), expanded.end()));
    return true;
}

} // namespace jt
