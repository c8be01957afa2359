// AssimpScene: reading and writing mesh scene files (OBJ, STL, PLY, glTF/GLB, FBX, COLLADA, 3DS
// and the rest Assimp knows) as the tool's MeshScene.
//
// Reading triangulates faces that are not triangles and drops point and line primitives.
// Writing keeps the node tree (and meshes shared by several nodes) for glTF and GLB (see
// GltfScene); OBJ, STL and PLY hold no tree, so every placement is written as a mesh of its own
// in the coordinates of the root. STL is written here, with each facet's normal from its
// winding; binary PLY by BinaryMeshFiles (Assimp's writer gives colours as floats under a header
// that says bytes); OBJ by ObjScene, and every file through OutputFiles.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <string>

namespace zyljt
{

// Whether Assimp reads files with path's extension.
bool IsReadableSceneFile(const std::string& path);
// Reads the scene file at path: binary PLY and STL by the tool's own readers (BinaryMeshFiles),
// what they do not take by Assimp. Returns false with a one-line reason on error.
bool ReadSceneFile(const std::string& path, MeshScene& scene, std::string& error);
// The same through Assimp alone.
bool ReadSceneFileWithAssimp(const std::string& path, MeshScene& scene, std::string& error);

// The formats zyl-jt writes, by file extension: obj, stl, ply, gltf, glb. Empty when the
// extension names none of them.
std::string WritableFormatFor(const std::string& path);
// Writes scene to path in the format of its extension, whole or not at all (see OutputFiles).
// Returns false with "cannot write \"file\": reason".
bool WriteSceneFile(const MeshScene& scene, const std::string& path, std::string& error);
// Writes scene to an .obj or .ply path with Assimp's own writer, for comparing with ours.
bool WriteSceneFileWithAssimp(const MeshScene& scene, const std::string& path, std::string& error);

// The scene with every placement of a mesh baked into a mesh of its own, in root coordinates,
// under a root node that holds them all (the root's name is kept).
MeshScene Flattened(const MeshScene& scene);

} // namespace zyljt
