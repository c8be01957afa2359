// GltfScene: writing the tool's MeshScene as glTF 2.0 (.gltf with its .bin beside it, or one
// .glb), keeping the node tree, the meshes shared by several nodes and every transform.
//
// A transform that is a translation, rotation and scale (the JT's within float noise of one) is
// written as those three, exactly (in doubles); an affine one with shear as two nodes, the
// second a rotation that holds what the node shows (glTF nodes take TRS only); any other
// (a projection, a singular matrix) as its matrix. A node showing several
// meshes shows one glTF mesh with a primitive for each, written once however many nodes show
// it. A material with alpha below 1 blends. Normals are written unit length (a vertex whose
// normal has none gets the normal of its first triangle). Meshes without triangles are left
// out. The scene's PMI goes out as lines and cameras below the nodes that place it (GltfPmi.h).
// The work is linear in the nodes, meshes and vertices.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace zyljt
{

// Writes scene to path, binary when its extension is .glb. Returns false with
// "cannot write \"path\": reason", and then leaves no file behind.
bool WriteGltfFile(const MeshScene& scene, const std::string& path, std::string& error);

// A transform as translation, rotation (a unit quaternion x, y, z, w) and scale.
struct Trs
{
    std::array<double, 3> translation = {0, 0, 0};
    std::array<double, 4> rotation = {0, 0, 0, 1};
    std::array<double, 3> scale = {1, 1, 1};
};

// The TRS that m is, within the noise of single-precision terms (a bottom row within 1e-6 of
// 0, 0, 0, 1; scaled axes at right angles within 1e-5); none for a shear, a projection or a
// singular matrix. A mirroring matrix gets a negative x scale.
std::optional<Trs> DecomposeTrs(const Matrix16& m);
// An affine m that is no TRS (a shear) as two: m = outer * inner, inner a rotation alone (from
// m = U S V^T: outer T, U, S; inner V^T). None for a projection or a singular matrix.
std::optional<std::pair<Trs, Trs>> DecomposeAffine(const Matrix16& m);

} // namespace zyljt
