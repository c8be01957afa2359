#include "platform/jtk/format/StripBuilder.h"

#include <algorithm>
#include <cassert>

namespace jt
{
namespace
{

// How far each candidate start is grown before one is chosen: enough to tell a row's start
// from a dead end, little enough that choosing costs no more than a few triangles per strip.
constexpr size_t kLookahead = 12;

class Stripper
{
public:
    Stripper(const uint32_t* corners, size_t triangleCount, size_t vertexCount)
        : corners_(corners), used_(triangleCount, 0)
    {
        // The triangles around each vertex, as one array in vertex order.
        first_.assign(vertexCount + 1, 0);
        for (size_t i = 0; i < 3 * triangleCount; ++i)
            ++first_[corners[i] + 1];
        for (size_t v = 0; v < vertexCount; ++v)
            first_[v + 1] += first_[v];
        around_.resize(3 * triangleCount);
        std::vector<uint32_t> fill(first_.begin(), first_.end() - 1);
        for (size_t t = 0; t < triangleCount; ++t)
        {
            const uint32_t* c = corners + 3 * t;
            if (Degenerate(c))
            {
                used_[t] = 1;
                continue;
            }
            for (int k = 0; k < 3; ++k)
                around_[fill[c[k]]++] = static_cast<uint32_t>(t);
        }
        // Degenerate triangles leave their slots at the end of their vertices' runs unfilled.
        end_ = std::move(fill);
    }

    void run(TriangleStrips& out)
    {
        for (size_t t = 0; t < used_.size(); ++t)
        {
            while (!used_[t])
                startStrip(static_cast<uint32_t>(t), out);
        }
    }

private:
    static bool Degenerate(const uint32_t* c)
    {
        return c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
    }

    // An unused triangle other than those in skip with the directed edge from -> to; its third
    // corner goes to third.
    bool findNext(uint32_t from, uint32_t to, const std::vector<uint32_t>& skip, uint32_t& triangle,
                  uint32_t& third) const
    {
        for (uint32_t i = first_[from]; i < end_[from]; ++i)
        {
            const uint32_t t = around_[i];
            if (used_[t] || std::find(skip.begin(), skip.end(), t) != skip.end())
                continue;
            const uint32_t* c = corners_ + 3 * size_t(t);
            for (int k = 0; k < 3; ++k)
            {
                if (c[k] == from && c[(k + 1) % 3] == to)
                {
                    triangle = t;
                    third = c[(k + 2) % 3];
                    return true;
                }
            }
        }
        return false;
    }

    // Grows the strip that starts with triangle t turned by rotation, up to limit triangles;
    // the triangles it takes go to taken, its vertices (when given) to strip.
    size_t grow(uint32_t t, int rotation, size_t limit, std::vector<uint32_t>& taken,
                std::vector<uint32_t>* strip) const
    {
        const uint32_t* c = corners_ + 3 * size_t(t);
        uint32_t x = c[(rotation + 1) % 3];
        uint32_t y = c[(rotation + 2) % 3];
        taken.assign(1, t);
        if (strip != nullptr)
            strip->insert(strip->end(), {c[rotation], x, y});
        size_t j = 1;
        for (; j < limit; ++j)
        {
            // Even triangles run (x, y, z), odd ones (y, x, z).
            uint32_t next = 0;
            uint32_t z = 0;
            const bool found =
                j % 2 == 0 ? findNext(x, y, taken, next, z) : findNext(y, x, taken, next, z);
            if (!found)
                break;
            taken.push_back(next);
            if (strip != nullptr)
                strip->push_back(z);
            x = y;
            y = z;
        }
        return j;
    }

