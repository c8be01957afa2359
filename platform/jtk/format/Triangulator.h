// Triangulator: splits one planar polygon in 3-D into triangles that lie in its own plane.
//
// The polygon's plane and orientation come from Newell's method, which stays exact for
// non-convex outlines. The outline is then expressed in an orthonormal basis of that plane (no
// axis is dropped, so nothing is distorted) and cut by ear clipping ("Triangulation by Ear
// Clipping", D. Eberly): a convex corner whose triangle holds no other corner is cut off, until
// three corners remain. Triangles keep the polygon's winding, cover exactly its area and never
// leave it for simple (non self-intersecting) outlines. Collinear corners are dropped without
// a triangle, so no zero-area triangle is produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jt
{

struct PolygonTriangles
{
    // True when every corner turns the same way strictly: such a polygon can go into one
    // triangle strip in zigzag order of its corners.
    bool convex = false;
    // Corner indices of the polygon, three per triangle, wound as the polygon is.
    std::vector<uint32_t> triangles;
};

// Triangulates the polygon of count corners at xyz (3 floats each) into out. Returns false when
// the polygon has fewer than three corners or no area (all corners on one line or point).
bool TriangulatePolygon(const float* xyz, size_t count, PolygonTriangles& out);

} // namespace jt
