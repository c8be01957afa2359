// zyl-jt export: a 3D scene or mesh file to JT, through the library's export run.
#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/CadExport.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/ExportRun.h"
#include "tools/zyl-jt/HostModel.h"
#include "tools/zyl-jt/IsolatedRead.h"
#include "tools/zyl-jt/StepScene.h"
#include "tools/zyl-jt/Units.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

const char kExportUsage[] =
    "usage: zyl-jt export INPUT -o OUT.jt [--jt-version 8.1] [--units UNIT]\n"
    "\n"
    "Reads a 3D scene or mesh file (OBJ, STL, PLY, glTF/GLB, FBX, COLLADA, 3DS and every other\n"
    "format Assimp reads) and writes it as one JT file. Faces are triangulated; the node tree\n"
    "becomes assemblies, parts and instances with their transforms, meshes keep their normals,\n"
    "materials become render styles and per-vertex colours one colour per triangle. Prints the\n"
    "path of the file written.\n"
    "\n"
    "  -o, --output OUT.jt   the JT file to write; its folder must exist\n"
    "  --jt-version V        the JT version to write: 8.1 (the default; 9.5, 10.0 and 10.5\n"
    "                        are refused until they are written)\n"
    "  --units UNIT          the length unit of INPUT's coordinates: um, mm, cm, dm, m, km,\n"
    "                        mil, in, ft, yd or mi (default: m for glTF and GLB, mm otherwise;\n"
    "                        CAD files state their own)\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, 2 a usage error.\n";

int Usage(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt export: %s (zyl-jt export --help shows the usage)\n",
                 message.c_str());
    return kExitUsage;
}

int Failed(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt export: %s\n", message.c_str());
    return kExitFailed;
}

std::string LowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

ZYL::UnitTypeEnum DefaultUnit(const std::string& input)
{
    const std::string ext = LowerExtension(input);
    return ext == ".gltf" || ext == ".glb" ? ZYL::eUnitMeter : ZYL::eUnitMillimeter;
}

} // namespace

int RunExport(const std::vector<std::string>& args)
{
    Args parsed;
    std::string error;
    if (!ParseArgs(args,
                   {{"--output", "-o"},
                    {"--jt-version", ""},
                    {"--units", ""},
                    {"--lods", ""},
                    {"--chordal", ""},
                    {"--angle", ""}},
                   parsed, error))
        return Usage(error);
    if (parsed.help)
    {
        std::fputs(kExportUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kCadExportOptions, stdout);
        return kExitOk;
    }
    if (parsed.operands.size() != 1)
        return Usage(parsed.operands.empty() ? "no input file given" : "one input file at a time");
    const std::string input = parsed.operands.front();
    const std::string output = parsed.Get("--output");
    if (output.empty())
        return Usage("no output file given (-o OUT.jt)");
    if (LowerExtension(output) != ".jt" || fs::path(output).stem().empty())
        return Usage("the output must be a .jt file: \"" + output + "\"");
    ExportSettings settings;
    settings.outputPath = output;
    settings.rootName = fs::path(output).stem().string();
    if (parsed.Has("--jt-version") &&
        !ParseJtVersion(parsed.Get("--jt-version"), settings.versionOption))
        return Usage("unknown JT version \"" + parsed.Get("--jt-version") +
                     "\" (8.1, 9.5, 10.0 or 10.5)");
    ZYL::UnitTypeEnum unit = DefaultUnit(input);
    if (parsed.Has("--units") && !ParseUnit(parsed.Get("--units"), unit))
        return Usage("unknown unit \"" + parsed.Get("--units") + "\"");

    const bool cad = IsCadFile(input);
    CadReadOptions cadOptions;
    if (cad && parsed.Has("--units"))
        return Usage("a CAD file states its own unit; --units is for mesh files");
    if (!cad && HasCadOptions(parsed))
        return Usage("--lods, --chordal and --angle are for CAD files (STEP, IGES, BREP)");
    if (cad && !ParseCadOptions(parsed, cadOptions, error))
        return Usage(error);

    std::error_code ec;
    if (fs::is_directory(input, ec) || !std::ifstream(input, std::ios::binary))
        return Failed("cannot read \"" + input + "\"");
    if (cad)
        return RunCadExport(input, cadOptions, settings);
    if (!IsReadableSceneFile(input))
        return Failed("unknown input format \"" + LowerExtension(input) + "\" of \"" + input +
                      "\"");
    Progress progress;
    progress.Start("reading " + input, 0);
    MeshScene scene;
    bool read = ReadSceneFileIsolated(input, scene, error);
    progress.Finish();
    if (!read)
        return Failed("cannot read \"" + input + "\": " + error);
    HostModel model;
    BuildHostModel(scene, unit, model);
    if (model.rootId.IsEmpty())
        return Failed("\"" + input + "\" holds no triangles");
    ExportReport report;
    if (!ExportModel(model.model, model.colors, model.rootId, settings, progress, report, error))
        return Failed(error);
    std::printf("%s\n", output.c_str());
    return kExitOk;
}

} // namespace zyljt
