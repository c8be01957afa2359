// zyl-jt sample: writes the sample scenes as JT files, so that other JT software can be
// pointed at them.
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/OutputFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace zyljt
{

namespace
{

const char kSampleUsage[] =
    "usage: zyl-jt sample DIR\n"
    "\n"
    "Writes the sample scenes (an assembly placing a textured, coloured part twice, a single\n"
    "part, a part with polylines and points, properties of every kind) as JT 8.1 files into\n"
    "DIR, which is created when it does not exist, and prints the path of each file written.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when one could not be, 2 on a usage error.\n";

// The scenes written: the file layer's own round-trip scenes.
std::vector<jt::samples::NamedScene> sampleScenes()
{
    return jt::samples::AllSampleScenes();
}

} // namespace

// Words are taken in order and the first that settles the matter ends the run: --help after a
// second folder is not reached. An empty word leaves dir empty and so ends as "no folder given".
int RunSample(const std::vector<std::string>& args)
{
    std::string dir;
    for (const auto& a : args)
    {
        if (a == "--help" || a == "-h")
        {
            std::fputs(kSampleUsage, stdout);
            return kExitOk;
        }
        if (!a.empty() && a[0] == '-')
        {
            std::fprintf(stderr, "zyl-jt sample: unknown option \"%s\"\n\n%s", a.c_str(),
                         kSampleUsage);
            return kExitUsage;
        }
        if (!dir.empty())
        {
            std::fprintf(stderr, "zyl-jt sample: one folder at a time\n\n%s", kSampleUsage);
            return kExitUsage;
        }
        dir = a;
    }
    if (dir.empty())
    {
        std::fprintf(stderr, "zyl-jt sample: no folder given\n\n%s", kSampleUsage);
        return kExitUsage;
    }
    std::error_code ec;
    // The result is not tested, because create_directories also returns false for a folder that
    // already exists. The is_directory check that follows covers both cases.
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
    {
        std::fprintf(stderr, "zyl-jt sample: cannot create the folder \"%s\"\n", dir.c_str());
        return kExitFailed;
    }
    // Stops at the first scene that fails. Earlier scenes have been committed by then, as each has
    // its own OutputFiles, and their paths are already printed.
    for (const jt::samples::NamedScene& s : sampleScenes())
    {
        const std::string file = jt::DefaultFileName(s.name);
        // Bytes and messages are new for each scene, so one scene's messages cannot be reported
        // under another's file name.
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        // On failure the writer's last message is given as the reason, with a fixed text in case
        // it left none.
        if (!jt::WriteJt(s.scene, jt::WriteOptions{}, bytes, messages))
        {
            std::fprintf(stderr, "zyl-jt sample: %s not written: %s\n", file.c_str(),
                         messages.empty() ? "the writer failed" : messages.back().c_str());
            return kExitFailed;
        }
        std::filesystem::path path = std::filesystem::path(dir) / file;
        OutputFiles out;
        std::string error;
        // Commit runs only if Add succeeded, so error holds the reason of whichever step failed.
        if (!out.Add(path.string(), bytes, error) || !out.Commit(error))
        {
            std::fprintf(stderr, "zyl-jt sample: %s\n", error.c_str());
            return kExitFailed;
        }
        // Messages from a successful write are passed on as notes to standard error, keeping
        // standard output to one path per file.
        for (const auto& m : messages)
            std::fprintf(stderr, "zyl-jt sample: %s: %s\n", file.c_str(), m.c_str());
        std::printf("%s\n", path.string().c_str());
    }
    return kExitOk;
}

} // namespace zyljt
