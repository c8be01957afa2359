#include "platform/jtk/format/v9/DualMeshDecoder.h"

#include "platform/jtk/format/v9/DualMeshTraversal.h"

#include <algorithm>
#include <limits>

namespace jt
{
namespace v9
{
namespace
{

struct Cursor
{
    const std::vector<int32_t>* values = nullptr;
    size_t next = 0;

    bool take(int32_t& v)
    {
        if (next >= values->size())
            return false;
        v = (*values)[next++];
        return true;
    }
    int32_t takeOr(int32_t fallback)
    {
        int32_t v = fallback;
        take(v);
        return v;
    }
    bool exhausted() const { return next >= values->size(); }
};

int Popcount(uint64_t v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}

class Decoder
{
public:
    Decoder(const TopologyStreams& s, DualMesh& mesh, std::string& error, uint64_t workLimit)
        : s_(s), mesh_(mesh), error_(error), workLimit_(workLimit)
    {
        for (int c = 0; c < 8; ++c)
        {
            degrees_[c].values = &s.faceDegrees[c];
            masks_[c].values = &s.faceAttributeMasks[c];
        }
        valences_.values = &s.vertexValences;
        groups_.values = &s.vertexGroups;
        flags_.values = &s.vertexFlags;
        mask7Mid_.values = &s.mask7Bits30To59;
        mask7Top_.values = &s.mask7Bits60To63;
        splitSymbols_.values = &s.splitFaceSymbols;
        splitPositions_.values = &s.splitFacePositions;
    }

    bool run();

private:
    struct Vertex
    {
        int32_t valence;
        int32_t group;
        int32_t flag;
        int64_t slots; // first face slot in faceSlots_
    };
    struct Face
    {
        int32_t degree;
        int32_t empty;
        int32_t nextEmpty; // no slot below it is empty: slots never empty again once filled
        int64_t slots;     // first vertex slot in vertexSlots_
        int64_t firstAttribute;
        int32_t attributeCount;
        uint64_t mask;
        int64_t bigMask; // first word in bigMaskWords_, or -1
    };

    bool fail(const std::string& what)
    {
        error_ = "dual mesh: " + what;
        return false;
    }

    int32_t& F(int32_t v, int32_t i) { return faceSlots_[vertices_[v].slots + i]; }
    int32_t& V(int32_t f, int32_t j) { return vertexSlots_[faces_[f].slots + j]; }
    int32_t val(int32_t v) const { return vertices_[v].valence; }
    int32_t deg(int32_t f) const { return faces_[f].degree; }
    static int32_t next(int32_t k, int32_t n) { return k + 1 == n ? 0 : k + 1; }
    static int32_t prev(int32_t k, int32_t n) { return k == 0 ? n - 1 : k - 1; }

    bool checkCapacity();
    bool newVertex(int32_t& v, bool& none);
    int context(int32_t v);
    bool newFace(int32_t v, int32_t& f);
    bool attach(int32_t v, int32_t i, int32_t f, int32_t j);
    bool activateFace(int32_t v, int32_t i);
    int32_t pickActiveFace();
    bool completeFace(int32_t f);
    bool completeRing(int32_t v, int32_t j);
    bool spend(int64_t steps);
    bool slotOfFaceInVertex(int32_t p, int32_t f, int32_t& slot);
    bool slotOfVertexInFace(int32_t f, int32_t v, int32_t& slot);
    bool maskBit(const Face& face, int32_t s) const;
    bool recordOf(int32_t v, int32_t f, int32_t& record);
    bool checkConsumed();
    bool emit();

    const TopologyStreams& s_;
    DualMesh& mesh_;
    std::string& error_;

    Cursor degrees_[8];
    Cursor masks_[8];
    Cursor valences_, groups_, flags_, mask7Mid_, mask7Top_, splitSymbols_, splitPositions_;
    size_t nextHighDegreeWord_ = 0;

    std::vector<Vertex> vertices_;
    std::vector<Face> faces_;
    std::vector<int32_t> faceSlots_;   // per dual vertex: the faces at its corners
    std::vector<int32_t> vertexSlots_; // per dual face: the polygons around it
    std::vector<uint32_t> bigMaskWords_;
    int64_t slotLimit_ = 0;
    uint64_t workLimit_ = 0;
    uint64_t work_ = 0;
    int64_t degreeSum_ = 0;
    int64_t attributes_ = 0;