    void startStrip(uint32_t t, TriangleStrips& out)
    {
        const uint32_t* c = corners_ + 3 * size_t(t);
        // A triangle that shares none of its corners has no neighbour to grow onto: it is a
        // strip of its own, as it stands (what the search below would find, found cheaply; a
        // mesh of facet normals is all such triangles).
        if (end_[c[0]] - first_[c[0]] == 1 && end_[c[1]] - first_[c[1]] == 1 &&
            end_[c[2]] - first_[c[2]] == 1)
        {
            used_[t] = 1;
            out.indices.insert(out.indices.end(), {c[0], c[1], c[2]});
            out.starts.push_back(static_cast<uint32_t>(out.indices.size()));
            return;
        }
        // The candidates: t and its unused neighbours across each of its edges.
        candidates_.assign(1, t);
        for (int k = 0; k < 3; ++k)
        {
            uint32_t n = 0;
            uint32_t z = 0;
            if (findNext(c[(k + 1) % 3], c[k], candidates_, n, z))
                candidates_.push_back(n);
        }
        uint32_t best = t;
        int bestRotation = 0;
        size_t bestLength = 0;
        for (uint32_t candidate : candidates_)
        {
            for (int r = 0; r < 3; ++r)
            {
                const size_t length = grow(candidate, r, kLookahead, taken_, nullptr);
                if (length > bestLength)
                {
                    best = candidate;
                    bestRotation = r;
                    bestLength = length;
                }
            }
        }
        // The whole strip, marking its triangles as it goes so that it never takes one twice.
        const uint32_t* b = corners_ + 3 * size_t(best);
        used_[best] = 1;
        out.indices.insert(out.indices.end(),
                           {b[bestRotation], b[(bestRotation + 1) % 3], b[(bestRotation + 2) % 3]});
        uint32_t x = b[(bestRotation + 1) % 3];
        uint32_t y = b[(bestRotation + 2) % 3];
        taken_.clear();
        for (size_t j = 1;; ++j)
        {
            uint32_t next = 0;
            uint32_t z = 0;
            const bool found =
                j % 2 == 0 ? findNext(x, y, taken_, next, z) : findNext(y, x, taken_, next, z);
            if (!found)
                break;
            used_[next] = 1;
            out.indices.push_back(z);
            x = y;
            y = z;
        }
        out.starts.push_back(static_cast<uint32_t>(out.indices.size()));
    }

    const uint32_t* corners_;
    std::vector<uint8_t> used_;
    std::vector<uint32_t> first_;
    std::vector<uint32_t> end_;
    std::vector<uint32_t> around_;
    std::vector<uint32_t> candidates_;
    std::vector<uint32_t> taken_;
};

} // namespace

void BuildStrips(const uint32_t* corners, size_t triangleCount, size_t vertexCount,
                 TriangleStrips& out)
{
    out.indices.clear();
    out.starts.assign(1, 0);
    if (triangleCount == 0)
        return;
    // The most the strips can take (every triangle its own strip): room that is not used is
    // never touched.
    out.indices.reserve(StripIndexBound(triangleCount));
    out.starts.reserve(triangleCount + 1);
    // When no vertex is used twice (a mesh of facet normals), no triangle has a neighbour: each
    // is a strip of its own as it stands, which is what growing the strips would give, in order.
    std::vector<uint64_t> seen((vertexCount + 63) / 64, 0);
    bool shared = false;
    for (size_t i = 0; i < 3 * triangleCount && !shared; ++i)
    {
        uint64_t& word = seen[corners[i] / 64];
        const uint64_t bit = uint64_t(1) << (corners[i] % 64);
        shared = (word & bit) != 0;
        word |= bit;
    }
    if (!shared)
    {
        for (size_t t = 0; t < triangleCount; ++t)
        {
            out.indices.insert(out.indices.end(), corners + 3 * t, corners + 3 * t + 3);
            out.starts.push_back(static_cast<uint32_t>(out.indices.size()));
        }
        return;
    }
    std::vector<uint64_t>().swap(seen);
    Stripper(corners, triangleCount, vertexCount).run(out);
    assert(out.starts.back() == out.indices.size());
}

} // namespace jt
