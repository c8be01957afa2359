#include "tools/zyl-jt/ImportRun.h"

#include "tools/zyl-jt/ImportPmi.h"

#include "appearance/JTUtilUtility.h"
#include "import/JTCacheHelper.h"
#include "import/JTStyle.h"
#include "import/JTUtilMeshUtil.h"
#include "platform/host/Color.h"
#include "platform/host/IPolygon.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/ObjectCollector.h"
#include "platform/host/UnitUtil.h"
#include "platform/jtk/JtkAssembly.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkInstance.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkPart.h"
#include "session/JTUtilSession.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace zyljt
{

namespace
{

using ZYL::UTF16String;
using ZYL::UTF8String;

// Deeper structures than this are taken for a damaged file rather than followed.
constexpr int kMaxDepth = 1000;

struct LodMeshes
{
    std::string lodId;
    std::vector<unsigned> meshes;
};

// One output mesh being filled from the polygons of one style.
struct Group
{
    SceneMesh mesh;
    uint32_t index = 0; // in the order the mesh's styles were met
    // (vertex, normal + 1) -> output vertex, for the corners the mesh's slots do not hold.
    std::unordered_map<uint64_t, uint32_t> corners;
};

// The first corner made of each input vertex of a mesh: for which group, with which normal
// (+1, 0 for none), as which output vertex. Most vertices are met with one normal in one
// group, so most corners are found here rather than in a hash table of their own.
struct CornerSlots
{
    std::vector<uint32_t> group; // group index + 1; 0 while the vertex has no corner
    std::vector<uint32_t> normal;
    std::vector<uint32_t> out;

    explicit CornerSlots(size_t vertices) : group(vertices, 0), normal(vertices), out(vertices) {}
};

std::array<double, 3> FacetNormal(const ZYL::IPolygonMesh& mesh, const uint32_t* vertices)
{
    ZYL::PolygonVertex a = mesh.VertexAt(vertices[0]);
    ZYL::PolygonVertex b = mesh.VertexAt(vertices[1]);
    ZYL::PolygonVertex c = mesh.VertexAt(vertices[2]);
    double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                               u[0] * v[1] - u[1] * v[0]};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0)
        for (double& x : n)
            x /= length;
    return n;
}

class Importer
{
public:
    Importer(ZYL::LODEnum lod, Progress& progress, MeshScene& scene, ImportReport& report)
        : lod_(lod), progress_(progress), scene_(scene), report_(report), pmi_(scene)
    {
    }

    // The distinct parts below node, for the progress of the walk.
    static void CollectParts(JtkHierarchy* node, std::set<const JtkHierarchy*>& parts, int depth)
    {
        if (node == nullptr || depth > kMaxDepth)
            return;
        if (auto* instance = dynamic_cast<JtkInstance*>(node))
            return CollectParts(instance->getOriginal(), parts, depth + 1);
        if (dynamic_cast<JtkPart*>(node) != nullptr)
        {
            parts.insert(node);
            return;
        }
        if (auto* assembly = dynamic_cast<JtkAssembly*>(node))
            for (int i = 0; i < assembly->numChildren(); ++i)
                CollectParts(assembly->getChild(i), parts, depth + 1);
    }

    // An occurrence style override met on the way down: the path of placements below the
    // assembly that holds it, how much of it the walk has matched, and its material.
    struct Override
    {
        const JtkEntityList* path;
        int matched;
        int material;
    };

