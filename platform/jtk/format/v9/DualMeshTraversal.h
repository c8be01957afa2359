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
#include <string>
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

// The walk itself, as far as the decoder and the encoder take the same steps: the slots of the
// dual vertices (polygons, their corners' faces) and dual faces (mesh vertices, the polygons
// around them) in creation order, the queue of active faces, the deductions that fill a
// polygon's slots from its neighbours (attach), and the walks that complete a face's slots and
// a polygon's ring. What one side reads where the other writes comes from Side (CRTP), which
// befriends this class and supplies:
//   bool fail(const std::string& why)        the side's error, returning false
//   bool spend(int64_t steps)                 work accounting for slot searches
//   bool checkPlacement(v, i, f, j)           before corner i of polygon v goes to slot j of f
//   bool checkDeduced(v, i)                   after the face at corner i of v was deduced
//   bool activateFace(v, i)                   a new face at corner i of v, or one met again
//   bool polygonForSlot(f, j, int32_t& v)     the new polygon whose corner 0 fills slot j of f
// Each side keeps what else it knows of a polygon and a face (VertexData, FaceData) beside the
// slots, where the walk's steps find it in the same cache lines.
template <class Side, class VertexData, class FaceData> class DualMeshWalk
{
protected:
    struct Vertex
    {
        int32_t valence;
        int64_t slots; // first face slot in faceSlots_
        VertexData data;
    };
    struct Face
    {
        int32_t degree;
        int32_t empty;
        int32_t nextEmpty; // no slot below it is empty: slots never empty again once filled
        int64_t slots;     // first vertex slot in vertexSlots_
        FaceData data;
    };

    Side& side() { return static_cast<Side&>(*this); }

    int32_t& F(int32_t v, int32_t i) { return faceSlots_[vertices_[v].slots + i]; }
    int32_t& V(int32_t f, int32_t j) { return vertexSlots_[faces_[f].slots + j]; }
    int32_t val(int32_t v) const { return vertices_[v].valence; }
    int32_t deg(int32_t f) const { return faces_[f].degree; }
    static int32_t next(int32_t k, int32_t n) { return k + 1 == n ? 0 : k + 1; }
    static int32_t prev(int32_t k, int32_t n) { return k == 0 ? n - 1 : k - 1; }

    int32_t addVertex(int32_t valence, const VertexData& data)
    {
        const int32_t v = static_cast<int32_t>(vertices_.size());
        vertices_.push_back({valence, static_cast<int64_t>(faceSlots_.size()), data});
        faceSlots_.insert(faceSlots_.end(), static_cast<size_t>(valence), -1);
        return v;
    }
    int32_t addFace(int32_t degree, const FaceData& data)
    {
        const int32_t f = static_cast<int32_t>(faces_.size());
        faces_.push_back({degree, degree, 0, static_cast<int64_t>(vertexSlots_.size()), data});
        vertexSlots_.insert(vertexSlots_.end(), static_cast<size_t>(degree), -1);
        done_.push_back(0);
        return f;
    }
    // A new face f at corner i of v: v fills its slot 0, and f joins the active queue.
    void openFace(int32_t v, int32_t i, int32_t f)
    {
        F(v, i) = f;
        V(f, 0) = v;
        --faces_[f].empty;
        queue_.push_back(f);
    }

    // The degree context of the next new face around polygon v.
    int context(int32_t v)
    {
        int64_t n = 0, sum = 0;
        for (int32_t i = 0; i < val(v); ++i)
        {
            const int32_t f = F(v, i);
            if (f < 0)
                continue;
            ++n;
            sum += deg(f);
        }
        return DegreeContext(val(v), n, sum);
    }

    bool slotOfFaceInVertex(int32_t p, int32_t f, int32_t& slot)
    {
        if (!side().spend(val(p)))
            return false;
        for (int32_t a = 0; a < val(p); ++a)
        {
            if (F(p, a) == f)
            {
                slot = a;
                return true;
            }
        }
        return side().fail("a polygon does not list a face it lies in");
    }

    bool slotOfVertexInFace(int32_t f, int32_t v, int32_t& slot)
    {
        if (!side().spend(deg(f)))
            return false;
        for (int32_t b = 0; b < deg(f); ++b)
        {
            if (V(f, b) == v)
            {
                slot = b;
                return true;
            }
        }
        return side().fail("a face does not list a polygon around it");
    }

    // Puts polygon v (its corner i) into slot j of face f. The polygons beside it in f share
    // v's edges at that corner: the one one step back the edge after corner i, the one one step
    // forward the edge before it, and their faces across those edges are v's next and previous
    // faces.
    bool attach(int32_t v, int32_t i, int32_t f, int32_t j)
    {
        if (!side().checkPlacement(v, i, f, j))
            return false;
        int32_t& slot = V(f, j);
        if (slot < 0)
            --faces_[f].empty;
        slot = v;
        const int32_t p = V(f, prev(j, deg(f)));
        if (p >= 0)
        {
            int32_t a = 0;
            if (!slotOfFaceInVertex(p, f, a))
                return false;
            int32_t& after = F(v, next(i, val(v)));
            if (after < 0)
            {
                after = F(p, prev(a, val(p)));
                if (!side().checkDeduced(v, next(i, val(v))))
                    return false;
            }
        }
        const int32_t q = V(f, next(j, deg(f)));
        if (q >= 0)
        {
            int32_t b = 0;
            if (!slotOfFaceInVertex(q, f, b))
                return false;
            int32_t& before = F(v, prev(i, val(v)));
            if (before < 0)
            {
                before = F(q, next(b, val(q)));
                if (!side().checkDeduced(v, prev(i, val(v))))
                    return false;
            }
        }
        return true;
    }

    // Fills every empty slot of face f with a new polygon and completes its ring.
    bool completeFace(int32_t f)
    {
        while (faces_[f].empty > 0)
        {
            int32_t& j = faces_[f].nextEmpty;
            while (j < deg(f) && V(f, j) >= 0)
                ++j;
            if (j == deg(f))
                return side().fail("face bookkeeping lost an empty slot");
            const int32_t slot = j;
            int32_t v = 0;
            if (!side().polygonForSlot(f, slot, v))
                return false;
            F(v, 0) = f;
            if (!attach(v, 0, f, slot) || !completeRing(v, slot))
                return false;
        }
        return true;
    }

    // The faces at the corners of polygon v, whose corner 0 sits in slot j of its face: first
    // walking forward, then backward from corner 0, while the neighbourhood already tells which
    // face comes next; the corners in between are new to the walk (or joined by a split).
    bool completeRing(int32_t v, int32_t j)
    {
        const int32_t n = val(v);
        if (n == 1)
            return true;
        int32_t fp = F(v, 0), jp = j, i = 1;
        while (F(v, i) >= 0)
        {
            const int32_t fn = F(v, i);
            jp = prev(jp, deg(fp));
            const int32_t u = V(fp, jp);
            if (u < 0)
                break;
            int32_t su = 0;
            if (!slotOfVertexInFace(fn, u, su))
                return false;
            const int32_t jn = prev(su, deg(fn));
            if (!attach(v, i, fn, jn))
                return false;
            fp = fn;
            jp = jn;
            if (++i >= n)
                return true; // the ring closed
        }
        const int32_t first = i;
        fp = F(v, 0);
        jp = j;
        i = n - 1;
        while (F(v, i) >= 0)
        {
            const int32_t fn = F(v, i);
            jp = next(jp, deg(fp));
            const int32_t u = V(fp, jp);
            if (u < 0)
                break;
            int32_t su = 0;
            if (!slotOfVertexInFace(fn, u, su))
                return false;
            const int32_t jn = next(su, deg(fn));
            if (!attach(v, i, fn, jn))
                return false;
            fp = fn;
            jp = jn;
            if (--i < first)
                return true;
        }
        for (int32_t k = first; k <= i; ++k)
        {
            if (!side().activateFace(v, k))
                return false;
        }
        return true;
    }

    // Completes the active faces of one component, as PickActiveFace orders them.
    bool completeComponent()
    {
        for (;;)
        {
            const int32_t f = PickActiveFace(
                queue_, [this](int32_t x) { return done_[static_cast<size_t>(x)] != 0; },
                [this](int32_t x) { return faces_[static_cast<size_t>(x)].empty; });
            if (f < 0)
                return true;
            if (!completeFace(f))
                return false;
            done_[static_cast<size_t>(f)] = 1;
        }
    }

    std::vector<Vertex> vertices_;
    std::vector<Face> faces_;
    std::vector<int32_t> faceSlots_;   // per dual vertex: the faces at its corners
    std::vector<int32_t> vertexSlots_; // per dual face: the polygons around it
    std::vector<int32_t> queue_;
    std::vector<uint8_t> done_;
};

} // namespace v9
} // namespace jt
