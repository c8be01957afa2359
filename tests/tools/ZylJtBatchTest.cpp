// zyl-jt batch: a folder tree of good and damaged files converted with its manifest, resumed
// after a kill, split into shards, and held to its limits.
#include "tests/support/TempFolder.h"
#include "tests/tools/MeshFiles.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using tooltest::ObjObject;

// A field of a manifest line, as text (a string's value without quotes, escapes kept).
std::string Field(const std::string& line, const std::string& key)
{
    const std::string head = "\"" + key + "\":";
    const size_t at = line.find(head);
    if (at == std::string::npos)
        return "";
    size_t i = at + head.size();
    if (i < line.size() && line[i] == '"')
    {
        std::string value;
        for (++i; i < line.size() && line[i] != '"'; ++i)
        {
            if (line[i] == '\\' && i + 1 < line.size())
                value += line[i++];
            value += line[i];
        }
        return value;
    }
    const size_t end = line.find_first_of(",}", i);
    return line.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

// The number just before word in text ("3 converted" -> 3), or -1.
long CountBefore(const std::string& text, const std::string& word)
{
    const size_t at = text.find(" " + word);
    if (at == std::string::npos || at == 0)
        return -1;
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    return start == at ? -1 : std::stol(text.substr(start, at - start));
}

// The manifest's lines by input.
std::map<std::string, std::string> Manifest(const fs::path& path)
{
    std::map<std::string, std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!Field(line, "input").empty())
            lines[Field(line, "input")] = line;
    return lines;
}

