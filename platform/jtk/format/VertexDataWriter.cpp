#include "platform/jtk/format/VertexDataWriter.h"

#include "platform/jtk/format/DeeringNormals.h"
#include "platform/jtk/format/Quantizer.h"
#include "platform/jtk/format/codec/Int32Cdp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace jt
{
namespace
{

// Records gathered before each hand-over to zlib: large enough that zlib's per-call overhead
// vanishes, small enough to stay in cache.
constexpr size_t kPendingFloats = 1 << 16;
// Speed over the last few per cent: deflating the records of a million triangles at zlib's
// default level costs several times what every other step of the export does together, for a
// file only slightly smaller.
constexpr int kDeflateLevel = 1;

} // namespace

LosslessVertexWriter::LosslessVertexWriter(const VertexRecordLayout& layout)
    : layout_(layout), zlib_(new z_stream{})
{
    pending_.reserve(kPendingFloats / layout_.stride * layout_.stride);
    if (deflateInit(zlib_.get(), kDeflateLevel) != Z_OK)
    {
        failed_ = true;
        zlib_.reset();
    }
}

LosslessVertexWriter::~LosslessVertexWriter()
{
    if (zlib_)
        deflateEnd(zlib_.get());
}

void LosslessVertexWriter::flush(bool last)
{
    if (failed_)
    {
        pending_.clear();
        return;
    }
    // The file is little-endian: the floats go out least significant byte first.
    staged_.resize(4 * pending_.size());
    uint8_t* out = staged_.data();
    for (float f : pending_)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        out[0] = static_cast<uint8_t>(bits);
        out[1] = static_cast<uint8_t>(bits >> 8);
        out[2] = static_cast<uint8_t>(bits >> 16);
        out[3] = static_cast<uint8_t>(bits >> 24);
        out += 4;
    }
    rawBytes_ += staged_.size();
    pending_.clear();
    z_stream& z = *zlib_;
    z.next_in = staged_.data();
    z.avail_in = static_cast<uInt>(staged_.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;)
    {
        if (compressed_.capacity() - compressed_.size() < 4096)
            compressed_.reserve(compressed_.capacity() * 2 + (1 << 16));
        const size_t at = compressed_.size();
        const size_t room = compressed_.capacity() - at;
        compressed_.resize(compressed_.capacity());
        z.next_out = compressed_.data() + at;
        z.avail_out = static_cast<uInt>(room);
        const int status = deflate(&z, flush);
        compressed_.resize(at + (room - z.avail_out));
        if (status == Z_STREAM_END)
            return;
        if (status != Z_OK && status != Z_BUF_ERROR)
        {
            failed_ = true;
            return;
        }
        if (!last && z.avail_in == 0)
            return;
    }
}

bool LosslessVertexWriter::finish(ByteWriter& out, std::string& error)
{
    flush(true);
    if (failed_)
    {
        error = "compressing the vertex records failed";
        return false;
    }
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (rawBytes_ > limit || compressed_.size() > limit)
    {
        error = "over 2 GiB of vertex data";
        return false;
    }
    out.i32(static_cast<int32_t>(rawBytes_));
    out.i32(static_cast<int32_t>(compressed_.size())); // positive: a zlib stream follows
    out.append(compressed_);
    std::vector<uint8_t>().swap(compressed_);
    return true;
}

namespace
{

// One quantizer over the values unique[at + k * stride] of every record.
UniformQuantizerEncoder RangeQuantizer(const std::vector<float>& unique, size_t stride, size_t at,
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
void PutCodes(ByteWriter& out, const std::vector<float>& unique, size_t stride, size_t at,
              const UniformQuantizerEncoder& e)
{
    std::vector<int32_t> codes;
    codes.reserve(unique.size() / stride);
    for (size_t i = at; i < unique.size(); i += stride)
        codes.push_back(static_cast<int32_t>(e.encode(unique[i])));
    WriteInt32Cdp(out, Int32Predictor::Lag1, std::move(codes));
}

} // namespace

bool WriteLossyVertices(const std::vector<float>& unique, const VertexRecordLayout& layout,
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
