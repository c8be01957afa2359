// zyl-jt: the command-line tool of the JT translation library.
#include "tools/zyl-jt/Commands.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace
{

// Printed both for a missing command and for a help request; a command added to Run needs its
// entry here too.
const char kUsage[] =
    "usage: zyl-jt <command> [options]\n"
    "\n"
    "commands:\n"
    "  export INPUT -o OUT.jt  a 3D scene or mesh file (OBJ, STL, PLY, glTF, ...)\n"
    "                          as a JT file\n"
    "  import IN.jt -o OUT     a JT file as OBJ, STL, PLY, glTF or GLB\n"
    "  demo [-o DIR]           export the built-in sample model, import it back\n"
    "                          and report what went out and what came back\n"
    "  info [--json] FILE.jt   print what a JT file holds\n"
    "  sample DIR              write the sample scenes as JT files into DIR\n"
    "  batch IN_DIR OUT_DIR --to FORMAT\n"
    "                          convert every file of a folder tree, with a manifest\n"
    "  render FILE -o PIC.png  an off-screen picture of the model in FILE\n"
    "\n"
    "zyl-jt <command> --help shows a command's own help; zyl-jt --version its version.\n";

// Matches the name exactly, case included, and passes on the command's result, which main returns
// as the process exit code.
int Run(const std::string& command, const std::vector<std::string>& args)
{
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
    std::fprintf(stderr, "zyl-jt: unknown command \"%s\" (zyl-jt --help lists the commands)\n",
                 command.c_str());
    return zyljt::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // The program name in argv[0] is skipped, so "zyl-jt info a.jt" gives {"info", "a.jt"}.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
    {
        // A missing command is a usage error, so the text goes to stderr; requested help goes to
        // stdout and succeeds.
        std::fputs(kUsage, stderr);
        return zyljt::kExitUsage;
    }
    // This must be a copy: the erase below shifts the remaining arguments down, and a reference to
    // the front would no longer name the command.
    const std::string command = args.front();
    args.erase(args.begin());
    // Only the first argument is tested here, so "info --help" passes {"--help"} on to RunInfo.
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::fputs(kUsage, stdout);
        return zyljt::kExitOk;
    }
    if (command == "--version" || command == "-V" || command == "version")
    {
        std::printf("zyl-jt %s\n", ZYL_JT_VERSION);
        return zyljt::kExitOk;
    }
    // A write beyond the file size limit fails with its reason instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Nothing escapes as an abort: whatever the commands did not catch is one line and a failure.
    try
    {
        return Run(command, args);
    }
    catch (const std::bad_alloc&)
    {
        // std::bad_alloc derives from std::exception, so its handler has to come before the
        // general one to be reached.
        std::fprintf(stderr, "zyl-jt %s: out of memory\n", command.c_str());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zyl-jt %s: %s\n", command.c_str(), e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "zyl-jt %s: an unexpected error\n", command.c_str());
    }
    // Reached only after one of the handlers has printed its line, since the try block itself
    // returns.
    return zyljt::kExitFailed;
}
