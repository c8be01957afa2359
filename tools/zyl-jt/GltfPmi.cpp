/*
 * Gives a scene node's PMI its glTF counterparts: AddNodes walks the graphics, then the views, and
 * asks Mesh and Camera for the index each new node refers to. Mesh in turn passes vertex and index
 * bytes to the addView_ callback and asks Material for a colour's material. Three maps remember
 * what was made already, so a PMI that several scene nodes refer to gets fresh nodes each time but
 * its meshes and cameras once. All objects are appended to the shared model, and the indices
 * handed out hold as long as nothing is removed or inserted before them.
 */
#include "tools/zyl-jt/GltfPmi.h"

#include "tools/zyl-jt/GltfScene.h"

#include <nlohmann/json.hpp> // before tinygltf, which uses it
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zyljt
{

namespace
{

constexpr char kUnlit[] = "KHR_materials_unlit";

tinygltf::Value String(const std::string& s)
{
    return tinygltf::Value(s);
}

} // namespace

// Looks the colour up by its four exact floats, before clamping. Two colours that round to the
// same three-digit name therefore still get a material each.
int GltfPmi::Material(const std::array<float, 4>& rgba)
{
    auto found = materials_.find(rgba);
    if (found != materials_.end())
        return found->second;
    tinygltf::Material out;
    char name[64];
    std::snprintf(name, sizeof name, "PMI %.3g %.3g %.3g %.3g", rgba[0], rgba[1], rgba[2], rgba[3]);
    out.name = name;
    // tinygltf starts this list with four ones, so it is emptied first; otherwise the colour would
    // end up as elements five to eight.
    out.pbrMetallicRoughness.baseColorFactor.clear();
    for (float c : rgba)
        out.pbrMetallicRoughness.baseColorFactor.push_back(
            std::isfinite(c) ? std::clamp(double(c), 0.0, 1.0) : 1.0);
    out.pbrMetallicRoughness.metallicFactor = 0.0;
    out.pbrMetallicRoughness.roughnessFactor = 1.0;
    // glTF ignores alpha in its default opaque mode, so an alpha of 0.5 shows only with blending
    // switched on. The test reads the clamped value, which is why it follows the loop.
    if (out.pbrMetallicRoughness.baseColorFactor[3] < 1.0)
        out.alphaMode = "BLEND";
    // Lines and points have no normals to light: drawn in their colour as it is.
    out.extensions[kUnlit] = tinygltf::Value(tinygltf::Value::Object());
    // glTF wants each extension in use named in extensionsUsed, and named once, however many
    // materials carry it.
    if (std::find(model_.extensionsUsed.begin(), model_.extensionsUsed.end(), kUnlit) ==
        model_.extensionsUsed.end())
        model_.extensionsUsed.push_back(kUnlit);
    const int index = static_cast<int>(model_.materials.size());
    model_.materials.push_back(std::move(out));
    materials_.emplace(rgba, index);
    return index;
}

// Answers the glTF mesh of one graphic, or -1 when none of its line sets can be drawn. The -1 is
// remembered like any other answer, so an empty graphic is not examined again for the next
// placement.
int GltfPmi::Mesh(int pmi, size_t graphic)
{
    auto found = meshes_.find({pmi, graphic});
    if (found != meshes_.end())
        return found->second;
    const PmiGraphic& g = scene_.pmi[size_t(pmi)].graphics[graphic];
    tinygltf::Mesh out;
    out.name = g.name;
    for (const PmiLines& lines : g.lines)
    {
        // Mode 1 takes vertices in pairs: 5 vertices without indices would leave one over, so the
        // set is left out rather than written as an invalid primitive. With indices the vertex
        // count may be odd.
        if (lines.VertexCount() == 0 ||
            (lines.mode == 1 && lines.indices.empty() && lines.VertexCount() % 2 != 0))
            continue;
        tinygltf::Primitive primitive;
        primitive.mode = lines.mode;
        tinygltf::Accessor positions;
        positions.bufferView =
            addView_(lines.positions.data(), lines.positions.size() * sizeof(float),
                     TINYGLTF_TARGET_ARRAY_BUFFER);
        positions.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        positions.type = TINYGLTF_TYPE_VEC3;
        positions.count = lines.VertexCount();
        // glTF requires bounds on POSITION accessors. They start inverted so that the first vertex
        // sets both; coordinate i belongs to axis i % 3, so coordinate 7 is the y of vertex 2.
        positions.minValues.assign(3, std::numeric_limits<double>::max());
        positions.maxValues.assign(3, std::numeric_limits<double>::lowest());
        for (size_t i = 0; i < lines.positions.size(); ++i)
        {
            positions.minValues[i % 3] =
                std::min(positions.minValues[i % 3], double(lines.positions[i]));
            positions.maxValues[i % 3] =
                std::max(positions.maxValues[i % 3], double(lines.positions[i]));
        }
        model_.accessors.push_back(std::move(positions));
        primitive.attributes["POSITION"] = static_cast<int>(model_.accessors.size() - 1);
        if (!lines.indices.empty())
        {
            tinygltf::Accessor indices;
            indices.bufferView =
                addView_(lines.indices.data(), lines.indices.size() * sizeof(uint32_t),
                         TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
            indices.type = TINYGLTF_TYPE_SCALAR;
            indices.count = lines.indices.size();
            model_.accessors.push_back(std::move(indices));
            primitive.indices = static_cast<int>(model_.accessors.size() - 1);
        }
        // Without a colour the primitive's material stays unset and the viewer applies glTF's
        // default material.
        if (lines.hasColor)
            primitive.material = Material(lines.rgba);
        out.primitives.push_back(std::move(primitive));
    }
    int made = -1;
    if (!out.primitives.empty())
    {
        made = static_cast<int>(model_.meshes.size());
        model_.meshes.push_back(std::move(out));
    }
    meshes_.emplace(std::make_pair(pmi, graphic), made);
    return made;
}

// Answers the glTF camera of one view, made at the first request. It holds only the lens; where
// the camera stands and looks is set on the node in AddNodes.
int GltfPmi::Camera(int pmi, size_t view)
{
    auto found = cameras_.find({pmi, view});
    if (found != cameras_.end())
        return found->second;
    const PmiCamera& c = scene_.pmi[size_t(pmi)].cameras[view];
    tinygltf::Camera out;
    out.name = c.name;
    if (c.perspective)
    {
        out.type = "perspective";
        out.perspective.yfov = c.yfov;
        out.perspective.znear = c.znear;
        out.perspective.zfar = c.zfar;
    }
    else
    {
        out.type = "orthographic";
        out.orthographic.xmag = c.ymag;
        out.orthographic.ymag = c.ymag;
        out.orthographic.znear = c.znear;
        out.orthographic.zfar = c.zfar;
    }
    const int index = static_cast<int>(model_.cameras.size());
    model_.cameras.push_back(std::move(out));
    cameras_.emplace(std::make_pair(pmi, view), index);
    return index;
}

// holder must be the index of a node already in the model. A pmi index outside the scene's list,
// negative ones included, means there is nothing to add.
void GltfPmi::AddNodes(const SceneNode& node, int holder)
{
    if (node.pmi < 0 || size_t(node.pmi) >= scene_.pmi.size())
        return;
    const ScenePmi& pmi = scene_.pmi[size_t(node.pmi)];
    for (size_t g = 0; g < pmi.graphics.size(); ++g)
    {
        const PmiGraphic& graphic = pmi.graphics[g];
        tinygltf::Node out;
        out.name = graphic.name;
        out.mesh = Mesh(node.pmi, g);
        tinygltf::Value::Object about;
        about["kind"] = String(graphic.kind);
        if (!graphic.text.empty())
            about["text"] = String(graphic.text);
        if (!graphic.visible)
            about["hidden"] = tinygltf::Value(true);
        tinygltf::Value::Object extras;
        extras["pmi"] = tinygltf::Value(std::move(about));
        out.extras = tinygltf::Value(std::move(extras));
        // The new node's index is the list's size before the push. The holder is looked up by
        // index each time because push_back may move the nodes and would leave a kept reference
        // dangling.
        model_.nodes[size_t(holder)].children.push_back(static_cast<int>(model_.nodes.size()));
        model_.nodes.push_back(std::move(out));
    }
    for (size_t v = 0; v < pmi.cameras.size(); ++v)
    {
        const PmiCamera& c = pmi.cameras[v];
        tinygltf::Node out;
        out.name = c.name;
        out.camera = Camera(node.pmi, v);
        // Columns: right, up, back (the camera looks along its -z), then the eye.
        const std::array<double, 3> back = {-c.forward[0], -c.forward[1], -c.forward[2]};
        // right is up x back. With forward (0,0,-1) and up (0,1,0), back is (0,0,1) and right
        // (1,0,0): the unrotated glTF camera.
        const std::array<double, 3> right = {c.up[1] * back[2] - c.up[2] * back[1],
                                             c.up[2] * back[0] - c.up[0] * back[2],
                                             c.up[0] * back[1] - c.up[1] * back[0]};
        const Matrix16 m = {right[0], right[1], right[2], 0, c.up[0],  c.up[1],  c.up[2],  0,
                            back[0],  back[1],  back[2],  0, c.eye[0], c.eye[1], c.eye[2], 1};
        // DecomposeTrs fails when up is parallel to the view direction (right is then zero) or not
        // perpendicular to it; the camera then keeps its place but gets no rotation. The scale is
        // not copied, so the vectors' lengths do not matter.
        if (std::optional<Trs> trs = DecomposeTrs(m))
        {
            out.translation.assign(trs->translation.begin(), trs->translation.end());
            out.rotation.assign(trs->rotation.begin(), trs->rotation.end());
        }
        else
            out.translation.assign(c.eye.begin(), c.eye.end());
        tinygltf::Value::Object about;
        about["kind"] = String("model view");
        about["active"] = tinygltf::Value(c.active);
        tinygltf::Value::Array members;
        for (const std::string& member : c.members)
            members.push_back(String(member));
        if (!members.empty())
            about["members"] = tinygltf::Value(std::move(members));
        tinygltf::Value::Object extras;
        extras["pmi"] = tinygltf::Value(std::move(about));
        out.extras = tinygltf::Value(std::move(extras));
        model_.nodes[size_t(holder)].children.push_back(static_cast<int>(model_.nodes.size()));
        model_.nodes.push_back(std::move(out));
    }
}

} // namespace zyljt
