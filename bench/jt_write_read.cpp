// JT file layer throughput on a one-million-triangle part, beside zlib on the same bytes.
//
//   BM_WriteJt             scene -> JT image (triangulation, strips, LSG, raw vertex data)
//   BM_ZlibCompress        zlib's compress2 over that same image
//   BM_WriteVsZlib         both in one run; write_per_zlib = write time / zlib time
//   BM_ReadJt              JT image -> scene
//   BM_ReadVsZlibInflate   both in one run; read_per_inflate = read time / inflate time
//
//   BM_WriteNewerJt/V      the conversion bench's wavy sheet (one million triangles, one normal
//                          per vertex, packed polygons as the mesh exporter hands them over)
//                          written as version option V (19 JT 8.1, 21 JT 9.5, 23 JT 10.0): the
//                          writer's own share of BM_FileToNewerJt
//
// BM_WriteNewerJt, before and after the newer writer's packets, tables and triangulation went
// onto the worker pool (one run each, heavily loaded machine): 9.5 1943 -> 1194 ms, 10.0 1551 ->
// 976 ms, the 8.1 writer 652 ms; with ZYL_JT_THREADS=1, 9.5 1767 -> 1545 ms, 10.0 1618 -> 1553
// ms. The output bytes are unchanged (tests/format/writer/WorkerThreadsTest.cpp).
//
// Later, with plain triangles past the triangulator, one 16-bit arithmetic coder with 32-bit
// division, the corner lists kept in their pieces and the encoder's arrays sized up front: on a
// machine loaded three times over (load 35-45 on 15 cores) wall times swung by half from run to
// run and showed nothing either way (9.5 1799 -> 2608 ms, 10.0 1371 -> 1672 ms with every
// thread; 1854 -> 1336 ms and 1912 -> 1115 ms on one). The instruction counts of one
// single-threaded 9.5 write of the sheet, counted by a cache simulator (Valgrind's cachegrind,
// the scene's construction subtracted), do not depend on the load: 8.17 -> 7.04 G instructions
// (-14 %), 20.9 -> 18.1 M last-level cache misses (-13 %); the first write touches 14 % fewer
// fresh pages (68.6 k -> 59.4 k faults). The output bytes are unchanged.
//
// The read cases skip with the reader's own answer while the reader is not available.
//
// On a shared, heavily loaded 15-core machine (CPU times), Release build: BM_WriteJt went from
// 262 ms to 104 ms once the shape encoder wrote its records in place and the segment IDs came
// from one pass; BM_ReadJt from 190 ms to 170 ms once a read shape's arrays were sized before
// being filled. The output bytes are unchanged (tests/format/writer/WriterBytesTest.cpp).
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SampleScenes.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kTriangles = 1000000;

const jt::JtScene& Scene()
{
    static const jt::JtScene scene = jt::samples::GridScene(kTriangles);
    return scene;
}

const std::vector<uint8_t>& Image()
{
    static const std::vector<uint8_t> image = []
    {
        std::vector<uint8_t> out;
        std::vector<std::string> messages;
        jt::WriteJt(Scene(), jt::WriteOptions{}, out, messages);
        return out;
    }();
    return image;
}

const std::vector<uint8_t>& Deflated()
{
    static const std::vector<uint8_t> deflated = []
    {
        const std::vector<uint8_t>& in = Image();
        uLongf size = compressBound(static_cast<uLong>(in.size()));
        std::vector<uint8_t> out(size);
        compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()),
                  Z_DEFAULT_COMPRESSION);
        out.resize(size);
        return out;
    }();
    return deflated;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool Write(std::vector<uint8_t>& out)
{
    std::vector<std::string> messages;
    return jt::WriteJt(Scene(), jt::WriteOptions{}, out, messages);
}

void Compress(std::vector<uint8_t>& out)
{
    const std::vector<uint8_t>& in = Image();
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
}

void Inflate(std::vector<uint8_t>& out)
{
    const std::vector<uint8_t>& in = Deflated();
    out.resize(Image().size());
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(out.data(), &size, in.data(), static_cast<uLong>(in.size()));
}

// Empty when the reader reads the image back; its reason otherwise.
std::string ReaderUnavailable()
{
    jt::JtScene scene;
    std::vector<std::string> messages;
    if (jt::ReadJt(Image().data(), Image().size(), scene, messages))
        return std::string();
    return messages.empty() ? std::string("the reader refused the image") : messages.back();
}

