// zyl-jt import: a JT file to a mesh scene file, through the library's import run.
#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/ImportRun.h"
#include "tools/zyl-jt/Inputs.h"
#include "tools/zyl-jt/Reports.h"
#include "tools/zyl-jt/StepWriter.h"

#include <cstdio>

namespace zyljt
{

namespace
{

// Printed whole on standard output for --help. It states the same extensions, level names and
// default size limit that the code below parses, so a change to one needs the other.
const char kImportUsage[] =
    "usage: zyl-jt import IN.jt -o OUT.(obj|stl|ply|gltf|glb|step|stp) [--lod first|last|all]\n"
    "                     [--no-pmi]\n"
    "\n"
    "Reads a JT file, walks its assembly, imports every part's meshes and writes them with\n"
    "their transforms and colours. glTF and GLB keep the node tree (a part placed several times\n"
    "is written once) and are written in metres; OBJ, STL and PLY get every placement as a mesh\n"
    "of its own in the unit of the JT file's root. OBJ writes its materials beside it (.mtl),\n"
    "glTF its buffers (.bin). STEP keeps the assembly tree, names and colours, every part as\n"
    "faceted shells (one planar face per triangle), in millimetres. glTF and GLB also carry the\n"
    "PMI of parts and assemblies: each annotation's polylines and each reference geometry as\n"
    "lines in a node of its own below the part's node (named after the entity, its kind and text\n"
    "in the node's extras), each model view as a camera on a node of its own (named after the\n"
    "view). The other formats leave PMI out. The file is replaced only once it is complete.\n"
    "What a damaged input lost is reported on standard error. Prints the path of the file\n"
    "written.\n"
    "\n"
    "  -o, --output OUT   the file to write; its extension chooses the format\n"
    "  --lod L            the levels of detail: first (the finest, the default), last (the\n"
    "                     coarsest) or all (one child node per level)\n"
    "  --no-pmi           leave the PMI lines and the model views' cameras out of glTF and GLB\n"
    "  --max-input SIZE   refuse inputs larger than SIZE (default 2G; K, M, G, T); the JT\n"
    "                     reader's own memory budget (1 GiB) bounds it too\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, 2 a usage error.\n";

// Reports a bad command line and hands back the exit status, so a caller can write return
// Usage(...). The calls below all come before the input is opened.
int Usage(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt import: %s (zyl-jt import --help shows the usage)\n",
                 message.c_str());
    return kExitUsage;
}

// The counterpart of Usage for a file that could not be read or written. It writes to standard
// error only, so a script that captures standard output gets no path.
int Failed(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt import: %s\n", message.c_str());
    return kExitFailed;
}

// Matches the name exactly, in lower case. An unknown name returns false and leaves lod as it was.
bool ParseLod(const std::string& name, ZYL::LODEnum& lod)
{
    if (name == "first")
        lod = ZYL::eLODFirst;
    else if (name == "last")
        lod = ZYL::eLODLast;
    else if (name == "all")
        lod = ZYL::eLODAll;
    else
        return false;
    return true;
}

} // namespace

// Checks the whole command line first, then reads the JT file, then writes. A mistyped option
// therefore costs no import time and touches no output.
int RunImport(const std::vector<std::string>& args)
{
    // The one option without a value.
    bool pmi = true;
    std::vector<std::string> rest;
    // The flag is taken out before ParseArgs sees the list. It is matched at any position, so it
    // may stand before or after the input file.
    for (const std::string& a : args)
    {
        if (a == "--no-pmi")
            pmi = false;
        else
            rest.push_back(a);
    }
    Args parsed;
    std::string error;
    if (!ParseArgs(rest, {{"--output", "-o"}, {"--lod", ""}, {"--max-input", ""}}, parsed, error))
        return Usage(error);
    // Help is answered before the operands are counted, so --help works without an input file.
    if (parsed.help)
    {
        std::fputs(kImportUsage, stdout);
        return kExitOk;
    }
    if (parsed.operands.size() != 1)
        return Usage(parsed.operands.empty() ? "no input file given" : "one input file at a time");
    const std::string input = parsed.operands.front();
    const std::string output = parsed.Get("--output");
    if (output.empty())
        return Usage("no output file given (-o OUT.obj, .stl, .ply, .gltf, .glb or .step)");
    // STEP has a writer of its own and is recognised first. Its "step" string only has to pass the
    // empty check below; the later branch goes by the bool.
    const bool step = IsStepFile(output);
    const std::string format = step ? std::string("step") : WritableFormatFor(output);
    if (format.empty())
        return Usage("unknown output format of \"" + output +
                     "\" (use .obj, .stl, .ply, .gltf, .glb, .step or .stp)");
    // The default stands unless the option is given, since ParseLod is called only then. The size
    // limit below is handled the same way.
    ZYL::LODEnum lod = ZYL::eLODFirst;
    if (parsed.Has("--lod") && !ParseLod(parsed.Get("--lod"), lod))
        return Usage("unknown level choice \"" + parsed.Get("--lod") + "\" (first, last or all)");

    uint64_t maxInput = kDefaultMaxInput;
    if (parsed.Has("--max-input") && !ParseSize(parsed.Get("--max-input"), maxInput))
        return Usage("--max-input needs a size such as 500M or 4G, not \"" +
                     parsed.Get("--max-input") + "\"");

    Progress progress;
    MeshScene scene;
    ImportReport report;
    if (!ImportJtFile(input, lod, progress, scene, report, error, maxInput))
        return Failed(error);
    // The scene's PMI is dropped after the import and before either writer runs. Lines and cameras
    // go together, since one ScenePmi holds both.
    if (!pmi)
        scene.pmi.clear();
    // A damaged file that still reads: say what was lost.
    PrintWarnings("import", SummarisedToolkitWarnings());
    if (step)
    {
        // The STEP writer is given millimetres per scene unit: a root in inches gives 0.0254 *
        // 1000 = 25.4. A result that is not above zero falls back to 1.0, which takes the
        // coordinates as millimetres already.
        const double metres = MetresPerJtUnit(report.rootUnits);
        if (!WriteStepFile(scene, metres > 0 ? metres * 1000 : 1.0, output, progress, error))
            return Failed("cannot write \"" + output + "\": " + error);
        std::printf("%s\n", output.c_str());
        return kExitOk;
    }
    // glTF defines its lengths in metres, so the scene is rescaled in place before it is written.
    // The other formats skip this and keep the root's unit.
    if (format == "gltf2" || format == "glb2")
        ScaleToMetres(scene, report.rootUnits);
    // Finish comes before the result is looked at, so the progress is ended on failure too.
    progress.Start("writing " + output, 0);
    bool written = WriteSceneFile(scene, output, error);
    progress.Finish();
    if (!written)
        return Failed(error);
    // Reached only after a successful write, so a path on standard output means that the file was
    // written.
    std::printf("%s\n", output.c_str());
    return kExitOk;
}

} // namespace zyljt
