#include "platform/jtk/format/v9/DualMeshEncoder.h"

#include "platform/jtk/format/v9/DualMeshTraversal.h"

#include <limits>
#include <map>
#include <utility>

namespace jt
{
namespace v9
{
namespace
{

// Vertices with more triangle corners than this are not shared: the decoder's slot searches
// cost the square of a face's degree.
constexpr int32_t kMaxSharedIncidence = 256;
// Boundary loops longer than this are closed by a strip of cover triangles rather than one
// polygon, whose neighbours would each search its whole corner list.
constexpr int32_t kMaxCoverValence = 64;

// The closed mesh the traversal runs on. Polygon p has the corners polyStart[p] ..
// polyStart[p + 1] - 1 in winding order; half-edge h runs from corner h to the next corner of
// its polygon, and twin[h] is the half-edge that runs the other way along the same edge. A
// "copy" is one mesh vertex as the topology sees it (one fan of polygons); copies of one input
// vertex share its coordinate.
struct ClosedMesh
{
    std::vector<int32_t> polyStart{0};
    std::vector<int32_t> polyGroup;
    std::vector<int32_t> cornerPoly;
    std::vector<int32_t> cornerCopy;
    std::vector<int32_t> cornerRecord; // -1: a cover corner, or no record
    std::vector<int32_t> twin;
    std::vector<int32_t> copyCoordinate;
    std::vector<int32_t> ringStart; // per copy: its corners in ring, in decoder slot order
    std::vector<int32_t> ring;
    std::vector<int32_t> ringPos; // per corner: its place in its copy's ring

    int32_t polygons() const { return static_cast<int32_t>(polyGroup.size()); }
    int32_t valence(int32_t p) const { return polyStart[p + 1] - polyStart[p]; }
    int32_t nextCorner(int32_t c) const
    {
        const int32_t p = cornerPoly[c];
        return c + 1 == polyStart[p + 1] ? polyStart[p] : c + 1;
    }
    int32_t prevCorner(int32_t c) const
    {
        const int32_t p = cornerPoly[c];
        return c == polyStart[p] ? polyStart[p + 1] - 1 : c - 1;
    }
    // Around a vertex, the polygon after the one at corner c is the one across the edge that
    // enters c (see Attach in the decoder).
    int32_t ringNext(int32_t c) const { return twin[prevCorner(c)]; }
    int32_t ringPrev(int32_t c) const { return twin[c] < 0 ? -1 : nextCorner(twin[c]); }
    int32_t degree(int32_t x) const { return ringStart[x + 1] - ringStart[x]; }

    int32_t addPolygon(int32_t group)
    {
        polyGroup.push_back(group);
        polyStart.push_back(polyStart.back());
        return polygons() - 1;
    }
    int32_t addCorner(int32_t copy, int32_t record)
    {
        const int32_t c = static_cast<int32_t>(cornerCopy.size());
        cornerPoly.push_back(polygons() - 1);
        cornerCopy.push_back(copy);
        cornerRecord.push_back(record);
        twin.push_back(-1);
        ++polyStart.back();
        return c;
    }
};

void Pair(ClosedMesh& m, int32_t a, int32_t b)
{
    m.twin[a] = b;
    m.twin[b] = a;
}

bool Fail(std::string& error, const std::string& what)
{
    error = "dual mesh encoder: " + what;
    return false;
}

// The triangles, their edges paired and their vertices split into fans: every half-edge that
// is left without a twin lies on a boundary. fanStart[x] is the first corner of fan x, the one
// whose outgoing edge is on the boundary when the fan is open.
bool BuildTriangles(const DualMesh& mesh, bool isolateAll, ClosedMesh& m,
                    std::vector<int32_t>& fanStart, std::string& error)
{
    const size_t corners = mesh.cornerCoordinates.size();
    if (corners % 3 != 0 || mesh.cornerRecords.size() != corners ||
        mesh.triangleGroups.size() != corners / 3)
        return Fail(error, "corner, record and group counts do not agree");
    if (mesh.faceCount < 0 ||
        corners > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4) ||
        static_cast<int64_t>(mesh.faceCount) + static_cast<int64_t>(corners) >
            std::numeric_limits<int32_t>::max() / 2)
        return Fail(error, "mesh too large");
    const int32_t n = mesh.faceCount;
    const int32_t cornerCount = static_cast<int32_t>(corners);
    std::vector<int32_t> incidence(static_cast<size_t>(n), 0);
    for (int32_t c = 0; c < cornerCount; ++c)
    {
        const int32_t v = mesh.cornerCoordinates[static_cast<size_t>(c)];
        if (v < 0 || v >= n)
            return Fail(error, "corner " + std::to_string(c) + " refers to coordinate " +
                                   std::to_string(v) + " of " + std::to_string(n));
        ++incidence[static_cast<size_t>(v)];
    }