    bool Walk(JtkHierarchy* node, SceneNode& out, int depth, std::vector<Override> pending = {},
              int color = -1)
    {
        if (depth > kMaxDepth)
            return false;
        out.name = node->getName().utf8();
        color = Follow(node, pending, color);
        if (JtkTransform* transform = node->getTransform())
            transform->getElements(out.transform.data());
        // An instance shows its original in the instance's own place.
        JtkHierarchy* content = node;
        for (int hops = 0; auto* instance = dynamic_cast<JtkInstance*>(content); ++hops)
        {
            if (hops > kMaxDepth || instance->getOriginal() == nullptr)
                return hops <= kMaxDepth;
            content = instance->getOriginal();
        }
        out.pmi = pmi_.Of(content);
        if (auto* part = dynamic_cast<JtkPart*>(content))
        {
            ShowPart(*part, out, color);
            return true;
        }
        auto* assembly = dynamic_cast<JtkAssembly*>(content);
        if (assembly == nullptr)
            return true;
        AddOverrides(*assembly, pending);
        out.children.resize(static_cast<size_t>(assembly->numChildren()));
        for (int i = 0; i < assembly->numChildren(); ++i)
        {
            JtkHierarchy* child = assembly->getChild(i);
            if (child != nullptr &&
                !Walk(child, out.children[size_t(i)], depth + 1, pending, color))
                return false;
        }
        return true;
    }

private:
    // Advances the pending overrides over node, a placement one level down, and drops those
    // whose path goes elsewhere. Answers the material of the first override whose path ends
    // here, else color (the material of an override above).
    static int Follow(const JtkHierarchy* node, std::vector<Override>& pending, int color)
    {
        std::vector<Override> still;
        for (Override o : pending)
        {
            if (o.matched >= o.path->numEntities() || o.path->getEntity(o.matched) != node)
                continue;
            if (++o.matched == o.path->numEntities())
            {
                if (color < 0)
                    color = o.material;
                continue;
            }
            still.push_back(o);
        }
        pending = std::move(still);
        return color;
    }

    // The assembly's materials that refer to an occurrence below it.
    void AddOverrides(const JtkAssembly& assembly, std::vector<Override>& pending)
    {
        for (int i = 0; i < assembly.numAttribs(); ++i)
        {
            auto* material = dynamic_cast<JtkMaterial*>(assembly.getAttrib(i));
            if (material == nullptr)
                continue;
            for (int r = 0; r < material->numReferences(); ++r)
            {
                const JtkReference* reference = material->getReference(r);
                if (reference != nullptr && reference->getPath() != nullptr &&
                    reference->getPath()->numEntities() > 0)
                    pending.push_back({reference->getPath(), 0, OverrideMaterial(material)});
            }
        }
    }

    int OverrideMaterial(JtkMaterial* material)
    {
        auto found = overrideMaterials_.find(material);
        if (found != overrideMaterials_.end())
            return found->second;
        // The library's import-side style reads the toolkit material's colours.
        ZYL::JTStyle style(UTF8String("override"), material);
        SceneMaterial out;
        out.name = material->getName().utf8();
        if (out.name.empty())
            out.name = "override " + std::to_string(overrideMaterials_.size() + 1);
        ZYL::Color color;
        if (style.DiffuseColor(color) == ZYL::eValueSpecified)
        {
            out.hasColor = true;
            out.rgba = {float(color.FractionRed()), float(color.FractionGreen()),
                        float(color.FractionBlue()), float(color.FractionAlpha())};
        }
        const int index = static_cast<int>(scene_.materials.size());
        scene_.materials.push_back(out);
        overrideMaterials_.emplace(material, index);
        return index;
    }

    // The meshes with material color in place of their own (copies made once).
    std::vector<unsigned> Recolored(const std::vector<unsigned>& meshes, int color)
    {
        if (color < 0)
            return meshes;
        std::vector<unsigned> out;
        for (unsigned mesh : meshes)
        {
            auto [found, added] = recolored_.try_emplace({mesh, color}, 0u);
            if (added)
            {
                found->second = static_cast<unsigned>(scene_.meshes.size());
                SceneMesh copy = scene_.meshes[mesh];
                copy.material = color;
                scene_.meshes.push_back(std::move(copy));
            }
            out.push_back(found->second);
        }
        return out;
    }

