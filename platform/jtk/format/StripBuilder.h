// StripBuilder: triangle strips through the triangles of an indexed mesh, for the vertex-based
// shape LOD elements.
//
// A JT strip list has no restart index and every triangle of a strip counts (n - 2 per strip),
// so a strip may hold no zero-area joining or turning triangle: every strip is its own
// primitive and holds input triangles only, each wound as it was. Triangle j of a strip uses
// vertices j, j+1, j+2, the first two swapped for odd j (OpenGL order), as the readers take
// them; a strip can therefore only grow across the edge its last two vertices form, onto a
// triangle that runs that edge the way the parity asks.
//
// The strips are grown greedily. Each strip starts from the first triangle not yet used: that
// triangle and its neighbours, in each of their three rotations, are grown a few triangles
// ahead, and the start that goes furthest is grown to its end. Looking at the neighbours finds
// the start of a row that the first triangle lies in the middle of (a grid row's strip must
// start on the row's second triangle). meshoptimizer's stripifier was weighed and left: it turns
// corners through zero-area triangles, which a strip here cannot hold, and split at those its
// strips of a regular grid hold about two triangles each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jt
{

struct TriangleStrips
{
    // The strips' vertex indices end to end.
    std::vector<uint32_t> indices;
    // Where each strip starts in indices, and indices.size() last: the primitive list of a
    // tri-strip set element (strip count + 1 entries).
    std::vector<uint32_t> starts;
};

// Builds strips through triangleCount triangles given as three corner indices each (below
// vertexCount; a triangle with two equal corners is left out). The input's order of triangles
// is not kept, but each triangle appears exactly once for each time it is given.
void BuildStrips(const uint32_t* corners, size_t triangleCount, size_t vertexCount,
                 TriangleStrips& out);

// The worst-case number of strip indices for triangleCount triangles (every triangle its own
// strip), so that callers can size what depends on it once.
inline size_t StripIndexBound(size_t triangleCount)
{
    return 3 * triangleCount;
}

} // namespace jt
