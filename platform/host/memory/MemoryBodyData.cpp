/*
 * Builds and answers queries on a tree of body, lumps, shells, faces, loops and coedges held in
 * memory. The Add methods create each child with a name drawn from the body's counters and return
 * a reference for building further down. Queries first ask for a forced return code under the
 * entity's name, then check that the data exists, and write their output only on success. Edges
 * and vertices belong to the body, while coedges and edges merely point at them, which lets two
 * faces share one edge.
 */
#include "platform/host/memory/MemoryBodyData.h"

#include "platform/host/memory/MemoryObject.h"

#include <utility>

namespace ZYL
{
namespace
{

// Fixes the answer type to the return code; an empty optional means the query goes on normally.
// Queries that are not about a numbered item leave index at kAnyIndex.
std::optional<DataReturnCodeEnum> Forced(const char* query, const UTF8String& name,
                                         long index = HostSwitchboard::kAnyIndex)
{
    return ForcedAnswer<DataReturnCodeEnum>(query, name, index);
}

// Count and item queries over one owned list.
template <class T>
DataReturnCodeEnum CountOf(const char* query, const UTF8String& name,
                           const std::vector<std::unique_ptr<T>>& items, int& count)
{
    // A forced code returns before count is written, so the caller's variable keeps its old value.
    if (auto forced = Forced(query, name))
        return *forced;
    count = static_cast<int>(items.size());
    return eDataSuccess;
}

// Lends out the item as a pointer to its interface type; ownership stays with the list, so the
// caller must not delete it.
template <class T, class Out>
DataReturnCodeEnum ItemOf(const char* query, const UTF8String& name,
                          const std::vector<std::unique_ptr<T>>& items, int index, Out*& out)
{
    // The forced answer comes before the range check, so it takes precedence even for an index
    // that is out of range.
    if (auto forced = Forced(query, name, index))
        return *forced;
    // With three items, 0 to 2 are answered, while -1 and 3 give eDataInvalidIndex and leave out
    // untouched.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return eDataInvalidIndex;
    out = items[static_cast<size_t>(index)].get();
    return eDataSuccess;
}

} // namespace

MemoryVertexData::MemoryVertexData(uint32_t tag, double x, double y, double z,
                                   const UTF8String& name)
    : tag_(tag), point_{x, y, z}, name_(name)
{
}

DataReturnCodeEnum MemoryVertexData::Position(double& x, double& y, double& z) const
{
    if (auto forced = Forced("IVertexData::Position", name_))
        return *forced;
    x = point_[0];
    y = point_[1];
    z = point_[2];
    return eDataSuccess;
}

// Neither checks for duplicates nor moves the body's counter: after tags 1 and 2, setting the
// second to 1 still gives the next entity 3.
MemoryVertexData& MemoryVertexData::SetTag(uint32_t tag)
{
    tag_ = tag;
    return *this;
}

// Takes over the curve but only borrows the vertices, which must outlive the edge. A closed edge
// may pass the same vertex as start and end.
MemoryEdgeData::MemoryEdgeData(uint32_t tag, MemoryVertexData* start, MemoryVertexData* end,
                               std::unique_ptr<ICurveData> curve, bool reversed,
                               const UTF8String& name)
    : tag_(tag), start_(start), end_(end), curve_(std::move(curve)), reversed_(reversed),
      name_(name)
{
}

DataReturnCodeEnum MemoryEdgeData::StartVertex(IVertexData*& vertex) const
{
    if (auto forced = Forced("IEdgeData::StartVertex", name_))
        return *forced;
    if (start_ == nullptr)
        return eDataNotAvailable;
    vertex = start_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryEdgeData::EndVertex(IVertexData*& vertex) const
{
    if (auto forced = Forced("IEdgeData::EndVertex", name_))
        return *forced;
    if (end_ == nullptr)
        return eDataNotAvailable;
    vertex = end_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryEdgeData::Curve(ICurveData*& curve) const
{
    if (auto forced = Forced("IEdgeData::Curve", name_))
        return *forced;
    if (!curve_)
        return eDataNotAvailable;
    curve = curve_.get();
    return eDataSuccess;
}

MemoryEdgeData& MemoryEdgeData::SetTag(uint32_t tag)
{
    tag_ = tag;
    return *this;
}

// The edge is borrowed from the body and may be used by several coedges, each with its own
// direction flag; the p-curve belongs to this coedge alone.
MemoryCoEdgeData::MemoryCoEdgeData(const IBaseData* loop, MemoryEdgeData* edge, bool reversed,
                                   std::unique_ptr<INurbsCurveData> pcurve, const UTF8String& name)
    : ICoEdgeData(loop), edge_(edge), reversed_(reversed), pcurve_(std::move(pcurve)), name_(name)
{
}

DataReturnCodeEnum MemoryCoEdgeData::Edge(IEdgeData*& edge) const
{
    if (auto forced = Forced("ICoEdgeData::Edge", name_))
        return *forced;
    if (edge_ == nullptr)
        return eDataNotAvailable;
    edge = edge_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryCoEdgeData::PCurve(INurbsCurveData*& pcurve) const
{
    if (auto forced = Forced("ICoEdgeData::PCurve", name_))
        return *forced;
    // Unlike Edge, there is no missing-data code here, so callers must test the pointer as well as
    // the return code.
    pcurve = pcurve_.get();
    return eDataSuccess;
}

MemoryLoopData::MemoryLoopData(MemoryBodyData& body, const IBaseData* face, bool outer,
                               const UTF8String& name)
    : ILoopData(face), body_(body), outer_(outer), name_(name)
{
}

DataReturnCodeEnum MemoryLoopData::CoEdgeCount(int& count) const
{
    return CountOf("ILoopData::CoEdgeCount", name_, coedges_, count);
}

DataReturnCodeEnum MemoryLoopData::CoEdgeAt(int index, ICoEdgeData*& coedge) const
{
    return ItemOf("ILoopData::CoEdgeAt", name_, coedges_, index, coedge);
}

DataReturnCodeEnum MemoryLoopData::IsOuter(bool& outer) const
{
    if (auto forced = Forced("ILoopData::IsOuter", name_))
        return *forced;
    outer = outer_;
    return eDataSuccess;
}

// The coedge receives this loop's address as its parent. Loops are held through unique_ptr, so
// that address, like the returned reference, survives growth of the owning vector.
MemoryCoEdgeData& MemoryLoopData::AddCoEdge(MemoryEdgeData* edge, bool reversed,
                                            std::unique_ptr<INurbsCurveData> pcurve)
{
    // The number comes from the body, not the loop: if a first loop took coedge0 to coedge3, the
    // next loop starts at coedge4.
    coedges_.push_back(std::make_unique<MemoryCoEdgeData>(this, edge, reversed, std::move(pcurve),
                                                          body_.NextName("coedge")));
    return *coedges_.back();
}

// The name serves twice, as the initial data id and as the key for forced answers. SetDataId later
// changes only the former, so switches set under the name keep working.
MemoryFaceData::MemoryFaceData(MemoryBodyData& body, const IBaseData* shell,
                               std::unique_ptr<ISurfaceData> surface, const UTF8String& name)
    : IFaceData(shell), body_(body), surface_(std::move(surface)), dataId_(name), name_(name)
{
}

DataReturnCodeEnum MemoryFaceData::LoopCount(int& count) const
{
    return CountOf("IFaceData::LoopCount", name_, loops_, count);
}

DataReturnCodeEnum MemoryFaceData::LoopAt(int index, ILoopData*& loop) const
{
    return ItemOf("IFaceData::LoopAt", name_, loops_, index, loop);
}

DataReturnCodeEnum MemoryFaceData::Surface(ISurfaceData*& surface) const
{
    if (auto forced = Forced("IFaceData::Surface", name_))
        return *forced;
    if (!surface_)
        return eDataNotAvailable;
    surface = surface_.get();
    return eDataSuccess;
}

DataReturnCodeEnum MemoryFaceData::DataId(UTF8String& id, UTF16String& name) const
{
    if (auto forced = Forced("IBaseData::DataId", name_))
        return *forced;
    id = dataId_;
    // Both outputs come from the same data id; the face's own name is not reported once a
    // different id is set.
    name = UTF16String(dataId_.c_str());
    return eDataSuccess;
}

MemoryLoopData& MemoryFaceData::AddLoop(bool outer)
{
    loops_.push_back(std::make_unique<MemoryLoopData>(body_, this, outer, body_.NextName("loop")));
    return *loops_.back();
}

MemoryFaceData& MemoryFaceData::SetDataId(const UTF8String& dataId)
{
    dataId_ = dataId;
    return *this;
}

MemoryShellData::MemoryShellData(MemoryBodyData& body, const IBaseData* lump,
                                 const UTF8String& name)
    : IShellData(lump), body_(body), name_(name)
{
}

DataReturnCodeEnum MemoryShellData::FaceCount(int& count) const
{
    return CountOf("IShellData::FaceCount", name_, faces_, count);
}

DataReturnCodeEnum MemoryShellData::FaceAt(int index, IFaceData*& face) const
{
    return ItemOf("IShellData::FaceAt", name_, faces_, index, face);
}

MemoryFaceData& MemoryShellData::AddFace(std::unique_ptr<ISurfaceData> surface)
{
    faces_.push_back(
        std::make_unique<MemoryFaceData>(body_, this, std::move(surface), body_.NextName("face")));
    return *faces_.back();
}

// A lump's parent is the body itself, so the body is passed to the base as well as kept for naming
// descendants.
MemoryLumpData::MemoryLumpData(MemoryBodyData& body, const UTF8String& name)
    : ILumpData(&body), body_(body), name_(name)
{
}

DataReturnCodeEnum MemoryLumpData::ShellCount(int& count) const
{
    return CountOf("ILumpData::ShellCount", name_, shells_, count);
}

DataReturnCodeEnum MemoryLumpData::ShellAt(int index, IShellData*& shell) const
{
    return ItemOf("ILumpData::ShellAt", name_, shells_, index, shell);
}

MemoryShellData& MemoryLumpData::AddShell()
{
    shells_.push_back(std::make_unique<MemoryShellData>(body_, this, body_.NextName("shell")));
    return *shells_.back();
}

MemoryBodyData::MemoryBodyData() = default;
// Members go in reverse order of declaration, so edges and vertices are destroyed before the
// lumps; a coedge's destructor must therefore not follow its edge pointer.
MemoryBodyData::~MemoryBodyData() = default;

DataReturnCodeEnum MemoryBodyData::LumpCount(int& count) const
{
    // The body has no name member, so its queries pass a default-constructed string as the id.
    return CountOf("IBodyData::LumpCount", UTF8String(), lumps_, count);
}

DataReturnCodeEnum MemoryBodyData::LumpAt(int index, ILumpData*& lump) const
{
    return ItemOf("IBodyData::LumpAt", UTF8String(), lumps_, index, lump);
}

DataReturnCodeEnum MemoryBodyData::EdgeCount(int& count) const
{
    if (auto forced = Forced("IBodyData::EdgeCount", UTF8String()))
        return *forced;
    // Counts only edges listed through AddWireEdge. A block built by MemoryBrepShapes owns twelve
    // edges but reports 0 here; AllEdgeCount gives the twelve.
    count = static_cast<int>(wireEdges_.size());
    return eDataSuccess;
}

DataReturnCodeEnum MemoryBodyData::EdgeAt(int index, IEdgeData*& edge) const
{
    if (auto forced = Forced("IBodyData::EdgeAt", UTF8String(), index))
        return *forced;
    if (index < 0 || static_cast<size_t>(index) >= wireEdges_.size())
        return eDataInvalidIndex;
    edge = wireEdges_[static_cast<size_t>(index)];
    return eDataSuccess;
}

MemoryLumpData& MemoryBodyData::AddLump()
{
    lumps_.push_back(std::make_unique<MemoryLumpData>(*this, NextName("lump")));
    return *lumps_.back();
}

MemoryVertexData& MemoryBodyData::AddVertex(double x, double y, double z)
{
    // Vertices and edges draw on one tag counter but separate name counters: two vertices and then
    // an edge get tags 1, 2, 3 and names vertex0, vertex1, edge0.
    vertices_.push_back(
        std::make_unique<MemoryVertexData>(nextTag_++, x, y, z, NextName("vertex")));
    return *vertices_.back();
}

MemoryEdgeData& MemoryBodyData::AddEdge(MemoryVertexData* start, MemoryVertexData* end,
                                        std::unique_ptr<ICurveData> curve, bool reversed)
{
    // Nothing checks that start and end belong to this body; vertices of another body would have
    // to outlive this edge.
    edges_.push_back(std::make_unique<MemoryEdgeData>(nextTag_++, start, end, std::move(curve),
                                                      reversed, NextName("edge")));
    return *edges_.back();
}

MemoryBodyData& MemoryBodyData::AddWireEdge(MemoryEdgeData& edge)
{
    // Stores a plain pointer without a duplicate check, so an edge listed twice is counted twice.
    // The edge must live as long as the body, as those from AddEdge do.
    wireEdges_.push_back(&edge);
    return *this;
}

UTF8String MemoryBodyData::NextName(const char* kind)
{
    // A kind seen for the first time gets a counter of 0 from the map, and the post-increment
    // below hands out that value before advancing it. Every call uses up a number, even if no
    // entity is then created.
    unsigned long& next = nextNames_[kind];
    return UTF8String(std::string(kind) + std::to_string(next++));
}

} // namespace ZYL
