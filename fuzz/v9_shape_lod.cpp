// Fuzz target for the JT 9.x / 10.x shape LOD decoders: integer packets, the dual-mesh
// topology, vertex arrays, the polyline / point / polygon set lists and auxiliary fields.
//
// The first byte picks what the rest is fed to, so one corpus reaches every decoder: bit 0 the
// generation (or points), bit 7 big-endian, bit 5 a whole element through the dispatch of the
// shape reader (bits 1-2 its type), else bits 1-2 one decoder.
#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/Int32Cdp2.h"
#include "platform/jtk/format/v9/PrimitiveListLod.h"
#include "platform/jtk/format/v9/ShapeLodElement.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace jt::v9;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    jt::ByteReader in(data + 1, size - 1, (selector & 0x80) == 0);
    // The element-sized budget keeps zero-width packets from spending the memory limit.
    DecodeBudget budget = DecodeBudget::ForElement(size);
    budget.meshWork = uint64_t(1) << 26;
    std::string error;
    const FormatGeneration generation =
        (selector & 1) != 0 ? FormatGeneration::V10 : FormatGeneration::V9;
    if ((selector & 0x20) != 0)
    {
        const jt::Guid* types[] = {&jt::types::kTriStripSetShapeLOD,
                                   &jt::types::kPolylineSetShapeLOD, &jt::types::kPointSetShapeLOD,
                                   &jt::types::kPolygonSetShapeLOD};
        jt::Shape shape;
        std::string note;
        ReadShapeLodElement(*types[(selector >> 1) % 4], in, generation, shape, error,
                            uint64_t(1) << 24, &note);
        return 0;
    }
    switch ((selector >> 1) % 4)
    {
    case 0:
    {
        TriStripSetLod lod;
        jt::Shape shape;
        if (ReadTriStripSetLod(in, generation, lod, error, budget))
            BuildTriangleShape(lod, shape, error);
        break;
    }
    case 1:
    {
        PrimitiveListLod lod;
        jt::Shape shape;
        const auto kind =
            (selector & 1) != 0 ? PrimitiveListLod::Kind::Point : PrimitiveListLod::Kind::Polyline;
        if (ReadPrimitiveListLod(in, FormatGeneration::V9, kind, lod, error, budget))
            BuildPrimitiveShape(lod, shape, error);
        break;
    }
    case 2:
    {
        std::vector<int32_t> values;
        ReadInt32Cdp(in, PacketFormat{generation, (selector & 0x40) != 0}, values, error, budget);
        break;
    }
    default:
    {
        VertexArrays arrays;
        ReadVertexArrays(in, generation, 0x7F | (uint64_t(selector & 0x40) << 2), arrays, error,
                         budget);
        break;
    }
    }
    return 0;
}
