#include "tools/zyl-jt/ExportRun.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilAssemblyExporter.h"
#include "export/JTUtilHelper.h"
#include "export/JTUtilInstanceExporter.h"
#include "export/JTUtilPartExporter.h"
#include "geometry/JTUtilBodyExporter.h"
#include "geometry/JTUtilMeshExporter.h"
#include "geometry/JTUtilPointSetExporter.h"
#include "geometry/JTUtilSketchExporter.h"
#include "platform/host/IAssembly.h"
#include "platform/host/IBrep.h"
#include "platform/host/ICamera.h"
#include "platform/host/IInstance.h"
#include "platform/host/ILayer.h"
#include "platform/host/IPart.h"
#include "platform/host/IPoint.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/ISketch.h"
#include "platform/host/IView.h"
#include "platform/host/IWorkFeature.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkHierarchy.h"
#include "platform/jtk/JtkMessageLog.h"
#include "pmi/JTUtilCameraExporter.h"
#include "pmi/JTUtilViewExporter.h"
#include "session/JTUtilOutputStream.h"
#include "session/JTUtilSession.h"

#include <filesystem>
#include <set>
#include <unistd.h>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;
using ZYL::UTF16String;
using ZYL::UTF8String;

// The order of the structure export: every part first, then instances and assemblies from the
// bottom up, so that each exporter finds its children in the registry.
struct Plan
{
    std::vector<ZYL::IPart*> parts;
    std::vector<ZYL::IPolygonMesh*> meshes;
    // The other geometry of the parts, each once.
    std::vector<const ZYL::IBrep*> bodies;
    std::vector<const ZYL::IPoint*> points;
    std::vector<const ZYL::ISketch*> sketches;
    // Either an instance or an assembly, in export order.
    struct Step
    {
        ZYL::IInstance* instance = nullptr;
        ZYL::IAssembly* assembly = nullptr;
    };
    std::vector<Step> steps;
};

class Planner
{
public:
    Planner(const ZYL::MemoryModel& model, Plan& plan, ExportReport& report)
        : model_(model), plan_(plan), report_(report)
    {
    }

    void Collect(const UTF8String& componentId)
    {
        if (!seen_.insert(componentId).second)
            return;
        ZYL::IObject* object = model_.Find(componentId);
        if (auto* part = dynamic_cast<ZYL::IPart*>(object))
            return CollectPart(*part);
        if (auto* assembly = dynamic_cast<ZYL::IAssembly*>(object))
            CollectAssembly(*assembly);
    }

private:
    void CollectPart(ZYL::IPart& part)
    {
        plan_.parts.push_back(&part);
        for (size_t i = 0; i < part.ChildCount(); ++i)
        {
            UTF8String childId = part.ChildIdAt(i).Id();
            ZYL::IObject* child = model_.Find(childId);
            if (child == nullptr || !geometry_.insert(childId).second)
                continue;
            if (auto* mesh = dynamic_cast<ZYL::IPolygonMesh*>(child))
                plan_.meshes.push_back(mesh);
            else if (auto* body = dynamic_cast<ZYL::IBrep*>(child))
                plan_.bodies.push_back(body);
            else if (auto* point = dynamic_cast<ZYL::IPoint*>(child))
                plan_.points.push_back(point);
            else if (auto* sketch = dynamic_cast<ZYL::ISketch*>(child))
                plan_.sketches.push_back(sketch);
            else if (dynamic_cast<ZYL::IWorkFeature*>(child) != nullptr)
                ++report_.workFeatures;
        }
    }

    void CollectAssembly(ZYL::IAssembly& assembly)
    {
        for (size_t i = 0; i < assembly.ChildCount(); ++i)
        {
            auto* instance = dynamic_cast<ZYL::IInstance*>(model_.Find(assembly.ChildIdAt(i).Id()));
            if (instance == nullptr)
                continue;
            Collect(instance->ComponentId().Id());
            plan_.steps.push_back({instance, nullptr});
        }
        plan_.steps.push_back({nullptr, &assembly});
        report_.overrides += assembly.PropertyOverrideCount();
    }

    const ZYL::MemoryModel& model_;
    Plan& plan_;
    ExportReport& report_;
    std::set<UTF8String> seen_;
    std::set<UTF8String> geometry_;
};

