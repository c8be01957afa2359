#include "tools/zyl-jt/HostModel.h"

#include "platform/host/Color.h"
#include "platform/host/FileProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace zyljt
{

namespace
{

using ZYL::UTF16String;
using ZYL::UTF8String;

int ToByte(double fraction)
{
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
}

ZYL::Color ToColor(const std::array<float, 4>& rgba)
{
    return ZYL::Color(ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]), ToByte(rgba[3]));
}

bool Contains(const std::string& text, const char* word)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

class Builder
{
public:
    Builder(const MeshScene& scene, ZYL::UnitTypeEnum unit, HostModel& out)
        : scene_(scene), unit_(unit), out_(out), meshIds_(scene.meshes.size()),
          meshMade_(scene.meshes.size(), false)
    {
    }

    void Build()
    {
        MakeStyles();
        UTF8String root = Component(scene_.root);
        if (root.IsEmpty())
            return;
        if (!IsIdentity(scene_.root.transform))
        {
            UTF8String wrapper = NewId("assembly");
            ZYL::MemoryAssembly& assembly = out_.model.AddAssembly(wrapper).SetLengthUnit(unit_);
            assembly.SetLabel(UTF16String(scene_.root.name));
            Place(assembly, root, scene_.root.transform);
            root = wrapper;
        }
        out_.rootId = root;
        SetProperties(root);
    }

private:
    UTF8String NewId(const char* kind)
    {
        return UTF8String(std::string(kind) + "_" + std::to_string(++counter_));
    }

    void MakeStyles()
    {
        for (size_t i = 0; i < scene_.materials.size(); ++i)
        {
            const SceneMaterial& material = scene_.materials[i];
            if (!material.hasColor)
            {
                materialStyles_.emplace_back();
                continue;
            }
            UTF8String id("material_" + std::to_string(i));
            ZYL::Color color = ToColor(material.rgba);
            // Not in the bridge's colour cache: a mesh in one colour gets it, with its
            // transparency, as its shape's material rather than as colours per vertex.
            out_.model.AddStyle(id, color).SetLabel(
                UTF16String(material.name.empty() ? id.str() : material.name));
            materialStyles_.push_back(id);
        }
    }

    UTF8String ColorStyle(const ZYL::Color& color)
    {
        char id[32];
        std::snprintf(id, sizeof id, "color_%02x%02x%02x%02x", color.Red(), color.Green(),
                      color.Blue(), color.Alpha());
        auto found = colorStyles_.find(id);
        if (found != colorStyles_.end())
            return found->second;
        UTF8String styleId(id);
        out_.model.AddStyle(styleId, color);
        out_.colors.Add(styleId, ZYL::ParasolidBridgeEntityColor::FromColor(color));
        colorStyles_.emplace(id, styleId);
        return styleId;
    }

