#include "platform/jtk/format/JtWriter.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtWriter9x.h"
#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/brep/BrepSegmentWriter.h"

#include <zlib.h>

#include <cstring>
#include <functional>
#include <limits>

namespace jt
{
namespace
{

constexpr int kVersionJt81 = 19;
constexpr size_t kHeaderSize = 105;
constexpr size_t kTocEntrySize = 28;
constexpr size_t kSegmentHeaderSize = 24;
constexpr int32_t kLsgSegmentType = 1;
constexpr uint32_t kZlibOn = 2;
constexpr uint8_t kZlibAlgorithm = 2;

const char* VersionName(int option)
{
    switch (option)
    {
    case 19:
        return "JT 8.1";
    case 21:
        return "JT 9.5";
    case 23:
        return "JT 10.0";
    case 25:
        return "JT 10.5";
    }
    return "an unknown JT version";
}

// Two 64-bit hashes over the same bytes, eight at a time (a multiply-xorshift mix seeded per
// lane), in one pass: a shape segment can be a hundred megabytes.
void Hash64Pair(const std::vector<uint8_t>& bytes, uint64_t seedA, uint64_t seedB, uint64_t& a,
                uint64_t& b)
{
    const uint64_t sized = bytes.size() * 0x9E3779B97F4A7C15ull;
    uint64_t h[2] = {seedA ^ sized, seedB ^ sized};
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        const uint64_t mixed = word * 0xBF58476D1CE4E5B9ull;
        for (uint64_t& lane : h)
        {
            lane ^= mixed;
            lane = (lane << 27 | lane >> 37) * 0x94D049BB133111EBull;
        }
    }
    for (uint64_t& lane : h)
    {
        for (size_t k = i; k < bytes.size(); ++k)
            lane = (lane ^ bytes[k]) * 0x100000001B3ull;
        lane ^= lane >> 31;
        lane *= 0xD6E8FEB86659FD93ull;
        lane ^= lane >> 32;
    }
    a = h[0];
    b = h[1];
}

} // namespace

// A segment ID derived from the segment's content and its index in the file, marked as a
// name-based (version 5, RFC 4122 variant) GUID: stable from run to run, distinct per segment.
Guid SegmentGuid(const std::vector<uint8_t>& content, uint32_t index)
{
    uint64_t a = 0;
    uint64_t b = 0;
    Hash64Pair(content, 0x6A09E667F3BCC908ull + index,
               0xBB67AE8584CAA73Bull ^ (uint64_t(index) << 32), a, b);
    Guid g;
    g.d1 = static_cast<uint32_t>(a >> 32);
    g.d2 = static_cast<uint16_t>(a >> 16);
    g.d3 = static_cast<uint16_t>((a & 0x0FFF) | 0x5000);
    for (int k = 0; k < 8; ++k)
        g.d4[k] = static_cast<uint8_t>(b >> (56 - 8 * k));
    g.d4[0] = static_cast<uint8_t>((g.d4[0] & 0x3F) | 0x80);
    return g;
}

bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

namespace
{

void SegmentHeader(ByteWriter& w, const Guid& id, int32_t type, size_t length)
{
    w.guid(id);
    w.i32(type);
    w.i32(static_cast<int32_t>(length));
}

struct Segment
{
    Guid id;
    int32_t type = 0;
    std::vector<uint8_t> payload; // everything after the segment header
};

// The payload of a compressed segment: the zlib prefix, then content deflated.
bool CompressedPayload(const std::vector<uint8_t>& content, std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> compressed;
    if (!Deflate(content, compressed))
        return false;
    ByteWriter w;
    w.u32(kZlibOn);
    w.i32(static_cast<int32_t>(compressed.size() + 1)); // counts the algorithm byte
    w.u8(kZlibAlgorithm);
    w.append(compressed);
    payload = w.take();
    return true;
}

// A segment of type whose elements go out compressed.
bool CompressedSegment(const std::vector<uint8_t>& elements, int32_t type, Segment& out)
{
    out.type = type;
    return CompressedPayload(elements, out.payload);
}

// Where the finished image goes: told its exact size once, then handed its bytes in order.

class VectorSink : public ImageSink
{
public:
    explicit VectorSink(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
    bool open(size_t size) override
    {
        out_.reserve(size);
        return true;
    }
    void put(const void* data, size_t n) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void abandon() override { out_.clear(); }

private:
    std::vector<uint8_t>& out_;
};

class BufferSink : public ImageSink
{
public:
    explicit BufferSink(const std::function<uint8_t*(size_t)>& allocate) : allocate_(allocate) {}
    bool open(size_t size) override
    {
        at_ = allocate_(size);
        length_ = size;
        return at_ != nullptr;
    }
    void put(const void* data, size_t n) override
    {
        if (n == 0)
            return;
        std::memcpy(at_, data, n);
        at_ += n;
    }
    void abandon() override { length_ = 0; }
    size_t length() const { return length_; }

private:
    const std::function<uint8_t*(size_t)>& allocate_;
    uint8_t* at_ = nullptr;
    size_t length_ = 0;
};

bool Fail(ImageSink& sink, std::vector<std::string>& messages, const std::string& why)
{
    sink.abandon();
    messages.push_back(why);
    return false;
}

} // namespace

std::string DefaultFileName(const std::string& name)
{
    std::string safe;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.')
        {
            safe += "__";
            ++i;
            continue;
        }
        safe += (c < 0x20 || c == 0x7F || c == '/' || c == '\\') ? '_' : static_cast<char>(c);
    }
    return (safe.empty() ? std::string("untitled") : safe) + ".jt";
}