    // Points: input vertices, and one point per corner of a triangle encoded on its own.
    std::vector<int32_t> point(corners);
    for (int32_t t = 0; t < cornerCount / 3; ++t)
    {
        const int32_t* v = &mesh.cornerCoordinates[static_cast<size_t>(3 * t)];
        if (mesh.triangleGroups[static_cast<size_t>(t)] < 0)
            return Fail(error, "triangle " + std::to_string(t) + " has a negative face group");
        const bool isolated = isolateAll || v[0] == v[1] || v[1] == v[2] || v[0] == v[2] ||
                              incidence[static_cast<size_t>(v[0])] > kMaxSharedIncidence ||
                              incidence[static_cast<size_t>(v[1])] > kMaxSharedIncidence ||
                              incidence[static_cast<size_t>(v[2])] > kMaxSharedIncidence;
        for (int k = 0; k < 3; ++k)
            point[static_cast<size_t>(3 * t + k)] = isolated ? n + 3 * t + k : v[k];
    }

    m.polyStart.assign(1, 0);
    m.polyGroup.clear();
    m.cornerPoly.clear();
    m.cornerCopy.clear();
    m.cornerRecord.clear();
    m.twin.clear();
    // Room for the triangles and the covers of a few boundary loops, so that the arrays are
    // not grown (and copied) on the way.
    const size_t expectedCorners = corners + corners / 64 + 64;
    const size_t expectedPolygons = corners / 3 + corners / 64 + 64;
    m.polyStart.reserve(expectedPolygons + 1);
    m.polyGroup.reserve(expectedPolygons);
    m.cornerPoly.reserve(expectedCorners);
    m.cornerCopy.reserve(expectedCorners);
    m.cornerRecord.reserve(expectedCorners);
    m.twin.reserve(expectedCorners);
    for (int32_t t = 0; t < cornerCount / 3; ++t)
    {
        m.addPolygon(mesh.triangleGroups[static_cast<size_t>(t)]);
        for (int k = 0; k < 3; ++k)
            m.addCorner(-1, mesh.cornerRecords[static_cast<size_t>(3 * t + k)]);
    }

    // Pair each half-edge with the first free one that runs the other way between the same
    // points.
    const size_t points = static_cast<size_t>(n) + corners;
    std::vector<int32_t> outStart(points + 1, 0);
    for (int32_t p : point)
        ++outStart[static_cast<size_t>(p) + 1];
    for (size_t i = 0; i < points; ++i)
        outStart[i + 1] += outStart[i];
    std::vector<int32_t> outgoing(corners);
    // Each point's start serves as its fill cursor, ending at the next point's start; one shift
    // puts the starts back.
    for (int32_t h = 0; h < cornerCount; ++h)
        outgoing[static_cast<size_t>(outStart[static_cast<size_t>(point[h])]++)] = h;
    for (size_t i = points; i > 0; --i)
        outStart[i] = outStart[i - 1];
    outStart[0] = 0;
    for (int32_t h = 0; h < cornerCount; ++h)
    {
        if (m.twin[h] >= 0)
            continue;
        const int32_t from = point[static_cast<size_t>(h)];
        const int32_t to = point[static_cast<size_t>(m.nextCorner(h))];
        for (int32_t k = outStart[static_cast<size_t>(to)];
             k < outStart[static_cast<size_t>(to) + 1]; ++k)
        {
            const int32_t g = outgoing[static_cast<size_t>(k)];
            if (g != h && m.twin[g] < 0 && point[static_cast<size_t>(m.nextCorner(g))] == from)
            {
                Pair(m, h, g);
                break;
            }
        }
    }

