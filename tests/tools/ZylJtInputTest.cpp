// What zyl-jt reads: inputs checked before they are read (regular files of a bounded size, one
// wording for all commands), the reading child under a memory and a time limit, damaged files
// that still read reported, and what info says of the placed geometry of a multi-file assembly.
#include "tests/format/reader/JtTestFile.h"
#include "tests/tools/MeshFiles.h"
#include "tests/tools/ToolRunner.h"
#include "tools/zyl-jt/IsolatedRead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using tooltest::run;
using tooltest::ToolRun;

// Runs the zyl-jt tool as a user would and holds its exit status and messages to exact texts or
// fixed beginnings; one test calls the child runner directly instead. The fixture gives its tests
// a scratch folder, made in SetUp and removed in TearDown, and the tests write their inputs there
// through Write and name them through Path. Status 1 stands for an input that cannot be read, 2
// for a mistake in the arguments, and 0 also for a damaged file that still yields a result.
class ZylJtInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("zyl_jt_input_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // A run that died before TearDown may have left a folder under the same process id. Its
        // files would upset the checks that no output exists, and mkfifo would fail on an existing
        // name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The name may hold subfolders, as "top/parts/bracket.jt" does; for a plain name this is
        // the scratch folder itself and nothing happens.
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
};

TEST_F(ZylJtInput, WhatIsNoRegularFileOrTooLargeIsRefusedBeforeReadingInOneWording)
{
    // A FIFO without a writer would block a read for ever, a device feed it without end.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    // 3000 bytes are 2.93 KiB, just over the 2K (2048 bytes) given below, so the message rounds to
    // 2.9 KiB.
    Write("large", std::vector<uint8_t>(3000, 'x'));
    struct Input
    {
        std::string path;
        std::vector<std::string> options;
        std::string reason;
    };
    const Input inputs[] = {
        {Path("missing"), {}, "No such file or directory"},
        {Path("folder"), {}, "it is a directory, not a regular file"},
        {"/dev/zero", {}, "it is a device, not a regular file"},
        {Path("fifo"), {}, "it is a FIFO, not a regular file"},
        {Path("large"),
         {"--max-input", "2K"},
         "it is 2.9 KiB, over the input limit of 2 KiB (raise it with --max-input)"},
    };
    // Each command meets each input, so a wording that differs in one command alone fails here.
    for (const char* command : {"export", "import", "info"})
        for (const Input& input : inputs)
        {
            SCOPED_TRACE(std::string(command) + " " + input.path);
            std::vector<std::string> args = {command, input.path};
            // info writes no file and gets no -o; export gets out.jt and import out.obj, as the
            // output's ending must suit the command.
            if (std::string(command) != "info")
                args.insert(args.end(),
                            {"-o", Path(std::string("out.") + (command[0] == 'e' ? "jt" : "obj"))});
            args.insert(args.end(), input.options.begin(), input.options.end());
            ToolRun r = run(args);
            EXPECT_EQ(r.status, 1);
            // The whole of standard error is compared, so an additional line fails as well as a
            // changed one.
            EXPECT_EQ(r.err, std::string("zyl-jt ") + command + ": cannot read \"" + input.path +
                                 "\": " + input.reason + "\n");
        }
    // A refusal must not leave an empty or partial output behind.
    EXPECT_FALSE(fs::exists(Path("out.jt")));
    EXPECT_FALSE(fs::exists(Path("out.obj")));
}