    // One colour style per triangle, from the mean of its corners' colours.
    void AddVertexColorStyles(const SceneMesh& mesh, ZYL::MemoryPolygonMesh& host)
    {
        ZYL::IdSetSet sets;
        std::map<std::string, unsigned> setIndex;
        std::vector<unsigned> triangleSet(mesh.TriangleCount());
        for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            std::array<float, 4> mean = {0, 0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 4; ++c)
                    mean[c] += mesh.colors[4 * size_t(mesh.indices[3 * t + k]) + c] / 3.0f;
            UTF8String style = ColorStyle(ToColor(mean));
            auto found = setIndex.find(style.str());
            if (found == setIndex.end())
            {
                ZYL::IdSet set;
                set.AddWithoutUniquenessCheck(style);
                found = setIndex.emplace(style.str(), unsigned(sets.Size())).first;
                sets.AddWithoutUniquenessCheck(set);
            }
            triangleSet[t] = found->second;
        }
        host.SetPolygonStyles(sets);
        for (size_t t = 0; t < triangleSet.size(); ++t)
            host.SetPolygonStyleIndex(unsigned(t), triangleSet[t]);
    }

    // The host mesh of scene mesh index, made on first use; empty for a mesh without triangles.
    UTF8String Mesh(unsigned index)
    {
        if (meshMade_[index])
            return meshIds_[index];
        meshMade_[index] = true;
        const SceneMesh& mesh = scene_.meshes[index];
        if (mesh.indices.empty())
            return UTF8String();
        UTF8String id("mesh_" + std::to_string(index));
        ZYL::MemoryPolygonMesh& host = out_.model.AddMesh(id);
        host.SetLengthUnit(unit_).SetLabel(UTF16String(mesh.name));
        host.SetVertices(std::vector<double>(mesh.positions.begin(), mesh.positions.end()));
        const bool normals = mesh.normals.size() == mesh.positions.size();
        if (normals)
            host.SetNormals(std::vector<double>(mesh.normals.begin(), mesh.normals.end()));
        host.AddTriangles(mesh.indices, normals);
        if (mesh.material >= 0 && size_t(mesh.material) < materialStyles_.size() &&
            !materialStyles_[mesh.material].IsEmpty())
            host.AddStyle(materialStyles_[mesh.material]);
        if (mesh.colors.size() == 4 * mesh.VertexCount())
            AddVertexColorStyles(mesh, host);
        meshIds_[index] = id;
        return id;
    }

    UTF8String Part(const std::vector<unsigned>& meshes, const std::string& name)
    {
        auto found = parts_.find(meshes);
        if (found != parts_.end())
            return found->second;
        std::vector<UTF8String> children;
        for (unsigned index : meshes)
        {
            UTF8String id = Mesh(index);
            if (!id.IsEmpty())
                children.push_back(id);
        }
        UTF8String id;
        if (!children.empty())
        {
            id = NewId("part");
            ZYL::MemoryPart& part = out_.model.AddPart(id).SetLengthUnit(unit_);
            part.SetLabel(UTF16String(name));
            for (const UTF8String& child : children)
                part.AddChild(child);
        }
        parts_.emplace(meshes, id);
        return id;
    }

    void Place(ZYL::MemoryAssembly& assembly, const UTF8String& component,
               const Matrix16& transform)
    {
        out_.model
            .PlaceInstance(assembly, NewId("instance"), component,
                           ZYL::Matrix3d::FromColumnMajor(transform.data()))
            .SetLengthUnit(unit_);
    }

    UTF8String Component(const SceneNode& node)
    {
        if (node.children.empty())
            return node.meshes.empty() ? UTF8String() : Part(node.meshes, node.name);
        std::vector<std::pair<UTF8String, const Matrix16*>> placed;
        if (!node.meshes.empty())
        {
            UTF8String own = Part(node.meshes, node.name);
            if (!own.IsEmpty())
                placed.emplace_back(own, &kIdentity16);
        }
        for (const SceneNode& child : node.children)
        {
            UTF8String id = Component(child);
            if (!id.IsEmpty())
                placed.emplace_back(id, &child.transform);
        }
        if (placed.empty())
            return UTF8String();
        UTF8String id = NewId("assembly");
        ZYL::MemoryAssembly& assembly = out_.model.AddAssembly(id).SetLengthUnit(unit_);
        assembly.SetLabel(UTF16String(node.name));
        for (const auto& [component, transform] : placed)
            Place(assembly, component, *transform);
        return id;
    }

    void SetProperties(const UTF8String& rootId)
    {
        if (scene_.properties.empty())
            return;
        ZYL::FileProperties properties{rootId};
        for (const auto& [key, value] : scene_.properties)
        {
            if (Contains(key, "author"))
                properties.SetAuthor(UTF16String(value));
            else if (Contains(key, "title"))
                properties.SetTitle(UTF16String(value));
            else if (Contains(key, "generator"))
                properties.SetCADSource(UTF16String(value));
            else
                properties.AddCustomProperty(
                    ZYL::CustomProperty::Text(UTF16String(key), UTF16String(value)));
        }
        if (auto* part = out_.model.FindAs<ZYL::MemoryPart>(rootId))
            part->SetFileProperties(properties);
        if (auto* assembly = out_.model.FindAs<ZYL::MemoryAssembly>(rootId))
            assembly->SetFileProperties(properties);
    }

    const MeshScene& scene_;
    ZYL::UnitTypeEnum unit_;
    HostModel& out_;
    std::vector<UTF8String> meshIds_;
    std::vector<bool> meshMade_;
    std::vector<UTF8String> materialStyles_;
    std::map<std::string, UTF8String> colorStyles_;
    std::map<std::vector<unsigned>, UTF8String> parts_;
    unsigned long counter_ = 0;
};

} // namespace

void BuildHostModel(const MeshScene& scene, ZYL::UnitTypeEnum unit, HostModel& out)
{
    Builder(scene, unit, out).Build();
}

} // namespace zyljt