    void ShowPart(JtkPart& part, SceneNode& out, int color)
    {
        ++report_.placements;
        const std::vector<LodMeshes> lods = PartMeshes(part);
        if (lod_ != ZYL::eLODAll)
        {
            for (const LodMeshes& level : lods)
            {
                std::vector<unsigned> meshes = Recolored(level.meshes, color);
                out.meshes.insert(out.meshes.end(), meshes.begin(), meshes.end());
            }
            return;
        }
        for (const LodMeshes& level : lods)
        {
            SceneNode child;
            child.name = level.lodId;
            child.meshes = Recolored(level.meshes, color);
            out.children.push_back(std::move(child));
        }
    }

    // The scene meshes of part, imported on its first placement.
    const std::vector<LodMeshes>& PartMeshes(JtkPart& part)
    {
        auto found = parts_.find(&part);
        if (found != parts_.end())
            return found->second;
        ++report_.parts;
        std::vector<ZYL::IObject*> objects;
        const std::string name = part.getName().utf8();
        try
        {
            ZYL::JTUtilMeshUtil::QueryObjects2(&part, &cache_, objects, &collector_, lod_, true,
                                               false, lod_, true, UTF8String(), ZYL::IdSetSet(),
                                               UTF16String(name), true);
        }
        catch (...)
        {
            // What was handed over before the throw is still ours to release.
            for (ZYL::IObject* object : objects)
                if (collector_.QueryObject(object->Id()) != object)
                    delete object;
            throw;
        }
        std::vector<LodMeshes> lods;
        for (ZYL::IObject* object : objects)
        {
            // Meshes (and geometric sets) are handed to the caller; everything else the
            // collector keeps.
            std::unique_ptr<ZYL::IObject> owned;
            if (collector_.QueryObject(object->Id()) != object)
                owned.reset(object);
            auto* mesh = dynamic_cast<ZYL::IPolygonMesh*>(object);
            if (mesh == nullptr)
            {
                ++report_.skipped;
                continue;
            }
            ++report_.meshes;
            report_.polygons += mesh->PolygonCount();
            UTF8String lodId;
            mesh->LodId(lodId);
            if (lods.empty() || lods.back().lodId != lodId.str())
                lods.push_back({lodId.str(), {}});
            AddMesh(*mesh, name, lods.back().meshes);
        }
        progress_.Advance();
        return parts_.emplace(&part, std::move(lods)).first->second;
    }

    int Material(const UTF8String& styleId)
    {
        if (styleId.IsEmpty())
            return -1;
        auto found = materials_.find(styleId.str());
        if (found != materials_.end())
            return found->second;
        SceneMaterial material;
        material.name = styleId.str();
        if (auto* style = dynamic_cast<ZYL::IRenderStyle*>(collector_.QueryObject(styleId)))
        {
            std::string label = style->Label().ToUTF8();
            if (!label.empty())
                material.name = label;
            ZYL::Color color;
            if (style->DiffuseColor(color) == ZYL::eValueSpecified)
            {
                material.hasColor = true;
                material.rgba = {float(color.FractionRed()), float(color.FractionGreen()),
                                 float(color.FractionBlue()), float(color.FractionAlpha())};
            }
        }
        int index = static_cast<int>(scene_.materials.size());
        scene_.materials.push_back(material);
        materials_.emplace(styleId.str(), index);
        ++report_.styles;
        return index;
    }

    UTF8String PolygonStyle(const ZYL::IPolygonMesh& mesh, const ZYL::IdSetSet& sets,
                            const UTF8String& meshStyle, unsigned long polygon)
    {
        unsigned index = 0;
        if (mesh.PolygonStyleIndex(static_cast<int>(polygon), index) == ZYL::eValueSpecified &&
            index < sets.Size() && !sets[index].IsEmpty())
            return sets[index].First();
        return meshStyle;
    }

