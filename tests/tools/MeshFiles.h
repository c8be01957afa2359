// MeshFiles: small mesh scene files written and read by the tests of zyl-jt's conversions,
// independently of the tool: OBJ text with its material library, and glTF documents with an
// embedded buffer. Triangles are compared as sets of positions with a colour.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tooltest
{

using Vec3 = std::array<double, 3>;

struct ColoredTriangle
{
    std::array<Vec3, 3> corners; // in the order the file gives them (the winding)
    Vec3 color;                  // diffuse colour, fractions 0-1
};

// Whether two lists hold the same triangles (each once, in any order, each one's corners in
// the same cyclic order) with the same colours, positions within tolerance and colours within
// 1/255.
bool SameTriangles(std::vector<ColoredTriangle> a, std::vector<ColoredTriangle> b, double tolerance,
                   std::string& why);

// An OBJ file and its material library, made of named objects, each with one material.
struct ObjObject
{
    std::string name;
    std::string material;
    Vec3 color;
    std::vector<Vec3> vertices;
    std::vector<std::vector<int>> faces; // 0-based indices into vertices
};
void WriteObj(const std::string& path, const std::vector<ObjObject>& objects);
// The triangles of an OBJ file (faces fanned from their first corner) with the diffuse colour
// of their material from the file's material library; false when it cannot be read.
bool ReadObj(const std::string& path, std::vector<ColoredTriangle>& out);

// A glTF 2.0 node tree with triangle meshes, written as one .gltf file.
struct GltfMesh
{
    std::vector<Vec3> positions;
    std::vector<int> indices;    // three per triangle
    std::array<double, 4> color; // base colour of its material
};
struct GltfNode
{
    std::string name;
    std::array<double, 16> matrix; // column-major, as glTF writes it
    int mesh = -1;
    std::vector<int> children;
};
void WriteGltf(const std::string& path, const std::vector<GltfNode>& nodes,
               const std::vector<GltfMesh>& meshes, int root);

} // namespace tooltest
