// zyl-jt export: a 3D scene or mesh file to JT, through the library's export run.
#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/CadExport.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/ExportRun.h"
#include "tools/zyl-jt/HostModel.h"
#include "tools/zyl-jt/Inputs.h"
#include "tools/zyl-jt/IsolatedRead.h"
#include "tools/zyl-jt/Reports.h"
#include "tools/zyl-jt/StepScene.h"
#include "tools/zyl-jt/Units.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

// RunExport turns the command line into settings, then takes one of two routes: a CAD file goes to
// RunCadExport, while a mesh file is read under the child limits, stripped of unusable triangles,
// turned into a HostModel and passed to ExportModel. Option checks come first and end in Usage
// with exit code 2; checks of the files themselves follow and end in Failed with exit code 1. A
// mistyped option is therefore reported before a long read starts. On the mesh route the output
// path is printed last, once the file is in place.
const char kExportUsage[] =
    "usage: zyl-jt export INPUT -o OUT.jt [--jt-version 8.1|9.5|10.0|10.5] [--units UNIT]\n"
    "                     [--config FILE] [--structure monolithic|per-part|shattered]\n"
    "                     [--compression LEVEL]\n"
    "                     [limits]\n"
    "\n"
    "Reads a 3D scene or mesh file (OBJ, STL, PLY, glTF/GLB, FBX, COLLADA, 3DS and every other\n"
    "format Assimp reads) and writes it as one JT file. Faces are triangulated; the node tree\n"
    "becomes assemblies, parts and instances with their transforms, meshes keep their normals,\n"
    "materials become JT materials on the meshes' shapes (their colour and transparency) and\n"
    "per-vertex colours one colour per triangle. Triangles without area or with coordinates that\n"
    "are not finite are dropped, and counted on standard error. Prints the path of the file\n"
    "written; the file is replaced only once it is complete.\n"
    "\n"
    "  -o, --output OUT.jt   the JT file to write; its folder must exist\n"
    "  --jt-version V        the JT version to write: 8.1 (the default), 9.5, 10.0 or 10.5\n"
    "  --units UNIT          the length unit of INPUT's coordinates: um, mm, cm, dm, m, km,\n"
    "                        mil, in, ft, yd or mi, in any case (default: m for glTF and GLB,\n"
    "                        mm otherwise; CAD files are read in millimetres)\n"
    "  --max-input SIZE      refuse inputs larger than SIZE (default 2G; K, M, G, T)\n"
    "  --max-memory SIZE     the memory the reading process may take (default: half of the\n"
    "                        physical memory)\n"
    "  --timeout SECONDS     the time the reading process may take (default 600; 0: no limit)\n"
    "  --config FILE         a toolkit configuration file (key = value lines) for the output\n"
    "                        stream: every key the toolkit reads applies, and a key it sets\n"
    "                        wins over the tool's own choice of that option\n"
    "  --structure S         monolithic (one file, the default), per-part (OUT.jt and one file\n"
    "                        per part in a folder beside it, named after it) or shattered (one\n"
    "                        file per part and per assembly); the structureOption key\n"
    "  --compression LEVEL   0 (lossless, the default) up to 1: quantised vertex data, the\n"
    "                        coarser the higher (0.2 keeps 21 bits per coordinate); the\n"
    "                        compressionLevel key. Both win over the same keys of --config\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, 2 a usage error.\n";

// For mistakes in the command line itself: the text points to the help, and the caller returns the
// usage code directly.
int Usage(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt export: %s (zyl-jt export --help shows the usage)\n",
                 message.c_str());
    return kExitUsage;
}

// For work that could not be done although the command line was acceptable, hence no pointer to
// the help.
int Failed(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt export: %s\n", message.c_str());
    return kExitFailed;
}

// The result keeps its dot: "Part.STL" gives ".stl", and a name without an extension gives an
// empty string. Callers compare against lower-case literals that include the dot.
std::string LowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // std::tolower is undefined for negative values other than EOF, and a plain char of a
    // non-ASCII path can be negative, hence the cast to unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// glTF defines its lengths as metres; any other extension falls back to millimetres. This is only
