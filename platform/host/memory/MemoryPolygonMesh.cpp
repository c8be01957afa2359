/*
 * Builds a polygon mesh step by step through chained setters and answers queries from what was
 * stored. Optional data such as styles and the LOD id reads as not specified until it is set, and
 * for these queries the switchboard can override the answer. Polygons are held as raw pointers
 * that the mesh releases itself, while texture sets are held by unique_ptr. The building methods
 * do not check indices against the vertices, normals or styles present, so those parts may be
 * added in any order.
 */
#include "platform/host/memory/MemoryPolygonMesh.h"

namespace ZYL
{
namespace
{

// Shared by face and edge segments, which differ only in query name and list. A forced answer is
// returned without filling segment, even when it says specified.
IsValueSpecifiedEnum SegmentAt(const char* query, const UTF8String& id,
                               const std::vector<PolygonMeshSegment>& segments, unsigned long index,
                               PolygonMeshSegment& segment)
{
    if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>(query, id, static_cast<long>(index)))
        return *forced;
    if (index >= segments.size())
        return eValueNotSpecified;
    segment = segments[index];
    return eValueSpecified;
}

} // namespace

// The vector frees only its pointers, so each polygon has to be released by hand. Copying is
// deleted for the same reason: two meshes would release the same polygons.
MemoryPolygonMesh::~MemoryPolygonMesh()
{
    for (EditablePolygon* polygon : polygons_)
        polygon->Release();
}

IsValueSpecifiedEnum MemoryPolygonMesh::PolygonAt(unsigned long index,
                                                  const IPolygon*& polygon) const
{
    // A polygon query answers only 0 or 1, forced or not.
    const auto forced =
        HostSwitchboard::Forced("IPolygonMesh::PolygonAt", id(), static_cast<long>(index));
    // A forced specified answer does not return here but goes on to the real lookup. That way
    // specified is answered only once polygon has been set, and an index out of range still gives
    // not specified.
    if (forced && *forced != eValueSpecified)
        return eValueNotSpecified;
    if (index >= polygons_.size())
        return eValueNotSpecified;
    polygon = polygons_[index];
    return eValueSpecified;
}

IsValueSpecifiedEnum MemoryPolygonMesh::LodId(UTF8String& lodId) const
{
    return AnswerIfSet("IPolygonMesh::LodId", id(), lodId_, lodId);
}

IsValueSpecifiedEnum MemoryPolygonMesh::PolygonStyleIndex(int polygonIndex, unsigned& index) const
{
    if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>("IPolygonMesh::PolygonStyleIndex", id(),
                                                         polygonIndex))
        return *forced;
    if (polygonIndex < 0 || static_cast<size_t>(polygonIndex) >= polygonStyleIndex_.size())
        return eValueNotSpecified;
    // The list may be shorter than the polygon count and may hold gaps, so both a missing slot and
    // an empty one mean that no style index was set.
    const std::optional<unsigned>& entry = polygonStyleIndex_[polygonIndex];
    if (!entry)
        return eValueNotSpecified;
    index = *entry;
    return eValueSpecified;
}

IsValueSpecifiedEnum MemoryPolygonMesh::PolygonStyles(IdSetSet& styles) const
{
    return AnswerIfSet("IPolygonMesh::PolygonStyles", id(), polygonStyles_, styles);
}

IsValueSpecifiedEnum MemoryPolygonMesh::VertexStyles(IdSetSet& styles) const
{
    return AnswerIfSet("IPolygonMesh::VertexStyles", id(), vertexStyles_, styles);
}

IsValueSpecifiedEnum MemoryPolygonMesh::FaceSegmentAt(unsigned long index,
                                                      PolygonMeshSegment& segment) const
{
    return SegmentAt("IPolygonMesh::FaceSegmentAt", id(), faceSegments_, index, segment);
}

IsValueSpecifiedEnum MemoryPolygonMesh::EdgeSegmentAt(unsigned long index,
                                                      PolygonMeshSegment& segment) const
{
    return SegmentAt("IPolygonMesh::EdgeSegmentAt", id(), edgeSegments_, index, segment);
}

