// DualMeshTraversal: the rules that the dual-mesh encoder and decoder must apply identically.
//
// Both sides walk the dual of a closed triangle mesh (a dual vertex is a polygon, a dual face a
// mesh vertex; see DualMeshDecoder.h). A symbol only means something at the point of the walk
// where it is produced, so every choice the walk makes without reading a symbol lives here: which
// of the eight degree contexts a new face is coded under, which mask context its attribute mask
// goes to, how a 64-bit mask of context 7 is split over its three arrays, and which active face
// the walk completes next.
#pragma once

#include <cstdint>
#include <vector>

namespace jt
{
namespace v9
{

// Only the most recent entries of the active-face queue compete when the next face to complete
// is picked.
inline constexpr int32_t kQueueWindow = 16;
// Masks of faces up to this degree go to the eight mask contexts, larger ones to the plain
// word list (ceil(degree / 32) words, low word first).
inline constexpr int32_t kMaxContextMaskDegree = 64;

// The degree context of a new face of a polygon with the given valence, from the faces already
// known around the polygon: how many (known) and the sum of their degrees (degreeSum). Triangles
// and quads compare the mean known degree with the regular one (6 and 4).
inline int DegreeContext(int32_t valence, int64_t known, int64_t degreeSum)
{
    switch (valence)
    {
    case 3:
        return degreeSum < 6 * known ? 0 : (degreeSum == 6 * known ? 1 : 2);
    case 4:
        return degreeSum < 4 * known ? 3 : (degreeSum == 4 * known ? 4 : 5);
    case 5:
        return 6;
    default:
        return 7;
    }
}

// The mask context of a face of degree 1..kMaxContextMaskDegree.
inline int MaskContext(int32_t degree)
{
    return degree < 2 ? 0 : (degree - 2 > 7 ? 7 : degree - 2);
}

// A context-7 mask from its three stored parts: bits 0..29, 30..59 and 60..63.
inline uint64_t JoinMask7(uint32_t low, uint32_t mid, uint32_t top)
{
    return (low & 0x3FFFFFFFull) | (static_cast<uint64_t>(mid & 0x3FFFFFFFu) << 30) |
           (static_cast<uint64_t>(top & 0xFu) << 60);
}

inline void SplitMask7(uint64_t mask, int32_t& low, int32_t& mid, int32_t& top)
{
    low = static_cast<int32_t>(mask & 0x3FFFFFFF);
    mid = static_cast<int32_t>((mask >> 30) & 0x3FFFFFFF);
    top = static_cast<int32_t>(mask >> 60);
}

// Picks the face to complete next: the one with the fewest empty slots among the last
// kQueueWindow live entries of the queue, the entry nearer the back on a tie. Completed faces
// (done(f)) are dropped from the queue on the way, so the window reaches further down as they
// go. Faces stay queued when picked; they are dropped once done. Returns -1 when no live face
// is left.
template <class Done, class EmptySlots>
int32_t PickActiveFace(std::vector<int32_t>& queue, Done done, EmptySlots emptySlots)
{
    while (!queue.empty() && done(queue.back()))
        queue.pop_back();
    int32_t best = -1;
    int32_t bestEmpty = 0;
    for (int64_t k = static_cast<int64_t>(queue.size()) - 1;
         k >= 0 && k >= static_cast<int64_t>(queue.size()) - kQueueWindow; --k)
    {
        const int32_t f = queue[static_cast<size_t>(k)];
        if (done(f))
        {
            queue.erase(queue.begin() + k);
            continue;
        }
        const int32_t empty = emptySlots(f);
        if (best < 0 || empty < bestEmpty)
        {
            best = f;
            bestEmpty = empty;
        }
    }
    return best;
}

} // namespace v9
} // namespace jt