// a starting value, which --units replaces for mesh files.
ZYL::UnitTypeEnum DefaultUnit(const std::string& input)
{
    const std::string ext = LowerExtension(input);
    return ext == ".gltf" || ext == ".glb" ? ZYL::eUnitMeter : ZYL::eUnitMillimeter;
}

// --config, --structure and --compression into settings. False with the reason on a usage
// error.
bool ParseLayoutOptions(const Args& parsed, ExportSettings& settings, std::string& error)
{
    if (parsed.Has("--config"))
    {
        settings.configPath = parsed.Get("--config");
        // An empty configPath means "no configuration" to the export run, so an empty value has to
        // be refused here or the option would be silently ignored.
        if (settings.configPath.empty())
        {
            error = "--config needs a file";
            return false;
        }
    }
    if (parsed.Has("--structure"))
    {
        // The words of the command line are mapped to the values written after the structureOption
        // key, such as "per-part" to "perPart". An explicit "monolithic" is stored too, because it
        // must override a different value in the --config file; without the option the field stays
        // empty and that file's key stands.
        const std::string s = parsed.Get("--structure");
        if (s == "monolithic")
            settings.structureOption = "monolithic";
        else if (s == "per-part")
            settings.structureOption = "perPart";
        else if (s == "shattered")
            settings.structureOption = "fullShatter";
        else
        {
            error = "unknown structure \"" + s + "\" (monolithic, per-part or shattered)";
            return false;
        }
    }
    if (parsed.Has("--compression"))
    {
        const std::string text = parsed.Get("--compression");
        char* end = nullptr;
        const double level = std::strtod(text.c_str(), &end);
        // Three traps are covered. Empty text would otherwise parse as 0 with end on the
        // terminator; "0.2x" leaves end on the "x"; and "nan" parses as a number but fails both
        // comparisons, which the negated range test catches where "level < 0 || level > 1" would
        // not.
        if (text.empty() || *end != '\0' || !(level >= 0.0 && level <= 1.0))
        {
            error = "the compression level must be a number from 0 to 1: \"" + text + "\"";
            return false;
        }
        // The text is kept rather than the number, since it is appended to the configuration as
        // typed.
        settings.compressionLevel = text;
    }
    return true;
}

} // namespace

