#include "geometry/BrepTopologyCache.h"

#include "platform/jtk/JtkEdge.h"

namespace ZYL
{
namespace
{

template <class Map>
const typename Map::mapped_type& ListOf(const Map& lists, typename Map::key_type key)
{
    static const typename Map::mapped_type kEmpty;
    auto found = lists.find(key);
    return found == lists.end() ? kEmpty : found->second;
}

// The items of one host list, skipping the indexes the host does not give; none when the
// count cannot be read.
template <class Item, class Count, class At> std::vector<const Item*> ReadList(Count count, At at)
{
    std::vector<const Item*> items;
    int n = 0;
    if (!IsSuccess(count(n)))
        return items;
    for (int i = 0; i < n; ++i)
    {
        Item* item = nullptr;
        if (IsSuccess(at(i, item)) && item != nullptr)
            items.push_back(item);
    }
    return items;
}

} // namespace

void BrepTopologyCache::Clear()
{
    *this = BrepTopologyCache();
}

void BrepTopologyCache::FillSolidOrSheet(const IBodyData* body)
{
    Clear();
    if (body == nullptr)
        return;
    const auto& lumps = lumps_[body] =
        ReadList<ILumpData>([&](int& n) { return body->LumpCount(n); },
                            [&](int i, ILumpData*& lump) { return body->LumpAt(i, lump); });
    for (const ILumpData* lump : lumps)
    {
        const auto& shells = shells_[lump] = ReadList<IShellData>(
            [&](int& n) { return lump->ShellCount(n); },
            [&](int i, IShellData*& shell) { return lump->ShellAt(i, shell); });
        for (const IShellData* shell : shells)
        {
            const auto& faces = faces_[shell] = ReadList<IFaceData>(
                [&](int& n) { return shell->FaceCount(n); },
                [&](int i, IFaceData*& face) { return shell->FaceAt(i, face); });
            for (const IFaceData* face : faces)
            {
                const auto& loops = loops_[face] = ReadList<ILoopData>(
                    [&](int& n) { return face->LoopCount(n); },
                    [&](int i, ILoopData*& loop) { return face->LoopAt(i, loop); });
                for (const ILoopData* loop : loops)
                {
                    loopFaces_[loop] = face;
                    const auto& coedges = coedges_[loop] = ReadList<ICoEdgeData>(
                        [&](int& n) { return loop->CoEdgeCount(n); },
                        [&](int i, ICoEdgeData*& coedge) { return loop->CoEdgeAt(i, coedge); });
                    for (const ICoEdgeData* coedge : coedges)
                    {
                        coedgeLoops_[coedge] = loop;
                        IEdgeData* edge = nullptr;
                        if (IsSuccess(coedge->Edge(edge)) && edge != nullptr &&
                            edgeTagsSeen_.insert(edge->Tag()).second)
                            RecordEnds(edge);
                    }
                }
            }
        }
    }
}

void BrepTopologyCache::FillWire(const IBodyData* body)
{
    Clear();
    if (body == nullptr)
        return;
    const auto& edges = wireEdges_[body] =
        ReadList<IEdgeData>([&](int& n) { return body->EdgeCount(n); },
                            [&](int i, IEdgeData*& edge) { return body->EdgeAt(i, edge); });
    for (const IEdgeData* edge : edges)
        RecordEnds(edge);
}

void BrepTopologyCache::RecordEnds(const IEdgeData* edge)
{
    IVertexData* start = nullptr;
    IVertexData* end = nullptr;
    if (!IsSuccess(edge->StartVertex(start)))
        start = nullptr;
    if (!IsSuccess(edge->EndVertex(end)))
        end = nullptr;
    edgeEnds_.emplace(edge, EdgeEnds(start, end));
    SeeVertex(start);
    SeeVertex(end);
}

void BrepTopologyCache::SeeVertex(const IVertexData* vertex)
{
    if (vertex == nullptr || !seenVertices_.emplace(vertex->Tag(), vertex).second)
        return;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (IsSuccess(vertex->Position(x, y, z)))
        box_.Add(x, y, z);
}

const std::vector<const ILumpData*>& BrepTopologyCache::Lumps(const IBodyData* body) const
{
    return ListOf(lumps_, body);
}

const std::vector<const IShellData*>& BrepTopologyCache::Shells(const ILumpData* lump) const
{
    return ListOf(shells_, lump);
}

const std::vector<const IFaceData*>& BrepTopologyCache::Faces(const IShellData* shell) const
{
    return ListOf(faces_, shell);
}

const std::vector<const ILoopData*>& BrepTopologyCache::Loops(const IFaceData* face) const
{
    return ListOf(loops_, face);
}

const std::vector<const ICoEdgeData*>& BrepTopologyCache::CoEdges(const ILoopData* loop) const
{
    return ListOf(coedges_, loop);
}

const std::vector<const IEdgeData*>& BrepTopologyCache::WireEdges(const IBodyData* body) const
{
    return ListOf(wireEdges_, body);
}

const IFaceData* BrepTopologyCache::FaceOf(const ILoopData* loop) const
{
    auto found = loopFaces_.find(loop);
    return found == loopFaces_.end() ? nullptr : found->second;
}

const ILoopData* BrepTopologyCache::LoopOf(const ICoEdgeData* coedge) const
{
    auto found = coedgeLoops_.find(coedge);
    return found == coedgeLoops_.end() ? nullptr : found->second;
}

bool BrepTopologyCache::EndsOf(const IEdgeData* edge, EdgeEnds& ends) const
{
    auto found = edgeEnds_.find(edge);
    if (found == edgeEnds_.end())
        return false;
    ends = found->second;
    return true;
}

JtkEdge* BrepTopologyCache::FindEdge(uint32_t tag) const
{
    auto found = exportedEdges_.find(tag);
    return found == exportedEdges_.end() ? nullptr : found->second.get();
}

void BrepTopologyCache::AddEdge(uint32_t tag, JtkEdge* edge)
{
    exportedEdges_.emplace(tag, JtkEntityPtr<JtkEdge>(edge));
}

JtkVertex* BrepTopologyCache::FindVertex(uint32_t tag, JTPoint3d* position) const
{
    auto found = exportedVertices_.find(tag);
    if (found == exportedVertices_.end())
        return nullptr;
    if (position != nullptr)
        *position = found->second.second;
    return found->second.first.get();
}

void BrepTopologyCache::AddVertex(uint32_t tag, JtkVertex* vertex, const JTPoint3d& position)
{
    exportedVertices_.emplace(tag, std::make_pair(JtkEntityPtr<JtkVertex>(vertex), position));
}

} // namespace ZYL
