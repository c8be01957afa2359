// Mesh export of a one-million-triangle host mesh to a one-part JT image in memory, beside
// writing the same triangles as a raw binary STL image in the same run.
//
//   BM_MeshExportToBuffer  host mesh -> polygon set -> JT image (JTUtilMeshExporter)
//   BM_MeshToPolygonSet    host mesh -> polygon set only (the exporter's own share of the work)
//   BM_RawStlImage         the same triangles, facet normals included, as binary STL bytes
//   BM_MeshExportVsStl     both in one run; export_per_stl = export time / STL time
//
// Each case reports the process's peak resident memory (peak_rss_MB) and, for comparison, the
// resident memory after the mesh was built (mesh_rss_MB).
//
// Measured on a shared 15-core machine under heavy load (wall times varied by 2x from run to
// run, so CPU times are the ones to compare), Release build, each case in its own process:
//
//                            before       after
//   BM_MeshExportToBuffer    1530 ms CPU   870 ms CPU   peak 869 MB -> 658 MB (mesh: 185 MB)
//   BM_MeshToPolygonSet       348 ms CPU   169 ms CPU
//   BM_MeshExportVsStl       export_per_stl 44-49 -> 26-27
//
// Where the time and memory went, and what changed:
//   - the toolkit's polygon set kept three small arrays per polygon; it now appends every
//     polygon's arrays to one store per kind (no allocation per polygon, about half the memory);
//   - the polygon writer looked a polygon's style colour up in the colour cache, copying the
//     style's id set, for every polygon; each style's colour is now found once;
//   - the shape encoder collected all vertex records and then copied them into the element;
//     it now plans the sets first and writes the records straight into an element of the exact
//     size, which then becomes its segment's payload without another copy;
//   - the scene's copy of the geometry is released once the shapes are encoded, before the
//     image is put together, and the image is written straight into the toolkit's buffer
//     instead of being copied out of a vector;
//   - both halves of a segment's ID come from one pass over its bytes, and small polygons are
//     triangulated on the stack.
// Compact shapes (strips along shared edges, welded vertices, deflated records), the same
// machine under heavier load, Release build:
//
//                            before         after
//   BM_MeshExportToBuffer     823 ms 112 MB  2219 ms 22 MB
//   BM_RawStlImage             21 ms          34 ms
//   BM_MeshExportVsStl       export_per_stl 31.7 -> 62.6
//
// This grid's polygons carry their facet normals, so no two corners weld: every corner is a
// record of its own, looked up in a table of three million, and 72 MB of records are deflated.
// Meshes with shared vertex normals (the conversion benchmark's sheet) weld to a sixth of that.
// What was left before the compact shapes was mostly the scene conversion (three arrays per
// polygon, as the scene held them), the host's per-vertex queries, triangulation and page
// faults on fresh memory.
//
// The welder leaves its big table out while whole windows of records find nothing in it, the
// scene reads the toolkit's stores without a copy, records are deflated and polygons
// triangulated on the worker threads; same machine, Release build, medians (the "before" is the
// figure above, under heavier load):
//
//                            before     after (load 23)   after (load 40-54, 3 repetitions)
//   BM_MeshExportToBuffer    2219 ms     934 ms           1896 ms (cpu 944 ms)
//   BM_MeshToPolygonSet                  386 ms            505 ms (cpu 415 ms)
//   BM_RawStlImage             34 ms      52 ms             78 ms (cpu 47 ms)
//   BM_MeshExportVsStl       export_per_stl 62.6 -> 17.7 -> 22.1
//
// The target of ten times the STL image was not met: building the polygon set alone (the
// library's polygon-by-polygon export, which stayed as it was) was 7-8 times the STL image.
//
// The polygon writer then wrote every polygon after the first straight into the toolkit's set
// (which keeps room for the mesh's polygons once the first is in), narrowed a polygon's colour
// and facet normal once rather than per vertex, and read no vertex twice. The encoder makes the
// corners' records on the worker threads and welds them there, exactly (equal records are one
// record again, the windows are gone); a triangle sharing no corner is a strip at once, and the
// primitive list is encoded beside the records. Same machine under heavy load (30-46 on 15
// cores, other builds running), Release build, the old and the new library run in turn in the
// same minutes, medians of 3 processes (two rounds):
//
//                            before                 after
//   BM_MeshExportToBuffer    1042-1267 ms (cpu 729-980)   1091-1097 ms (cpu 468-598)
//   BM_MeshToPolygonSet       306-415 ms                   240-262 ms (111-128 ms at load 13)
//   BM_RawStlImage             44-49 ms                     43-50 ms
//   BM_MeshExportVsStl       export_per_stl 27.3-32.0 -> 23.8-23.9 (13.9 once at load 13)
//   peak resident memory      545-582 MB                   433-476 MB
//
// Ten times the STL image is still not met on this machine: the JT image deflates 72 MB of
// records (this grid's corners weld to nothing), every stage touches fresh memory that the kernel
// must clear first, and the parallel stages get few cores under this load.
#include "geometry/JTUtilMeshExporter.h"
#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/memory/MemoryPolygonMesh.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "session/JTUtilSession.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kColumns = 1000;
constexpr int kRows = 500; // kColumns * kRows quads, two triangles each
constexpr int kTriangles = 2 * kColumns * kRows;

double ResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

struct Fixture
{
    ZYL::JTUtilSession session;
    std::unique_ptr<ZYL::MemoryPolygonMesh> mesh;
    ZYL::ParasolidBridgeRenderStyleCache cache;
    double meshMB = 0.0;