    // One copy per fan of corners around a point.
    m.cornerCopy.assign(corners, -1);
    m.copyCoordinate.clear();
    fanStart.clear();
    m.copyCoordinate.reserve(static_cast<size_t>(n) + static_cast<size_t>(n) / 16);
    fanStart.reserve(static_cast<size_t>(n) + static_cast<size_t>(n) / 16);
    for (int32_t c = 0; c < cornerCount; ++c)
    {
        if (m.cornerCopy[c] >= 0)
            continue;
        int32_t s = c;
        for (int32_t guard = 0;; ++guard)
        {
            const int32_t p = m.ringPrev(s);
            if (p < 0 || p == c)
                break;
            if (guard > cornerCount)
                return Fail(error, "a vertex fan does not close");
            s = p;
        }
        const int32_t id = static_cast<int32_t>(m.copyCoordinate.size());
        m.copyCoordinate.push_back(mesh.cornerCoordinates[static_cast<size_t>(c)]);
        fanStart.push_back(s);
        int32_t x = s;
        do
        {
            m.cornerCopy[x] = id;
            x = m.ringNext(x);
        } while (x >= 0 && x != s);
    }
    return true;
}

// Closes every boundary loop of the triangles with cover polygons.
bool AddCovers(ClosedMesh& m, const std::vector<int32_t>& fanStart, std::string& error)
{
    const int32_t triangleCorners = static_cast<int32_t>(m.cornerCopy.size());
    std::vector<uint8_t> seen(static_cast<size_t>(triangleCorners), 0);
    std::vector<int32_t> loop;
    std::vector<int32_t> cover;
    std::map<std::pair<int32_t, int32_t>, int32_t> inner;
    for (int32_t h = 0; h < triangleCorners; ++h)
    {
        if (m.twin[h] >= 0 || seen[static_cast<size_t>(h)])
            continue;
        // Boundary half-edges in loop order: the next one leaves the fan this one enters.
        loop.clear();
        int32_t e = h;
        do
        {
            if (m.twin[e] >= 0 || seen[static_cast<size_t>(e)] ||
                static_cast<int32_t>(loop.size()) > triangleCorners)
                return Fail(error, "a boundary loop does not close");
            seen[static_cast<size_t>(e)] = 1;
            loop.push_back(e);
            e = fanStart[static_cast<size_t>(m.cornerCopy[m.nextCorner(e)])];
        } while (e != h);

        // The cover runs the loop backwards: its corner k is at the start of loop edge
        // (L - k) mod L, and its edge k lies along loop edge L - 1 - k.
        const int32_t L = static_cast<int32_t>(loop.size());
        auto coverCopy = [&](int32_t k)
        { return m.cornerCopy[loop[static_cast<size_t>((L - k) % L)]]; };
        auto loopEdge = [&](int32_t k) { return loop[static_cast<size_t>(L - 1 - k)]; };
        if (L <= kMaxCoverValence)
        {
            m.addPolygon(-1);
            for (int32_t k = 0; k < L; ++k)
                Pair(m, m.addCorner(coverCopy(k), -1), loopEdge(k));
            continue;
        }
        // A zigzag strip of triangles over the cover's corners keeps every degree small.
        inner.clear();
        int32_t a = 0, b = L - 1;
        for (bool turn = false; b - a >= 2; turn = !turn)
        {
            const int32_t tri[3] = {a, turn ? b - 1 : a + 1, b};
            if (turn)
                --b;
            else
                ++a;
            m.addPolygon(-1);
            int32_t first = -1;
            for (int k = 0; k < 3; ++k)
            {
                const int32_t c = m.addCorner(coverCopy(tri[k]), -1);
                if (k == 0)
                    first = c;
            }
            for (int k = 0; k < 3; ++k)
            {
                const int32_t from = tri[k], to = tri[(k + 1) % 3];
                const int32_t half = first + k;
                if (to == (from + 1) % L)
                {
                    Pair(m, half, loopEdge(from));
                    continue;
                }
                const auto found = inner.find({to, from});
                if (found != inner.end())
                {
                    Pair(m, half, found->second);
                    inner.erase(found);
                }
                else
                {
                    inner[{from, to}] = half;
                }
            }
        }
        if (!inner.empty())
            return Fail(error, "a cover strip left an edge unpaired");
    }
    return true;
}

// The corners around every copy, in the order the decoder numbers a face's slots.
bool BuildRings(ClosedMesh& m, const std::vector<int32_t>& fanStart, std::string& error)
{
    const size_t copies = m.copyCoordinate.size();
    m.ringStart.assign(copies + 1, 0);
    for (int32_t x : m.cornerCopy)
        ++m.ringStart[static_cast<size_t>(x) + 1];
    for (size_t i = 0; i < copies; ++i)
        m.ringStart[i + 1] += m.ringStart[i];
    m.ring.assign(m.cornerCopy.size(), -1);
    m.ringPos.assign(m.cornerCopy.size(), -1);
    for (size_t x = 0; x < copies; ++x)
    {
        const int32_t d = m.degree(static_cast<int32_t>(x));
        int32_t c = fanStart[x];
        for (int32_t k = 0; k < d; ++k)
        {
            if (c < 0 || m.cornerCopy[c] != static_cast<int32_t>(x) || m.ringPos[c] >= 0)
                return Fail(error, "a vertex ring is not closed");
            m.ring[static_cast<size_t>(m.ringStart[x] + k)] = c;
            m.ringPos[c] = k;
            c = m.ringNext(c);
        }
        if (c != fanStart[x])
            return Fail(error, "a vertex ring is not closed");
    }
    return true;
}

// The decoder's traversal, run forwards on a known mesh: its state is the decoder's state
// (dual vertices and faces in creation order, their slots, the active queue), and every symbol
// the decoder would read is the one that makes that state follow the known mesh.
// Where a polygon's slots and a face's slots are in the mesh: slot i of a polygon is corner
// first + (rotation + i) mod valence; slot j of a face is ring place ringFirst + (offset + j)
// mod degree of its copy.
struct PolygonPlace
{
    int32_t polygon;
    int32_t first;
    int32_t rotation;
};
struct FacePlace
{
    int32_t copy;
    int32_t ringFirst;
    int32_t offset;
};

class Encoder : public DualMeshWalk<Encoder, PolygonPlace, FacePlace>
{
public:
    Encoder(const ClosedMesh& m, TopologyStreams& s, DualMeshOrder& order, std::string& error)
        : m_(m), s_(s), order_(order), error_(error),
          dualOfPolygon_(static_cast<size_t>(m.polygons()), -1),
          faceOfCopy_(m.copyCoordinate.size(), -1)
    {
    }