MemoryPolygonMesh& MemoryPolygonMesh::SetVertices(const std::vector<double>& xyz)
{
    vertices_.clear();
    // Testing i + 2 < size rather than i < size - 2 avoids unsigned wraparound on an empty array.
    // With 7 doubles the loop takes i = 0 and 3, then stops as 8 < 7 fails, leaving two vertices.
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        vertices_.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetNormals(const std::vector<double>& xyz)
{
    normals_.clear();
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        normals_.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    return *this;
}

// Appends rather than replaces, unlike SetVertices and SetNormals. A trailing single double is
// dropped, and an empty array still adds a set and takes up an index.
MemoryPolygonMesh& MemoryPolygonMesh::AddTextureVertexSet(const std::vector<double>& uv)
{
    auto set = std::make_unique<TextureVertexSet2D>();
    for (size_t i = 0; i + 1 < uv.size(); i += 2)
        set->AddVertex(MeshTextureVertex2D(uv[i], uv[i + 1]), false);
    textureSets_.push_back(std::move(set));
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::AddPolygon(const std::vector<uint32_t>& vertexIndices,
                                                 const std::vector<uint32_t>& normalIndices,
                                                 const std::vector<uint32_t>& textureIndices)
{
    const unsigned n = static_cast<unsigned>(vertexIndices.size());
    EditablePolygon* polygon = PolygonFactory::Create(static_cast<int>(n));
    polygon->SetVertexIndices(n, vertexIndices.data());
    if (!normalIndices.empty())
        polygon->SetNormalIndices(static_cast<unsigned>(normalIndices.size()),
                                  normalIndices.data());
    if (!textureIndices.empty())
    {
        // A named constant is needed because the call takes the set index by address.
        const uint32_t set = 0;
        polygon->SetTextureVertexIndices(1, 1, &set, static_cast<unsigned>(textureIndices.size()),
                                         textureIndices.data());
    }
    // From here on the mesh is responsible for the polygon, and its position in the list is the
    // index used by PolygonAt.
    polygons_.push_back(polygon);
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::AddTriangles(const std::vector<uint32_t>& indices,
                                                   bool normalsFollowVertices)
{
    // One or two leftover indices are ignored: 7 indices give two triangles. With
    // normalsFollowVertices, indices 4, 5, 6 serve as both the vertex and the normal indices, so
    // the normals must be laid out in vertex order.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        std::vector<uint32_t> triangle(indices.begin() + i, indices.begin() + i + 3);
        AddPolygon(triangle, normalsFollowVertices ? triangle : std::vector<uint32_t>());
    }
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetFaceType(PolygonMeshFaceTypeEnum type)
{
    faceType_ = type;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetLodId(const UTF8String& lodId)
{
    lodId_ = lodId;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetPolygonStyles(const IdSetSet& styles)
{
    // Once assigned, even a collection without entries makes PolygonStyles answer specified; no
    // setter turns it back to unset.
    polygonStyles_ = styles;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetPolygonStyleIndex(unsigned polygonIndex,
                                                           unsigned styleIndex)
{
    // Grows the list only when needed, filling with empty entries. Setting polygon 4 first makes
    // five slots, of which 0 to 3 still answer not specified.
    if (polygonStyleIndex_.size() <= polygonIndex)
        polygonStyleIndex_.resize(polygonIndex + 1);
    polygonStyleIndex_[polygonIndex] = styleIndex;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetVertexStyles(const IdSetSet& styles)
{
    vertexStyles_ = styles;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetOrientation(PolygonMeshOrientationEnum orientation)
{
    orientation_ = orientation;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::AddFaceSegment(unsigned long first, unsigned long count)
{
    // The range is stored as given, without checking it against the polygons or merging it with
    // earlier segments.
    faceSegments_.push_back(PolygonMeshSegment{first, count});
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::AddEdgeSegment(unsigned long first, unsigned long count)
{
    edgeSegments_.push_back(PolygonMeshSegment{first, count});
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetSingleSided(bool singleSided)
{
    singleSided_ = singleSided;
    return *this;
}

MemoryPolygonMesh& MemoryPolygonMesh::SetGraphicPMI(bool graphicPMI)
{
    graphicPMI_ = graphicPMI;
    return *this;
}

} // namespace ZYL
