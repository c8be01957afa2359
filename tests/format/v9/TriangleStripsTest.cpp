#include "platform/jtk/format/v9/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace jt
{
namespace v9
{
namespace
{

using Tri = std::array<int32_t, 3>;

// A triangle turned to start at its smallest id, so that equal triangles compare equal
// whatever corner they start at; the winding is kept.
Tri Normalised(Tri t)
{
    while (t[0] != std::min({t[0], t[1], t[2]}))
        t = {t[1], t[2], t[0]};
    return t;
}

std::vector<Tri> Expand(const TriangleStrips& strips)
{
    std::vector<Tri> out;
    for (size_t k = 0; k < strips.count(); ++k)
    {
        const int32_t* v = &strips.vertices[strips.starts[k]];
        const size_t n = strips.starts[k + 1] - strips.starts[k];
        for (size_t j = 0; j + 2 < n; ++j)
            out.push_back(Normalised(j % 2 == 0 ? Tri{v[j], v[j + 1], v[j + 2]}
                                                : Tri{v[j + 1], v[j], v[j + 2]}));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Tri> Sorted(const std::vector<int32_t>& corners)
{
    std::vector<Tri> out;
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
        out.push_back(Normalised({corners[t], corners[t + 1], corners[t + 2]}));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(TriangleStrips, ARibbonBecomesOneStrip)
{
    const std::vector<int32_t> corners = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    TriangleStrips strips;
    BuildStrips(corners, strips);
    ASSERT_EQ(strips.count(), 1u);
    EXPECT_EQ(strips.vertices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

// A grid in shuffled triangle order, with degenerate and doubled (non-manifold) triangles
// mixed in: every triangle comes back exactly once with its winding, and strips are long.
TEST(TriangleStrips, EveryTriangleKeepsItsWinding)
{
    const int n = 30;
    std::vector<Tri> triangles;
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            const int32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.push_back({a, b, d});
            triangles.push_back({a, d, c});
        }
    }
    std::mt19937 random(5);
    std::shuffle(triangles.begin(), triangles.end(), random);
    triangles.push_back({7, 7, 8});
    triangles.push_back(triangles[10]);
    std::vector<int32_t> corners;
    for (const Tri& t : triangles)
        corners.insert(corners.end(), t.begin(), t.end());

    TriangleStrips strips;
    BuildStrips(corners, strips);
    EXPECT_EQ(Expand(strips), Sorted(corners));
    EXPECT_LT(strips.count(), triangles.size() / 3);
}

TEST(TriangleStrips, NoTrianglesNoStrips)
{
    TriangleStrips strips;
    BuildStrips({}, strips);
    EXPECT_EQ(strips.count(), 0u);
    EXPECT_TRUE(strips.vertices.empty());
}

} // namespace
} // namespace v9
} // namespace jt