    Fixture()
    {
        std::vector<double> xyz;
        xyz.reserve(3 * size_t(kColumns + 1) * (kRows + 1));
        for (int r = 0; r <= kRows; ++r)
        {
            for (int c = 0; c <= kColumns; ++c)
            {
                xyz.insert(xyz.end(),
                           {double(c), double(r), 0.1 * std::sin(0.01 * c) * std::cos(0.02 * r)});
            }
        }
        std::vector<uint32_t> indices;
        indices.reserve(3 * size_t(kTriangles));
        for (int r = 0; r < kRows; ++r)
        {
            for (int c = 0; c < kColumns; ++c)
            {
                const uint32_t a = r * (kColumns + 1) + c;
                const uint32_t b = a + 1, d = a + kColumns + 1, e = d + 1;
                indices.insert(indices.end(), {a, b, e, a, e, d});
            }
        }
        mesh = std::make_unique<ZYL::MemoryPolygonMesh>("grid");
        mesh->SetVertices(xyz).AddTriangles(indices).AddStyle("grey");
        mesh->SetLengthUnit(ZYL::eUnitMillimeter);
        cache.Add("grey", ZYL::ParasolidBridgeEntityColor(0.5, 0.5, 0.5));
        meshMB = ResidentMB();
    }
};

Fixture& Shared()
{
    static Fixture* fixture = new Fixture; // lives to the end of the process
    return *fixture;
}

bool ExportBuffer(int& length)
{
    Fixture& f = Shared();
    ZYL::JTUtilMeshExporter exporter(f.mesh.get(), true, &f.cache,
                                     ZYL::JTUtilMeshExporter::eJTVersion81);
    unsigned char* buffer = nullptr;
    const bool ok = exporter.Export(length, buffer);
    ZYL::JTUtilMeshExporter::DeleteMemory(buffer);
    return ok;
}

void PutFloat(uint8_t*& out, float v)
{
    std::memcpy(out, &v, 4);
    out += 4;
}

// 80-byte header, triangle count, then per triangle: facet normal, three corners, attribute.
void StlImage(std::vector<uint8_t>& out)
{
    const ZYL::MemoryPolygonMesh& mesh = *Shared().mesh;
    const unsigned long count = mesh.PolygonCount();
    out.assign(84 + 50 * size_t(count), 0);
    const uint32_t n = static_cast<uint32_t>(count);
    std::memcpy(out.data() + 80, &n, 4);
    uint8_t* p = out.data() + 84;
    for (unsigned long i = 0; i < count; ++i)
    {
        const ZYL::IPolygon* polygon = nullptr;
        mesh.PolygonAt(i, polygon);
        const uint32_t* v = polygon->VertexIndices();
        const ZYL::PolygonVertex a = mesh.VertexAt(v[0]), b = mesh.VertexAt(v[1]),
                                 c = mesh.VertexAt(v[2]);
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        double nx = u[1] * w[2] - u[2] * w[1], ny = u[2] * w[0] - u[0] * w[2],
               nz = u[0] * w[1] - u[1] * w[0];
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len > 0)
        {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        for (double x : {nx, ny, nz})
            PutFloat(p, static_cast<float>(x));
        for (const ZYL::PolygonVertex& q : {a, b, c})
        {
            PutFloat(p, static_cast<float>(q.x * 0.001));
            PutFloat(p, static_cast<float>(q.y * 0.001));
            PutFloat(p, static_cast<float>(q.z * 0.001));
        }
        p += 2;
    }
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(benchmark::State& state)
{
    state.counters["triangles_per_s"] = benchmark::Counter(
        double(kTriangles) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = PeakMB();
    state.counters["mesh_rss_MB"] = Shared().meshMB;
}

void BM_MeshExportToBuffer(benchmark::State& state)
{
    Shared();
    int length = 0;
    for (auto _ : state)
    {
        if (!ExportBuffer(length))
        {
            state.SkipWithError("the mesh export failed");
            return;
        }
    }
    Report(state);
    state.counters["image_MB"] = length / 1e6;
}

void BM_MeshToPolygonSet(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
    {
        ZYL::JTUtilMeshExporter exporter(f.mesh.get(), true, &f.cache, nullptr);
        JtkPolygonSet* set = nullptr;
        exporter.Export(set);
        JtkEntityPtr<JtkPolygonSet> released(set);
        benchmark::DoNotOptimize(set);
    }
    Report(state);
}

void BM_RawStlImage(benchmark::State& state)
{
    Shared();
    std::vector<uint8_t> image;
    for (auto _ : state)
    {
        StlImage(image);
        benchmark::DoNotOptimize(image.data());
    }
    Report(state);
    state.counters["image_MB"] = image.size() / 1e6;
}

void BM_MeshExportVsStl(benchmark::State& state)
{
    Shared();
    std::vector<uint8_t> stl;
    double exportTime = 0.0, stlTime = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        int length = 0;
        if (!ExportBuffer(length))
        {
            state.SkipWithError("the mesh export failed");
            return;
        }
        exportTime += Seconds(start);
        const auto between = std::chrono::steady_clock::now();
        StlImage(stl);
        stlTime += Seconds(between);
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(stl.data());
    }
    Report(state);
    state.counters["export_per_stl"] = stlTime > 0.0 ? exportTime / stlTime : 0.0;
}

} // namespace

BENCHMARK(BM_MeshExportToBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshToPolygonSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawStlImage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshExportVsStl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_MAIN();
