// zyl-jt: the command-line tool of the JT translation library.
#include "tools/zyl-jt/Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

const char kUsage[] =
    "usage: zyl-jt <command> [options]\n"
    "\n"
    "commands:\n"
    "  export INPUT -o OUT.jt  a 3D scene, mesh or CAD file (OBJ, STL, PLY, glTF,\n"
    "                          STEP, IGES, ...) as a JT file\n"
    "  import IN.jt -o OUT     a JT file as OBJ, STL, PLY, glTF, GLB or STEP\n"
    "  demo [-o DIR]           export the built-in sample model, import it back\n"
    "                          and report what went out and what came back\n"
    "  info [--json] FILE.jt   print what a JT file holds\n"
    "  sample DIR              write the sample scenes as JT files into DIR\n"
    "  batch IN_DIR OUT_DIR --to FORMAT\n"
    "                          convert every file of a folder tree, with a manifest\n"
    "  render FILE -o PIC.png  an off-screen picture of the model in FILE\n"
    "\n"
    "zyl-jt <command> --help shows a command's own help.\n";

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        std::fputs(kUsage, stderr);
        return zyljt::kExitUsage;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::fputs(kUsage, stdout);
        return zyljt::kExitOk;
    }
    if (command == "export")
        return zyljt::RunExport(args);
    if (command == "import")
        return zyljt::RunImport(args);
    if (command == "demo")
        return zyljt::RunDemo(args);
    if (command == "info")
        return zyljt::RunInfo(args);
    if (command == "sample")
        return zyljt::RunSample(args);
    if (command == "batch")
        return zyljt::RunBatch(args);
    if (command == "render")
        return zyljt::RunRender(args);
    std::fprintf(stderr, "zyl-jt: unknown command \"%s\"\n\n%s", command.c_str(), kUsage);
    return zyljt::kExitUsage;
}
