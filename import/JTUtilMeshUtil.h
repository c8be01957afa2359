// JTUtilMeshUtil: static helpers between host polygon meshes and JT shapes.
//
// QueryBodyColor gives the one style of a mesh as a whole, which the mesh exporter uses for
// every polygon without a style of its own.
#pragma once

#include "platform/host/IdSet.h"

namespace ZYL
{

class IPolygonMesh;

class JTUtilMeshUtil
{
public:
    // The mesh-wide style: the first style set of a mesh whose polygons all share one style
    // index (or that has no polygons), else the mesh's own styles. Empty for a null mesh.
    static IdSet QueryBodyColor(IPolygonMesh* mesh);
};

} // namespace ZYL
