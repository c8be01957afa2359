#include "platform/jtk/format/v9/TriangleStrips.h"

#include <unordered_map>

namespace jt
{
namespace v9
{
namespace
{

uint64_t EdgeKey(int32_t from, int32_t to)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

bool Degenerate(const int32_t* t)
{
    return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
}

} // namespace

void BuildStrips(const std::vector<int32_t>& corners, TriangleStrips& strips)
{
    strips = TriangleStrips();
    const size_t count = corners.size() / 3;
    // Each directed edge names the triangle that has it; where several do (a non-manifold
    // edge), the first keeps it and the others simply start strips of their own.
    std::unordered_map<uint64_t, int32_t> edges;
    edges.reserve(3 * count);
    for (size_t t = 0; t < count; ++t)
    {
        const int32_t* c = &corners[3 * t];
        if (Degenerate(c))
            continue;
        for (int k = 0; k < 3; ++k)
            edges.emplace(EdgeKey(c[k], c[(k + 1) % 3]), static_cast<int32_t>(t));
    }
    std::vector<uint8_t> used(count, 0);
    // The free triangle across the edge (from, to) of its own winding, and its third corner.
    auto across = [&](int32_t from, int32_t to, int32_t& third)
    {
        const auto it = edges.find(EdgeKey(from, to));
        if (it == edges.end() || used[static_cast<size_t>(it->second)])
            return -1;
        const int32_t* c = &corners[3 * static_cast<size_t>(it->second)];
        for (int k = 0; k < 3; ++k)
        {
            if (c[k] == from && c[(k + 1) % 3] == to)
                third = c[(k + 2) % 3];
        }
        return it->second;
    };

    strips.vertices.reserve(corners.size());
    strips.starts.reserve(count + 1);
    for (size_t t = 0; t < count; ++t)
    {
        if (used[t])
            continue;
        used[t] = 1;
        const int32_t* c = &corners[3 * t];
        int turn = 0;
        int32_t third = 0;
        for (int r = 0; r < 3 && !Degenerate(c); ++r)
        {
            if (across(c[(r + 2) % 3], c[(r + 1) % 3], third) >= 0)
            {
                turn = r;
                break;
            }
        }
        strips.starts.push_back(strips.vertices.size());
        for (int k = 0; k < 3; ++k)
            strips.vertices.push_back(c[(turn + k) % 3]);
        if (Degenerate(c))
            continue;
        // The strip goes on across the edge of its last two vertices, wound against the
        // triangle just added: reversed after an even triangle, as is after an odd one.
        for (size_t k = 0;; ++k)
        {
            const int32_t x = strips.vertices[strips.vertices.size() - 2];
            const int32_t y = strips.vertices.back();
            const int32_t next = k % 2 == 0 ? across(y, x, third) : across(x, y, third);
            if (next < 0)
                break;
            used[static_cast<size_t>(next)] = 1;
            strips.vertices.push_back(third);
        }
    }
    strips.starts.push_back(strips.vertices.size());
}

} // namespace v9
} // namespace jt