    uint32_t Corner(const ZYL::IPolygonMesh& mesh, Group& group, CornerSlots& slots,
                    uint32_t vertex, const uint32_t* normalIndex,
                    const std::array<double, 3>& facet)
    {
        const uint32_t normalKey = normalIndex ? *normalIndex + 1u : 0u;
        const uint32_t groupIndex = group.index;
        const uint32_t made = static_cast<uint32_t>(group.mesh.VertexCount());
        if (slots.group[vertex] == 0)
        {
            slots.group[vertex] = groupIndex + 1;
            slots.normal[vertex] = normalKey;
            slots.out[vertex] = made;
        }
        else if (slots.group[vertex] == groupIndex + 1 && slots.normal[vertex] == normalKey)
            return slots.out[vertex];
        else
        {
            const uint64_t key = (uint64_t(vertex) << 32) | normalKey;
            auto [found, added] = group.corners.emplace(key, made);
            if (!added)
                return found->second;
        }
        ZYL::PolygonVertex p = mesh.VertexAt(vertex);
        group.mesh.positions.insert(group.mesh.positions.end(),
                                    {float(p.x), float(p.y), float(p.z)});
        if (normalIndex != nullptr)
        {
            ZYL::Normal n = mesh.NormalAt(*normalIndex);
            group.mesh.normals.insert(group.mesh.normals.end(),
                                      {float(n.x), float(n.y), float(n.z)});
        }
        else
            group.mesh.normals.insert(group.mesh.normals.end(),
                                      {float(facet[0]), float(facet[1]), float(facet[2])});
        return made;
    }

    // Splits mesh by polygon style into scene meshes, fan-triangulating its polygons; polygons
    // with an index out of range are dropped.
    void AddMesh(const ZYL::IPolygonMesh& mesh, const std::string& name,
                 std::vector<unsigned>& into)
    {
        ZYL::IdSetSet sets;
        mesh.PolygonStyles(sets);
        ZYL::IdSet styles = mesh.Styles();
        const UTF8String meshStyle = styles.IsEmpty() ? UTF8String() : styles.First();
        std::map<std::string, Group> groups;
        std::vector<std::string> order;
        const unsigned long vertexCount = mesh.VertexCount();
        const unsigned long normalCount = mesh.NormalCount();
        CornerSlots slots(vertexCount);
        std::vector<uint32_t> corners;
        // A mesh of one style becomes one scene mesh: its lists are sized once, so that a large
        // mesh is not held twice while they grow.
        const bool oneStyle = sets.IsEmpty();
        size_t triangles = 0;
        if (oneStyle)
            for (unsigned long i = 0; i < mesh.PolygonCount(); ++i)
            {
                const ZYL::IPolygon* polygon = nullptr;
                if (mesh.PolygonAt(i, polygon) == ZYL::eValueSpecified && polygon != nullptr &&
                    polygon->VertexCount() >= 3)
                    triangles += polygon->VertexCount() - 2;
            }
        for (unsigned long i = 0; i < mesh.PolygonCount(); ++i)
        {
            const ZYL::IPolygon* polygon = nullptr;
            if (mesh.PolygonAt(i, polygon) != ZYL::eValueSpecified || polygon == nullptr)
                continue;
            const unsigned n = polygon->VertexCount();
            const uint32_t* vertices = polygon->VertexIndices();
            const uint32_t* normals = polygon->NormalIndices();
            if (n < 3 || vertices == nullptr)
                continue;
            bool inRange = true;
            for (unsigned k = 0; k < n; ++k)
                inRange = inRange && vertices[k] < vertexCount &&
                          (normals == nullptr || normals[k] < normalCount);
            if (!inRange)
                continue;
            UTF8String style = PolygonStyle(mesh, sets, meshStyle, i);
            auto [entry, added] = groups.try_emplace(style.str());
            Group& group = entry->second;
            if (added)
            {
                group.index = static_cast<uint32_t>(order.size());
                order.push_back(style.str());
                // Named apart from the node that shows it, so that writers keep both names.
                group.mesh.name = name + " mesh";
                group.mesh.material = Material(style);
                if (oneStyle)
                {
                    group.mesh.positions.reserve(3 * size_t(vertexCount));
                    group.mesh.normals.reserve(3 * size_t(vertexCount));
                    group.mesh.indices.reserve(3 * triangles);
                }
            }
            std::array<double, 3> facet =
                normals == nullptr ? FacetNormal(mesh, vertices) : std::array<double, 3>{};
            corners.resize(n);
            for (unsigned k = 0; k < n; ++k)
                corners[k] =
                    Corner(mesh, group, slots, vertices[k], normals ? &normals[k] : nullptr, facet);
            for (unsigned k = 1; k + 1 < n; ++k)
                group.mesh.indices.insert(group.mesh.indices.end(),
                                          {corners[0], corners[k], corners[k + 1]});
        }
        for (const std::string& style : order)
        {
            into.push_back(static_cast<unsigned>(scene_.meshes.size()));
            scene_.meshes.push_back(std::move(groups[style].mesh));
        }
    }

