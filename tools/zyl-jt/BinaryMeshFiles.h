// BinaryMeshFiles: the tool's own readers of the plain mesh files that come large, binary PLY
// (either byte order) and binary STL, in front of Assimp; and its binary PLY writer.
//
// They give the MeshScene that reading the same file through Assimp gives (the same meshes,
// vertices, triangles in their order and winding, normals, colours, names, materials and
// properties) in a fraction of its time. What they do not take (ASCII files, polygons other than
// triangles, extra elements, colour codes of their own...) they decline, and the caller hands the
// file to Assimp. Every count and length of the file is checked against the bytes there are
// before anything is allocated, and all that is allocated stays within a budget.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zyljt
{

enum class OwnRead
{
    Read,     // scene holds the file
    Failed,   // the file is damaged: error says why in one line
    NotTaken, // not a kind these readers take; nothing was decided about the file
};

// The most a reader allocates for one file's scene when the caller names no budget.
constexpr uint64_t kDefaultMeshReadBudget = uint64_t(8) << 30;

// A binary PLY file's bytes: vertices with x, y, z (any scalar type) and optionally nx, ny, nz
// and colours (red, green, blue, alpha or r, g, b), and triangles through a vertex_indices (or
// vertex_index) list; other scalar properties and other face lists are skipped.
OwnRead ReadPlyBytes(const uint8_t* data, size_t size, MeshScene& scene, std::string& error,
                     uint64_t budget = kDefaultMeshReadBudget);
// A binary STL file's bytes (exactly 84 + 50 bytes per facet), with colours where a facet's
// attribute word marks one (not the variant that names a colour in its header).
OwnRead ReadStlBytes(const uint8_t* data, size_t size, MeshScene& scene, std::string& error,
                     uint64_t budget = kDefaultMeshReadBudget);
// The file at path by its extension (.ply, .stl), mapped into memory; NotTaken for other
// extensions and files that cannot be mapped.
OwnRead ReadOwnMeshFile(const std::string& path, MeshScene& scene, std::string& error,
                        uint64_t budget = kDefaultMeshReadBudget);

// The scene as one binary PLY file (little endian), every placement of a mesh in root
// coordinates as one run of vertices and triangles: positions; normals where any mesh has them
// (0, 0, 0 for a mesh without); colours as bytes where any mesh has them (a mesh without gives
// its material's colour, or white). Every value the file holds is what the header says it is.
// False when the vertices are more than 32-bit indices reach.
bool PlyFileBytes(const MeshScene& scene, std::vector<uint8_t>& out);
// Writes PlyFileBytes(scene) to path, whole or not at all; false with "cannot write ...".
bool WritePlyFile(const MeshScene& scene, const std::string& path, std::string& error);

} // namespace zyljt
