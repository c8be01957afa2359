// zyl-jt's conversion of a large mesh file to JT, beside Assimp writing the same scene as
// binary glTF in the same run.
//
// The input is generated once: a wavy sheet of one million triangles with per-vertex normals
// and one coloured material, written as a binary PLY file.
//
//   BM_FileToJt    read the PLY (Assimp, in a child process as the tool does), state it as
//                  host objects, export it through the library to a JT file: the work of
//                  `zyl-jt export`
//   BM_FileToJtQuantised  the same with compression level 0.2 (quantised vertex data)
//   BM_FileToGlb   the peer: Assimp alone reads the same PLY (Assimp::Importer, in this
//                  process) and writes it as GLB with its own exporter (Assimp::Exporter, "glb2")
//   BM_FileToOwnGlb  the same PLY read as the tool reads it and written as GLB by the tool's
//                  own glTF writer (`zyl-jt convert sheet.ply sheet.glb`, without the child)
//   BM_JtVsGlb     BM_FileToJt and BM_FileToGlb in one run; jt_per_glb = JT time / GLB time
//   BM_FileToNewerJt/V   BM_FileToJt writing the version option V (21 JT 9.5, 23 JT 10.0)
//                  instead of JT 8.1, with the GLB beside it in the same run: jt_per_glb and
//                  jt_size_per_glb (file sizes)
//
// Each case reports triangles per second and the size of the file it wrote (out_MB).
//
// BM_FileToGlb is the peer the JT export is held against: Assimp alone, reading the PLY in this
// process and writing GLB with its own exporter, as the first measurement of the JT export was
// made. In the first table below its GLB side was the tool's scene (read by Assimp) handed to
// Assimp's exporter (810-970 ms); in the second it went through the tool's own glTF writer
// (400-770 ms), which is no longer the peer: that path is now BM_FileToOwnGlb.
//
// Compact shapes (strips along shared edges, welded vertices, deflated or quantised records),
// Release build, medians of three repetitions of three iterations, on a shared 15-core machine
// under heavy load (wall times varied by half from run to run):
//
//                         before            after
//   BM_FileToJt           1848 ms 106.8 MB  1684 ms 15.5 MB
//   BM_FileToJtQuantised                    2152 ms  2.3 MB
//   BM_FileToGlb           810 ms  22.9 MB   970 ms 22.9 MB
//   jt_per_glb             2.29              1.70
//
// JT is now 0.68 of the GLB file lossless and 0.10 of it quantised at 0.2; the time is still
// the file reading, the host model and the polygon-by-polygon export through the library
// before the shape is encoded, and the vertex welding and deflating after.
//
// The export path without copies (host meshes over the scene's arrays, scenes over the
// toolkit's stores, records gathered and deflated piece by piece on the worker threads,
// polygons triangulated on the worker threads, a cheaper welding hash and a larger table of
// recent records), the same machine, Release build, medians of three repetitions of three
// iterations. Both columns are this build's machine on the same evening; the GLB side now writes
// through the project's own glTF writer and takes 400-770 ms (it took 810-970 before), so the
// ratio moves less than the JT time:
//
//                         before (load 2-13)   after (load 20)   after (load 54)
//   BM_FileToJt           1544-1750 ms          1118 ms  (cpu 680)   cpu 619 ms
//   BM_FileToJtQuantised                        1802 ms  1.9-2.1 MB (arithmetic packets)
//   BM_FileToGlb           402 ms                419 ms              771 ms
//   jt_per_glb             3.76-4.46             2.77                2.61
//
// Where a JT run's time goes now (stages timed inside one run, load about 20): reading the PLY
// in the child and shipping the scene back 320-500 ms (Assimp's read alone takes 250-430 ms
// in the fresh child, 190-340 ms in this process, where the heap is warm), host model 2 ms
// (was 130-200), the library's polygon-by-polygon export into the polygon set 150-220 ms, the
// scene from the toolkit 0.1 ms (was 33-97), triangulation 17-27 ms (was part of 220-340),
// welding 220-270 ms (about 90 of it the misses of 500,000 new records in the table), strips
// 20-40 ms, vertex data 50-90 ms (was 190), the file 5-60 ms. The target of half the GLB time
// cannot be met while the PLY is read by Assimp: its read alone is more than half of the GLB
// run, which reads the same file.
//
// The tool's own binary PLY and STL readers (in the reading child, in place of Assimp's PLY
// reader), the scene handed back through memory shared with the child instead of the pipe,
// unusable triangles judged on several threads; GLB by Assimp alone. Release build, medians of
// three repetitions of three iterations, one run of each program one after the other on the
// shared machine (load 12-18); "before" is the program as it stood, whose BM_FileToGlb was the
// tool's own path to GLB:
//
//                         before              after
//   BM_FileToJt           1168 ms              816 ms  (the JT work itself did not change)
//   BM_FileToGlb           273 ms (own path)   859 ms  (Assimp alone: the peer)
//   BM_FileToOwnGlb                           47.5 ms  (own readers and glTF writer)
//   jt_per_glb             2.88 (own path)    0.72     (1168 / 859 = 1.36 before, against the peer)
//
// The target of JT in half of the GLB time is not met. Timed inside whole `zyl-jt export` runs
// of the same sheet (before the scene came back through shared memory): the child's read of
// the PLY 30-37 ms, its writing of the scene 17-22 ms, the child with the pipe 125-180 ms in all
// (about 100 ms less since), the dropping of unusable triangles 17-23 ms (on one thread then),
// the host model 15-17 ms, and the export through the library and the toolkit (polygon set,
// welding, strips, records, the file) 650-790 ms: that last part alone is most of the GLB time.
//
// BM_FileToNewerJt, after the newer versions' writer was made faster (packets, vertex tables
// and triangulation on the worker pool, a table of recent keys in front of the vertex tables,
// one pass per run layout in the bitlength plan, no arithmetic trial that cannot win), the
// same build of everything else before and after, run one after the other on the shared
// machine at a load of 15 to 28 (GLB times moved from 259 to 422 ms between runs):
//
//                         before             after
//   9.5  jt_per_glb       6.70 (3698 ms)     6.16 (3212 ms)   8.00 MB, 0.349 of the GLB file
//   10.0 jt_per_glb       6.60 (3135 ms)     5.30 (3261 ms)   8.44 MB, 0.368 of the GLB file
//   8.1 (BM_FileToJt)     1812 ms            2010 ms          10.5 MB
//
// (times are JT and GLB together per iteration; jt_per_glb compares the JT part alone). The
// writer's own share, bench/jt_write_read's BM_WriteNewerJt on the same sheet in one run:
// 9.5 1943 -> 1194 ms, 10.0 1551 -> 976 ms (the 8.1 writer: 652 ms); one thread: 1767 -> 1545
// and 1618 -> 1553 ms. Of the remaining newer-writer time, the dual-mesh walk is about a third,
// the vertex tables a quarter, the edge pairing a tenth, the packets (side by side) a fifth.
// The goal of JT 9.5/10.0 in half of Assimp's GLB time is not met: the part shared with the
// 8.1 path (the PLY read in a child process, the host model, the export through the library)
// alone takes several times the GLB time here.
#include "platform/host/UnitTypeEnum.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/ExportRun.h"
#include "tools/zyl-jt/HostModel.h"
#include "tools/zyl-jt/IsolatedRead.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;

