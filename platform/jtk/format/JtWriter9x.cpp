#include "platform/jtk/format/JtWriter9x.h"

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/brep/BrepSegmentWriter.h"
#include "platform/jtk/format/v9/ShapeLodElement.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace jt
{
namespace
{

constexpr int32_t kLsgSegmentType = 1;
constexpr size_t kSegmentHeaderSize = 24;

struct Framing
{
    v9::FormatGeneration generation;
    int minor;
    const char* versionText;
    size_t headerSize;
    size_t tocEntrySize;
    uint32_t compressionFlag;
    uint8_t compressionAlgorithm;
};

Framing FramingOf(int option)
{
    switch (option)
    {
    case 23:
        return {v9::FormatGeneration::V10, 0, "Version 10.0 JT", 109, 32, 3, 3};
    case 25:
        return {v9::FormatGeneration::V10, 5, "Version 10.5 JT", 109, 32, 3, 3};
    default:
        return {v9::FormatGeneration::V9, 5, "Version 9.5 JT", 105, 28, 2, 2};
    }
}

// An .xz stream with one LZMA2 filter and a CRC64 check, the container the newer files use.
bool Xz(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    out.resize(lzma_stream_buffer_bound(in.size()));
    size_t written = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, in.data(), in.size(), out.data(),
                                &written, out.size()) != LZMA_OK)
        return false;
    out.resize(written);
    return true;
}

// The payload of a compressed segment: the compression prefix, then content deflated (9.x) or
// in an .xz stream (10.x).
bool CompressedPayload(const std::vector<uint8_t>& content, const Framing& framing,
                       std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> compressed;
    const bool packed = framing.generation == v9::FormatGeneration::V10
                            ? Xz(content, compressed)
                            : Deflate(content, compressed);
    if (!packed)
        return false;
    ByteWriter w;
    w.u32(framing.compressionFlag);
    w.i32(static_cast<int32_t>(compressed.size() + 1)); // counts the algorithm byte
    w.u8(framing.compressionAlgorithm);
    w.append(compressed);
    payload = w.take();
    return true;
}

struct Segment
{
    Guid id;
    int32_t type = 0;
    std::vector<uint8_t> payload; // everything after the segment header
};

bool Fail(ImageSink& sink, std::vector<std::string>& messages, const std::string& why)
{
    sink.abandon();
    messages.push_back(why);
    return false;
}

} // namespace