int RunExport(const std::vector<std::string>& args)
{
    Args parsed;
    std::string error;
    // The CAD-only options are accepted here whatever the input is; whether they fit it is checked
    // further down, once the kind of file is known.
    if (!ParseArgs(args,
                   {{"--output", "-o"},
                    {"--jt-version", ""},
                    {"--units", ""},
                    {"--max-input", ""},
                    {"--max-memory", ""},
                    {"--timeout", ""},
                    {"--config", ""},
                    {"--structure", ""},
                    {"--compression", ""},
                    {"--lods", ""},
                    {"--chordal", ""},
                    {"--angle", ""}},
                   parsed, error))
        return Usage(error);
    // Answered before the operand checks, so that --help works without an input file.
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
    // A bare ".jt" is refused as well: std::filesystem takes a name with just a leading dot as
    // having no extension.
    if (LowerExtension(output) != ".jt" || fs::path(output).stem().empty())
        return Usage("the output must be a .jt file: \"" + output + "\"");
    ExportSettings settings;
    settings.outputPath = output;
    // Only the last extension goes: "out/gear.v2.jt" gives "gear.v2". The export names the root
    // node after it, and also the file it first writes in its scratch folder.
    settings.rootName = fs::path(output).stem().string();
    if (parsed.Has("--jt-version") &&
        !ParseJtVersion(parsed.Get("--jt-version"), settings.versionOption))
        return Usage("unknown JT version \"" + parsed.Get("--jt-version") +
                     "\" (8.1, 9.5, 10.0 or 10.5)");
    if (!ParseLayoutOptions(parsed, settings, error))
        return Usage(error);
    ZYL::UnitTypeEnum unit = DefaultUnit(input);
    if (parsed.Has("--units") && !ParseUnit(parsed.Get("--units"), unit))
        return Usage("unknown unit \"" + parsed.Get("--units") + "\"");
    uint64_t maxInput = kDefaultMaxInput;
    if (parsed.Has("--max-input") && !ParseSize(parsed.Get("--max-input"), maxInput))
        return Usage("--max-input needs a size such as 500M or 4G, not \"" +
                     parsed.Get("--max-input") + "\"");
    // Starts from the defaults, and each option given overwrites just its own field. The limits
    // apply on both routes.
    ChildLimits limits = DefaultChildLimits();
    if (parsed.Has("--max-memory") && !ParseSize(parsed.Get("--max-memory"), limits.memoryBytes))
        return Usage("--max-memory needs a size such as 500M or 4G, not \"" +
                     parsed.Get("--max-memory") + "\"");
    if (parsed.Has("--timeout") && !ParseSeconds(parsed.Get("--timeout"), limits.seconds))
        return Usage("--timeout needs whole seconds, not \"" + parsed.Get("--timeout") + "\"");
    // What the toolkit cannot write is said before anything is read.
    if (!CanWriteVersion(settings.versionOption))
        return Usage("the toolkit cannot write JT " + parsed.Get("--jt-version", "8.1"));

    // Decides the route. Options belonging to the other route are refused rather than ignored, so
    // that nobody believes a unit or tessellation setting took effect.
    const bool cad = IsCadFile(input);
    CadReadOptions cadOptions;
    if (cad && parsed.Has("--units"))
        return Usage("a CAD file states its own unit; --units is for mesh files");
    if (!cad && HasCadOptions(parsed))
        return Usage("--lods, --chordal and --angle are for CAD files (STEP, IGES, BREP)");
    if (cad && !ParseCadOptions(parsed, cadOptions, error))
        return Usage(error);
    if (!CheckInput(input, maxInput, error))
        return Failed(error);
    std::error_code ec;
    // Directories are tested separately because opening one as a stream can succeed on some
    // platforms. Checking now spares the user a long read that would end in a configuration error.
    if (!settings.configPath.empty() && (fs::is_directory(settings.configPath, ec) ||
                                         !std::ifstream(settings.configPath, std::ios::binary)))
        return Failed("cannot read the configuration file \"" + settings.configPath + "\"");
    if (cad)
        return RunCadExport(input, cadOptions, limits, settings);
    if (!IsReadableSceneFile(input))
        return Failed(CannotRead(input, "unknown input format \"" + LowerExtension(input) + "\""));
    Progress progress;
    progress.Start("reading " + input, 0);
    MeshScene scene;
    bool read = ReadSceneFileIsolated(input, limits, scene, error);
    // Finished before the result is looked at, so that the progress display is closed on failure
    // too, ahead of the error message.
    progress.Finish();
    if (!read)
        return Failed(CannotRead(input, error));
    // This and the two counts below must come before BuildHostModel, which is given the scene by
    // move. The total passed to DroppedText is what was read: 90 kept and 10 dropped make 100.
    DropUnusableTriangles(scene);
    const uint64_t kept = TriangleCount(scene);
    const std::string dropped = DroppedText(scene.dropped, kept + scene.dropped.Total());
    HostModel model;
    BuildHostModel(std::move(scene), unit, model);
    // An empty root means there is nothing to export. The dropped counts go into the message,
    // since they may explain why a file that was read without error yields nothing.
    if (model.rootId.IsEmpty())
        return Failed("\"" + input + "\" holds no usable triangle" +
                      (dropped.empty() ? std::string() : " (" + dropped + ")"));
    // The model holds a plain pointer to progress, so progress must outlive it; being declared
    // earlier in this function, it does.
    model.meshProgress = &progress;
    ExportReport report;
    if (!ExportModel(model.model, model.colors, model.rootId, settings, progress, report, error))
        return Failed(error);
    // The dropped triangles are reported as a warning only after a successful export, and do not
    // change the exit code.
    if (!dropped.empty())
        PrintWarnings("export", {dropped});
    PrintWarnings("export", SummarisedToolkitWarnings());
    std::printf("%s\n", output.c_str());
    return kExitOk;
}

} // namespace zyljt
