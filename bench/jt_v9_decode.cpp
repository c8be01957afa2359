// Decode throughput of the JT 9.x / 10.x tri-strip set LOD decoder (packets, dual-mesh topology,
// vertex arrays, expansion into shapes), measured in the same run against zlib inflating a
// deflated copy of the same element bytes: the ratio says how far the mesh decoder is from the
// cost of merely decompressing its input.
//
// The sample files are found through the environment variable ZYL_SAMPLES_DIR (default: the
// shared samples folder beside the checkout); without them the benchmark reports an error.
#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

struct Payload
{
    std::vector<uint8_t> bytes;
    jt::v9::FormatGeneration generation;
};

std::string SamplesDir()
{
    const char* dir = std::getenv("ZYL_SAMPLES_DIR");
    return dir != nullptr ? dir : "../shared/jt/samples";
}

// The object data of every tri-strip set LOD element of one sample file.
std::vector<Payload> LoadPayloads(const std::string& fileName)
{
    std::vector<Payload> out;
    std::ifstream in(SamplesDir() + "/" + fileName, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    if (!jt::ReadJtHeader(file.data(), file.size(), header, error) ||
        !jt::ReadJtToc(file.data(), file.size(), header, toc, error))
        return out;
    const auto generation =
        header.major >= 10 ? jt::v9::FormatGeneration::V10 : jt::v9::FormatGeneration::V9;
    jt::ReadBudget budget(uint64_t(1) << 30);
    for (const jt::TocEntry& entry : toc)
    {
        jt::SegmentData segment;
        if (!jt::IsShapeSegment(entry.type()) ||
            !jt::OpenSegment(file.data(), file.size(), header, entry, budget, segment, error))
            continue;
        jt::ByteReader body(segment.data, segment.size);
        int32_t length = 0;
        jt::Guid type;
        if (!body.readI32(length) || !body.readGuid(type) || length < 21 ||
            type != jt::types::kTriStripSetShapeLOD || !body.skip(5) ||
            static_cast<size_t>(length) - 21 > body.remaining())
            continue;
        out.push_back(
            {std::vector<uint8_t>(body.cursor(), body.cursor() + length - 21), generation});
    }
    return out;
}

size_t DecodeAll(const std::vector<Payload>& payloads)
{
    size_t triangles = 0;
    for (const Payload& p : payloads)
    {
        jt::ByteReader in(p.bytes.data(), p.bytes.size());
        jt::v9::TriStripSetLod lod;
        jt::v9::DecodeBudget budget = jt::v9::DecodeBudget::ForElement(p.bytes.size());
        jt::Shape shape;
        std::string error;
        if (!jt::v9::ReadTriStripSetLod(in, p.generation, lod, error, budget) ||
            !jt::v9::BuildTriangleShape(lod, shape, error))
            continue;
        // A strip of n vertices holds n - 2 triangles.
        for (const jt::ShapeSet& set : shape.sets)
            triangles += set.vertices.size() / 3 - 2;
    }
    return triangles;
}

void DecodeVersusInflate(benchmark::State& state, const char* fileName)
{
    const std::vector<Payload> payloads = LoadPayloads(fileName);
    if (payloads.empty())
    {
        state.SkipWithError("sample file not found; set ZYL_SAMPLES_DIR");
        return;
    }
    std::vector<std::vector<uint8_t>> deflated;
    size_t bytes = 0;
    for (const Payload& p : payloads)
    {
        uLongf size = compressBound(static_cast<uLong>(p.bytes.size()));
        std::vector<uint8_t> z(size);
        compress2(z.data(), &size, p.bytes.data(), static_cast<uLong>(p.bytes.size()), 6);
        z.resize(size);
        deflated.push_back(std::move(z));
        bytes += p.bytes.size();
    }
    std::vector<uint8_t> scratch;
    double decodeSeconds = 0, inflateSeconds = 0;
    size_t triangles = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        triangles = DecodeAll(payloads);
        const auto t1 = Clock::now();
        for (size_t k = 0; k < deflated.size(); ++k)
        {
            scratch.resize(payloads[k].bytes.size());
            uLongf size = static_cast<uLongf>(scratch.size());
            uncompress(scratch.data(), &size, deflated[k].data(),
                       static_cast<uLong>(deflated[k].size()));
            benchmark::DoNotOptimize(scratch.data());
        }
        const auto t2 = Clock::now();
        decodeSeconds += std::chrono::duration<double>(t1 - t0).count();
        inflateSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["decode_MBps"] = static_cast<double>(bytes) * iterations / decodeSeconds / 1e6;
    state.counters["inflate_MBps"] = static_cast<double>(bytes) * iterations / inflateSeconds / 1e6;
    state.counters["decode_vs_inflate"] = decodeSeconds / inflateSeconds;
}

BENCHMARK_CAPTURE(DecodeVersusInflate, RadialEngine95, "Radial_Engine_v9.5.jt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeVersusInflate, Pump95, "Pump_v9.5.jt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeVersusInflate, ButterflyValve10, "butterflyvalve_v10.0.jt")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
