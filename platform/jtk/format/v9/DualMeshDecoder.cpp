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

// What the decoder keeps of a polygon besides its slots, and of a face: the attribute records
// its mask numbers.
struct PolygonMarks
{
    int32_t group;
    int32_t flag;
};
struct FaceRecords
{
    int64_t firstAttribute;
    int32_t attributeCount;
    uint64_t mask;
    int64_t bigMask; // first word in bigMaskWords_, or -1
};

class Decoder : public DualMeshWalk<Decoder, PolygonMarks, FaceRecords>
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
    friend class DualMeshWalk<Decoder, PolygonMarks, FaceRecords>;

    bool fail(const std::string& what)
    {
        error_ = "dual mesh: " + what;
        return false;
    }
    bool checkPlacement(int32_t, int32_t, int32_t f, int32_t j)
    {
        if (j < 0 || j >= deg(f))
            return fail("vertex slot " + std::to_string(j) + " outside its face");
        return true;
    }
    bool checkDeduced(int32_t, int32_t) { return true; }
    bool polygonForSlot(int32_t, int32_t, int32_t& v);

    bool checkCapacity();
    bool newVertex(int32_t& v, bool& none);
    bool newFace(int32_t v, int32_t& f);
    bool activateFace(int32_t v, int32_t i);
    bool spend(int64_t steps);
    bool maskBit(const FaceRecords& face, int32_t s) const;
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

    std::vector<uint32_t> bigMaskWords_;
    int64_t slotLimit_ = 0;
    uint64_t workLimit_ = 0;
    uint64_t work_ = 0;
    int64_t degreeSum_ = 0;
    int64_t attributes_ = 0;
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
    const int32_t group = groups_.takeOr(-1);
    v = addVertex(valence, {group, flags_.takeOr(0)});
    return true;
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

    FaceRecords face;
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

    f = addFace(d, face);
    return true;
}

bool Decoder::spend(int64_t steps)
{
    work_ += static_cast<uint64_t>(steps);
    if (work_ <= workLimit_)
        return true;
    return fail("topology too irregular to decode within its work limit");
}

bool Decoder::activateFace(int32_t v, int32_t i)
{
    int32_t f = -1;
    if (!newFace(v, f))
        return false;
    if (f >= 0)
    {
        openFace(v, i, f);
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

bool Decoder::polygonForSlot(int32_t, int32_t, int32_t& v)
{
    bool none = false;
    if (!newVertex(v, none))
        return false;
    if (none)
        return fail("polygon valences run out inside an open face");
    return true;
}

bool Decoder::maskBit(const FaceRecords& face, int32_t s) const
{
    if (face.bigMask < 0)
        return s < 64 && ((face.mask >> s) & 1u) != 0;
    return ((bigMaskWords_[static_cast<size_t>(face.bigMask + s / 32)] >> (s % 32)) & 1u) != 0;
}

bool Decoder::recordOf(int32_t v, int32_t f, int32_t& record)
{
    const FaceRecords& face = faces_[f].data;
    const int32_t degree = deg(f);
    record = -1;
    if (face.attributeCount == 0)
        return true;
    if (!spend(degree))
        return false;
    // A set bit starts a wedge of polygons that share one record; polygons before the first set
    // bit belong to the wedge of the last one.
    int32_t c = -1;
    for (int32_t s = 0; s < degree; ++s)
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
        const int32_t group = vertices_[v].data.group;
        const int32_t valence = val(v);
        // Cover polygons close the encoder's holes; drop them on either mark.
        if (vertices_[v].data.flag != 0 || group < 0)
        {
            ++mesh_.coverPolygons;
            continue;
        }
        ++mesh_.keptPolygons;
        for (int32_t i = 0; i < valence; ++i)
        {
            if (F(v, i) < 0)
                return fail("a polygon corner was left without a face");
        }
        // Fan-triangulate; a kept polygon has three corners in every file seen so far.
        for (int32_t i = 1; i + 1 < valence; ++i)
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
            mesh_.triangleGroups.push_back(group);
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
        if (!completeComponent())
            return false;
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
