// MeshScene: the tool's plain picture of a mesh scene, between the files that Assimp reads and
// writes and the host objects that the library exports or imports: a tree of named nodes with
// transforms, triangle meshes and their materials.
//
// Every mesh has one material (or none); a node lists the meshes it shows, and several nodes may
// show the same mesh (instancing). Transforms are 4x4 matrices in column-major order acting on
// column vectors (element (r, c) at 4 * c + r, translation in 12, 13, 14), in the parent's
// coordinates.
#pragma once

#include "tools/zyl-jt/ScenePmi.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zyljt
{

using Matrix16 = std::array<double, 16>;

constexpr Matrix16 kIdentity16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct SceneMaterial
{
    std::string name;
    bool hasColor = false;
    std::array<float, 4> rgba = {1, 1, 1, 1}; // fractions 0-1
};

struct SceneMesh
{
    std::string name;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex, or empty
    std::vector<float> colors;     // r, g, b, a per vertex (fractions), or empty
    std::vector<uint32_t> indices; // three vertex indices per triangle
    int material = -1;             // index into MeshScene::materials, or -1

    size_t VertexCount() const { return positions.size() / 3; }
    size_t TriangleCount() const { return indices.size() / 3; }
};

struct SceneNode
{
    std::string name;
    Matrix16 transform = kIdentity16;
    std::vector<unsigned> meshes; // indices into MeshScene::meshes
    std::vector<SceneNode> children;
    int pmi = -1; // index into MeshScene::pmi: the PMI of the part or assembly placed here
};

// Polygons of the file that no triangle stands for, by reason.
struct DroppedPolygons
{
    uint64_t degenerate = 0;     // no area for their size (repeated or collinear corners)
    uint64_t notFinite = 0;      // a coordinate that is not a finite number
    uint64_t tooFewVertices = 0; // points and lines: fewer than three corners
    uint64_t badIndex = 0;       // damaged: a corner index beyond the vertices

    uint64_t Total() const { return degenerate + notFinite + tooFewVertices + badIndex; }
};

struct MeshScene
{
    std::vector<SceneMaterial> materials;
    std::vector<SceneMesh> meshes;
    SceneNode root;
    // Descriptive text of the file (author, generator, copyright...), as key and value.
    std::vector<std::pair<std::string, std::string>> properties;
    DroppedPolygons dropped;
    // PMI of parts and assemblies, each once however often it is placed (glTF writes it).
    std::vector<ScenePmi> pmi;
};

// The product of two transforms: first b, then a (a * b for column vectors).
Matrix16 Multiply(const Matrix16& a, const Matrix16& b);
bool IsIdentity(const Matrix16& m);
// Triangles placed by the node and everything below it, counting a mesh once per placement.
size_t PlacedTriangleCount(const MeshScene& scene, const SceneNode& node);
// Drops the triangles that no JT shape can hold (degenerate, or with a coordinate that is not
// finite), counting them in scene.dropped. A triangle is degenerate when its area is no more
// than 1e-12 of the square of its longest edge from the first corner (the JT writer's measure).
void DropUnusableTriangles(MeshScene& scene);
// Triangles of the scene's meshes, each mesh once.
size_t TriangleCount(const MeshScene& scene);

} // namespace zyljt
