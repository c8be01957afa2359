// Small B-rep elements stated by hand for the format tests, and an exact comparison of two
// elements (the encoding is lossless, so a round trip must give every value back bit for bit).
#pragma once

#include "platform/jtk/format/brep/BrepElement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brep_fixtures
{

using namespace jt::brep;

// A unit square face on the plane z = 0 (one bilinear patch), its four sides as edges, and one
// p-curve per coedge; the p-curves run along the sides of the domain, so trivial marks them to
// be stored as side codes.
inline BrepElement Square(bool trivial)
{
    BrepElement e;
    // Ranges hold a first and a last index, both inclusive: the loop's {0, 3} takes in coedges 0
    // to 3, and {0, 0} is one entry, not none. An empty range is {-1, -1}, as Mixed gives its
    // second shell.
    e.regions = {{{0, 0}, 0}};
    e.shells = {{{0, 0}, 0, true}};
    e.faces = {{{0, 0}, 0, 0, false}};
    e.loops = {{{0, 3}, 0, true}};
    Surface plane;
    plane.uKnots = {0, 0, 1, 1};
    plane.vKnots = {0, 0, 1, 1};
    // u runs fastest: the second point, (1, 0, 0), belongs to u = 1, v = 0. Degrees and counts
    // keep their defaults, so the four knots per direction and the four points have to fit those.
    plane.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    plane.hint = 1;
    e.surfaces = {plane};
    // Corner k and its parameter pair agree in x = u and y = v, so a p-curve mapped through the
    // plane ends where its edge curve ends. Change both tables together.
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
    {
        // The last side wraps to the first corner, (3 + 1) % 4 = 0, which closes the loop.
        const int n = (k + 1) % 4;
        Curve line;
        line.knots = {0, 0, 1, 1};
        line.points = {corners[k][0], corners[k][1], corners[k][2],
                       corners[n][0], corners[n][1], corners[n][2]};
        e.xyzCurves.push_back(line);
        // The vertex list stays empty here, so both vertex indices are -1.
        e.edges.push_back({-1, -1, k, k});
        Curve side;
        side.knots = {0, 0, 1, 1};
        side.points = {uv[k][0], uv[k][1], uv[n][0], uv[n][1]};
        // Side codes follow the loop: 0 is v = 0, 1 is u = 1, 2 is v = 1 and 3 is u = 0. With -1
        // the curve is stored in full.
        side.trivialSide = trivial ? k : -1;
        e.uvCurves.push_back(side);
        e.coedges.push_back({k, k, k, false});
    }
    e.tagCounters = {1, 1, 1, 0, 4, 4, 0};
    return e;
}

// Geometry that exercises every stored form: a rational quarter cylinder (weights below 1, a
// degree-2 direction with trivial paired knots and a direction with a non-trivial interior
// knot), a rational edge curve with a non-uniform knot vector, an empty second region and
// shell, and vertices with points.
inline BrepElement Mixed()
{
    BrepElement e = Square(false);
    // The middle weight of a rational quadratic quarter circle is cos 45 degrees. At u = 0.5 it
    // gives x = y = (0.25 + 0.5h) / (0.5 + 0.5h) = 0.7071, a point on the unit circle.
    const double h = std::sqrt(0.5);
    Surface cylinder;
    cylinder.uDegree = 2;
    cylinder.uCount = 3;
    cylinder.vDegree = 1;
    cylinder.vCount = 3;
    cylinder.uKnots = {0, 0, 0, 1, 1, 1};
    // Three points at degree 1 need 3 + 1 + 1 = 5 knots. The single interior knot cannot be
    // paired, so no trivial pattern fits and the values themselves must be stored.
    cylinder.vKnots = {-2, -2, 0.25, 5, 5};
    for (double z : {0.0, 1.0, 3.0})
    {
        const double ring[3][3] = {{1, 0, z}, {1, 1, z}, {0, 1, z}};
        for (const auto& p : ring)
            cylinder.points.insert(cylinder.points.end(), p, p + 3);
        cylinder.weights.insert(cylinder.weights.end(), {1.0, h, 1.0});
    }
    cylinder.hint = 2;
    // This becomes surface 1. No face refers to it, so the topology stays that of the square; the
    // writer's refusal test damages it by this index.
    e.surfaces.push_back(cylinder);
    Curve arc;
    arc.degree = 2;
    arc.count = 4;
    // Seven knots for degree 2 and four points (4 + 2 + 1), with one unpaired interior knot at 0.3
    // on a domain from 0 to 2.
    arc.knots = {0, 0, 0, 0.3, 2, 2, 2};
    arc.points = {1, 0, 0, 1, 0.5, 0, 0.5, 1, 0, 0, 1, 0};
    arc.weights = {1.0, 0.8, 0.9, 1.0};
    e.xyzCurves.push_back(arc);
    // Edge 4 runs from vertex 0 to vertex 1 along curve 4, the arc just added. No coedge uses it.
    e.edges.push_back({0, 1, 4, 4});
    e.vertices = {{0, 0}, {1, 1}};
    // The two points are the arc's own ends, held as floats; 0 and 1 survive that without
    // rounding.
    e.points = {{{1.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}}};
    e.regions.push_back({{1, 1}, 1});
    // The empty shell also brings in antiHole = false, where the square's shell has true.
    e.shells.push_back({{-1, -1}, 1, false});
    // Nothing derives these counters from the lists. Against Square, the first two rise from 1 to
    // 2, the sixth from 4 to 5 and the last from 0 to 2, in step with the added regions, shells,
    // edges and vertices.
    e.tagCounters = {2, 2, 1, 0, 4, 5, 2};
    // Distinct nonzero values, so that a field dropped, zeroed or swapped on the way shows in the
    // comparison.
    e.reservedCorner = {-1e-8, -2e-8, -3e-8};
    e.reservedLength = 5e-8;
    return e;
}

// Leaves trivialSide out of the comparison; a test that cares about it checks it separately.
inline void ExpectCurvesEqual(const std::vector<Curve>& a, const std::vector<Curve>& b,
                              const char* list)
{
    // A failed ASSERT returns from this helper before the loop can index past the shorter list;
    // the caller carries on.
    ASSERT_EQ(a.size(), b.size()) << list;
    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(std::string(list) + " " + std::to_string(i));
        EXPECT_EQ(a[i].degree, b[i].degree);
        EXPECT_EQ(a[i].count, b[i].count);
        EXPECT_EQ(a[i].hint, b[i].hint);
        EXPECT_EQ(a[i].knots, b[i].knots);
        EXPECT_EQ(a[i].points, b[i].points);
        EXPECT_EQ(a[i].weights, b[i].weights);
    }
}