// A private folder beside the output, removed with everything in it.
class ScratchFolder
{
public:
    explicit ScratchFolder(const fs::path& besides)
    {
        static unsigned long counter = 0;
        path_ =
            besides / (".zyl-jt-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::error_code ec;
        made_ = fs::create_directory(path_, ec);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (made_)
            fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return made_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool made_ = false;
};

UTF16String NodeName(const ZYL::IObject& object, const UTF8String& rootId,
                     const std::string& rootName)
{
    if (object.Id() == rootId)
        return UTF16String(rootName);
    UTF16String label = object.Label();
    return label.IsEmpty() ? UTF16String(object.Id()) : label;
}

ZYL::JTBoundingBox3d MeshBox(const ZYL::IPolygonMesh& mesh)
{
    ZYL::JTBoundingBox3d box;
    for (unsigned long v = 0; v < mesh.VertexCount(); ++v)
    {
        ZYL::PolygonVertex p = mesh.VertexAt(static_cast<unsigned>(v));
        box.Add(p.x, p.y, p.z);
    }
    return box;
}

std::string LastToolkitError()
{
    std::string last;
    for (const JtkMessage& message : JtkMessageLog::messages())
        if (message.stream == JtkMessageLog::kError)
            last = message.text;
    return last;
}

void RegisterModel(const ZYL::MemoryModel& model, ZYL::JTUtilHelper& registry, ExportReport& report)
{
    for (size_t i = 0; i < model.ObjectCount(); ++i)
    {
        ZYL::IObject* object = model.ObjectAt(i);
        registry.AddObject(object->Id(), object);
        if (auto* style = dynamic_cast<ZYL::IRenderStyle*>(object))
        {
            registry.RenderStyleCache().AddRenderStyle(style);
            ++report.styles;
        }
    }
    // Layers are applied as entities are registered, so all of them are mapped first.
    for (size_t i = 0; i < model.ObjectCount(); ++i)
        if (auto* layer = dynamic_cast<ZYL::ILayer*>(model.ObjectAt(i)))
        {
            registry.MapObjectsToLayer(layer);
            ++report.layers;
        }
}

void ExportMeshes(const Plan& plan, const ZYL::ParasolidBridgeRenderStyleCache& colors,
                  ZYL::JTUtilOutputStream& stream, ZYL::JTUtilHelper& registry, Progress& progress,
                  ExportReport& report)
{
    progress.Start("exporting meshes", plan.meshes.size());
    for (ZYL::IPolygonMesh* mesh : plan.meshes)
    {
        JtkPolygonSet* set = nullptr;
        ZYL::JTUtilMeshExporter(mesh, false, &colors, &stream).Export(set);
        progress.Advance();
        if (set == nullptr)
            continue;
        registry.AddJTEntity(mesh->Id(), set, false);
        registry.AddBoundingBox(mesh->Id(), MeshBox(*mesh));
        ++report.meshes;
        report.polygons += mesh->PolygonCount();
    }
}

// Bodies, point sets and sketches register their JT entities for the part exporter.
void ExportOtherGeometry(const Plan& plan, ZYL::JTUtilOutputStream& stream,
                         ZYL::JTUtilHelper& registry, ExportReport& report)
{
    for (const ZYL::IBrep* body : plan.bodies)
        report.bodies += ZYL::JTUtilBodyExporter(registry, body).Export() ? 1 : 0;
    for (const ZYL::IPoint* point : plan.points)
        report.pointSets += ZYL::JTUtilPointSetExporter(registry, point).Export() ? 1 : 0;
    for (const ZYL::ISketch* sketch : plan.sketches)
        report.sketches += ZYL::JTUtilSketchExporter(sketch, &registry, &stream).Export() ? 1 : 0;
}

// Cameras are recorded first, then every view becomes model views under the components that
// show it.
void ExportViews(const ZYL::MemoryModel& model, ZYL::JTUtilHelper& registry, ExportReport& report)
{
    for (size_t i = 0; i < model.ObjectCount(); ++i)
        if (auto* camera = dynamic_cast<ZYL::ICamera*>(model.ObjectAt(i)))
            report.cameras += ZYL::JTUtilCameraExporter(camera, registry).Export() ? 1 : 0;
    for (size_t i = 0; i < model.ObjectCount(); ++i)
        if (auto* view = dynamic_cast<ZYL::IView*>(model.ObjectAt(i)))
            report.views += ZYL::JTUtilViewExporter(view, registry).Export() ? 1 : 0;
}

void ExportStructure(const Plan& plan, const UTF8String& rootId, const std::string& rootName,
                     ZYL::JTUtilOutputStream& stream, ZYL::JTUtilHelper& registry,
                     Progress& progress, ExportReport& report)
{
    progress.Start("exporting the structure", plan.parts.size() + plan.steps.size());
    for (ZYL::IPart* part : plan.parts)
    {
        ZYL::JTUtilPartExporter(part, registry, &stream, NodeName(*part, rootId, rootName))
            .Export();
        ++report.parts;
        progress.Advance();
    }
    for (const Plan::Step& step : plan.steps)
    {
        if (step.instance != nullptr &&
            ZYL::JTUtilInstanceExporter(step.instance, registry).Export())
            ++report.instances;
        if (step.assembly != nullptr)
        {
            ZYL::JTUtilAssemblyExporter(step.assembly, registry,
                                        NodeName(*step.assembly, rootId, rootName), &stream)
                .Export();
            ++report.assemblies;
        }
        progress.Advance();
    }
}

// The one JT file the toolkit wrote into folder, or empty.
fs::path WrittenFile(const fs::path& folder)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".jt")
            return entry.path();
    return fs::path();
}

} // namespace