    std::vector<int32_t> queue_;
    std::vector<uint8_t> done_;
};

bool Decoder::checkCapacity()
{
    // In a closed mesh every corner is one face slot of a polygon and one vertex slot of a face,
    // so the valences bound the storage of both sides before anything is allocated for them.
    int64_t sum = 0;
    for (int32_t valence : s_.vertexValences)
    {
        if (valence < 1)
            return fail("polygon valence " + std::to_string(valence));
        sum += valence;
    }
    const int64_t count = static_cast<int64_t>(s_.vertexValences.size());
    // Triangles have three corners and a cover polygon one per boundary edge, so real meshes
    // stay far below this bound.
    if (sum > std::numeric_limits<int32_t>::max() || sum > 16 * count + 4096)
        return fail("polygon valences sum to " + std::to_string(sum) +
                    ", far more corners than polygons can carry");
    slotLimit_ = sum;
    // Slot searches cost the degree of the face searched, so a mesh costs the sum of its
    // squared degrees: a few dozen per corner for real meshes, a hang for a hostile one with
    // huge faces. Bound it.
    if (workLimit_ == 0)
        workLimit_ = 1024 * static_cast<uint64_t>(sum) + (uint64_t(1) << 26);
    vertices_.reserve(s_.vertexValences.size());
    faceSlots_.reserve(static_cast<size_t>(sum));
    vertexSlots_.reserve(static_cast<size_t>(sum));
    return true;
}

bool Decoder::newVertex(int32_t& v, bool& none)
{
    int32_t valence = 0;
    none = !valences_.take(valence);
    if (none)
        return true;
    Vertex vertex;
    vertex.valence = valence;
    vertex.group = groups_.takeOr(-1);
    vertex.flag = flags_.takeOr(0);
    vertex.slots = static_cast<int64_t>(faceSlots_.size());
    faceSlots_.insert(faceSlots_.end(), static_cast<size_t>(valence), -1);
    v = static_cast<int32_t>(vertices_.size());
    vertices_.push_back(vertex);
    return true;
}

int Decoder::context(int32_t v)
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

bool Decoder::newFace(int32_t v, int32_t& f)
{
    const int c = context(v);
    int32_t d = 0;
    if (!degrees_[c].take(d))
        return fail("degree symbols of context " + std::to_string(c) + " run out");
    if (d == 0)
    {
        f = -1; // split: the face exists already
        return true;
    }
    if (d < 0)
        return fail("face degree " + std::to_string(d));
    degreeSum_ += d;
    if (degreeSum_ > slotLimit_)
        return fail("face degrees exceed the corners of the polygons");

    Face face;
    face.degree = d;
    face.empty = d;
    face.nextEmpty = 0;
    face.slots = static_cast<int64_t>(vertexSlots_.size());
    face.mask = 0;
    face.bigMask = -1;
    int count = 0;
    if (d <= kMaxContextMaskDegree)
    {
        const int m = MaskContext(d);
        const uint32_t low = static_cast<uint32_t>(masks_[m].takeOr(0));
        if (m < 7)
        {
            face.mask = low;
        }
        else
        {
            const uint32_t mid = static_cast<uint32_t>(mask7Mid_.takeOr(0));
            const uint32_t top = static_cast<uint32_t>(mask7Top_.takeOr(0));
            face.mask = JoinMask7(low, mid, top);
        }
        count = Popcount(face.mask);
    }
    else
    {
        const int64_t words = (static_cast<int64_t>(d) + 31) / 32;
        face.bigMask = static_cast<int64_t>(bigMaskWords_.size());
        for (int64_t k = 0; k < words; ++k)
        {
            uint32_t w = 0;
            if (nextHighDegreeWord_ < s_.highDegreeMasks.size())
                w = s_.highDegreeMasks[nextHighDegreeWord_++];
            bigMaskWords_.push_back(w);
            count += Popcount(w);
        }
    }
    if (count > d)
        return fail("attribute mask sets more bits than the face has slots");
    face.firstAttribute = attributes_;
    face.attributeCount = count;
    attributes_ += count;
    if (attributes_ > std::numeric_limits<int32_t>::max())
        return fail("too many vertex attributes");

    vertexSlots_.insert(vertexSlots_.end(), static_cast<size_t>(d), -1);
    f = static_cast<int32_t>(faces_.size());
    faces_.push_back(face);
    done_.push_back(0);
    return true;
}

bool Decoder::spend(int64_t steps)
{
    work_ += static_cast<uint64_t>(steps);
    if (work_ <= workLimit_)
        return true;
    return fail("topology too irregular to decode within its work limit");
}

bool Decoder::slotOfFaceInVertex(int32_t p, int32_t f, int32_t& slot)
{
    if (!spend(val(p)))
        return false;
    for (int32_t a = 0; a < val(p); ++a)
    {
        if (F(p, a) == f)
        {
            slot = a;
            return true;
        }
    }
    return fail("a polygon does not list a face it lies in");
}

bool Decoder::slotOfVertexInFace(int32_t f, int32_t v, int32_t& slot)
{
    if (!spend(deg(f)))
        return false;
    for (int32_t b = 0; b < deg(f); ++b)
    {
        if (V(f, b) == v)
        {
            slot = b;
            return true;
        }
    }
    return fail("a face does not list a polygon around it");
}

bool Decoder::attach(int32_t v, int32_t i, int32_t f, int32_t j)
{
    if (j < 0 || j >= deg(f))
        return fail("vertex slot " + std::to_string(j) + " outside its face");
    int32_t& slot = V(f, j);
    if (slot < 0)
        --faces_[f].empty;
    slot = v;

    // The polygon one step back around the mesh vertex shares the edge after corner i, the one
    // one step forward the edge before it.
    const int32_t p = V(f, prev(j, deg(f)));
    if (p >= 0)
    {
        int32_t a = 0;
        if (!slotOfFaceInVertex(p, f, a))
            return false;
        int32_t& after = F(v, next(i, val(v)));
        if (after < 0)
            after = F(p, prev(a, val(p)));
    }
    const int32_t q = V(f, next(j, deg(f)));
    if (q >= 0)
    {
        int32_t b = 0;
        if (!slotOfFaceInVertex(q, f, b))
            return false;
        int32_t& before = F(v, prev(i, val(v)));
        if (before < 0)
            before = F(q, next(b, val(q)));
    }
    return true;
}

bool Decoder::activateFace(int32_t v, int32_t i)
{
    int32_t f = -1;
    if (!newFace(v, f))
        return false;
    if (f >= 0)
    {
        F(v, i) = f;
        V(f, 0) = v;
        --faces_[f].empty;
        queue_.push_back(f);
        return true;
    }
    int32_t offset = 0, position = 0;
    if (!splitSymbols_.take(offset) || !splitPositions_.take(position))
        return fail("split symbols run out");
    if (offset < 1 || static_cast<size_t>(offset) > queue_.size())
        return fail("split offset " + std::to_string(offset) + " outside the active queue");
    f = queue_[queue_.size() - static_cast<size_t>(offset)];
    F(v, i) = f;
    return attach(v, i, f, position);
}

int32_t Decoder::pickActiveFace()
{
    return PickActiveFace(
        queue_, [this](int32_t f) { return done_[static_cast<size_t>(f)] != 0; },
        [this](int32_t f) { return faces_[static_cast<size_t>(f)].empty; });
}

bool Decoder::completeFace(int32_t f)
{
    while (faces_[f].empty > 0)
    {
        int32_t& j = faces_[f].nextEmpty;
        while (j < deg(f) && V(f, j) >= 0)
            ++j;
        if (j == deg(f))
            return fail("face bookkeeping lost an empty slot");
        int32_t v = 0;
        bool none = false;
        if (!newVertex(v, none))
            return false;
        if (none)
            return fail("polygon valences run out inside an open face");
        F(v, 0) = f;
        const int32_t slot = j;
        if (!attach(v, 0, f, slot) || !completeRing(v, slot))
            return false;
    }
    return true;
}

bool Decoder::completeRing(int32_t v, int32_t j)
{
    const int32_t n = val(v);
    if (n == 1)
        return true;
    // Walk forward through the polygon's corners while the neighbourhood already tells which
    // face comes next.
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
    // Then backward from corner 0.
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
    // The corners in between are new to the traversal (or joined by a split).
    for (int32_t k = first; k <= i; ++k)
    {
        if (!activateFace(v, k))
            return false;
    }
    return true;
}

bool Decoder::maskBit(const Face& face, int32_t s) const
{
    if (face.bigMask < 0)
        return s < 64 && ((face.mask >> s) & 1u) != 0;
    return ((bigMaskWords_[static_cast<size_t>(face.bigMask + s / 32)] >> (s % 32)) & 1u) != 0;
}

bool Decoder::recordOf(int32_t v, int32_t f, int32_t& record)
{
    const Face& face = faces_[f];
    record = -1;
    if (face.attributeCount == 0)
        return true;
    if (!spend(face.degree))
        return false;
    // A set bit starts a wedge of polygons that share one record; polygons before the first set
    // bit belong to the wedge of the last one.
    int32_t c = -1;
    for (int32_t s = 0; s < face.degree; ++s)
    {
        if (maskBit(face, s))
            ++c;
        if (V(f, s) != v)
            continue;
        const int32_t wedge = c < 0 ? face.attributeCount - 1 : c;
        record = static_cast<int32_t>(face.firstAttribute + wedge);
        return true;
    }
    return fail("a face does not list a polygon around it");
}

bool Decoder::checkConsumed()
{
    for (int c = 0; c < 8; ++c)
    {
        if (!degrees_[c].exhausted())
            return fail("degree symbols of context " + std::to_string(c) + " left over");
        if (!masks_[c].exhausted())
            return fail("attribute masks of context " + std::to_string(c) + " left over");
    }
    if (!groups_.exhausted() || !flags_.exhausted())
        return fail("face groups or flags left over");
    if (!mask7Mid_.exhausted() || !mask7Top_.exhausted())
        return fail("high parts of context-7 masks left over");
    if (nextHighDegreeWord_ != s_.highDegreeMasks.size())
        return fail("high-degree attribute masks left over");
    if (!splitSymbols_.exhausted() || !splitPositions_.exhausted())
        return fail("split symbols left over");
    return true;
}

bool Decoder::emit()
{
    mesh_ = DualMesh();
    mesh_.faceCount = static_cast<int32_t>(faces_.size());
    mesh_.attributeCount = static_cast<int32_t>(attributes_);
    for (int32_t f = 0; f < mesh_.faceCount; ++f)
    {
        if (faces_[f].empty != 0)
            return fail("a face was left open");
    }
    int32_t corners[3] = {0, 0, 0};
    int32_t records[3] = {0, 0, 0};
    for (int32_t v = 0; v < static_cast<int32_t>(vertices_.size()); ++v)
    {
        const Vertex& vertex = vertices_[v];
        // Cover polygons close the encoder's holes; drop them on either mark.
        if (vertex.flag != 0 || vertex.group < 0)
        {
            ++mesh_.coverPolygons;
            continue;
        }
        ++mesh_.keptPolygons;
        for (int32_t i = 0; i < vertex.valence; ++i)
        {
            if (F(v, i) < 0)
                return fail("a polygon corner was left without a face");
        }
        // Fan-triangulate; a kept polygon has three corners in every file seen so far.
        for (int32_t i = 1; i + 1 < vertex.valence; ++i)
        {
            const int32_t idx[3] = {0, i, i + 1};
            for (int k = 0; k < 3; ++k)
            {
                corners[k] = F(v, idx[k]);
                if (!recordOf(v, corners[k], records[k]))
                    return false;
                mesh_.cornerCoordinates.push_back(corners[k]);
                mesh_.cornerRecords.push_back(records[k]);
            }
            mesh_.triangleGroups.push_back(vertex.group);
        }
    }
    return true;
}

bool Decoder::run()
{
    if (!checkCapacity())
        return false;
    for (;;)
    {
        // One connected component per round.
        int32_t v0 = 0;
        bool none = false;
        if (!newVertex(v0, none))
            return false;
        if (none)
            break;
        for (int32_t i = 0; i < val(v0); ++i)
        {
            if (!activateFace(v0, i))
                return false;
        }
        for (;;)
        {
            const int32_t f = pickActiveFace();
            if (f < 0)
                break;
            if (!completeFace(f))
                return false;
            done_[f] = 1;
        }
    }
    return checkConsumed() && emit();
}

} // namespace

bool DecodeDualMesh(const TopologyStreams& streams, DualMesh& mesh, std::string& error,
                    uint64_t workLimit)
{
    Decoder decoder(streams, mesh, error, workLimit);
    return decoder.run();
}

} // namespace v9
} // namespace jt