constexpr int kColumns = 1000;
constexpr int kRows = 500; // kColumns * kRows quads, two triangles each
constexpr int kTriangles = 2 * kColumns * kRows;

zyljt::MeshScene Sheet()
{
    zyljt::MeshScene scene;
    scene.materials.push_back({"steel", true, {0.67f, 0.69f, 0.73f, 1.0f}});
    zyljt::SceneMesh mesh;
    mesh.name = "sheet";
    mesh.material = 0;
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
        {
            const float x = float(c), y = float(r);
            const float z = 4.0f * std::sin(x * 0.05f) * std::cos(y * 0.05f);
            const float dzdx = 0.2f * std::cos(x * 0.05f) * std::cos(y * 0.05f);
            const float dzdy = -0.2f * std::sin(x * 0.05f) * std::sin(y * 0.05f);
            const float length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0f);
            mesh.positions.insert(mesh.positions.end(), {x, y, z});
            mesh.normals.insert(mesh.normals.end(),
                                {-dzdx / length, -dzdy / length, 1.0f / length});
        }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            const uint32_t a = uint32_t(r * (kColumns + 1) + c), b = a + 1;
            const uint32_t d = a + uint32_t(kColumns + 1), e = d + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, e, a, e, d});
        }
    scene.meshes.push_back(std::move(mesh));
    scene.root.name = "sheet";
    scene.root.meshes = {0};
    return scene;
}

