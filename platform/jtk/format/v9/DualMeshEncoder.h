// DualMeshEncoder: turns triangles into the topology symbol streams of a JT 9.x / 10.x tri-strip
// shape LOD, the inverse of DualMeshDecoder.
//
// The encoder first makes the triangles a closed oriented 2-manifold that shares vertices
// wherever the input does:
//   - each directed edge is paired with one opposite edge of another triangle; edges met more
//     than twice, or twice in the same direction, keep the pairs they can and the rest become
//     boundary;
//   - a mesh vertex whose triangles fall into several fans (a non-manifold vertex, or one cut by
//     the edge rule) becomes one vertex per fan, each with its own coordinate;
//   - every boundary loop is closed by a cover polygon (face group -1, cover flag 1), long loops
//     by a strip of cover triangles so that no polygon gets a huge valence;
//   - a triangle with a repeated corner, or one at a vertex of very high degree (a fan of
//     hundreds of triangles would make the decoder's slot searches quadratic), is encoded on
//     its own: its corners get coordinates of their own and it becomes a component of two
//     polygons, the triangle and its cover.
// It then runs the decoder's traversal (DualMeshTraversal.h, same queue, same contexts, same
// tie-breaking) on that mesh and, wherever the decoder reads a symbol, writes the one that makes
// it build the known mesh: valences, groups and flags of new polygons, degrees of new faces (0
// and a queue offset and slot when the face is met again), and per face one mask bit for every
// wedge of corners that share a vertex record.
//
// The decoder numbers faces and attributes in the order it creates them; DualMeshOrder says which
// input coordinate and which input record each of them is, so that the vertex arrays can be
// written in that order. Decoding gives back every input triangle with its winding (possibly
// starting at another corner), its group and, per corner, the input record; triangles come in
// traversal order.
#pragma once

#include "platform/jtk/format/v9/DualMeshDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

struct DualMeshOrder
{
    std::vector<int32_t> coordinates; // dual face k holds input coordinate coordinates[k]
    std::vector<int32_t> records;     // attribute k is input record records[k]
};

struct DualMeshEncodeOptions
{
    // Encode every triangle as a component of its own (no vertex is shared): the form any
    // reader of the format can decode, for the rare input the shared form cannot take.
    bool oneComponentPerTriangle = false;
};

// Encodes mesh (faceCount input coordinates; cornerCoordinates and cornerRecords, three per
// triangle; triangleGroups, one per triangle, each >= 0; a record of -1 means none) into
// streams. A mesh vertex whose corners all have record -1 gets no attribute. Returns false on
// error (indices out of range, a negative group, or a mesh the shared form could not take), with
// the reason in error.
bool EncodeDualMesh(const DualMesh& mesh, TopologyStreams& streams, DualMeshOrder& order,
                    std::string& error, const DualMeshEncodeOptions& options = {});

} // namespace v9
} // namespace jt