bool ExportModel(const ZYL::MemoryModel& model, const ZYL::ParasolidBridgeRenderStyleCache& colors,
                 const ZYL::UTF8String& rootId, const ExportSettings& settings, Progress& progress,
                 ExportReport& report, std::string& error)
{
    report = ExportReport();
    const fs::path output(settings.outputPath);
    fs::path folder = output.parent_path();
    if (folder.empty())
        folder = ".";
    ScratchFolder scratch(folder);
    if (!scratch.Made())
    {
        error = "cannot write into the folder \"" + folder.string() + "\"";
        return false;
    }
    Plan plan;
    Planner(model, plan, report).Collect(rootId);

    JtkMessageLog::clear();
    bool written = false;
    {
        ZYL::JTUtilSession session;
        ZYL::JTUtilOutputStream stream(
            UTF16String((scratch.Path() / (settings.rootName + ".jt")).string()));
        stream.SetVersion(settings.versionOption);
        stream.SetStructure(JtkCADExporter::kMonolithic);
        stream.SetGeometry(JtkCADExporter::kBrepAndTessellation);
        stream.SetXTBrep(false);
        ZYL::JTUtilHelper registry;
        RegisterModel(model, registry, report);
        ExportMeshes(plan, colors, stream, registry, progress, report);
        ExportOtherGeometry(plan, stream, registry, report);
        ExportStructure(plan, rootId, settings.rootName, stream, registry, progress, report);
        ExportViews(model, registry, report);
        if (settings.coarserLods != nullptr)
            report.coarserLods =
                ExportCoarserLods(model, colors, *settings.coarserLods, stream, registry);
        auto* root = dynamic_cast<JtkHierarchy*>(registry.FindEntity(rootId));
        if (root == nullptr)
        {
            progress.Finish();
            error = "the model has no root node to write";
            return false;
        }
        progress.Start("writing " + output.filename().string(), 0);
        stream.SetRoot(root);
        written = stream.ExportFile();
        progress.Finish();
    }
    if (!written)
    {
        std::string reason = LastToolkitError();
        error = reason.empty() ? "the JT file could not be written" : reason;
        return false;
    }
    fs::path file = WrittenFile(scratch.Path());
    std::error_code ec;
    if (!file.empty())
        fs::rename(file, output, ec);
    if (file.empty() || ec)
    {
        error = "cannot write \"" + settings.outputPath + "\"";
        return false;
    }
    return true;
}

} // namespace zyljt

namespace zyljt
{

namespace
{

size_t PlacedPolygons(const ZYL::MemoryModel& model, const ZYL::UTF8String& id, int depth)
{
    constexpr int kMaxDepth = 1000;
    if (depth > kMaxDepth)
        return 0;
    ZYL::IObject* object = model.Find(id);
    size_t count = 0;
    if (auto* part = dynamic_cast<ZYL::IPart*>(object))
    {
        for (size_t i = 0; i < part->ChildCount(); ++i)
            if (auto* mesh = dynamic_cast<ZYL::IPolygonMesh*>(model.Find(part->ChildIdAt(i).Id())))
                count += mesh->PolygonCount();
        return count;
    }
    auto* assembly = dynamic_cast<ZYL::IAssembly*>(object);
    if (assembly == nullptr)
        return 0;
    for (size_t i = 0; i < assembly->ChildCount(); ++i)
    {
        auto* instance = dynamic_cast<ZYL::IInstance*>(model.Find(assembly->ChildIdAt(i).Id()));
        if (instance != nullptr && instance->IsVisible())
            count += PlacedPolygons(model, instance->ComponentId().Id(), depth + 1);
    }
    return count;
}

} // namespace

size_t PlacedPolygons(const ZYL::MemoryModel& model, const ZYL::UTF8String& componentId)
{
    return PlacedPolygons(model, componentId, 0);
}

} // namespace zyljt
