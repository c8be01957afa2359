// The topology data of a B-rep body, from the body down: IBodyData (lumps; the edges of a wire
// body), ILumpData (shells), IShellData (faces), IFaceData (loops and the surface), ILoopData
// (coedges), ICoEdgeData (one use of an edge by a loop, with its p-curve), IEdgeData (curve and
// end vertices) and IVertexData (a point).
//
// Each topological entity has one data object for the life of its body: every query hands out
// the same object for the same entity, so callers may key tables on the objects' addresses.
// Edges and vertices also carry an integer tag that identifies them within the body. The data
// objects belong to the body; callers never delete them.
//
// Every query with a DataReturnCodeEnum answer writes its out-parameters only on success.
// Indexes run from 0 below the matching count.
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"
#include "platform/host/INurbsCurveData.h"
#include "platform/host/ISurfaceData.h"

#include <cstdint>

namespace ZYL
{

class IVertexData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual uint32_t Tag() const = 0;
    virtual DataReturnCodeEnum Position(double& x, double& y, double& z) const = 0;
};

class IEdgeData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum StartVertex(IVertexData*& vertex) const = 0;
    virtual DataReturnCodeEnum EndVertex(IVertexData*& vertex) const = 0;
    // The curve the edge lies on.
    virtual DataReturnCodeEnum Curve(ICurveData*& curve) const = 0;
    // Whether the edge runs against the direction of its curve.
    virtual bool IsReversed() const = 0;
    virtual uint32_t Tag() const = 0;
};

class ICoEdgeData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum Edge(IEdgeData*& edge) const = 0;
    // The curve in the face's (u, v) parameter space; may succeed with null when the coedge
    // has none.
    virtual DataReturnCodeEnum PCurve(INurbsCurveData*& pcurve) const = 0;
    // Whether the coedge runs against its edge.
    virtual bool IsReversed() const = 0;
};

class ILoopData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum CoEdgeCount(int& count) const = 0;
    virtual DataReturnCodeEnum CoEdgeAt(int index, ICoEdgeData*& coedge) const = 0;
    // Whether the loop is the outer boundary of its face.
    virtual DataReturnCodeEnum IsOuter(bool& outer) const = 0;
};

class IFaceData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum LoopCount(int& count) const = 0;
    virtual DataReturnCodeEnum LoopAt(int index, ILoopData*& loop) const = 0;
    virtual DataReturnCodeEnum Surface(ISurfaceData*& surface) const = 0;
};

class IShellData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum FaceCount(int& count) const = 0;
    virtual DataReturnCodeEnum FaceAt(int index, IFaceData*& face) const = 0;
};

class ILumpData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum ShellCount(int& count) const = 0;
    virtual DataReturnCodeEnum ShellAt(int index, IShellData*& shell) const = 0;
};

class IBodyData : public IBaseData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum LumpCount(int& count) const = 0;
    virtual DataReturnCodeEnum LumpAt(int index, ILumpData*& lump) const = 0;
    // The edges of a wire body (a solid or sheet body reaches its edges through its faces).
    virtual DataReturnCodeEnum EdgeCount(int& count) const = 0;
    virtual DataReturnCodeEnum EdgeAt(int index, IEdgeData*& edge) const = 0;
};

} // namespace ZYL
