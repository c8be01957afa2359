// Every model of Debian's assimp-testmodels through zyl-jt: exported to JT (or refused with one
// line), every JT imported as GLB and STL; every GLB passes the Khronos glTF validator, every STL
// holds the JT's placed triangles, each facet's normal a unit vector that agrees with its
// winding. Skips when the models (or, for the validator, node and gltf-validator) are absent.
#include "tests/tools/ToolRunner.h"
#include "tools/zyl-jt/AssimpScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{

namespace fs = std::filesystem;

struct ShellRun
{
    int status = -1;
    std::string out;
};

// Runs a shell command line; thread-safe (each call its own pipe).
ShellRun Shell(const std::string& command)
{
    ShellRun r;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.out.append(buffer, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Model
{
    std::string input;
    std::string jt, glb, stl;
    ShellRun exported, info, glbRun, stlRun;
};

fs::path ModelsFolder()
{
    for (const char* candidate : {"/usr/share/assimp/models", "/usr/share/assimp-testmodels"})
        if (fs::is_directory(candidate))
            return candidate;
    return fs::path();
}

class ZylJtSweep : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder_ = ModelsFolder();
        if (folder_.empty())
            return;
        out_ = fs::temp_directory_path() / ("zyl_jt_sweep_" + std::to_string(::getpid()));
        fs::remove_all(out_);
        fs::create_directories(out_);
        std::vector<std::string> inputs;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (entry.is_regular_file() && zyljt::IsReadableSceneFile(entry.path().string()))
                inputs.push_back(entry.path().string());
        std::sort(inputs.begin(), inputs.end());
        models_.resize(inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            Model& m = models_[i];
            m.input = inputs[i];
            const std::string base = (out_ / ("m" + std::to_string(i))).string();
            m.jt = base + ".jt";
            m.glb = base + ".glb";
            m.stl = base + ".stl";
        }
        // Four at a time: the machine is shared, and each run is short.
        std::atomic<size_t> next{0};
        const auto work = [&]
        {
            const std::string tool = tooltest::quote(tooltest::tool());
            for (size_t i; (i = next++) < models_.size();)
            {
                Model& m = models_[i];
                m.exported =
                    Shell(tool + " export " + tooltest::quote(m.input) + " -o " +
                          tooltest::quote(m.jt) + " --timeout 60 --max-memory 2G 2>&1 >/dev/null");
                if (m.exported.status != 0)
                    continue;
                m.info = Shell(tool + " info --json " + tooltest::quote(m.jt) + " 2>/dev/null");
                m.glbRun = Shell(tool + " import " + tooltest::quote(m.jt) + " -o " +
                                 tooltest::quote(m.glb) + " 2>&1 >/dev/null");
                m.stlRun = Shell(tool + " import " + tooltest::quote(m.jt) + " -o " +
                                 tooltest::quote(m.stl) + " 2>&1 >/dev/null");
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(work);
        for (std::thread& t : threads)
            t.join();
    }
    static void TearDownTestSuite()
    {
        if (!out_.empty())
            fs::remove_all(out_);
        models_.clear();
    }
    void SetUp() override
    {
        if (folder_.empty())
            GTEST_SKIP() << "assimp-testmodels not installed (scripts/test-data installs it)";
    }

    static fs::path folder_;
    static fs::path out_;
    static std::vector<Model> models_;
};

fs::path ZylJtSweep::folder_;
fs::path ZylJtSweep::out_;
std::vector<Model> ZylJtSweep::models_;

// The "triangles" of info's "placed" object.
long long PlacedTriangles(const std::string& json)
{
    const std::string key = "\"placed\":{\"references_followed\":true,\"placements\":";
    size_t at = json.find(key);
    if (at == std::string::npos)
        return -1;
    at = json.find("\"triangles\":", at);
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + 12);
}

// One test, so that the models are converted once (each test runs in a process of its own).
TEST_F(ZylJtSweep, EveryModelExportsOrIsRefusedInOneLineAndImportsAsValidGlbAndStl)
{
    size_t exported = 0, files = 0;
    for (const Model& m : models_)
    {
        SCOPED_TRACE(m.input);
        if (m.exported.status != 0)
        {
            // Refused: a file error with its one line, never a crash or another status.
            EXPECT_EQ(m.exported.status, 1) << m.exported.out;
            EXPECT_EQ(m.exported.out.rfind("zyl-jt export: ", 0), 0u) << m.exported.out;
            EXPECT_EQ(m.exported.out.find("warning"), std::string::npos) << m.exported.out;
            continue;
        }
        ++exported;
        EXPECT_EQ(m.glbRun.status, 0) << m.glbRun.out;
        ASSERT_EQ(m.stlRun.status, 0) << m.stlRun.out;
        std::ifstream in(m.stl, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 84u);
        uint32_t count = 0;
        std::memcpy(&count, &bytes[80], 4);
        ASSERT_EQ(bytes.size(), 84u + 50u * count);
        EXPECT_EQ(count, PlacedTriangles(m.info.out));
        size_t against = 0, notUnit = 0;
        for (uint32_t f = 0; f < count; ++f)
        {
            float v[12];
            std::memcpy(v, &bytes[84 + 50 * size_t(f)], sizeof v);
            const double u[3] = {v[6] - v[3], v[7] - v[4], v[8] - v[5]};
            const double w[3] = {v[9] - v[3], v[10] - v[4], v[11] - v[5]};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
            against += n[0] * v[0] + n[1] * v[1] + n[2] * v[2] < 0;
            const double length =
                std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
            notUnit += length != 0 && std::fabs(length - 1) > 1e-5;
        }
        EXPECT_EQ(against, 0u);
        EXPECT_EQ(notUnit, 0u);
    }
    EXPECT_GT(exported, 0u);
    std::printf("%zu of %zu models exported\n", exported, models_.size());

    // Every GLB through the validator, in one run of it.
    const fs::path validator =
        fs::path(ZYL_FETCHED_DATA_DIR) / "npm" / "node_modules" / "gltf-validator";
    if (!fs::exists(validator / "package.json"))
        GTEST_SKIP() << "gltf-validator not fetched (scripts/test-data fetches it)";
    if (Shell("node --version >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "node not found";
    std::string command =
        "node " + tooltest::quote(std::string(ZYL_SOURCE_DIR) + "/tests/tools/validate-gltf.js") +
        " " + tooltest::quote(validator.string());
    files = 0;
    for (const Model& m : models_)
        if (m.glbRun.status == 0)
        {
            command += " " + tooltest::quote(m.glb);
            ++files;
        }
    ASSERT_GT(files, 0u);
    const ShellRun r = Shell(command + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // One line per file: errors, warnings, path and the first errors.
    size_t lines = 0;
    for (size_t at = 0; at < r.out.size();)
    {
        const size_t end = r.out.find('\n', at);
        const std::string line = r.out.substr(at, end - at);
        at = end == std::string::npos ? r.out.size() : end + 1;
        ++lines;
        EXPECT_EQ(line.rfind("0 ", 0), 0u) << line;
    }
    EXPECT_EQ(lines, files);
    std::printf("%zu GLB files validated\n", files);
}

} // namespace