void SetRates(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["triangles_per_s"] = benchmark::Counter(
        static_cast<double>(kTriangles) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["image_MB"] = static_cast<double>(Image().size()) / 1e6;
}

void BM_WriteJt(benchmark::State& state)
{
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        if (!Write(out))
        {
            state.SkipWithError("the writer refused the scene");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRates(state, Image().size());
}

void BM_ZlibCompress(benchmark::State& state)
{
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        Compress(out);
        benchmark::DoNotOptimize(out.data());
    }
    SetRates(state, Image().size());
    state.counters["deflated_MB"] = static_cast<double>(out.size()) / 1e6;
}

void BM_WriteVsZlib(benchmark::State& state)
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> deflated;
    double write = 0.0;
    double zlib = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Write(image);
        write += Seconds(start);
        const auto between = std::chrono::steady_clock::now();
        Compress(deflated);
        const double z = Seconds(between);
        zlib += z;
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(deflated.data());
    }
    state.counters["write_per_zlib"] = zlib > 0.0 ? write / zlib : 0.0;
    state.counters["image_per_deflated"] =
        deflated.empty() ? 0.0 : static_cast<double>(image.size()) / deflated.size();
}

// A sheet of kTriangles triangles with a normal per vertex, as three-corner polygons packed end
// to end.
const jt::JtScene& Sheet()
{
    static const jt::JtScene scene = []
    {
        constexpr int columns = 1000, rows = kTriangles / (2 * columns);
        auto point = [](int c, int r, float* p, float* n)
        {
            const float x = float(c), y = float(r);
            const float dzdx = 0.2f * std::cos(x * 0.05f) * std::cos(y * 0.05f);
            const float dzdy = -0.2f * std::sin(x * 0.05f) * std::sin(y * 0.05f);
            const float length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0f);
            p[0] = x;
            p[1] = y;
            p[2] = 4.0f * std::sin(x * 0.05f) * std::cos(y * 0.05f);
            n[0] = -dzdx / length;
            n[1] = -dzdy / length;
            n[2] = 1.0f / length;
        };
        // The arrays, kept alive by the shape's packed sets.
        struct Arrays
        {
            std::vector<float> vertices, normals;
            std::vector<jt::PackedSets::Start> starts;
        };
        auto arrays = std::make_shared<Arrays>();
        arrays->vertices.reserve(size_t(9) * kTriangles);
        arrays->normals.reserve(size_t(9) * kTriangles);
        arrays->starts.reserve(kTriangles);
        auto add = [&](int c, int r)
        {
            float p[3], n[3];
            point(c, r, p, n);
            arrays->vertices.insert(arrays->vertices.end(), p, p + 3);
            arrays->normals.insert(arrays->normals.end(), n, n + 3);
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                const int corners[2][3][2] = {{{c, r}, {c + 1, r}, {c + 1, r + 1}},
                                              {{c, r}, {c + 1, r + 1}, {c, r + 1}}};
                for (const auto& triangle : corners)
                {
                    arrays->starts.push_back(
                        {arrays->vertices.size(), arrays->normals.size(), 0, 0});
                    for (const auto& corner : triangle)
                        add(corner[0], corner[1]);
                }
            }
        jt::Shape shape;
        shape.kind = jt::Shape::Kind::PolygonSet;
        shape.normalBinding = 1;
        jt::PackedSets& packed = shape.packed;
        packed.vertices = {arrays->vertices.data(), arrays->vertices.size()};
        packed.normals = {arrays->normals.data(), arrays->normals.size()};
        packed.starts = {arrays->starts.data(), arrays->starts.size()};
        packed.owner = arrays;
        jt::JtScene scene;
        jt::Node part;
        part.kind = jt::Node::Kind::Part;
        part.name = "sheet";
        part.lods.push_back({std::move(shape)});
        scene.nodes.push_back(std::move(part));
        scene.root = 0;
        return scene;
    }();
    return scene;
}

void BM_WriteNewerJt(benchmark::State& state)
{
    jt::WriteOptions options;
    options.version = static_cast<int>(state.range(0));
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        std::vector<std::string> messages;
        if (!jt::WriteJt(Sheet(), options, out, messages))
        {
            state.SkipWithError("the writer refused the sheet");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles_per_s"] = benchmark::Counter(
        static_cast<double>(kTriangles) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["out_MB"] = static_cast<double>(out.size()) / (1024.0 * 1024.0);
}

void BM_ReadJt(benchmark::State& state)
{
    const std::string why = ReaderUnavailable();
    if (!why.empty())
    {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state)
    {
        jt::JtScene scene;
        std::vector<std::string> messages;
        jt::ReadJt(Image().data(), Image().size(), scene, messages);
        benchmark::DoNotOptimize(scene.nodes.data());
    }
    SetRates(state, Image().size());
}

void BM_ReadVsZlibInflate(benchmark::State& state)
{
    const std::string why = ReaderUnavailable();
    if (!why.empty())
    {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<uint8_t> inflated;
    double read = 0.0;
    double zlib = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        jt::JtScene scene;
        std::vector<std::string> messages;
        jt::ReadJt(Image().data(), Image().size(), scene, messages);
        read += Seconds(start);
        const auto between = std::chrono::steady_clock::now();
        Inflate(inflated);
        zlib += Seconds(between);
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(inflated.data());
    }
    state.counters["read_per_inflate"] = zlib > 0.0 ? read / zlib : 0.0;
}

BENCHMARK(BM_WriteJt)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVsZlib)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNewerJt)->Arg(19)->Arg(21)->Arg(23)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJt)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVsZlibInflate)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