// The generated input file and a folder for the outputs, made once for the whole run.
struct Files
{
    fs::path folder;
    std::string input;
    bool ok = false;
    Files()
    {
        folder = fs::temp_directory_path() / ("zyl_jt_convert_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        input = (folder / "sheet.ply").string();
        std::string error;
        ok = zyljt::WriteSceneFile(Sheet(), input, error);
    }
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const Files& Shared()
{
    static Files files;
    return files;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool FileToJt(const Files& files, const std::string& output, const std::string& compression = "",
              int versionOption = 19)
{
    zyljt::MeshScene scene;
    std::string error;
    if (!zyljt::ReadSceneFileIsolated(files.input, zyljt::DefaultChildLimits(), scene, error))
        return false;
    zyljt::HostModel model;
    zyljt::BuildHostModel(std::move(scene), ZYL::eUnitMillimeter, model);
    zyljt::ExportSettings settings;
    settings.outputPath = output;
    settings.rootName = "sheet";
    settings.compressionLevel = compression;
    settings.versionOption = versionOption;
    zyljt::Progress progress;
    zyljt::ExportReport report;
    return zyljt::ExportModel(model.model, model.colors, model.rootId, settings, progress, report,
                              error) &&
           report.polygons == size_t(kTriangles);
}

// The peer of the JT export: Assimp reading the file (with the post-processing the tool asks of
// it) and writing binary glTF through its own exporter.
bool FileToGlb(const Files& files, const std::string& output)
{
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(files.input, aiProcess_Triangulate | aiProcess_SortByPType |
                                           aiProcess_ValidateDataStructure);
    if (scene == nullptr)
        return false;
    Assimp::Exporter exporter;
    return exporter.Export(scene, "glb2", output) == AI_SUCCESS;
}

// The tool's own path to GLB: its reading of the file and its own glTF writer.
bool FileToOwnGlb(const Files& files, const std::string& output)
{
    zyljt::MeshScene scene;
    std::string error;
    return zyljt::ReadSceneFile(files.input, scene, error) &&
           zyljt::WriteSceneFile(scene, output, error);
}

void Report(benchmark::State& state, const std::string& output)
{
    state.counters["triangles_per_s"] = benchmark::Counter(
        double(kTriangles) * double(state.iterations()), benchmark::Counter::kIsRate);
    std::error_code ec;
    state.counters["out_MB"] = double(fs::file_size(output, ec)) / (1024.0 * 1024.0);
}

void BM_FileToJt(benchmark::State& state)
{
    const Files& files = Shared();
    const std::string output = (files.folder / "sheet.jt").string();
    for (auto _ : state)
        if (!files.ok || !FileToJt(files, output))
            return state.SkipWithError("the conversion to JT failed");
    Report(state, output);
}

// The same with quantised vertex data (compression level 0.2).
void BM_FileToJtQuantised(benchmark::State& state)
{
    const Files& files = Shared();
    const std::string output = (files.folder / "sheet_quantised.jt").string();
    for (auto _ : state)
        if (!files.ok || !FileToJt(files, output, "0.2"))
            return state.SkipWithError("the conversion to JT failed");
    Report(state, output);
}

void BM_FileToGlb(benchmark::State& state)
{
    const Files& files = Shared();
    const std::string output = (files.folder / "sheet.glb").string();
    for (auto _ : state)
        if (!files.ok || !FileToGlb(files, output))
            return state.SkipWithError("the conversion to GLB failed");
    Report(state, output);
}

void BM_FileToOwnGlb(benchmark::State& state)
{
    const Files& files = Shared();
    const std::string output = (files.folder / "sheet_own.glb").string();
    for (auto _ : state)
        if (!files.ok || !FileToOwnGlb(files, output))
            return state.SkipWithError("the conversion to GLB failed");
    Report(state, output);
}

void BM_JtVsGlb(benchmark::State& state)
{
    const Files& files = Shared();
    const std::string jt = (files.folder / "sheet.jt").string();
    const std::string glb = (files.folder / "sheet.glb").string();
    double jtTime = 0.0, glbTime = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!files.ok || !FileToJt(files, jt))
            return state.SkipWithError("the conversion to JT failed");
        jtTime += Seconds(start);
        const auto between = std::chrono::steady_clock::now();
        if (!FileToGlb(files, glb))
            return state.SkipWithError("the conversion to GLB failed");
        glbTime += Seconds(between);
        state.SetIterationTime(Seconds(start));
    }
    state.counters["jt_per_glb"] = glbTime > 0.0 ? jtTime / glbTime : 0.0;
}

void BM_FileToNewerJt(benchmark::State& state)
{
    const Files& files = Shared();
    const int option = static_cast<int>(state.range(0));
    const std::string jt = (files.folder / ("sheet" + std::to_string(option) + ".jt")).string();
    const std::string glb = (files.folder / "sheet.glb").string();
    double jtTime = 0.0, glbTime = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!files.ok || !FileToJt(files, jt, "", option))
            return state.SkipWithError("the conversion to JT failed");
        jtTime += Seconds(start);
        const auto between = std::chrono::steady_clock::now();
        if (!FileToGlb(files, glb))
            return state.SkipWithError("the conversion to GLB failed");
        glbTime += Seconds(between);
        state.SetIterationTime(jtTime / double(state.iterations() + 1));
    }
    Report(state, jt);
    std::error_code ec;
    const double glbSize = double(fs::file_size(glb, ec));
    state.counters["jt_per_glb"] = glbTime > 0.0 ? jtTime / glbTime : 0.0;
    state.counters["jt_size_per_glb"] =
        glbSize > 0.0 ? double(fs::file_size(jt, ec)) / glbSize : 0.0;
}

} // namespace

BENCHMARK(BM_FileToNewerJt)->Arg(21)->Arg(23)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileToJt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileToJtQuantised)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileToGlb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileToOwnGlb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JtVsGlb)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
