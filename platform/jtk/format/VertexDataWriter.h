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
// size, I32 compressed size (positive), the zlib stream. The expanded records are gathered piece
// by piece as they are deflated, so a large shape never has them in memory at once.
#pragma once

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/VertexDataReader.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace jt
{

// Leaves the values of a vector it grows unset rather than zeroed: the writers size their
// record arrays once and then write every value (on the worker threads, which then also take
// the arrays' first touch of fresh memory).
template <class T> struct UninitialisedAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The vertex records of a shape, stride floats each (VertexRecordLayout).
using RecordArray = std::vector<float, UninitialisedAllocator<float>>;

// Bits per value of the lossy arrays, as the quantisation parameters of the element carry them:
// per coordinate, per normal angle, per texture coordinate, per colour component.
struct VertexQuantisation
{
    uint8_t vertexBits = 0, normalBits = 0, texCoordBits = 0, colourBits = 0;
};

// Writes the lossy vertex data: unique holds the records (layout.stride floats each) and
// expanded the record index of every expanded vertex. Returns false on error (a count over the
// format's 32-bit sizes), with the reason in error.
bool WriteLossyVertices(const RecordArray& unique, const VertexRecordLayout& layout,
                        const VertexBindings& bindings, const VertexQuantisation& q,
                        const std::vector<uint32_t>& expanded, ByteWriter& out, std::string& error);

// Writes the lossless vertex data: the record of every expanded vertex, taken from unique
// (layout.stride floats each) by expanded, deflated in pieces of a fixed number of records that
// are gathered and compressed side by side on the worker threads and joined into one zlib stream
// (each piece a raw deflate run ended on a byte boundary, the checksums combined): the bytes do
// not depend on the threads, and only one piece per thread is ever held uncompressed. Returns
// false on error (over the format's 2 GiB, or zlib failing), with the reason in error.
// roomAfter: bytes the caller will write after the records, kept free in out so that they go
// in without the records being copied to a larger buffer.
bool WriteLosslessVertices(const RecordArray& unique, const VertexRecordLayout& layout,
                           const std::vector<uint32_t>& expanded, ByteWriter& out,
                           std::string& error, size_t roomAfter = 0);

} // namespace jt