TEST_F(ZylJtInput, UsageMistakesExitTwoAndNamesAreTakenInAnyCase)
{
    tooltest::WriteObj(Path("t.obj"),
                       {{"t", "m", {1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}});
    // This file does not exist until the last case writes it. The import and info cases that name
    // it still expect 2 and not 1, which shows that the arguments are judged before the input is
    // opened.
    const std::string jt = Path("t.jt");
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string err; // what standard error starts with
    };
    // Only the last case succeeds: it has a unit name in mixed case and a size with a small m.
    const Case cases[] = {
        {{"export", Path("t.obj"), "-o", jt, "--max-input", "lots"},
         2,
         "zyl-jt export: --max-input needs a size such as 500M or 4G, not \"lots\""},
        {{"export", Path("t.obj"), "-o", jt, "--max-memory", "0"},
         2,
         "zyl-jt export: --max-memory needs a size"},
        {{"export", Path("t.obj"), "-o", jt, "--timeout", "-1"},
         2,
         "zyl-jt export: --timeout needs whole seconds, not \"-1\""},
        {{"import", jt, "-o", Path("t.stl"), "--max-input", "1X"},
         2,
         "zyl-jt import: --max-input needs a size"},
        {{"info", "--max-input"}, 2, "zyl-jt info: option --max-input needs a value"},
        {{"info", "--yaml", jt}, 2, "zyl-jt info: unknown option \"--yaml\""},
        {{"frobnicate"}, 2, "zyl-jt: unknown command \"frobnicate\""},
        // A version is refused before the input is read: the input need not exist.
        {{"export", Path("absent.obj"), "-o", jt, "--jt-version", "10.5"},
         2,
         "zyl-jt export: the toolkit cannot write JT 10.5"},
        {{"export", Path("t.obj"), "-o", jt, "--units", "MilliMetre", "--max-input", "1m"}, 0, ""},
    };
    for (const Case& c : cases)
    {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // rfind from position 0 tests for a beginning. An empty expectation matches any text, so
        // the line count below is what demands silence from the successful case.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.err.empty() ? 0 : 1) << r.err;
    }
    ToolRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zyl-jt ", 0), 0u);
    EXPECT_NE(version.out.find('.'), std::string::npos) << version.out;
}

TEST(ZylJtChild, MemoryAndTimeLimitsEndTheChildWithTheirOwnReason)
{
    // The lambdas run in the child, so what they store in captured variables would not reach this
    // process; the result has to travel through the bytes argument into out.
    std::vector<uint8_t> out;
    std::string error;
    // Within its limits the child's bytes come back.
    ASSERT_TRUE(zyljt::RunInChild(
        {uint64_t(1) << 30, 60},
        [](std::vector<uint8_t>& bytes)
        {
            bytes = {1, 2, 3};
            return true;
        },
        out, error))
        << error;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));

    // A reader that allocates without bound.
    if (zyljt::MemoryLimitApplies())
    {
        // The blocks stay in held, so use grows by 16 MiB a turn and meets the 256 MiB limit by
        // the sixteenth block at the latest.
        const auto greedy = [](std::vector<uint8_t>&)
        {
            std::vector<std::vector<uint8_t>> held;
            for (;;)
                held.emplace_back(size_t(16) << 20, uint8_t(1));
            // The loop does not get here, but this statement makes the lambda's deduced return
            // type bool instead of void.
            return true;
        };
        EXPECT_FALSE(zyljt::RunInChild({uint64_t(256) << 20, 60}, greedy, out, error));
        EXPECT_EQ(error, "the reader went over its memory limit of 256 MiB (raise it with "
                         "--max-memory)");
    }
    // A reader that never ends.
    const auto stuck = [](std::vector<uint8_t>&)
    {
        // Far beyond the limit of 1 s, so a return in time can only come from the limit.
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return true;
    };
    EXPECT_FALSE(zyljt::RunInChild({0, 1}, stuck, out, error));
    EXPECT_EQ(error, "the reader took longer than its time limit of 1 s (raise it with --timeout)");
    // A reader that dies.
    EXPECT_FALSE(zyljt::RunInChild(
        {0, 60}, [](std::vector<uint8_t>&) -> bool { std::abort(); }, out, error));
    // The signal's number is left open, and only the text before it is compared.
    EXPECT_EQ(error.rfind("the reader crashed on this file (signal ", 0), 0u) << error;
}

