// The in-memory topology of a B-rep body: MemoryBodyData owns its lumps, the shared vertices
// and edges (and each edge its curve); lumps own their shells, shells their faces, faces their
// loops and surface, loops their coedges, coedges their p-curves. Every entity is one object
// for the life of the body, so the queries always hand out the same object for it.
//
// Vertices and edges get tags 1, 2, 3, ... in the order they are added (SetTag changes one,
// for example to give two entities the same tag). Entities are named after their kind and
// their number among the body's entities of that kind ("face0", "loop3", "edge5"); the name is the
// object id under which they consult the HostSwitchboard, with the queries "Interface::Operation"
// of IBodyData.h
// ("IBodyData::LumpAt" per index, "IFaceData::Surface", "ILoopData::IsOuter",
// "ICoEdgeData::PCurve", "IVertexData::Position", ...). A face's data id is its name unless set.
#pragma once

#include "platform/host/IBodyData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZYL
{

class MemoryBodyData;

class MemoryVertexData : public IVertexData
{
public:
    MemoryVertexData(uint32_t tag, double x, double y, double z, const UTF8String& name);

    uint32_t Tag() const override { return tag_; }
    DataReturnCodeEnum Position(double& x, double& y, double& z) const override;

    MemoryVertexData& SetTag(uint32_t tag);
    const UTF8String& Name() const { return name_; }

private:
    uint32_t tag_;
    double point_[3];
    UTF8String name_;
};

class MemoryEdgeData : public IEdgeData
{
public:
    MemoryEdgeData(uint32_t tag, MemoryVertexData* start, MemoryVertexData* end,
                   std::unique_ptr<ICurveData> curve, bool reversed, const UTF8String& name);

    DataReturnCodeEnum StartVertex(IVertexData*& vertex) const override;
    DataReturnCodeEnum EndVertex(IVertexData*& vertex) const override;
    DataReturnCodeEnum Curve(ICurveData*& curve) const override;
    bool IsReversed() const override { return reversed_; }
    uint32_t Tag() const override { return tag_; }

    MemoryEdgeData& SetTag(uint32_t tag);
    const UTF8String& Name() const { return name_; }
    ICurveData* CurveData() const { return curve_.get(); }

private:
    uint32_t tag_;
    MemoryVertexData* start_;
    MemoryVertexData* end_;
    std::unique_ptr<ICurveData> curve_;
    bool reversed_;
    UTF8String name_;
};

class MemoryCoEdgeData : public ICoEdgeData
{
public:
    MemoryCoEdgeData(const IBaseData* loop, MemoryEdgeData* edge, bool reversed,
                     std::unique_ptr<INurbsCurveData> pcurve, const UTF8String& name);

    // Without an edge: not available. Without a p-curve: success, and null.
    DataReturnCodeEnum Edge(IEdgeData*& edge) const override;
    DataReturnCodeEnum PCurve(INurbsCurveData*& pcurve) const override;
    bool IsReversed() const override { return reversed_; }

    const UTF8String& Name() const { return name_; }

private:
    MemoryEdgeData* edge_;
    bool reversed_;
    std::unique_ptr<INurbsCurveData> pcurve_;
    UTF8String name_;
};

class MemoryLoopData : public ILoopData
{
public:
    MemoryLoopData(MemoryBodyData& body, const IBaseData* face, bool outer, const UTF8String& name);

    DataReturnCodeEnum CoEdgeCount(int& count) const override;
    DataReturnCodeEnum CoEdgeAt(int index, ICoEdgeData*& coedge) const override;
    DataReturnCodeEnum IsOuter(bool& outer) const override;

    // edge may be null (a loop at a single point); pcurve may be null.
    MemoryCoEdgeData& AddCoEdge(MemoryEdgeData* edge, bool reversed,
                                std::unique_ptr<INurbsCurveData> pcurve = nullptr);
    const UTF8String& Name() const { return name_; }

private:
    MemoryBodyData& body_;
    bool outer_;
    std::vector<std::unique_ptr<MemoryCoEdgeData>> coedges_;
    UTF8String name_;
};

class MemoryFaceData : public IFaceData
{
public:
    MemoryFaceData(MemoryBodyData& body, const IBaseData* shell,
                   std::unique_ptr<ISurfaceData> surface, const UTF8String& name);

    DataReturnCodeEnum LoopCount(int& count) const override;
    DataReturnCodeEnum LoopAt(int index, ILoopData*& loop) const override;
    DataReturnCodeEnum Surface(ISurfaceData*& surface) const override;
    DataReturnCodeEnum DataId(UTF8String& id, UTF16String& name) const override;

    MemoryLoopData& AddLoop(bool outer);
    MemoryFaceData& SetDataId(const UTF8String& dataId);
    const UTF8String& Name() const { return name_; }
    ISurfaceData* SurfaceData() const { return surface_.get(); }

private:
    MemoryBodyData& body_;
    std::unique_ptr<ISurfaceData> surface_;
    std::vector<std::unique_ptr<MemoryLoopData>> loops_;
    UTF8String dataId_;
    UTF8String name_;
};

class MemoryShellData : public IShellData
{
public:
    MemoryShellData(MemoryBodyData& body, const IBaseData* lump, const UTF8String& name);

    DataReturnCodeEnum FaceCount(int& count) const override;
    DataReturnCodeEnum FaceAt(int index, IFaceData*& face) const override;

    // surface may be null (a face whose surface the host cannot give).
    MemoryFaceData& AddFace(std::unique_ptr<ISurfaceData> surface);
    const UTF8String& Name() const { return name_; }

private:
    MemoryBodyData& body_;
    std::vector<std::unique_ptr<MemoryFaceData>> faces_;
    UTF8String name_;
};

class MemoryLumpData : public ILumpData
{
public:
    MemoryLumpData(MemoryBodyData& body, const UTF8String& name);

    DataReturnCodeEnum ShellCount(int& count) const override;
    DataReturnCodeEnum ShellAt(int index, IShellData*& shell) const override;

    MemoryShellData& AddShell();
    const UTF8String& Name() const { return name_; }

private:
    MemoryBodyData& body_;
    std::vector<std::unique_ptr<MemoryShellData>> shells_;
    UTF8String name_;
};

class MemoryBodyData : public IBodyData
{
public:
    MemoryBodyData();
    MemoryBodyData(const MemoryBodyData&) = delete;
    MemoryBodyData& operator=(const MemoryBodyData&) = delete;
    ~MemoryBodyData() override;

    DataReturnCodeEnum LumpCount(int& count) const override;
    DataReturnCodeEnum LumpAt(int index, ILumpData*& lump) const override;
    DataReturnCodeEnum EdgeCount(int& count) const override;
    DataReturnCodeEnum EdgeAt(int index, IEdgeData*& edge) const override;

    MemoryLumpData& AddLump();
    MemoryVertexData& AddVertex(double x, double y, double z);
    // start and end may be null (an edge without vertices, such as a closed curve); curve may
    // be null (an edge whose curve the host cannot give).
    MemoryEdgeData& AddEdge(MemoryVertexData* start, MemoryVertexData* end,
                            std::unique_ptr<ICurveData> curve, bool reversed = false);
    // Lists edge among the edges of a wire body.
    MemoryBodyData& AddWireEdge(MemoryEdgeData& edge);

    size_t VertexCount() const { return vertices_.size(); }
    size_t AllEdgeCount() const { return edges_.size(); }
    // The next entity name of kind ("face" gives "face0", "face1", ...).
    UTF8String NextName(const char* kind);

private:
    std::vector<std::unique_ptr<MemoryLumpData>> lumps_;
    std::vector<std::unique_ptr<MemoryVertexData>> vertices_;
    std::vector<std::unique_ptr<MemoryEdgeData>> edges_;
    std::vector<MemoryEdgeData*> wireEdges_;
    uint32_t nextTag_ = 1;
    std::map<std::string, unsigned long> nextNames_;
};

} // namespace ZYL