bool WriteJt9x(const JtScene& scene, JtScene* releasable, const WriteOptions& options,
               ImageSink& sink, std::vector<std::string>& messages)
{
    if (!IsNewerVersionOption(options.version))
        return Fail(sink, messages,
                    "version option " + std::to_string(options.version) +
                        " is not one of the newer JT versions");
    const Framing framing = FramingOf(options.version);
    std::string fileName;
    FileSplit split;
    const bool splitting = FileOfLayout(scene, options, fileName, split);
    // The explicit bit counts win; otherwise the compression level gives the bits the 8.1
    // writer uses for it. Angles of more than 13 bits do not fit the packed 10.x code;
    // coordinates take at most 24.
    uint8_t coordinateBits = options.coordinateBits, normalBits = options.normalBits;
    if (coordinateBits == 0 && normalBits == 0 && options.compressionLevel > 0.0)
    {
        const VertexQuantisation bits = QuantisationFor(options.compressionLevel);
        coordinateBits = bits.vertexBits;
        normalBits = bits.normalBits;
    }
    const v9::VertexQuantization quantization{
        std::min<uint8_t>(coordinateBits, 24), std::min<uint8_t>(normalBits, 13),
        QuantisationFor(options.compressionLevel).colourBits,
        QuantisationFor(options.compressionLevel).texCoordBits};
    const float level = coordinateBits != 0 ? static_cast<float>(options.compressionLevel) : 0.0f;
    const ShapeEncoder encode = [&](const Shape& shape, const Rgba&, const std::string& where,
                                    EncodedShapeLod& lod, std::vector<std::string>& notes)
    {
        if (!v9::WriteShapeLodElement(shape, framing.generation, quantization, where, lod, notes))
            return false;
        lod.compressionLevel = level;
        return true;
    };
    WriteGraph graph;
    const JtGeneration generation =
        framing.generation == v9::FormatGeneration::V10 ? JtGeneration::V10 : JtGeneration::V9;
    if (!BuildWriteGraph(scene, fileName, graph, messages, encode, splitting ? &split : nullptr,
                         generation == JtGeneration::V10 ? 10 : 9))
    {
        sink.abandon();
        return false; // the reason is the last message already
    }
    // Every shape is encoded now: the scene's own copy of the geometry can go before the image
    // is put together, when the caller has given the scene up.
    if (releasable != nullptr)
        ReleaseShapeGeometry(*releasable);

    // The newer image description keeps width and height in I16: a larger image is left out.
    size_t tooLarge = 0;
    for (WriteNode& node : graph.nodes)
    {
        auto& attributes = node.attributes;
        const auto large = [&](int a)
        {
            const WriteAttribute& attribute = graph.attributes[static_cast<size_t>(a)];
            if (attribute.kind != WriteAttribute::Kind::Texture)
                return false;
            const TextureImage& t = scene.textures[static_cast<size_t>(attribute.source)];
            return t.width > std::numeric_limits<int16_t>::max() ||
                   t.height > std::numeric_limits<int16_t>::max();
        };
        const size_t before = attributes.size();
        attributes.erase(std::remove_if(attributes.begin(), attributes.end(), large),
                         attributes.end());
        tooLarge += before - attributes.size();
    }
    if (tooLarge > 0)
        messages.push_back(std::to_string(tooLarge) + " texture image attribute(s) left out: " +
                           std::string(framing.versionText).substr(8) +
                           " images are at most 32767 texels wide and high");

    std::vector<Segment> segments(1 + graph.shapes.size());
    std::vector<Guid> shapeIds;
    for (size_t i = 0; i < graph.shapes.size(); ++i)
    {
        Segment& s = segments[i + 1];
        s.type = ShapeSegmentType(graph.shapes[i].level);
        ByteWriter payload(std::move(graph.shapes[i].lod.element));
        payload.endOfElements();
        payload.i16(1); // an empty property table: version 1, no entries
        payload.i32(0);
        s.payload = payload.take();
        s.id = SegmentGuid(s.payload, static_cast<uint32_t>(i + 1));
        shapeIds.push_back(s.id);
    }

    // PMI segments after the shapes, in the order their nodes were placed, then the B-rep
    // segments: the LSG refers to both by ID.
    for (size_t i = 0; i < graph.pmiSegments.size(); ++i)
    {
        Segment s;
        s.type = segment_type::kPmi;
        if (!CompressedPayload(graph.pmiSegments[i], framing, s.payload))
            return Fail(sink, messages, "compressing a PMI segment failed");
        s.id = SegmentGuid(graph.pmiSegments[i], static_cast<uint32_t>(segments.size()));
        shapeIds.push_back(s.id);
        segments.push_back(std::move(s));
        graph.pmiSegments[i] = std::vector<uint8_t>();
    }
    for (WriteBrepSegment& brep : graph.breps)
    {
        Segment s;
        s.type = segment_type::kJtBrep;
        const std::vector<uint8_t> content =
            brep::BrepSegmentContent(scene.nodes[static_cast<size_t>(brep.node)], generation);
        if (!CompressedPayload(content, framing, s.payload))
            return Fail(sink, messages, "compressing a B-rep segment failed");
        s.id = SegmentGuid(content, static_cast<uint32_t>(segments.size()));
        brep.id = s.id;
        segments.push_back(std::move(s));
    }

    const std::vector<uint8_t> lsg = WriteLsg9x(graph, shapeIds, framing.generation, framing.minor);
    Segment& lsgSegment = segments[0];
    lsgSegment.type = kLsgSegmentType;
    lsgSegment.id = SegmentGuid(lsg, 0);
    if (!CompressedPayload(lsg, framing, lsgSegment.payload))
        return Fail(sink, messages, "compressing the scene graph failed");

    // Segment lengths are 32-bit in both generations, offsets too in 9.x.
    const size_t tocSize = 4 + framing.tocEntrySize * segments.size();
    uint64_t total = framing.headerSize + tocSize;
    for (const Segment& s : segments)
    {
        if (kSegmentHeaderSize + s.payload.size() >
            static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return Fail(sink, messages, "a segment is too large for a JT file (over 2 GiB)");
        total += kSegmentHeaderSize + s.payload.size();
    }
    if (framing.generation == v9::FormatGeneration::V9 &&
        total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return Fail(sink, messages, "the scene is too large for one JT 9 file (over 2 GiB)");

    // The header and the TOC, then every segment with its header, straight into the sink.
    ByteWriter w;
    w.reserve(framing.headerSize + tocSize);
    char version[80];
    std::memset(version, ' ', sizeof version);
    std::memcpy(version, framing.versionText, std::strlen(framing.versionText));
    // Characters 75..79 let a reader detect a transfer in text mode.
    const char detect[5] = {' ', '\n', '\r', '\n', ' '};
    std::memcpy(version + 75, detect, sizeof detect);
    w.bytes(version, sizeof version);
    w.u8(0);  // little-endian
    w.i32(0); // reserved: no second identifier follows
    if (framing.generation == v9::FormatGeneration::V10)
        w.u64(framing.headerSize);
    else
        w.i32(static_cast<int32_t>(framing.headerSize));
    w.guid(lsgSegment.id);

    w.i32(static_cast<int32_t>(segments.size()));
    uint64_t offset = framing.headerSize + tocSize;
    for (const Segment& s : segments)
    {
        const size_t length = kSegmentHeaderSize + s.payload.size();
        w.guid(s.id);
        if (framing.generation == v9::FormatGeneration::V10)
            w.u64(offset);
        else
            w.i32(static_cast<int32_t>(offset));
        w.u32(static_cast<uint32_t>(length));
        w.u32(static_cast<uint32_t>(s.type) << 24);
        offset += length;
    }
    if (!sink.open(static_cast<size_t>(total)))
        return Fail(sink, messages, "no room for the " + std::to_string(total) + "-byte image");
    sink.put(w.bytes().data(), w.size());
    for (Segment& s : segments)
    {
        ByteWriter header;
        header.guid(s.id);
        header.i32(s.type);
        header.i32(static_cast<int32_t>(kSegmentHeaderSize + s.payload.size()));
        sink.put(header.bytes().data(), header.size());
        sink.put(s.payload.data(), s.payload.size());
        s.payload = std::vector<uint8_t>(); // in the image now
    }
    return true;
}

} // namespace jt
