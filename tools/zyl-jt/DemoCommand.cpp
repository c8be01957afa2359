// zyl-jt demo: the built-in sample model exported to JT, imported back and compared, with no
// input at all.
#include "platform/host/memory/SampleModel.h"
#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/ExportRun.h"
#include "tools/zyl-jt/ImportRun.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

// RunDemo builds the model and its colour cache in memory, hands both to ExportModel, reads the
// written file again with ImportJtFile and saves the resulting scene for a viewer. The stages
// share one error string and one Progress, and a stage that fails ends the run, so each works on
// what the one before it finished. The verdict rests on two totals alone: polygons placed in the
// model and triangles placed in the scene. The colours, PMI counts and node tree are printed for
// the reader and do not affect the exit code.
const char kDemoUsage[] =
    "usage: zyl-jt demo [-o DIR]\n"
    "\n"
    "Builds the built-in sample model (a machine assembly of two brackets and four bolt\n"
    "placements, a coloured mesh, render styles, a layer, a work plane, points, a sketch, a\n"
    "camera and a view, file properties and an occurrence style override), exports it as\n"
    "DIR/machine.jt, imports that file back, writes\n"
    "what came back as DIR/machine.glb for any glTF viewer, and prints a short report of what\n"
    "went out and what came back.\n"
    "\n"
    "  -o, --output DIR   the folder to write into, created when missing (default: zyl-jt-demo)\n"
    "\n"
    "Exit status: 0 when what came back matches what went out, 1 when a file could not be\n"
    "written or read or the two differ, 2 on a usage error.\n";

constexpr const char* kDefaultFolder = "zyl-jt-demo";

// Returns the exit code as well as printing, so that a caller can report and leave in one return
// statement.
int Failed(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt demo: %s\n", message.c_str());
    return kExitFailed;
}

// Walks depth first, each node before its children. A mesh used by several nodes is counted at
// each of them. The indices in node.meshes are used unchecked, so they must be valid for
// scene.meshes.
void PrintTree(const MeshScene& scene, const SceneNode& node, int depth)
{
    size_t triangles = 0;
    for (unsigned mesh : node.meshes)
        triangles += scene.meshes[mesh].TriangleCount();
    // The %*s pads an empty string to 2 * depth columns after the fixed four: a node at depth 3
    // starts after 4 + 6 = 10 spaces.
    std::printf("    %*s%s", 2 * depth, "", node.name.c_str());
    if (triangles != 0)
        std::printf("  (%zu triangles)", triangles);
    std::printf("\n");
    for (const SceneNode& child : node.children)
        PrintTree(scene, child, depth + 1);
}

// The distinct colours of the materials that came back, as 0-255 components.
std::set<std::tuple<int, int, int>> Colors(const MeshScene& scene)
{
    std::set<std::tuple<int, int, int>> colors;
    for (const SceneMesh& mesh : scene.meshes)
    {
        // A negative index means the mesh has no material; cast to size_t it would become a huge
        // index.
        if (mesh.material < 0)
            continue;
        const SceneMaterial& material = scene.materials[size_t(mesh.material)];
        // Adding 0.5 before the cut to int rounds to the nearest value: 0.5 * 255 = 127.5 becomes
        // 128, where a plain cast would give 127. Materials that round to the same triple merge in
        // the set.
        if (material.hasColor)
            colors.emplace(int(material.rgba[0] * 255 + 0.5f), int(material.rgba[1] * 255 + 0.5f),
                           int(material.rgba[2] * 255 + 0.5f));
    }
    return colors;
}

