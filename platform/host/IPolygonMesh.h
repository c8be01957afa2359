// IPolygonMesh: a tessellated geometry: vertex, normal and texture vertex lists shared by
// polygons that refer to them by index, with styles per polygon or per vertex.
//
// Slot order of the mesh's own operations: VertexCount, VertexAt, NormalCount, NormalAt,
// TextureVertexSetCount, TextureVertexSetAt, PolygonCount, PolygonAt, FaceType, LodId,
// PolygonStyleIndex, PolygonStyles, VertexStyles, MeshOrientation, FaceSegmentCount,
// FaceSegmentAt, EdgeSegmentCount, EdgeSegmentAt, IsSingleSided, IsGraphicPMI_ex,
// SetTransform. The lists and polygons must be implemented; the rest has host defaults (a
// mesh of polygons, no LOD, no styles per polygon or vertex, counter-clockwise faces, no
// segments, two-sided, not PMI graphics).
//
// PolygonAt answers only specified (1) or not specified (0). Meshes may throw
// GeneralException for an index at or beyond PolygonCount(); the lists' At operations may
// throw std::out_of_range for a bad index.
#pragma once

#include "platform/host/IGeometry.h"
#include "platform/host/IPolygon.h"
#include "platform/host/IdSetSet.h"
#include "platform/host/Normal.h"
#include "platform/host/PolygonVertex.h"

#include <cstdint>

namespace ZYL
{

class ITextureVertexSet;

// Which way the vertices of a polygon run when seen from the side its normal points to.
enum PolygonMeshOrientationEnum : int32_t
{
    // Counter-clockwise: the facet normal of vertices a, b, c is (b - a) x (c - a).
    eMeshOrientationCounterClockwise = 0,
    eMeshOrientationClockwise = 1,
};

// What the polygons of a mesh are made of.
enum PolygonMeshFaceTypeEnum : int32_t
{
    eMeshFacePolygons = 0,
    eMeshFaceTriangles = 1,
    eMeshFaceTriangleStrips = 2,
    eMeshFaceTriangleFans = 3,
};

// A run of consecutive polygons (a face segment) or of consecutive vertices (an edge
// segment) that stands for one face or edge of the model the mesh was made from.
struct PolygonMeshSegment
{
    unsigned long first = 0;
    unsigned long count = 0;
};

class IPolygonMesh : public IGeometry
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual unsigned long VertexCount() const = 0;
    virtual PolygonVertex VertexAt(unsigned index) const = 0;
    virtual unsigned long NormalCount() const = 0;
    virtual Normal NormalAt(unsigned index) const = 0;
    virtual unsigned long TextureVertexSetCount() const = 0;
    // The set, owned by the mesh.
    virtual ITextureVertexSet* TextureVertexSetAt(unsigned index) const = 0;
    virtual unsigned long PolygonCount() const = 0;
    // Points polygon at polygon index (owned by the mesh) and answers specified; answers not
    // specified, leaving polygon alone, for a polygon the mesh cannot give.
    virtual IsValueSpecifiedEnum PolygonAt(unsigned long index, const IPolygon*& polygon) const = 0;
    virtual PolygonMeshFaceTypeEnum FaceType() const { return eMeshFacePolygons; }
    // The id of the level-of-detail object the mesh belongs to.
    virtual IsValueSpecifiedEnum LodId(UTF8String&) const { return eValueNotSpecified; }
    // The index into PolygonStyles() of polygon polygonIndex's style set.
    virtual IsValueSpecifiedEnum PolygonStyleIndex(int /*polygonIndex*/, unsigned& /*index*/) const
    {
        return eValueNotSpecified;
    }
    // The distinct style sets of the polygons.
    virtual IsValueSpecifiedEnum PolygonStyles(IdSetSet&) const { return eValueNotSpecified; }
    // The style sets of the vertices.
    virtual IsValueSpecifiedEnum VertexStyles(IdSetSet&) const { return eValueNotSpecified; }
    virtual PolygonMeshOrientationEnum MeshOrientation() const
    {
        return eMeshOrientationCounterClockwise;
    }
    virtual unsigned long FaceSegmentCount() const { return 0; }
    virtual IsValueSpecifiedEnum FaceSegmentAt(unsigned long, PolygonMeshSegment&) const
    {
        return eValueNotSpecified;
    }
    virtual unsigned long EdgeSegmentCount() const { return 0; }
    virtual IsValueSpecifiedEnum EdgeSegmentAt(unsigned long, PolygonMeshSegment&) const
    {
        return eValueNotSpecified;
    }
    virtual bool IsSingleSided() const { return false; }
    // Whether the mesh draws an annotation (PMI graphics) rather than model geometry.
    virtual bool IsGraphicPMI_ex() const { return false; }
    // Replaces the mesh's transform with a copy of transform.
    virtual void SetTransform(const Matrix3d& transform) = 0;
};

} // namespace ZYL
