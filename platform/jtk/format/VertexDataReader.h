// VertexDataReader: the vertex records of a vertex-based shape LOD, lossless or lossy.
//
// Lossless data are floats (raw or zlib), one interleaved record per expanded vertex:
// [u v] [r g b] [nx ny nz] x y z, each group present when its binding is per vertex. Lossy data
// are unique records (quantised coordinates, Deering normals, quantised texture coordinates and
// colours) and one index per expanded vertex that serves every array. Either way the result is
// a VertexRecords that hands out expanded vertex v.
#pragma once

#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/ReadBudget.h"

#include <cstdint>
#include <vector>

namespace jt
{

// 0 none, 1 per vertex (the only kinds the records hold).
struct VertexBindings
{
    uint8_t normal = 0, texture = 0, colour = 0;
};

// Where each group sits in a lossless record, in floats: [u v] [r g b] [nx ny nz] x y z, a group
// present only when bound per vertex. The one rule the reader and the writer share.
struct VertexRecordLayout
{
    size_t stride = 3, texAt = 0, colourAt = 0, normalAt = 0, posAt = 0;

    explicit VertexRecordLayout(const VertexBindings& b)
    {
        colourAt = b.texture ? 2 : 0;
        normalAt = colourAt + (b.colour ? 3 : 0);
        posAt = normalAt + (b.normal ? 3 : 0);
        stride = posAt + 3;
    }
};

struct VertexRecords
{
    uint64_t count = 0; // expanded vertices
    int colourSize = 3;
    // Lossless: the interleaved records.
    std::vector<float> raw;
    size_t stride = 0, texAt = 0, colourAt = 0, normalAt = 0, posAt = 0;
    // Lossy: unique records and one index per expanded vertex.
    bool lossy = false;
    std::vector<int32_t> index;
    std::vector<float> pos, nrm, col, tex;

    // Appends expanded vertex v (below count) to set.
    void append(size_t v, const VertexBindings& b, ShapeSet& set) const;
};

// Each returns false on malformed bytes (recorded in in).
bool ReadLosslessVertices(FieldReader& in, const VertexBindings& b, ReadBudget& budget,
                          VertexRecords& out);
bool ReadLossyVertices(FieldReader& in, const VertexBindings& b, ReadBudget& budget,
                       VertexRecords& out);

} // namespace jt