    bool run();

private:
    friend class DualMeshWalk<Encoder, PolygonPlace, FacePlace>;

    bool fail(const std::string& what) { return Fail(error_, what); }
    bool spend(int64_t) { return true; }

    // The mesh corner behind slot i of dual vertex v, and behind slot j of dual face f.
    int32_t cornerOf(int32_t v, int32_t i) const
    {
        const Vertex& x = vertices_[v];
        const int32_t k = x.data.rotation + i; // both below the valence
        return x.data.first + (k >= x.valence ? k - x.valence : k);
    }
    int32_t cornerAt(int32_t f, int32_t j) const
    {
        const Face& x = faces_[f];
        const int32_t k = x.data.offset + j; // both below the degree
        return m_.ring[static_cast<size_t>(x.data.ringFirst + (k >= x.degree ? k - x.degree : k))];
    }
    // The traversal may only place a polygon, and deduce a face, where the mesh has them.
    bool checkPlacement(int32_t v, int32_t i, int32_t f, int32_t j)
    {
        if (j < 0 || j >= deg(f) || cornerAt(f, j) != cornerOf(v, i))
            return fail("the traversal placed a polygon where the mesh does not have it");
        return true;
    }
    bool checkDeduced(int32_t v, int32_t i)
    {
        const int32_t f = F(v, i);
        if (f >= 0 && faces_[f].data.copy != m_.cornerCopy[cornerOf(v, i)])
            return fail("the traversal deduced a face the mesh does not have");
        return true;
    }
    bool polygonForSlot(int32_t f, int32_t j, int32_t& v);

