// HostModel: a MeshScene stated as in-memory host objects, the model the export run hands to
// the library, with the colours the host's Parasolid bridge gives its styles.
//
// The mapping:
//   - every material becomes a render style (its diffuse colour with its alpha, labelled with
//     its name), which the export run puts on the mesh's shape as a JT material;
//   - every mesh with triangles becomes a polygon mesh (its normals, when the file has them,
//     named per vertex) whose style is its material's; per-vertex colours become one colour
//     style per triangle (the mean of its three corners), since JT polygon sets carry one
//     colour source per polygon here, and only these styles are in the bridge's colour cache
//     (so only meshes with colours of their own get colours per vertex);
//   - a node that shows meshes becomes a part holding them; nodes showing the same meshes
//     share one part, which each of them places;
//   - a node with child nodes becomes an assembly that places each child with the child's
//     transform, and, when the node shows meshes itself, a part of them with no transform;
//   - the root node is the root component, wrapped in an assembly that places it when its
//     own transform is not the identity; it carries the file's properties.
// Nodes that show nothing, even below them, are left out. Every object has the given unit.
#pragma once

#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/UnitTypeEnum.h"
#include "platform/host/memory/MemoryModel.h"
#include "tools/zyl-jt/MeshScene.h"
#include "tools/zyl-jt/Progress.h"

#include <string>

namespace zyljt
{

struct HostModel
{
    ZYL::MemoryModel model;
    ZYL::ParasolidBridgeRenderStyleCache colors;
    ZYL::UTF8String rootId; // empty when the scene shows no triangle
    // Where the meshes report how far the exporter has read them (each polygon once, the
    // first time it is asked for), so that the progress moves inside a large mesh; null for
    // no report.
    Progress* meshProgress = nullptr;
};

// Fills out (which must be new) from scene.
void BuildHostModel(const MeshScene& scene, ZYL::UnitTypeEnum unit, HostModel& out);
// The same from a scene given up: its meshes' positions, normals and triangles move into the
// host meshes instead of being copied (the scene keeps the rest).
void BuildHostModel(MeshScene&& scene, ZYL::UnitTypeEnum unit, HostModel& out);

} // namespace zyljt
