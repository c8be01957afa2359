// BrepTopologyCache: the host topology of one body, read once, so that the B-rep export walks
// cached lists instead of asking the host again; and the toolkit edges and vertices made for
// it so far, by tag.
//
// Every list keeps the order in which the host reported its entries; an entry the host does
// not give is left out. Host data objects are keys by identity (their address). The ends of an
// edge are recorded for the edge object first met with its tag. The body box grows by the
// position of each vertex tag the first time the tag is met.
//
// Owns one toolkit reference on each edge and vertex it records, so that they stay valid for
// the whole export; entities that ended up in no registered topology go away with the cache.
#pragma once

#include "export/JTBoundingBox3d.h"
#include "geometry/JTPoint3d.h"
#include "platform/host/IBodyData.h"
#include "platform/jtk/JtkEntityPtr.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class JtkEdge;
class JtkVertex;

namespace ZYL
{

class BrepTopologyCache
{
public:
    using EdgeEnds = std::pair<const IVertexData*, const IVertexData*>;

    // Empties every table and invalidates the box.
    void Clear();
    // Reads lumps, shells, faces, loops, coedges and the ends of each edge tag's first edge.
    void FillSolidOrSheet(const IBodyData* body);
    // Reads the body's edges and their ends.
    void FillWire(const IBodyData* body);

    // The cached lists; empty for a key the cache does not know.
    const std::vector<const ILumpData*>& Lumps(const IBodyData* body) const;
    const std::vector<const IShellData*>& Shells(const ILumpData* lump) const;
    const std::vector<const IFaceData*>& Faces(const IShellData* shell) const;
    const std::vector<const ILoopData*>& Loops(const IFaceData* face) const;
    const std::vector<const ICoEdgeData*>& CoEdges(const ILoopData* loop) const;
    const std::vector<const IEdgeData*>& WireEdges(const IBodyData* body) const;
    // The owners, or null.
    const IFaceData* FaceOf(const ILoopData* loop) const;
    const ILoopData* LoopOf(const ICoEdgeData* coedge) const;
    // The recorded ends of edge; false when edge has no entry.
    bool EndsOf(const IEdgeData* edge, EdgeEnds& ends) const;

    // Toolkit entities made so far, by host tag.
    JtkEdge* FindEdge(uint32_t tag) const;
    void AddEdge(uint32_t tag, JtkEdge* edge);
    JtkVertex* FindVertex(uint32_t tag, JTPoint3d* position = nullptr) const;
    void AddVertex(uint32_t tag, JtkVertex* vertex, const JTPoint3d& position);

    const JTBoundingBox3d& Box() const { return box_; }

private:
    template <class Key, class Item> using Lists = std::map<const Key*, std::vector<const Item*>>;

    void SeeVertex(const IVertexData* vertex);
    void RecordEnds(const IEdgeData* edge);

    Lists<IBodyData, ILumpData> lumps_;
    Lists<ILumpData, IShellData> shells_;
    Lists<IShellData, IFaceData> faces_;
    Lists<IFaceData, ILoopData> loops_;
    Lists<ILoopData, ICoEdgeData> coedges_;
    std::map<const ILoopData*, const IFaceData*> loopFaces_;
    std::map<const ICoEdgeData*, const ILoopData*> coedgeLoops_;
    std::map<const IEdgeData*, EdgeEnds> edgeEnds_;
    std::set<uint32_t> edgeTagsSeen_;
    Lists<IBodyData, IEdgeData> wireEdges_;
    std::map<uint32_t, JtkEntityPtr<JtkEdge>> exportedEdges_;
    std::map<uint32_t, std::pair<JtkEntityPtr<JtkVertex>, JTPoint3d>> exportedVertices_;
    std::map<uint32_t, const IVertexData*> seenVertices_;
    JTBoundingBox3d box_;
};

} // namespace ZYL