    int32_t newVertex(int32_t polygon, int32_t rotation);
    void newFace(int32_t v, int32_t i, int32_t& f);
    void encodeMask(int32_t f);
    bool activateFace(int32_t v, int32_t i);

    const ClosedMesh& m_;
    TopologyStreams& s_;
    DualMeshOrder& order_;
    std::string& error_;

    std::vector<int32_t> dualOfPolygon_;
    std::vector<int32_t> faceOfCopy_;
    std::vector<int32_t> records_;    // scratch: the records around one face
    std::vector<uint32_t> maskWords_; // scratch: its mask
};

int32_t Encoder::newVertex(int32_t polygon, int32_t rotation)
{
    const int32_t valence = m_.valence(polygon);
    const int32_t group = m_.polyGroup[polygon];
    s_.vertexValences.push_back(valence);
    s_.vertexGroups.push_back(group);
    s_.vertexFlags.push_back(group < 0 ? 1 : 0);
    const int32_t v = addVertex(valence, {polygon, m_.polyStart[polygon], rotation});
    dualOfPolygon_[static_cast<size_t>(polygon)] = v;
    return v;
}

void Encoder::newFace(int32_t v, int32_t i, int32_t& f)
{
    const int c = context(v);
    const int32_t corner = cornerOf(v, i);
    const int32_t copy = m_.cornerCopy[corner];
    if (faceOfCopy_[static_cast<size_t>(copy)] >= 0)
    {
        s_.faceDegrees[c].push_back(0); // met again: a split
        f = -1;
        return;
    }
    const int32_t d = m_.degree(copy);
    s_.faceDegrees[c].push_back(d);
    f = addFace(d, {copy, m_.ringStart[static_cast<size_t>(copy)], m_.ringPos[corner]});
    faceOfCopy_[static_cast<size_t>(copy)] = f;
    order_.coordinates.push_back(m_.copyCoordinate[static_cast<size_t>(copy)]);
    encodeMask(f);
}

// One mask bit where a wedge of corners with one record starts: at every slot whose record
// differs from the last record before it (cyclically). Cover corners and corners without a
// record join whichever wedge they fall in. A face with a single record sets bit 0 only, one
// without any record no bit.
void Encoder::encodeMask(int32_t f)
{
    const int32_t d = deg(f);
    records_.resize(static_cast<size_t>(d));
    int32_t last = -1;
    for (int32_t j = 0; j < d; ++j)
    {
        records_[static_cast<size_t>(j)] = m_.cornerRecord[cornerAt(f, j)];
        if (records_[static_cast<size_t>(j)] >= 0)
            last = records_[static_cast<size_t>(j)];
    }
    std::vector<uint32_t>& words = maskWords_;
    words.assign(static_cast<size_t>((d + 31) / 32), 0);
    const size_t firstRecord = order_.records.size();
    if (last >= 0)
    {
        for (int32_t j = 0; j < d; ++j)
        {
            const int32_t r = records_[static_cast<size_t>(j)];
            if (r < 0 || r == last)
                continue;
            words[static_cast<size_t>(j / 32)] |= 1u << (j % 32);
            order_.records.push_back(r);
            last = r;
        }
        if (order_.records.size() == firstRecord)
        {
            words[0] = 1;
            order_.records.push_back(last);
        }
    }
    if (d > kMaxContextMaskDegree)
    {
        s_.highDegreeMasks.insert(s_.highDegreeMasks.end(), words.begin(), words.end());
        return;
    }
    const uint64_t mask = words[0] | (words.size() > 1 ? uint64_t(words[1]) << 32 : 0);
    const int context = MaskContext(d);
    if (context < 7)
    {
        s_.faceAttributeMasks[context].push_back(static_cast<int32_t>(mask));
        return;
    }
    int32_t low = 0, mid = 0, top = 0;
    SplitMask7(mask, low, mid, top);
    s_.faceAttributeMasks[7].push_back(low);
    s_.mask7Bits30To59.push_back(mid);
    s_.mask7Bits60To63.push_back(top);
}

bool Encoder::activateFace(int32_t v, int32_t i)
{
    int32_t f = -1;
    newFace(v, i, f);
    if (f >= 0)
    {
        openFace(v, i, f);
        return true;
    }
    const int32_t corner = cornerOf(v, i);
    f = faceOfCopy_[static_cast<size_t>(m_.cornerCopy[corner])];
    int64_t k = static_cast<int64_t>(queue_.size()) - 1;
    while (k >= 0 && queue_[static_cast<size_t>(k)] != f)
        --k;
    if (k < 0)
        return fail("a face met again is no longer active");
    const int32_t position = (m_.ringPos[corner] - faces_[f].data.offset + deg(f)) % deg(f);
    s_.splitFaceSymbols.push_back(static_cast<int32_t>(static_cast<int64_t>(queue_.size()) - k));
    s_.splitFacePositions.push_back(position);
    F(v, i) = f;
    return attach(v, i, f, position);
}

bool Encoder::polygonForSlot(int32_t f, int32_t j, int32_t& v)
{
    const int32_t corner = cornerAt(f, j);
    const int32_t polygon = m_.cornerPoly[corner];
    if (dualOfPolygon_[static_cast<size_t>(polygon)] >= 0)
        return fail("a polygon would be created twice");
    v = newVertex(polygon, corner - m_.polyStart[polygon]);
    return true;
}

bool Encoder::run()
{
    s_ = TopologyStreams();
    order_ = DualMeshOrder();
    vertices_.reserve(static_cast<size_t>(m_.polygons()));
    faces_.reserve(m_.copyCoordinate.size());
    faceSlots_.reserve(m_.cornerCopy.size());
    vertexSlots_.reserve(m_.cornerCopy.size());
    done_.reserve(m_.copyCoordinate.size());
    s_.vertexValences.reserve(static_cast<size_t>(m_.polygons()));
    s_.vertexGroups.reserve(static_cast<size_t>(m_.polygons()));
    s_.vertexFlags.reserve(static_cast<size_t>(m_.polygons()));
    order_.coordinates.reserve(m_.copyCoordinate.size());
    order_.records.reserve(m_.copyCoordinate.size());
    for (int32_t seed = 0; seed < m_.polygons(); ++seed)
    {
        // One connected component per seed that the walks before it did not reach.
        if (dualOfPolygon_[static_cast<size_t>(seed)] >= 0)
            continue;
        const int32_t v0 = newVertex(seed, 0);
        for (int32_t i = 0; i < val(v0); ++i)
        {
            if (!activateFace(v0, i))
                return false;
        }
        if (!completeComponent())
            return false;
    }
    if (faces_.size() != m_.copyCoordinate.size())
        return fail("the traversal missed a vertex");
    return true;
}

} // namespace

bool EncodeDualMesh(const DualMesh& mesh, TopologyStreams& streams, DualMeshOrder& order,
                    std::string& error, const DualMeshEncodeOptions& options)
{
    ClosedMesh closed;
    std::vector<int32_t> fanStart;
    if (!BuildTriangles(mesh, options.oneComponentPerTriangle, closed, fanStart, error) ||
        !AddCovers(closed, fanStart, error) || !BuildRings(closed, fanStart, error))
        return false;
    Encoder encoder(closed, streams, order, error);
    return encoder.run();
}

} // namespace v9
} // namespace jt