TEST_F(ZylJtInput, AReaderThatAllocatesWithoutBoundMeetsTheMemoryLimit)
{
    if (!zyljt::MemoryLimitApplies())
        GTEST_SKIP() << "no address-space limit under the address sanitizer";
    // 44 bytes that promise 300 million vertices: the OFF reader allocates them up front.
    std::ofstream(Path("huge.off")) << "OFF\n300000000 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    // The file is complete by now, because the temporary stream closes at the end of its
    // statement. Even at one byte a vertex, 300 million vertices would need over four times the 64
    // MiB allowed.
    ToolRun r = run({"export", Path("huge.off"), "-o", Path("huge.jt"), "--max-memory", "64M"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zyl-jt export: cannot read \"" + Path("huge.off") +
                         "\": the reader went over its memory limit of 64 MiB (raise it with "
                         "--max-memory)\n");
    EXPECT_FALSE(fs::exists(Path("huge.jt")));
}

TEST_F(ZylJtInput, ADamagedFileThatStillReadsSaysWhatWasLost)
{
    const fs::path sample = fs::path(ZYL_SAMPLES_DIR) / "Fan_v9.0.jt";
    if (!fs::exists(sample))
        GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
    // Cut in half: the scene graph and the meshes survive, two B-rep segments do not.
    std::ifstream in(sample, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() / 2);
    Write("half.jt", bytes);
    ToolRun r = run({"import", Path("half.jt"), "-o", Path("half.stl")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("zyl-jt import: warning: JT reader: XTBRep segment at file offset "),
              std::string::npos)
        << r.err;
    // Two segments are lost but one line is printed: the first in full, the second as the count of
    // 1.
    EXPECT_NE(r.err.find("lies past the end of the file; lost (and 1 more like it)\n"),
              std::string::npos)
        << r.err;
}

TEST_F(ZylJtInput, InfoFollowsAMultiFileAssemblyAndPlacesItsGeometry)
{
    // Two placements, at x = 0 and x = 20, of a part in another file: the tetrahedron with
    // corners (0, 0, 0), (10, 0, 0), (0, 10, 0), (0, 0, 10) and four triangles.
    Write("top/assembly.jt", jttest::BuildReferringAssembly("./parts/bracket.jt"));
    // The part goes where the assembly's reference "./parts/bracket.jt" leads from the assembly's
    // own folder, top.
    jttest::Options part;
    part.partName = "bracket";
    Write("top/parts/bracket.jt", jttest::BuildPartFile(part));
    struct Case
    {
        std::vector<std::string> options;
        std::string placed; // the "placed" object
        std::string bbox;
    };
    // Followed, two placements of four triangles give 8, and the box reaches x = 20 + 10 = 30. Not
    // followed, nothing is placed, and the box is null and not one of zero size.
    const Case cases[] = {
        {{},
         "\"placed\":{\"references_followed\":true,\"placements\":2,\"triangles\":8,"
         "\"polylines\":0,\"points\":0}",
         "\"bbox\":{\"min\":[0,0,0],\"max\":[30,10,10],\"unit\":null}"},
        {{"--no-follow"},
         "\"placed\":{\"references_followed\":false,\"placements\":0,\"triangles\":0,"
         "\"polylines\":0,\"points\":0}",
         "\"bbox\":null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options.empty() ? "following" : c.options[0]);
        std::vector<std::string> args = {"info", "--json", Path("top/assembly.jt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // This searches the raw text, so the order of the keys and the lack of spaces count too.
        EXPECT_NE(r.out.find(c.placed), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.bbox), std::string::npos) << r.out;
    }
    // An error is a JSON document too.
    ToolRun missing = run({"info", "--json", Path("none.jt")});
    EXPECT_EQ(missing.status, 1);
    // With --json the error goes to standard output, and the quotes around the path are escaped
    // inside the JSON string.
    EXPECT_EQ(missing.out, "{\"file\":\"" + Path("none.jt") + "\",\"error\":\"cannot read \\\"" +
                               Path("none.jt") + "\\\": No such file or directory\"}\n");
}

} // namespace
