// VertexDataWriter: the vertex records of a vertex-based shape LOD, the mirror of
// VertexDataReader.
//
// Lossy records are the unique records quantised (VertexQuantisation): coordinates through one
// uniform quantizer per axis over the records' range, normals as Deering codes, texture
// coordinates through one quantizer per axis, colours through one quantizer per RGB component
// (alpha opaque), each array of codes an Int32 packet (Lag1), then one index per expanded
// vertex into the records (StripIndex). The records are the lossless layout's.
//
// Lossless records are the interleaved floats [u v] [r g b] [nx ny nz] x y z of every expanded
// vertex (VertexRecordLayout), deflated with zlib as producers store them: I32 uncompressed
// size, I32 compressed size (positive), the zlib stream. The records are deflated as they come,
// so a large shape never has its expanded records in memory at once.
#pragma once

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/VertexDataReader.h"

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jt
{

// Bits per value of the lossy arrays, as the quantisation parameters of the element carry them:
// per coordinate, per normal angle, per texture coordinate, per colour component.
struct VertexQuantisation
{
    uint8_t vertexBits = 0, normalBits = 0, texCoordBits = 0, colourBits = 0;
};

// Writes the lossy vertex data: unique holds the records (layout.stride floats each) and
// expanded the record index of every expanded vertex. Returns false on error (a count over the
// format's 32-bit sizes), with the reason in error.
bool WriteLossyVertices(const std::vector<float>& unique, const VertexRecordLayout& layout,
                        const VertexBindings& bindings, const VertexQuantisation& q,
                        const std::vector<uint32_t>& expanded, ByteWriter& out, std::string& error);

class LosslessVertexWriter
{
public:
    explicit LosslessVertexWriter(const VertexRecordLayout& layout);
    ~LosslessVertexWriter();
    LosslessVertexWriter(const LosslessVertexWriter&) = delete;
    LosslessVertexWriter& operator=(const LosslessVertexWriter&) = delete;

    // Appends one record of layout.stride floats.
    void add(const float* record)
    {
        if (pending_.size() + layout_.stride > pending_.capacity())
            flush(false);
        for (size_t k = 0; k < layout_.stride; ++k)
            pending_.push_back(record[k]);
        ++count_;
    }
    uint64_t count() const { return count_; }

    // Ends the stream and writes the sizes and the zlib bytes to out. Returns false on error
    // (a record array over the format's 2 GiB, or zlib failing), with the reason in error.
    bool finish(ByteWriter& out, std::string& error);

private:
    void flush(bool last);

    VertexRecordLayout layout_;
    std::vector<float> pending_; // records not yet handed to zlib
    std::vector<uint8_t> staged_;
    std::vector<uint8_t> compressed_;
    std::unique_ptr<z_stream> zlib_;
    uint64_t count_ = 0;
    uint64_t rawBytes_ = 0;
    bool failed_ = false;
};

} // namespace jt
