// MemoryPolygonMesh: an in-memory polygon mesh, built from plain arrays.
//
// Vertices and normals come as flat x, y, z arrays; each polygon lists vertex indices and,
// optionally, normal indices and texture vertex indices into texture vertex set 0.
// The mesh owns its polygons (made with PolygonFactory, released on destruction) and its
// texture vertex sets. An index out of range in VertexAt, NormalAt or TextureVertexSetAt
// throws std::out_of_range; PolygonAt answers not specified for it.
//
// Switchboard: "IPolygonMesh::PolygonAt" (per polygon index; a forced answer other than 1
// still answers not specified, as polygon queries answer only 0 or 1; may also throw),
// "IPolygonMesh::LodId", "IPolygonMesh::PolygonStyleIndex" (per polygon index),
// "IPolygonMesh::PolygonStyles", "IPolygonMesh::VertexStyles", "IPolygonMesh::FaceSegmentAt",
// "IPolygonMesh::EdgeSegmentAt" (per segment index).
#pragma once

#include "platform/host/EditablePolygon.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/TextureVertexSet2D.h"
#include "platform/host/memory/MemoryObject.h"

#include <cstdint>
#include <vector>

namespace ZYL
{

class MemoryPolygonMesh : public MemoryGeometry<MemoryPolygonMesh, IPolygonMesh>
{
public:
    explicit MemoryPolygonMesh(const UTF8String& id) : MemoryGeometry(id) {}
    MemoryPolygonMesh(const MemoryPolygonMesh&) = delete;
    MemoryPolygonMesh& operator=(const MemoryPolygonMesh&) = delete;
    ~MemoryPolygonMesh() override;

    unsigned long VertexCount() const override { return vertices_.size(); }
    PolygonVertex VertexAt(unsigned index) const override { return vertices_.at(index); }
    unsigned long NormalCount() const override { return normals_.size(); }
    Normal NormalAt(unsigned index) const override { return normals_.at(index); }
    unsigned long TextureVertexSetCount() const override { return textureSets_.size(); }
    ITextureVertexSet* TextureVertexSetAt(unsigned index) const override
    {
        return textureSets_.at(index).get();
    }
    unsigned long PolygonCount() const override { return polygons_.size(); }
    IsValueSpecifiedEnum PolygonAt(unsigned long index, const IPolygon*& polygon) const override;
    PolygonMeshFaceTypeEnum FaceType() const override { return faceType_; }
    IsValueSpecifiedEnum LodId(UTF8String& lodId) const override;
    IsValueSpecifiedEnum PolygonStyleIndex(int polygonIndex, unsigned& index) const override;
    IsValueSpecifiedEnum PolygonStyles(IdSetSet& styles) const override;
    IsValueSpecifiedEnum VertexStyles(IdSetSet& styles) const override;
    PolygonMeshOrientationEnum MeshOrientation() const override { return orientation_; }
    unsigned long FaceSegmentCount() const override { return faceSegments_.size(); }
    IsValueSpecifiedEnum FaceSegmentAt(unsigned long index,
                                       PolygonMeshSegment& segment) const override;
    unsigned long EdgeSegmentCount() const override { return edgeSegments_.size(); }
    IsValueSpecifiedEnum EdgeSegmentAt(unsigned long index,
                                       PolygonMeshSegment& segment) const override;
    bool IsSingleSided() const override { return singleSided_; }
    bool IsGraphicPMI_ex() const override { return graphicPMI_; }
    void SetTransform(const Matrix3d& transform) override { SetTransformMatrix(transform); }

    // Building. xyz holds three doubles per vertex (a trailing partial vertex is dropped).
    MemoryPolygonMesh& SetVertices(const std::vector<double>& xyz);
    MemoryPolygonMesh& SetNormals(const std::vector<double>& xyz);
    // uv holds two doubles per texture vertex; the new set gets the next set index.
    MemoryPolygonMesh& AddTextureVertexSet(const std::vector<double>& uv);
    // One polygon; empty normal or texture lists mean none.
    MemoryPolygonMesh& AddPolygon(const std::vector<uint32_t>& vertexIndices,
                                  const std::vector<uint32_t>& normalIndices = {},
                                  const std::vector<uint32_t>& textureIndices = {});
    // One triangle per three indices; with normalsFollowVertices, each triangle's normal
    // indices equal its vertex indices.
    MemoryPolygonMesh& AddTriangles(const std::vector<uint32_t>& indices,
                                    bool normalsFollowVertices = false);
    MemoryPolygonMesh& SetFaceType(PolygonMeshFaceTypeEnum type);
    MemoryPolygonMesh& SetLodId(const UTF8String& lodId);
    MemoryPolygonMesh& SetPolygonStyles(const IdSetSet& styles);
    // Polygon polygonIndex uses style set styleIndex of the polygon styles.
    MemoryPolygonMesh& SetPolygonStyleIndex(unsigned polygonIndex, unsigned styleIndex);
    MemoryPolygonMesh& SetVertexStyles(const IdSetSet& styles);
    MemoryPolygonMesh& SetOrientation(PolygonMeshOrientationEnum orientation);
    MemoryPolygonMesh& AddFaceSegment(unsigned long first, unsigned long count);
    MemoryPolygonMesh& AddEdgeSegment(unsigned long first, unsigned long count);
    MemoryPolygonMesh& SetSingleSided(bool singleSided);
    MemoryPolygonMesh& SetGraphicPMI(bool graphicPMI);

private:
    std::vector<PolygonVertex> vertices_;
    std::vector<Normal> normals_;
    std::vector<std::unique_ptr<TextureVertexSet2D>> textureSets_;
    std::vector<EditablePolygon*> polygons_;
    PolygonMeshFaceTypeEnum faceType_ = eMeshFacePolygons;
    std::optional<UTF8String> lodId_;
    std::optional<IdSetSet> polygonStyles_;
    std::vector<std::optional<unsigned>> polygonStyleIndex_;
    std::optional<IdSetSet> vertexStyles_;
    PolygonMeshOrientationEnum orientation_ = eMeshOrientationCounterClockwise;
    std::vector<PolygonMeshSegment> faceSegments_;
    std::vector<PolygonMeshSegment> edgeSegments_;
    bool singleSided_ = false;
    bool graphicPMI_ = false;
};

} // namespace ZYL
