// TriangleStrips: groups triangles into triangle strips, so that a decoded mesh reaches the
// toolkit as strips of shared vertices instead of one set per triangle.
//
// A strip v0 v1 v2 v3 ... stands for the triangles (v0 v1 v2), (v2 v1 v3), (v2 v3 v4), ...:
// triangle k uses v[k], v[k+1], v[k+2], with the first two swapped for odd k so that every
// triangle keeps its winding. The builder is greedy: it starts a strip at the first triangle not
// yet used, turns it so that a neighbour lies across the edge the strip continues from, and
// extends it while the triangle across the current edge, wound the right way, is still free.
// Vertices are plain ids; two corners continue a strip only when their ids are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jt
{
namespace v9
{

struct TriangleStrips
{
    std::vector<int32_t> vertices; // the strips' vertex ids, one strip after the other
    std::vector<size_t> starts;    // strip k is vertices[starts[k], starts[k + 1])

    size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
};

// corners holds three vertex ids per triangle, in winding order. Every triangle ends up in
// exactly one strip, with its winding.
void BuildStrips(const std::vector<int32_t>& corners, TriangleStrips& strips);

} // namespace v9
} // namespace jt