// Goes list by list, sizes first: a size mismatch ends the comparison there, so later lists are
// not reported on. Differing values inside a list are EXPECTs and are all reported.
inline void ExpectElementsEqual(const BrepElement& a, const BrepElement& b)
{
    auto ranges = [](const Range& x, const Range& y)
    { return x.first == y.first && x.last == y.last; };
    ASSERT_EQ(a.regions.size(), b.regions.size());
    for (size_t i = 0; i < a.regions.size(); ++i)
    {
        EXPECT_TRUE(ranges(a.regions[i].shells, b.regions[i].shells)) << "region " << i;
        EXPECT_EQ(a.regions[i].tag, b.regions[i].tag);
    }
    ASSERT_EQ(a.shells.size(), b.shells.size());
    for (size_t i = 0; i < a.shells.size(); ++i)
    {
        EXPECT_TRUE(ranges(a.shells[i].faces, b.shells[i].faces)) << "shell " << i;
        EXPECT_EQ(a.shells[i].antiHole, b.shells[i].antiHole);
    }
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (size_t i = 0; i < a.faces.size(); ++i)
    {
        EXPECT_TRUE(ranges(a.faces[i].loops, b.faces[i].loops)) << "face " << i;
        EXPECT_EQ(a.faces[i].surface, b.faces[i].surface);
        EXPECT_EQ(a.faces[i].reversed, b.faces[i].reversed);
        EXPECT_EQ(a.faces[i].tag, b.faces[i].tag);
    }
    ASSERT_EQ(a.loops.size(), b.loops.size());
    for (size_t i = 0; i < a.loops.size(); ++i)
    {
        EXPECT_TRUE(ranges(a.loops[i].coedges, b.loops[i].coedges)) << "loop " << i;
        EXPECT_EQ(a.loops[i].antiHole, b.loops[i].antiHole);
    }
    ASSERT_EQ(a.coedges.size(), b.coedges.size());
    for (size_t i = 0; i < a.coedges.size(); ++i)
    {
        EXPECT_EQ(a.coedges[i].edge, b.coedges[i].edge) << "coedge " << i;
        EXPECT_EQ(a.coedges[i].uvCurve, b.coedges[i].uvCurve);
        EXPECT_EQ(a.coedges[i].reversed, b.coedges[i].reversed);
        EXPECT_EQ(a.coedges[i].tag, b.coedges[i].tag);
    }
    ASSERT_EQ(a.edges.size(), b.edges.size());
    for (size_t i = 0; i < a.edges.size(); ++i)
    {
        EXPECT_EQ(a.edges[i].startVertex, b.edges[i].startVertex) << "edge " << i;
        EXPECT_EQ(a.edges[i].endVertex, b.edges[i].endVertex);
        EXPECT_EQ(a.edges[i].curve, b.edges[i].curve);
        EXPECT_EQ(a.edges[i].tag, b.edges[i].tag);
    }
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i)
        EXPECT_EQ(a.vertices[i].point, b.vertices[i].point);
    ASSERT_EQ(a.surfaces.size(), b.surfaces.size());
    for (size_t i = 0; i < a.surfaces.size(); ++i)
    {
        SCOPED_TRACE("surface " + std::to_string(i));
        EXPECT_EQ(a.surfaces[i].uDegree, b.surfaces[i].uDegree);
        EXPECT_EQ(a.surfaces[i].vDegree, b.surfaces[i].vDegree);
        EXPECT_EQ(a.surfaces[i].uCount, b.surfaces[i].uCount);
        EXPECT_EQ(a.surfaces[i].vCount, b.surfaces[i].vCount);
        EXPECT_EQ(a.surfaces[i].hint, b.surfaces[i].hint);
        EXPECT_EQ(a.surfaces[i].uKnots, b.surfaces[i].uKnots);
        EXPECT_EQ(a.surfaces[i].vKnots, b.surfaces[i].vKnots);
        EXPECT_EQ(a.surfaces[i].points, b.surfaces[i].points);
        EXPECT_EQ(a.surfaces[i].weights, b.surfaces[i].weights);
    }
    // A size mismatch among the p-curves ends that call alone, so the edge curves are still
    // compared.
    ExpectCurvesEqual(a.uvCurves, b.uvCurves, "p-curve");
    ExpectCurvesEqual(a.xyzCurves, b.xyzCurves, "edge curve");
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.tagCounters, b.tagCounters);
    EXPECT_EQ(a.reservedCorner, b.reservedCorner);
    EXPECT_EQ(a.reservedLength, b.reservedLength);
}

} // namespace brep_fixtures
