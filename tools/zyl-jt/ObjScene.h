// ObjScene: writing the tool's MeshScene as a Wavefront OBJ file with its material library
// beside it (NAME.mtl for NAME.obj), streamed from the scene's arrays.
//
// OBJ holds no tree: every placement of a mesh is written as a group of its own in the
// coordinates of the root, in the order of the node tree (a node's meshes, then its children),
// its positions and normals placed as Flattened (AssimpScene.h) places them. A group is named
// after its mesh (after the node that shows it when the mesh has no name) and uses the mesh's
// material, or a plain white "default" one; the library lists the scene's materials in order
// (an unnamed one as "material") with their colour and, below 1, their opacity. When any mesh
// has vertex colours every vertex carries one (black where its mesh has none). Numbers are
// printed with 9 significant digits, enough to read every float back exactly. Line breaks in
// names are written as spaces, so that a name cannot start a line of its own.
//
// The work and the memory beyond the scene are linear in the placed vertices and triangles, and
// the files are written whole or not at all (see OutputFiles).
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <string>

namespace zyljt
{

// Writes scene to path (an .obj file) and its material library beside it. Returns false with
// "cannot write \"file\": reason", and then leaves neither file behind.
bool WriteObjFile(const MeshScene& scene, const std::string& path, std::string& error);

} // namespace zyljt
