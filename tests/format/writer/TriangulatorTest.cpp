// Ear clipping must cover a polygon exactly: the triangles' areas add up to the polygon's, every
// point inside the outline lies in exactly one triangle and no point outside in any, and every
// triangle turns the way the polygon does, in whatever plane the polygon lies.
#include "platform/jtk/format/Triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Outline = std::vector<std::array<double, 2>>;

struct PolygonCase
{
    // Ends up as the test's name suffix, so it may hold only letters, digits and underscores and
    // must be unique within Cases().
    std::string name;
    Outline outline;
    // The value the triangulator must report in PolygonTriangles::convex, true only where no
    // corner turns inwards.
    bool convex;
};

// Twice the signed area of the triangle a, b, c: positive when the corners run counter-clockwise,
// zero when they are on one line. For (0,0), (1,0), (0,1) it gives 1 * 1 - 0 * 0 = 1.
double Cross(const std::array<double, 2>& a, const std::array<double, 2>& b,
             const std::array<double, 2>& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Shoelace sum over the edges, the last corner joined back to the first. Clockwise outlines come
// out negative: the comb gives 15 - 2 * 2 = 11, its reversed copy -11.
double SignedArea(const Outline& o)
{
    double a = 0.0;
    for (size_t i = 0; i < o.size(); ++i)
    {
        const auto& p = o[i];
        const auto& q = o[(i + 1) % o.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2.0;
}

// Even-odd point-in-polygon test.
bool Inside(const Outline& o, double x, double y)
{
    bool in = false;
    // j trails i by one and starts at the last corner, so the closing edge is tested too.
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++)
    {
        const auto& a = o[i];
        const auto& b = o[j];
        // The first test holds only when the edge's ends lie on different sides of height y. That
        // skips horizontal edges, so the division never meets a zero, and a corner exactly at y is
        // not counted for both of its edges when the outline passes through it.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

// Takes triangles of either winding: the point is outside only when the three cross products
// disagree in sign. A point on an edge gives a zero, which is neither sign, and counts as inside,
// so on a shared diagonal it would be counted for both triangles.
bool InTriangle(const std::array<double, 2>& a, const std::array<double, 2>& b,
                const std::array<double, 2>& c, double x, double y)
{
    const std::array<double, 2> p{x, y};
    const double d1 = Cross(a, b, p);
    const double d2 = Cross(b, c, p);
    const double d3 = Cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// A counter-clockwise star of 2 * points corners, even ones on the outer radius and odd ones on
// the inner. Five points give ten corners 36 degrees apart, and the inner ones are the concave
// corners.
Outline Star(int points, double outer, double inner)
{
    Outline o;
    for (int i = 0; i < 2 * points; ++i)
    {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = 3.14159265358979 * i / points;
        o.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return o;
}

Outline Reversed(Outline o)
{
    return Outline(o.rbegin(), o.rend());
}

std::vector<PolygonCase> Cases()
{
    const Outline comb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                          {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    return {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"l_shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false},
        {"comb", comb, false},
        {"comb_clockwise", Reversed(comb), false},
        {"star", Star(5, 3.0, 1.0), false},
        // Collinear corners on the bottom edge are dropped, not made into slivers.
        {"collinear_corners", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {1.5, 0.5}, {0, 2}}, false},
        {"spiral_notch",
         {{0, 0},
          {6, 0},
          {6, 6},
          {1, 6},
          {1, 2},
          {4, 2},
          {4, 4},
          {3, 4},
          {3, 3},
          {2, 3},
          {2, 5},
          {5, 5},
          {5, 1},
          {0, 1}},
         false},
    };
}

// The outline placed in a tilted plane: p = origin + x * u + y * v with u, v orthonormal.
std::vector<float> InPlane(const Outline& o)
{
    // u has length 1 (0.36 + 0.64) and is at right angles to v, so lengths and areas in the plane
    // equal those of the flat outline. The corner (1, 0) lands on (10.6, -4, 2.8).
    const double u[3] = {0.6, 0.0, 0.8};
    const double v[3] = {0.0, 1.0, 0.0};
    const double origin[3] = {10.0, -4.0, 2.0};
    std::vector<float> xyz;
    for (const auto& p : o)
        for (int k = 0; k < 3; ++k)
            xyz.push_back(static_cast<float>(origin[k] + p[0] * u[k] + p[1] * v[k]));
    return xyz;
}

class TriangulatorCases : public ::testing::TestWithParam<PolygonCase>
{
};

TEST_P(TriangulatorCases, CoversThePolygonExactlyWithItsWinding)
{
    const PolygonCase& c = GetParam();
    const std::vector<float> xyz = InPlane(c.outline);
    jt::PolygonTriangles out;
    // The count is in corners, not floats. The triangles come back as corner indices, which is why
    // the checks below can look them up in the flat outline and avoid the rounding to float.
    ASSERT_TRUE(jt::TriangulatePolygon(xyz.data(), c.outline.size(), out));
    EXPECT_EQ(out.convex, c.convex);
    ASSERT_EQ(out.triangles.size() % 3, 0u);

    const double polygonArea = SignedArea(c.outline);
    // Lets one comparison serve both windings: for comb_clockwise the triangle areas must be
    // negative too, and a * sign turns them positive.
    const double sign = polygonArea > 0 ? 1.0 : -1.0;
    double sum = 0.0;
    for (size_t t = 0; t < out.triangles.size(); t += 3)
    {
        ASSERT_LT(out.triangles[t + 2], c.outline.size());
        const double a = Cross(c.outline[out.triangles[t]], c.outline[out.triangles[t + 1]],
                               c.outline[out.triangles[t + 2]]) /
                         2.0;
        EXPECT_GT(a * sign, 1e-9) << "triangle " << t / 3 << " is flipped or degenerate";
        sum += a;
    }
    // With each triangle known to turn the right way, a wrong sum means a gap or an overlap. No
    // areas of opposite sign can cancel out and hide it.
    EXPECT_NEAR(sum, polygonArea, 1e-4 * std::fabs(polygonArea));

    // Sample the bounding box on a grid offset from every corner and edge.
    double lo[2] = {1e9, 1e9};
    double hi[2] = {-1e9, -1e9};
    for (const auto& p : c.outline)
        for (int k = 0; k < 2; ++k)
            lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    for (int i = 0; i < 40; ++i)
    {
        for (int j = 0; j < 40; ++j)
        {
            // Each sample sits at an uneven fraction of its grid cell; for the comb, 5 wide, the
            // first x is 5 * 0.4237 / 40, about 0.053. A sample on a triangle edge would upset the
            // count, because InTriangle accepts edges.
            const double x = lo[0] + (hi[0] - lo[0]) * (i + 0.4237) / 40.0;
            const double y = lo[1] + (hi[1] - lo[1]) * (j + 0.5871) / 40.0;
            int covering = 0;
            // Adds one for each triangle holding the sample. Inside the outline a gap shows as 0
            // and an overlap as 2, and outside it anything above 0 is a spill.
            for (size_t t = 0; t < out.triangles.size(); t += 3)
                covering += InTriangle(c.outline[out.triangles[t]], c.outline[out.triangles[t + 1]],
                                       c.outline[out.triangles[t + 2]], x, y);
            EXPECT_EQ(covering, Inside(c.outline, x, y) ? 1 : 0) << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Polygons, TriangulatorCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Triangulator, RefusesPolygonsWithoutArea)
{
    const std::vector<std::vector<float>> cases = {
        {},
        {0, 0, 0, 1, 0, 0},                   // two corners
        {0, 0, 0, 1, 1, 1, 2, 2, 2},          // on one line
        {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, // one point
    };
    for (const auto& xyz : cases)
    {
        jt::PolygonTriangles out;
        // Dividing by 3 turns the number of floats into corners, so the rows ask for 0, 2, 3 and 4
        // corners. The first passes an empty vector's data pointer, which may be null.
        EXPECT_FALSE(jt::TriangulatePolygon(xyz.data(), xyz.size() / 3, out)) << xyz.size() / 3;
        EXPECT_TRUE(out.triangles.empty());
    }
}

} // namespace
