#include "platform/jtk/format/VertexDataWriter.h"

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

} // namespace jt