bool FileOfLayout(const JtScene& scene, const WriteOptions& options, std::string& fileName,
                  FileSplit& split)
{
    const int root = options.root >= 0 ? options.root : scene.root;
    fileName = options.fileName;
    if (fileName.empty())
    {
        const bool validRoot = root >= 0 && root < static_cast<int>(scene.nodes.size());
        fileName = DefaultFileName(validRoot ? scene.nodes[static_cast<size_t>(root)].name
                                             : std::string());
    }
    split.root = root;
    split.placedElsewhere = options.root >= 0;
    split.external = options.references;
    return options.root >= 0 || !options.references.empty();
}

namespace
{

// releasable, when not null, is scene itself, given up by the caller.
bool WriteImage(const JtScene& scene, JtScene* releasable, const WriteOptions& options,
                ImageSink& sink, std::vector<std::string>& messages)
{
    if (IsNewerVersionOption(options.version))
        return WriteJt9x(scene, releasable, options, sink, messages);
    if (options.version != kVersionJt81)
        return Fail(sink, messages,
                    "cannot write JT version option " + std::to_string(options.version) + " (" +
                        VersionName(options.version) +
                        "): the options written are 19 (JT 8.1), 21 (JT 9.5), 23 (JT 10.0) and "
                        "25 (JT 10.5)");

    std::string fileName;
    FileSplit split;
    const bool splitting = FileOfLayout(scene, options, fileName, split);
    WriteGraph graph;
    ShapeLodOptions shapeOptions;
    shapeOptions.compressionLevel = options.compressionLevel;
    if (!BuildWriteGraph(scene, fileName, graph, messages, splitting ? &split : nullptr,
                         shapeOptions))
        return false; // the reason is the last message already

    // Shape segments first: the LSG refers to them by ID, so their IDs must be known.
    std::vector<Segment> segments(1 + graph.shapes.size());
    std::vector<Guid> shapeIds(graph.shapes.size());
    // Each segment's ID is a hash of its own bytes: one independent pass per shape.
    ParallelFor(graph.shapes.size(),
                [&](size_t i)
                {
                    Segment& s = segments[i + 1];
                    s.type = ShapeSegmentType(graph.shapes[i].level);
                    // The element becomes the payload as it is (it keeps room for the end marker):
                    // a large shape is not copied on its way into the file.
                    ByteWriter payload(std::move(graph.shapes[i].lod.element));
                    payload.endOfElements();
                    s.payload = payload.take();
                    s.id = SegmentGuid(s.payload, static_cast<uint32_t>(i + 1));
                    shapeIds[i] = s.id;
                    graph.shapes[i].lod.element = std::vector<uint8_t>();
                });
    // PMI segments after the shapes, in the order their nodes were placed.
    for (size_t i = 0; i < graph.pmiSegments.size(); ++i)
    {
        Segment s;
        if (!CompressedSegment(graph.pmiSegments[i], segment_type::kPmi, s))
            return Fail(sink, messages, "compressing a PMI segment failed");
        s.id = SegmentGuid(graph.pmiSegments[i], static_cast<uint32_t>(segments.size()));
        shapeIds.push_back(s.id);
        segments.push_back(std::move(s));
        graph.pmiSegments[i] = std::vector<uint8_t>();
    }
    // Every shape is encoded now: the scene's own copy of the geometry can go before the image
    // is put together, when the caller has given the scene up.
    if (releasable != nullptr)
        ReleaseShapeGeometry(*releasable);

    // B-rep segments follow the shapes'; their IDs too must be known to the LSG.
    for (WriteBrepSegment& brep : graph.breps)
    {
        Segment s;
        s.type = segment_type::kJtBrep;
        const std::vector<uint8_t> content =
            brep::BrepSegmentContent(scene.nodes[static_cast<size_t>(brep.node)], JtGeneration::V8);
        if (!CompressedPayload(content, s.payload))
            return Fail(sink, messages, "compressing a B-rep segment failed");
        s.id = SegmentGuid(content, static_cast<uint32_t>(segments.size()));
        brep.id = s.id;
        segments.push_back(std::move(s));
    }

    const std::vector<uint8_t> lsg = WriteLsg(graph, shapeIds);
    Segment& lsgSegment = segments[0];
    lsgSegment.type = kLsgSegmentType;
    lsgSegment.id = SegmentGuid(lsg, 0);
    if (!CompressedPayload(lsg, lsgSegment.payload))
        return Fail(sink, messages, "compressing the scene graph failed");

    // Offsets and lengths are I32 in the file.
    uint64_t total = kHeaderSize + 4 + kTocEntrySize * segments.size();
    for (const Segment& s : segments)
        total += kSegmentHeaderSize + s.payload.size();
    if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return Fail(sink, messages, "the scene is too large for one JT file (over 2 GiB)");

    ByteWriter w;
    char version[80];
    std::memset(version, ' ', sizeof version);
    const char text[] = "Version 8.1 JT";
    std::memcpy(version, text, sizeof text - 1);
    // Characters 75..79 let a reader detect a transfer in text mode.
    const char detect[5] = {' ', '\n', '\r', '\n', ' '};
    std::memcpy(version + 75, detect, sizeof detect);
    w.bytes(version, sizeof version);
    w.u8(0);                                  // little-endian
    w.i32(0);                                 // file attributes
    w.i32(static_cast<int32_t>(kHeaderSize)); // the TOC follows the header
    w.guid(lsgSegment.id);

    w.i32(static_cast<int32_t>(segments.size()));
    size_t offset = kHeaderSize + 4 + kTocEntrySize * segments.size();
    for (const Segment& s : segments)
    {
        const size_t length = kSegmentHeaderSize + s.payload.size();
        w.guid(s.id);
        w.i32(static_cast<int32_t>(offset));
        w.i32(static_cast<int32_t>(length));
        w.u32(static_cast<uint32_t>(s.type) << 24);
        offset += length;
    }
    if (!sink.open(static_cast<size_t>(total)))
        return Fail(sink, messages, "no room for the " + std::to_string(total) + "-byte image");
    sink.put(w.bytes().data(), w.size());
    for (Segment& s : segments)
    {
        ByteWriter header;
        SegmentHeader(header, s.id, s.type, kSegmentHeaderSize + s.payload.size());
        sink.put(header.bytes().data(), header.size());
        sink.put(s.payload.data(), s.payload.size());
        s.payload = std::vector<uint8_t>(); // in the image now
    }
    return true;
}

} // namespace

void ReleaseShapeGeometry(JtScene& scene)
{
    for (Node& node : scene.nodes)
    {
        for (std::vector<Shape>& shapes : node.lods)
        {
            for (Shape& shape : shapes)
            {
                std::vector<ShapeSet>().swap(shape.sets);
                shape.packed = PackedSets{};
            }
        }
    }
}

bool WriteJt(const JtScene& scene, const WriteOptions& options, std::vector<uint8_t>& out,
             std::vector<std::string>& messages)
{
    VectorSink sink(out);
    return WriteImage(scene, nullptr, options, sink, messages);
}

bool WriteJt(JtScene&& scene, const WriteOptions& options, std::vector<uint8_t>& out,
             std::vector<std::string>& messages)
{
    VectorSink sink(out);
    return WriteImage(scene, &scene, options, sink, messages);
}

bool WriteJt(JtScene&& scene, const WriteOptions& options,
             const std::function<uint8_t*(size_t)>& allocate, size_t& length,
             std::vector<std::string>& messages)
{
    length = 0;
    BufferSink sink(allocate);
    const bool written = WriteImage(scene, &scene, options, sink, messages);
    if (written)
        length = sink.length();
    return written;
}

} // namespace jt