    ZYL::LODEnum lod_;
    Progress& progress_;
    MeshScene& scene_;
    ImportReport& report_;
    ZYL::JTCacheHelper cache_;
    ZYL::ObjectCollector collector_;
    std::map<const JtkPart*, std::vector<LodMeshes>> parts_;
    std::map<std::string, int> materials_;
    std::map<const JtkMaterial*, int> overrideMaterials_;
    std::map<std::pair<unsigned, int>, unsigned> recolored_;
    PmiImport pmi_;
};

// The toolkit's last error, without the name of the toolkit part that said it.
std::string LastToolkitError()
{
    std::string last;
    for (const JtkMessage& message : JtkMessageLog::messages())
        if (message.stream == JtkMessageLog::kError)
            last = message.text;
    for (const char* speaker : {"JT reader: ", "JtkCADImporter: "})
        if (last.rfind(speaker, 0) == 0)
            return last.substr(std::char_traits<char>::length(speaker));
    return last;
}

} // namespace

double MetresPerJtUnit(int jtUnits)
{
    if (jtUnits == 0)
        return 0.0;
    ZYL::UnitTypeEnum unit = ZYL::JTUtilUtility::GetUnitTypeEnumFromJtkUnits(jtUnits);
    if (unit == ZYL::eUnitNone)
        return 0.0;
    return ZYL::UnitUtil::ScaleFactorToCM(unit) / 100.0;
}

void ScaleToMetres(MeshScene& scene, int rootUnits)
{
    const double scale = MetresPerJtUnit(rootUnits);
    if (scale == 0.0 || scale == 1.0)
        return;
    Matrix16 scaling = kIdentity16;
    scaling[0] = scaling[5] = scaling[10] = scale;
    scene.root.transform = Multiply(scaling, scene.root.transform);
}

bool ImportJtFile(const std::string& path, ZYL::LODEnum lod, Progress& progress, MeshScene& scene,
                  ImportReport& report, std::string& error, uint64_t maxInput)
{
    scene = MeshScene();
    report = ImportReport();
    JtkMessageLog::clear();
    if (!CheckInput(path, maxInput, error))
        return false;
    ZYL::JTUtilSession session;
    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    if (importer == nullptr)
    {
        error = CannotRead(path, "the toolkit made no importer");
        return false;
    }
    progress.Start("reading " + path, 0);
    JtkEntityPtr<JtkHierarchy> root(importer->importFromFile(JtkString::fromUtf8(path)));
    if (root.get() == nullptr)
    {
        progress.Finish();
        std::string reason = LastToolkitError();
        error = CannotRead(path, reason.empty() ? "not a JT file this tool can read" : reason);
        return false;
    }
    if (auto* unitNode = dynamic_cast<JtkUnitHierarchy*>(root.get()))
        report.rootUnits = unitNode->getUnits();
    std::set<const JtkHierarchy*> parts;
    Importer::CollectParts(root.get(), parts, 0);
    progress.Start("importing parts", parts.size());
    Importer walker(lod, progress, scene, report);
    bool walked = false;
    try
    {
        walked = walker.Walk(root.get(), scene.root, 0);
    }
    catch (const std::exception& e)
    {
        // The imported objects throw on data they cannot stand for (a bad polygon index).
        progress.Finish();
        error = CannotRead(path, e.what());
        return false;
    }
    progress.Finish();
    if (!walked)
    {
        error = CannotRead(path, "the assembly is damaged or too deep");
        return false;
    }
    return true;
}

} // namespace zyljt
