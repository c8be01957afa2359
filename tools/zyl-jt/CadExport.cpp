#include "tools/zyl-jt/CadExport.h"

#include "tools/zyl-jt/CadHostModel.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/Reports.h"
#include "tools/zyl-jt/StepScene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zyljt
{

const char kCadExportOptions[] =
    "For STEP (.step, .stp), IGES (.iges, .igs) and Open CASCADE shape files (.brep) the\n"
    "assembly tree, names, colours and layers are read, every part is tessellated once per\n"
    "level of detail and its exact geometry goes out as B-rep:\n"
    "  --lods N              levels of detail per part, 1 to 8 (default 3); each has four\n"
    "                        times the chordal and twice the angular tolerance of the one\n"
    "                        before\n"
    "  --chordal TOL         the finest level's chordal tolerance in millimetres, the unit\n"
    "                        every CAD file is read in (default: a thousandth of the\n"
    "                        model's diagonal)\n"
    "  --angle DEG           the finest level's angular tolerance in degrees (default 20)\n";

namespace
{

int Failed(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt export: %s\n", message.c_str());
    return kExitFailed;
}

bool ParseNumber(const std::string& text, double low, double high, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

} // namespace

bool HasCadOptions(const Args& parsed)
{
    return parsed.Has("--lods") || parsed.Has("--chordal") || parsed.Has("--angle");
}

bool ParseCadOptions(const Args& parsed, CadReadOptions& options, std::string& error)
{
    double value = 0;
    if (parsed.Has("--lods"))
    {
        if (!ParseNumber(parsed.Get("--lods"), 1, 8, value) || value != std::floor(value))
        {
            error = "--lods takes a whole number from 1 to 8, not \"" + parsed.Get("--lods") + "\"";
            return false;
        }
        options.lods = static_cast<int>(value);
    }
    if (parsed.Has("--chordal"))
    {
        if (!ParseNumber(parsed.Get("--chordal"), 1e-9, 1e12, value))
        {
            error = "--chordal takes a positive length, not \"" + parsed.Get("--chordal") + "\"";
            return false;
        }
        options.chordal = value;
    }
    if (parsed.Has("--angle"))
    {
        if (!ParseNumber(parsed.Get("--angle"), 0.01, 90, value))
        {
            error =
                "--angle takes degrees above 0 and up to 90, not \"" + parsed.Get("--angle") + "\"";
            return false;
        }
        options.angleDeg = value;
    }
    return true;
}

int RunCadExport(const std::string& input, const CadReadOptions& options, const ChildLimits& limits,
                 ExportSettings settings)
{
    Progress progress;
    CadScene scene;
    std::string error;
    if (!ReadCadFileIsolated(input, options, limits, progress, scene, error))
        return Failed("cannot read \"" + input + "\": " + error);
    for (const std::string& warning : scene.warnings)
        std::fprintf(stderr, "zyl-jt export: warning: \"%s\": %s\n", input.c_str(),
                     warning.c_str());
    CadHostModel model;
    BuildCadHostModel(scene, model);
    if (!model.unitKnown)
        std::fprintf(stderr,
                     "zyl-jt export: warning: \"%s\": the file's length unit (%g mm) is none of "
                     "JT's; it is written as millimetres\n",
                     input.c_str(), scene.millimetresPerUnit);
    if (model.host.rootId.IsEmpty() || PlacedCadTriangles(scene, scene.root) == 0)
        return Failed("\"" + input + "\" holds no shape that could be tessellated");
    settings.coarserLods = &model.coarserLods;
    ExportReport report;
    if (!ExportModel(model.host.model, model.host.colors, model.host.rootId, settings, progress,
                     report, error))
        return Failed(error);
    PrintWarnings("export", SummarisedToolkitWarnings());
    std::printf("%s\n", settings.outputPath.c_str());
    return kExitOk;
}

} // namespace zyljt
