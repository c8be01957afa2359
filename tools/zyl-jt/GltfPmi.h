// GltfPmi: the mesh scene's PMI in a glTF model: each graphic of a placed part or assembly as a
// node of its own below the node that places it (named after the entity, showing its lines:
// mode LINES, LINE_LOOP or POINTS, in an unlit material of the PMI's colour where it has one),
// each view as a node holding a glTF camera (named after the view; the node's translation is
// the eye, its rotation turns the camera's -z to the direction of view and its +y to the up).
// The nodes carry what glTF has no place for in their extras, as "pmi": the kind, the text and
// a hidden flag for graphics; the active flag and the names of the graphics shown for views.
//
// A part placed several times shares its PMI meshes and cameras between its placements.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace tinygltf
{
class Model;
}

namespace zyljt
{

class GltfPmi
{
public:
    // Appends bytes to the model's buffer as a view of their own (of the given target);
    // answers the view's index.
    using AddView = std::function<int(const void* data, size_t size, int target)>;

    GltfPmi(const MeshScene& scene, tinygltf::Model& model, AddView addView)
        : scene_(scene), model_(model), addView_(std::move(addView))
    {
    }

    // Adds the PMI of node (when it has any) as children of the glTF node holder.
    void AddNodes(const SceneNode& node, int holder);

private:
    int Mesh(int pmi, size_t graphic);
    int Camera(int pmi, size_t view);
    int Material(const std::array<float, 4>& rgba);

    const MeshScene& scene_;
    tinygltf::Model& model_;
    AddView addView_;
    std::map<std::pair<int, size_t>, int> meshes_;
    std::map<std::pair<int, size_t>, int> cameras_;
    std::map<std::array<float, 4>, int> materials_;
};

} // namespace zyljt
