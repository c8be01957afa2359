#include "tools/zyl-jt/HostModel.h"

#include "platform/host/Color.h"
#include "platform/host/FileProperties.h"
#include "platform/host/HostSwitchboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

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

// One triangle of a TriangleMesh: its three indices in the mesh's index array, which are its
// normal indices too when the mesh has normals.
class MeshTriangle : public ZYL::IPolygon
{
public:
    MeshTriangle(const uint32_t* indices, bool normals) : indices_(indices), normals_(normals) {}
    unsigned VertexCount() const override { return 3; }
    const uint32_t* VertexIndices() const override { return indices_; }
    const uint32_t* NormalIndices() const override { return normals_ ? indices_ : nullptr; }

private:
    const uint32_t* indices_;
    bool normals_;
};

// A triangle mesh the host model states from a scene mesh's arrays as they are: the answers of
// a polygon mesh built from them (vertices and normals as doubles, one polygon per triangle
// whose normal indices are its vertex indices), without a polygon object and index lists of its
// own per triangle: a million triangles are then one array of small objects. It also tells the
// model's progress of every polygon the exporter asks for first.
class TriangleMesh : public ZYL::MemoryPolygonMesh
{
public:
    TriangleMesh(const UTF8String& id, Progress* const& progress, std::vector<float> positions,
                 std::vector<float> normals, std::vector<uint32_t> indices)
        : MemoryPolygonMesh(id), progress_(progress), positions_(std::move(positions)),
          normals_(std::move(normals)), indices_(std::move(indices))
    {
        if (normals_.size() != positions_.size())
            normals_.clear();
        triangles_.reserve(indices_.size() / 3);
        for (size_t i = 0; i + 2 < indices_.size(); i += 3)
            triangles_.emplace_back(indices_.data() + i, !normals_.empty());
    }

    const std::vector<uint32_t>& Indices() const { return indices_; }
    unsigned long VertexCount() const override { return positions_.size() / 3; }
    ZYL::PolygonVertex VertexAt(unsigned index) const override
    {
        const float* p = At(positions_, index);
        return ZYL::PolygonVertex(p[0], p[1], p[2]);
    }
    unsigned long NormalCount() const override { return normals_.size() / 3; }
    ZYL::Normal NormalAt(unsigned index) const override
    {
        const float* n = At(normals_, index);
        return ZYL::Normal(n[0], n[1], n[2]);
    }
    unsigned long PolygonCount() const override { return triangles_.size(); }
    ZYL::IsValueSpecifiedEnum PolygonAt(unsigned long index,
                                        const ZYL::IPolygon*& polygon) const override
    {
        const ZYL::IsValueSpecifiedEnum answer = Answer(index, polygon);
        if (progress_ != nullptr && index < PolygonCount() && index + 1 > reached_)
        {
            progress_->Advance(index + 1 - reached_);
            reached_ = index + 1;
        }
        return answer;
    }

private:
    // As a polygon mesh answers: a forced answer first, which answers only 0 or 1.
    ZYL::IsValueSpecifiedEnum Answer(unsigned long index, const ZYL::IPolygon*& polygon) const
    {
        const auto forced =
            ZYL::HostSwitchboard::Forced("IPolygonMesh::PolygonAt", id(), static_cast<long>(index));
        if (forced && *forced != ZYL::eValueSpecified)
            return ZYL::eValueNotSpecified;
        if (index >= triangles_.size())
            return ZYL::eValueNotSpecified;
        polygon = &triangles_[index];
        return ZYL::eValueSpecified;
    }
    // Point index of xyz, or std::out_of_range as a polygon mesh throws.
    static const float* At(const std::vector<float>& xyz, unsigned index)
    {
        if (size_t(index) >= xyz.size() / 3)
            throw std::out_of_range("mesh point index " + std::to_string(index));
        return xyz.data() + 3 * size_t(index);
    }

    Progress* const& progress_;
    mutable unsigned long reached_ = 0;
    std::vector<float> positions_;
    std::vector<float> normals_;
    std::vector<uint32_t> indices_;
    std::vector<MeshTriangle> triangles_;
};

class Builder
{
public:
    // taken: scene itself, when its meshes' arrays may be moved into the host meshes.
    Builder(const MeshScene& scene, MeshScene* taken, ZYL::UnitTypeEnum unit, HostModel& out)
        : scene_(scene), taken_(taken), unit_(unit), out_(out), meshIds_(scene.meshes.size()),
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

    // One colour style per triangle, from the mean of its corners' colours (colors: four per
    // vertex of host, or none).
    void AddVertexColorStyles(const std::vector<float>& colors, TriangleMesh& host)
    {
        if (colors.empty() || colors.size() != 4 * host.VertexCount())
            return;
        const std::vector<uint32_t>& indices = host.Indices();
        ZYL::IdSetSet sets;
        // The style set of each colour (red, green, blue and alpha bytes in one word), made the
        // first time the colour is met: looked up once per triangle.
        std::unordered_map<uint32_t, unsigned> setIndex;
        std::vector<unsigned> triangleSet(indices.size() / 3);
        for (size_t t = 0; t < triangleSet.size(); ++t)
        {
            std::array<float, 4> mean = {0, 0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 4; ++c)
                    mean[c] += colors[4 * size_t(indices[3 * t + k]) + c] / 3.0f;
            const ZYL::Color color = ToColor(mean);
            const uint32_t key = uint32_t(color.Red()) << 24 | uint32_t(color.Green()) << 16 |
                                 uint32_t(color.Blue()) << 8 | uint32_t(color.Alpha());
            auto found = setIndex.find(key);
            if (found == setIndex.end())
            {
                ZYL::IdSet set;
                set.AddWithoutUniquenessCheck(ColorStyle(color));
                found = setIndex.emplace(key, unsigned(sets.Size())).first;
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
        // A scene given up moves its arrays into the host mesh; the colours stay in it.
        SceneMesh* own = taken_ != nullptr ? &taken_->meshes[index] : nullptr;
        auto made =
            own != nullptr
                ? std::make_unique<TriangleMesh>(id, out_.meshProgress, std::move(own->positions),
                                                 std::move(own->normals), std::move(own->indices))
                : std::make_unique<TriangleMesh>(id, out_.meshProgress, mesh.positions,
                                                 mesh.normals, mesh.indices);
        TriangleMesh& host = out_.model.Adopt(std::move(made));
        host.SetLengthUnit(unit_).SetLabel(UTF16String(mesh.name));
        if (mesh.material >= 0 && size_t(mesh.material) < materialStyles_.size() &&
            !materialStyles_[mesh.material].IsEmpty())
            host.AddStyle(materialStyles_[mesh.material]);
        AddVertexColorStyles(mesh.colors, host);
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
    MeshScene* taken_;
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
    Builder(scene, nullptr, unit, out).Build();
}

void BuildHostModel(MeshScene&& scene, ZYL::UnitTypeEnum unit, HostModel& out)
{
    Builder(scene, &scene, unit, out).Build();
}

} // namespace zyljt
