// zyl-jt batch: a whole folder of files converted, one child process per file, with a manifest
// that lets a stopped run go on where it stopped.
#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/Batch.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/Inputs.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zyljt
{

namespace
{

const char kBatchUsage[] =
    "usage: zyl-jt batch IN_DIR OUT_DIR --to jt|glb|gltf|obj|stl|ply|step [options]\n"
    "\n"
    "Converts every file under IN_DIR that the tool reads (recursively) into OUT_DIR, which\n"
    "mirrors IN_DIR's tree: scene, mesh and CAD files (STEP, IGES, BREP) to JT, JT files to\n"
    "the other formats, the others to them by way of JT. Each file is converted in a child\n"
    "process of its\n"
    "own, under a memory and a time limit; its output appears only when it is whole.\n"
    "OUT_DIR/manifest.jsonl gets one JSON line per file as it finishes (input, output, status,\n"
    "error, seconds, peak_memory, triangles, parts); a rerun skips the files done before and,\n"
    "unless --retry-failed is given, the files that failed.\n"
    "\n"
    "  --to FORMAT         the format to write\n"
    "  --jobs N            files converted at a time (default: one per core)\n"
    "  --retry-failed      convert again the files the manifest says failed\n"
    "  --shard K/N         take only the K-th of N disjoint parts of the file list (by a hash\n"
    "                      of each relative path), so that N machines can share one batch;\n"
    "                      the manifest is then OUT_DIR/manifest.shard-K-of-N.jsonl\n"
    "  --timeout SECONDS   the time limit per file (default 600)\n"
    "  --max-memory SIZE   the memory limit per file, in bytes or with K, M, G, T (default: a\n"
    "                      quarter of physical memory)\n"
    "  --thumbnails        also a 256x256 picture of each model beside its output\n"
    "                      (OUTPUT.png, as zyl-jt render draws it)\n"
    "  --list              convert nothing; print one JSON line per file of the batch:\n"
    "                      input, output and whether it is still to be converted\n"
    "\n"
    "Other schedulers (tools/zyl-jt-dask, a job array) run the files themselves, each with\n"
    "  zyl-jt batch --one INPUT --output-as OUTPUT --to FORMAT IN_DIR OUT_DIR\n"
    "which converts one file (paths relative to the folders) and prints its manifest line.\n"
    "\n"
    "Exit status: 0 every file converted, 1 some failed (the manifest says which) or the\n"
    "manifest could not be written, 2 a usage error.\n";

int Usage(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt batch: %s (zyl-jt batch --help shows the usage)\n",
                 message.c_str());
    return kExitUsage;
}

bool ParseCount(const std::string& text, unsigned& out)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = static_cast<unsigned>(std::stoul(text));
    return true;
}

bool ParseSeconds(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out > 0 &&
           out <= 1e7;
}

// The running tool itself, so that every child is this same program.
std::string ToolPath()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = '\0';
    return path;
}

} // namespace

int RunBatch(const std::vector<std::string>& given)
{
    // The switches take no value; the Args parser knows only options with values.
    std::vector<std::string> args;
    bool retryFailed = false;
    bool list = false;
    bool thumbnails = false;
    for (const std::string& word : given)
    {
        if (word == "--retry-failed")
            retryFailed = true;
        else if (word == "--list")
            list = true;
        else if (word == "--thumbnails")
            thumbnails = true;
        else
            args.push_back(word);
    }
    Args parsed;
    std::string error;
    if (!ParseArgs(args,
                   {{"--to", ""},
                    {"--jobs", "-j"},
                    {"--shard", ""},
                    {"--timeout", ""},
                    {"--max-memory", ""},
                    {"--one", ""},
                    {"--output-as", ""}},
                   parsed, error))
        return Usage(error);
    if (parsed.help)
    {
        std::fputs(kBatchUsage, stdout);
        return kExitOk;
    }
    if (parsed.operands.size() != 2)
        return Usage("give the input folder and the output folder");
    BatchOptions options;
    options.inDir = parsed.operands[0];
    options.outDir = parsed.operands[1];
    options.retryFailed = retryFailed;
    options.thumbnails = thumbnails;
    options.to = parsed.Get("--to");
    for (char& c : options.to)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (options.to.empty())
        return Usage("no target format given (--to jt, glb, gltf, obj, stl, ply or step)");
    if (!IsBatchTarget(options.to))
        return Usage("unknown target format \"" + parsed.Get("--to") +
                     "\" (jt, glb, gltf, obj, stl, ply or step)");
    if (parsed.Has("--jobs") &&
        (!ParseCount(parsed.Get("--jobs"), options.jobs) || options.jobs == 0))
        return Usage("--jobs needs a positive number, not \"" + parsed.Get("--jobs") + "\"");
    if (parsed.Has("--shard"))
    {
        const std::string shard = parsed.Get("--shard");
        const size_t slash = shard.find('/');
        unsigned k = 0;
        unsigned n = 0;
        if (slash == std::string::npos || !ParseCount(shard.substr(0, slash), k) ||
            !ParseCount(shard.substr(slash + 1), n) || n == 0 || k == 0 || k > n)
            return Usage("--shard needs K/N with 1 <= K <= N, not \"" + shard + "\"");
        options.shardIndex = k - 1;
        options.shardCount = n;
    }
    if (parsed.Has("--timeout") && !ParseSeconds(parsed.Get("--timeout"), options.timeoutSeconds))
        return Usage("--timeout needs a positive number of seconds, not \"" +
                     parsed.Get("--timeout") + "\"");
    if (parsed.Has("--max-memory") &&
        !ParseSize(parsed.Get("--max-memory"), options.maxMemoryBytes))
        return Usage("--max-memory needs a size such as 4G, not \"" + parsed.Get("--max-memory") +
                     "\"");

    std::error_code ec;
    if (!std::filesystem::is_directory(options.inDir, ec))
        return Usage("the input folder \"" + options.inDir + "\" is not a folder");

    if (parsed.Has("--one"))
    {
        // One file, in a child of the batch (or of another scheduler's task).
        BatchItem item{parsed.Get("--one"), parsed.Get("--output-as")};
        const std::filesystem::path input(item.input);
        const std::filesystem::path output(item.output);
        if (item.output.empty())
            return Usage("--one needs --output-as");
        for (const std::filesystem::path* p : {&input, &output})
            for (const auto& part : *p)
                if (p->is_absolute() || part == "..")
                    return Usage("--one and --output-as take paths inside their folders");
        return ConvertBatchItem(options, item);
    }
    if (list)
        return ListBatch(options);
    const std::string tool = ToolPath();
    if (tool.empty())
    {
        std::fprintf(stderr, "zyl-jt batch: cannot find the running program to start children\n");
        return kExitFailed;
    }
    return ConvertBatch(options, tool);
}

} // namespace zyljt
