// IPolygon: one polygon of a polygon mesh, given by indices into the mesh's lists.
//
// Each polygon vertex has a mesh vertex index, optionally a mesh normal index, and optionally
// one texture vertex index per texture vertex set of the mesh. The arrays belong to the
// polygon and hold VertexCount() entries each.
#pragma once

#include <cstdint>

namespace ZYL
{

class IPolygon
{
public:
    virtual ~IPolygon() = default;

    virtual unsigned VertexCount() const = 0;
    // Mesh vertex index per polygon vertex; null when the polygon has none.
    virtual const uint32_t* VertexIndices() const = 0;
    // Mesh normal index per polygon vertex; null when the polygon has no normals.
    virtual const uint32_t* NormalIndices() const = 0;
    // The number of texture vertex sets the polygon has indices for.
    virtual unsigned TextureSetCount() const { return 0; }
    // Texture vertex index per polygon vertex into the mesh's texture vertex set setIndex;
    // null when the polygon has none for that set.
    virtual const uint32_t* TextureVertexIndices(unsigned /*setIndex*/) const { return nullptr; }
};

} // namespace ZYL