// "1 part", "2 parts".
std::string Count(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void ReportOut(const ExportReport& out, size_t placed, const fs::path& file)
{
    std::error_code ec;
    std::printf("went out: %s (%ju bytes, JT 8.1)\n", file.string().c_str(),
                static_cast<uintmax_t>(fs::file_size(file, ec)));
    std::printf("    %s, %s, %s\n", Count(out.parts, "part", "parts").c_str(),
                Count(out.assemblies, "assembly", "assemblies").c_str(),
                Count(out.instances, "instance", "instances").c_str());
    // The first total takes each exported mesh once, the second once per placement: a 12-polygon
    // mesh in a part placed four times adds 12 to one and 48 to the other.
    std::printf("    %s of %zu polygons, %zu polygons placed\n",
                Count(out.meshes, "mesh", "meshes").c_str(), out.polygons, placed);
    std::printf(
        "    %s, %s, %s, %s\n", Count(out.styles, "render style", "render styles").c_str(),
        Count(out.layers, "layer", "layers").c_str(),
        Count(out.workFeatures, "work feature", "work features").c_str(),
        Count(out.overrides, "occurrence style override", "occurrence style overrides").c_str());
    std::printf("    %s, %s, %s, %s, %s (the work feature and the view go into the file's PMI, "
                "the B-rep into its B-rep segment)\n",
                Count(out.bodies, "B-rep body", "B-rep bodies").c_str(),
                Count(out.pointSets, "point set", "point sets").c_str(),
                Count(out.sketches, "sketch", "sketches").c_str(),
                Count(out.cameras, "camera", "cameras").c_str(),
                Count(out.views, "view", "views").c_str());
}

void ReportBack(const ImportReport& back, const MeshScene& scene, size_t placed)
{
    std::printf("came back:\n");
    std::printf("    %s placed %zu times, %s of %zu polygons, %zu triangles placed\n",
                Count(back.parts, "part", "parts").c_str(), back.placements,
                Count(back.meshes, "mesh", "meshes").c_str(), back.polygons, placed);
    std::printf("    colours:");
    for (const auto& [r, g, b] : Colors(scene))
        std::printf(" (%d, %d, %d)", r, g, b);
    std::printf("\n");
    // Summed over all PMI entries of the scene; the line is left out when both totals are zero.
    size_t graphics = 0, cameras = 0;
    for (const ScenePmi& pmi : scene.pmi)
        graphics += pmi.graphics.size(), cameras += pmi.cameras.size();
    if (graphics + cameras != 0)
        std::printf("    PMI: %s as glTF lines, %s as glTF cameras\n",
                    Count(graphics, "entity", "entities").c_str(),
                    Count(cameras, "model view", "model views").c_str());
    std::printf("    node tree:\n");
    PrintTree(scene, scene.root, 0);
}

} // namespace

int RunDemo(const std::vector<std::string>& args)
{
    Args parsed;
    std::string error;
    // Stray operands are refused even when parsing succeeded. The error text is then empty, which
    // is how the message below tells the two cases apart.
    if (!ParseArgs(args, {{"--output", "-o"}}, parsed, error) || !parsed.operands.empty())
    {
        std::fprintf(stderr, "zyl-jt demo: %s (zyl-jt demo --help shows the usage)\n",
                     error.empty() ? "no operands expected (use -o DIR)" : error.c_str());
        return kExitUsage;
    }
    if (parsed.help)
    {
        std::fputs(kDemoUsage, stdout);
        return kExitOk;
    }
    const fs::path folder = parsed.Get("--output", kDefaultFolder);
    std::error_code ec;
    // The outcome of this call is not judged by its error code but by the is_directory test after
    // it: a folder that already exists passes, a plain file of that name does not.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return Failed("cannot create the folder \"" + folder.string() + "\"");

    ZYL::MemoryModel model;
    ZYL::ParasolidBridgeRenderStyleCache colors;
    ZYL::SampleModel::Build(model);
    ZYL::SampleModel::FillColorCache(colors);
    const ZYL::UTF8String root(ZYL::SampleModel::kMachine);
    ExportSettings settings;
    // This name serves three times: as the label of the root node, and as the stem of both the .jt
    // and the .glb file.
    settings.rootName = ZYL::SampleModel::kMachine;
    settings.outputPath = (folder / (settings.rootName + ".jt")).string();
    Progress progress;
    ExportReport out;
    if (!ExportModel(model, colors, root, settings, progress, out, error))
        return Failed(error);
    // Counted from the same root the export starts at, and only through visible instances.
    const size_t placedOut = PlacedPolygons(model, root);
    std::printf("zyl-jt demo: the sample model \"%s\"\n", settings.rootName.c_str());
    ReportOut(out, placedOut, settings.outputPath);

    MeshScene scene;
    ImportReport back;
    if (!ImportJtFile(settings.outputPath, ZYL::eLODFirst, progress, scene, back, error))
        return Failed(error);
    const size_t placedBack = PlacedTriangleCount(scene, scene.root);
    ReportBack(back, scene, placedBack);

    const std::string glb = (folder / (settings.rootName + ".glb")).string();
    // glTF distances are in metres, so the scene has to be converted from the units of the JT file
    // before it is written, or a viewer would show it at the wrong size.
    ScaleToMetres(scene, back.rootUnits);
    if (!WriteSceneFile(scene, glb, error))
        return Failed(error);
    std::printf("wrote %s (what came back, for any glTF viewer)\n", glb.c_str());
    // Polygons are compared with triangles one for one, which works only while the sample's meshes
    // are made of triangles. The test comes after the .glb is written, so a mismatch leaves both
    // files to look at.
    if (placedBack != placedOut)
    {
        std::printf("MISMATCH: %zu polygons went out, %zu triangles came back\n", placedOut,
                    placedBack);
        return kExitFailed;
    }
    std::printf("every placed polygon came back\n");
    return kExitOk;
}

} // namespace zyljt