// A closed cube of 12 triangles, offset so that files differ.
ObjObject Cube(double offset)
{
    ObjObject cube{"cube", "grey", {0.5, 0.5, 0.5}, {}, {}};
    for (int i = 0; i < 8; ++i)
        cube.vertices.push_back({offset + (i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    cube.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return cube;
}

class BatchTest : public ::testing::Test
{
protected:
    // good/ files that convert (cubes, nested, one JT) and files that do not.
    void MakeInputs(int cubes)
    {
        fs::create_directories(in_ / "nested" / "deeper");
        for (int i = 0; i < cubes; ++i)
        {
            const fs::path dir = i % 3 == 0   ? in_
                                 : i % 3 == 1 ? in_ / "nested"
                                              : in_ / "nested" / "deeper";
            tooltest::WriteObj((dir / ("cube" + std::to_string(i) + ".obj")).string(), {Cube(i)});
        }
        std::ofstream(in_ / "damaged.stl", std::ios::binary)
            << "solid x\nfacet normal 0 0 1\nouter";
        std::ofstream(in_ / "nested" / "noise.ply", std::ios::binary)
            << "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
               "end_header\nab";
        std::ofstream(in_ / "notes.txt") << "not a model";
    }

    TempFolder folder_; // first: the paths below are made from it
    fs::path in_ = folder_.path() / "in";
    fs::path out_ = folder_.path() / "out";
};

TEST_F(BatchTest, ConvertsTheTreeWithAManifestLinePerFile)
{
    MakeInputs(5);
    tooltest::ToolRun run =
        tooltest::run({"batch", in_.string(), out_.string(), "--to", "jt", "--jobs", "3"});
    EXPECT_EQ(run.status, 1) << "two files are damaged\n" << run.err;
    EXPECT_NE(run.err.find("5 converted, 2 failed"), std::string::npos) << run.err;

    const std::map<std::string, std::string> manifest = Manifest(out_ / "manifest.jsonl");
    ASSERT_EQ(manifest.size(), 7u) << "one line per input; notes.txt is no model";
    for (const auto& [input, line] : manifest)
    {
        const bool damaged = input == "damaged.stl" || input == "nested/noise.ply";
        EXPECT_EQ(Field(line, "status"), damaged ? "failed" : "done") << line;
        const fs::path output = out_ / Field(line, "output");
        EXPECT_EQ(fs::exists(output), !damaged) << line;
        if (damaged)
        {
            EXPECT_NE(Field(line, "error"), "null") << line;
            EXPECT_FALSE(Field(line, "error").empty()) << line;
            continue;
        }
        EXPECT_EQ(Field(line, "triangles"), "12") << line;
        EXPECT_EQ(Field(line, "parts"), "1") << line;
        EXPECT_EQ(output.extension(), ".jt");
        EXPECT_EQ(fs::path(Field(line, "output")).parent_path(), fs::path(input).parent_path())
            << "outputs mirror the input tree";
        EXPECT_GT(std::stoull(Field(line, "peak_memory")), 0u) << line;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out_))
        EXPECT_EQ(entry.path().filename().string().rfind(".zyl-batch-", 0), std::string::npos)
            << "a private folder was left behind: " << entry.path();

    // A rerun converts nothing; asked to, it tries the failed files again.
    run = tooltest::run({"batch", in_.string(), out_.string(), "--to", "jt"});
    EXPECT_NE(run.err.find("0 converted, 0 failed, 7 skipped"), std::string::npos) << run.err;
    run = tooltest::run({"batch", in_.string(), out_.string(), "--to", "jt", "--retry-failed"});
    EXPECT_NE(run.err.find("0 converted, 2 failed, 5 skipped"), std::string::npos) << run.err;
    EXPECT_EQ(Manifest(out_ / "manifest.jsonl").size(), 7u);
}

TEST_F(BatchTest, KilledHalfwayTheRerunConvertsOnlyWhatIsLeft)
{
    MakeInputs(24);
    const std::string tool = tooltest::tool();
    const std::string inDir = in_.string();
    const std::string outDir = out_.string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        execl(tool.c_str(), tool.c_str(), "batch", inDir.c_str(), outDir.c_str(), "--to", "glb",
              "--jobs", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until a few files are through, then kill the batch.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Manifest(out_ / "manifest.jsonl").size() < 4 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t before = Manifest(out_ / "manifest.jsonl").size();
    ASSERT_GE(before, 4u);
    if (before == 26u)
        GTEST_SKIP() << "the batch finished before it could be killed";

    tooltest::ToolRun run = tooltest::run({"batch", in_.string(), out_.string(), "--to", "glb"});
    const std::map<std::string, std::string> manifest = Manifest(out_ / "manifest.jsonl");
    EXPECT_EQ(manifest.size(), 26u);
    // What the first run settled is skipped; everything else is converted (or fails) now.
    const long converted = CountBefore(run.err, "converted,");
    const long failed = CountBefore(run.err, "failed,");
    const long skipped = CountBefore(run.err, "skipped");
    ASSERT_TRUE(converted >= 0 && failed >= 0 && skipped >= 0) << run.err;
    EXPECT_EQ(size_t(converted + failed), 26u - before) << run.err;
    EXPECT_EQ(size_t(skipped), before) << run.err;
    size_t done = 0;
    for (const auto& [input, line] : manifest)
        done += Field(line, "status") == "done" && fs::exists(out_ / Field(line, "output"));
    EXPECT_EQ(done, 24u);
}

TEST_F(BatchTest, TwoShardsCoverTheListExactlyOnce)
{
    MakeInputs(12);
    std::set<std::string> seen;
    size_t total = 0;
    for (const char* shard : {"1/2", "2/2"})
    {
        tooltest::ToolRun run =
            tooltest::run({"batch", in_.string(), out_.string(), "--to", "stl", "--shard", shard});
        const std::string name = std::string("manifest.shard-") + shard[0] + "-of-2.jsonl";
        const std::map<std::string, std::string> manifest = Manifest(out_ / name);
        EXPECT_FALSE(manifest.empty()) << shard;
        for (const auto& [input, line] : manifest)
        {
            EXPECT_TRUE(seen.insert(input).second) << input << " is in both shards";
            ++total;
        }
    }
    EXPECT_EQ(total, 14u);
    EXPECT_EQ(seen.size(), 14u);
}

TEST_F(BatchTest, LimitsAndUsageErrors)
{
    MakeInputs(2);
    // A PLY header that keeps the mesh reader busy for ever, beside a good file.
    const fs::path slow = folder_.path() / "slow";
    fs::create_directories(slow);
    std::ofstream(slow / "endless.ply") << "ply\nformat ascii 1.0\nelement vertex 3\n"
                                           "element vertex 99999999\nend";
    tooltest::WriteObj((slow / "cube.obj").string(), {Cube(0)});
    tooltest::ToolRun run =
        tooltest::run({"batch", slow.string(), (folder_.path() / "slow-out").string(), "--to", "jt",
                       "--timeout", "5"});
    EXPECT_EQ(run.status, 1);
    const std::map<std::string, std::string> timed =
        Manifest(folder_.path() / "slow-out" / "manifest.jsonl");
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(Field(timed.at("cube.obj"), "status"), "done");
    EXPECT_EQ(Field(timed.at("endless.ply"), "status"), "failed");
    EXPECT_NE(Field(timed.at("endless.ply"), "error").find("timed out after 5 s"),
              std::string::npos)
        << timed.at("endless.ply");

#if !defined(__SANITIZE_ADDRESS__) // the sanitizer build runs without an address-space limit
    run = tooltest::run({"batch", in_.string(), out_.string(), "--to", "jt", "--max-memory", "8M"});
    EXPECT_EQ(run.status, 1);
    const std::map<std::string, std::string> manifest = Manifest(out_ / "manifest.jsonl");
    ASSERT_FALSE(manifest.empty());
    for (const auto& [input, line] : manifest)
    {
        // Where the conversion runs out depends on what it was doing; each says why it failed.
        EXPECT_EQ(Field(line, "status"), "failed") << line;
        EXPECT_FALSE(Field(line, "error").empty() || Field(line, "error") == "null") << line;
    }
#endif

    struct Case
    {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> usage = {
        {{"batch", in_.string(), out_.string()}, "no target format"},
        {{"batch", in_.string(), out_.string(), "--to", "dwg"}, "unknown target format"},
        {{"batch", in_.string(), out_.string(), "--to", "jt", "--shard", "3/2"}, "--shard"},
        {{"batch", in_.string(), out_.string(), "--to", "jt", "--jobs", "0"}, "--jobs"},
        {{"batch", (folder_.path() / "missing").string(), out_.string(), "--to", "jt"},
         "not a folder"},
        {{"batch", in_.string(), "--to", "jt"}, "input folder and the output folder"},
    };
    for (const Case& c : usage)
    {
        run = tooltest::run(c.args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(BatchTest, TheAssimpModelsAndDamagedFilesGetAManifestRightForEveryFile)
{
    const fs::path models = "/usr/share/assimp/models";
    std::error_code ec;
    if (!fs::is_directory(models, ec))
        GTEST_SKIP() << "Debian's assimp-testmodels is not installed (scripts/test-data)";
    // The models, linked (or copied) into the input folder, and damaged files beside them:
    // real files cut short, and noise under model extensions.
    size_t damaged = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(models))
    {
        if (!entry.is_regular_file())
            continue;
        const fs::path target = in_ / "models" / entry.path().lexically_relative(models);
        fs::create_directories(target.parent_path());
        fs::create_hard_link(entry.path(), target, ec);
        if (ec)
            fs::copy_file(entry.path(), target, ec);
        const std::string ext = entry.path().extension().string();
        if (damaged < 24 && (ext == ".obj" || ext == ".stl" || ext == ".ply" || ext == ".glb") &&
            entry.file_size() > 64)
        {
            fs::create_directories(in_ / "damaged");
            std::ifstream from(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(from)), {});
            const fs::path cut = in_ / "damaged" / ("cut" + std::to_string(damaged++) + ext);
            std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 7);
        }
    }
    for (const char* ext : {".stl", ".ply", ".glb", ".off", ".3ds", ".fbx"})
    {
        std::string noise(997, '\0');
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream(in_ / "damaged" / (std::string("noise") + ext), std::ios::binary) << noise;
    }

    tooltest::ToolRun listed =
        tooltest::run({"batch", in_.string(), out_.string(), "--to", "jt", "--list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const size_t files = size_t(std::count(listed.out.begin(), listed.out.end(), '\n'));
    ASSERT_GE(files, 200u);

    tooltest::ToolRun run =
        tooltest::run({"batch", in_.string(), out_.string(), "--to", "jt", "--timeout", "20"});
    EXPECT_EQ(run.status, 1) << "the damaged files fail";
    const std::map<std::string, std::string> manifest = Manifest(out_ / "manifest.jsonl");
    EXPECT_EQ(manifest.size(), files);
    size_t done = 0;
    for (const auto& [input, line] : manifest)
    {
        const bool isDone = Field(line, "status") == "done";
        EXPECT_EQ(fs::exists(out_ / Field(line, "output")), isDone) << line;
        if (isDone)
        {
            ++done;
            EXPECT_NE(Field(line, "parts"), "0") << line;
        }
        else
        {
            EXPECT_FALSE(Field(line, "error").empty() || Field(line, "error") == "null") << line;
        }
        if (input.rfind("damaged/noise", 0) == 0)
        {
            EXPECT_FALSE(isDone) << line;
        }
    }
    EXPECT_GT(done, files / 2) << "most of the models convert";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out_))
        EXPECT_EQ(entry.path().filename().string().rfind(".zyl-batch-", 0), std::string::npos)
            << entry.path();
}

} // namespace
