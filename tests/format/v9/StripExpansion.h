// StripExpansion: turns the strips of a shape back into triangles, for tests that compare
// decoded geometry triangle by triangle.
#pragma once

#include "platform/jtk/format/JtScene.h"

#include <array>
#include <vector>

namespace jt
{
namespace v9
{
namespace testing
{

struct ExpandedTriangle
{
    std::array<float, 9> positions;
    std::array<float, 9> normals; // zero when the shape has none
};

// Triangle k of a strip uses vertices k, k+1, k+2, the first two swapped for odd k.
inline std::vector<ExpandedTriangle> ExpandStrips(const Shape& shape)
{
    std::vector<ExpandedTriangle> out;
    for (const ShapeSet& set : shape.sets)
    {
        const size_t n = set.vertices.size() / 3;
        for (size_t k = 0; k + 2 < n; ++k)
        {
            const size_t corner[3] = {k % 2 == 0 ? k : k + 1, k % 2 == 0 ? k + 1 : k, k + 2};
            ExpandedTriangle t{};
            for (int c = 0; c < 3; ++c)
            {
                for (int d = 0; d < 3; ++d)
                {
                    t.positions[3 * c + d] = set.vertices[3 * corner[c] + d];
                    if (!set.normals.empty())
                        t.normals[3 * c + d] = set.normals[3 * corner[c] + d];
                }
            }
            out.push_back(t);
        }
    }
    return out;
}

} // namespace testing
} // namespace v9
} // namespace jt
