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
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkHierarchy.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkPart.h"
#include "pmi/JTUtilCameraExporter.h"
#include "pmi/JTUtilViewExporter.h"
#include "session/JTUtilOutputStream.h"
#include "session/JTUtilSession.h"
#include "tools/zyl-jt/OutputFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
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
        made_ = fs::create_directory(path_, error_);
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
    // Why it could not be made.
    std::string Reason() const { return error_.message(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool made_ = false;
    std::error_code error_;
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
        // The mesh's own style goes on its shape as a material, which carries what per-vertex
        // colours cannot: transparency (the diffuse alpha), and the colour of meshes without
        // colours of their own.
        const ZYL::IdSet styles = mesh->Styles();
        if (!styles.IsEmpty())
            if (JtkMaterial* material = registry.RenderStyleCache().GetMaterial(styles))
                set->setMaterial(material);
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

// What the toolkit's report of a failed write (reason) says in the tool's words: a write into
// the scratch folder is a write of the output, and its reason is the system's, the text after
// the last colon.
std::string WriteFailure(const std::string& output, const fs::path& scratch,
                         const std::string& reason)
{
    if (reason.empty())
        return CannotWrite(output, "the JT file could not be written");
    if (reason.find(scratch.string()) != std::string::npos)
    {
        const size_t colon = reason.rfind(": ");
        return CannotWrite(output, colon == std::string::npos ? reason : reason.substr(colon + 2));
    }
    return reason;
}

// The one JT file the toolkit wrote into folder, or empty.
// The configuration text of the file at path as UTF-8: UTF-16 (with its byte-order mark) is
// converted, a UTF-8 byte-order mark dropped. False when the file cannot be read.
bool ConfigText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool le = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool be = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (!le && !be)
    {
        const bool bom = bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
        text = bom ? bytes.substr(3) : bytes;
        return true;
    }
    text.clear();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
        uint32_t c = le ? (byte(i) | byte(i + 1) << 8) : (byte(i) << 8 | byte(i + 1));
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size())
        {
            const uint32_t low =
                le ? (byte(i + 2) | byte(i + 3) << 8) : (byte(i + 2) << 8 | byte(i + 3));
            if (low >= 0xDC00 && low < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c < 0x80)
            text += static_cast<char>(c);
        else if (c < 0x800)
            text += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            text += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        else
            text +=
                {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                 static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return true;
}

// The configuration the stream is handed: the user's file as it is, or, when settings of the
// command line go in as keys, a file in the scratch folder holding the user's lines and then
// those keys (a later line for a key wins). Empty when there is none; false when the user's file
// cannot be read or the scratch file written.
bool StreamConfig(const ExportSettings& settings, const fs::path& scratch, std::string& path)
{
    path.clear();
    if (settings.structureOption.empty() && settings.compressionLevel.empty())
    {
        path = settings.configPath;
        return true;
    }
    std::string text;
    if (!settings.configPath.empty() && !ConfigText(settings.configPath, text))
        return false;
    if (!settings.structureOption.empty())
        text += "\nstructureOption = " + settings.structureOption;
    if (!settings.compressionLevel.empty())
        text += "\ncompressionLevel = " + settings.compressionLevel;
    text += "\n";
    path = (scratch / "zyl-jt.config").string();
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

// Moves the folder a multi-file layout wrote beside the top file in the scratch folder (named
// after that file) to the same name beside the output, file by file: files of an earlier run
// with the same names are replaced, others are left alone.
bool MoveLayoutFolder(const fs::path& writtenTop, const fs::path& outputFolder)
{
    const fs::path from = writtenTop.parent_path() / writtenTop.stem();
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        return true;
    const fs::path to = outputFolder / writtenTop.stem();
    fs::create_directory(to, ec);
    if (!fs::is_directory(to, ec))
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
    {
        fs::rename(entry.path(), to / entry.path().filename(), ec);
        if (ec)
            return false;
    }
    return !ec;
}

fs::path WrittenFile(const fs::path& folder)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".jt")
            return entry.path();
    return fs::path();
}

} // namespace

bool CanWriteVersion(int versionOption)
{
    JtkMessageLog::clear();
    bool written = false;
    {
        ZYL::JTUtilSession session;
        ZYL::JTUtilOutputStream stream{UTF16String()};
        stream.SetVersion(versionOption);
        JtkEntityPtr<JtkPart> root(JtkEntityFactory::createPart(JtkString("version probe")));
        if (root.get() == nullptr)
            return false;
        stream.SetRoot(root.get());
        int length = 0;
        unsigned char* buffer = nullptr;
        written = stream.ExportBuffer(length, buffer);
        ZYL::JTUtilMeshExporter::DeleteMemory(buffer);
    }
    JtkMessageLog::clear();
    return written;
}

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
        error = "cannot write into the folder \"" + folder.string() + "\": " + scratch.Reason();
        return false;
    }
    Plan plan;
    Planner(model, plan, report).Collect(rootId);

    std::string config;
    if (!StreamConfig(settings, scratch.Path(), config))
    {
        error = "cannot read the configuration file \"" + settings.configPath + "\"";
        return false;
    }
    JtkMessageLog::clear();
    bool written = false;
    {
        ZYL::JTUtilSession session;
        ZYL::JTUtilOutputStream stream(
            UTF16String((scratch.Path() / (settings.rootName + ".jt")).string()));
        // Before the setters: the configuration's keys lock the options they set.
        if (!config.empty())
            stream.SetConfigFile(UTF16String(config));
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
        error = WriteFailure(settings.outputPath, scratch.Path(), LastToolkitError());
        return false;
    }
    fs::path file = WrittenFile(scratch.Path());
    if (file.empty())
    {
        error = CannotWrite(settings.outputPath, "the toolkit wrote no JT file");
        return false;
    }
    // A multi-file layout's folder of part files first, so that the top file, once in place,
    // refers to files that are there.
    if (!MoveLayoutFolder(file, folder))
    {
        error = CannotWrite(settings.outputPath,
                            "the folder of part files beside it could not be put in place");
        return false;
    }
    OutputFiles out;
    return out.Adopt(file.string(), settings.outputPath, error) && out.Commit(error);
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
