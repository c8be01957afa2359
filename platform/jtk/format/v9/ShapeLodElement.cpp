#include "platform/jtk/format/v9/ShapeLodElement.h"

#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/v9/PrimitiveListLod.h"
#include "platform/jtk/format/v9/TriStripSetLod.h"

namespace jt
{
namespace v9
{

bool ReadShapeLodElement(const Guid& type, ByteReader& payload, FormatGeneration generation,
                         Shape& shape, std::string& error, uint64_t maxValues)
{
    DecodeBudget budget = DecodeBudget::ForElement(payload.remaining());
    if (budget.values > maxValues)
        budget.values = maxValues;
    if (type == types::kTriStripSetShapeLOD)
    {
        TriStripSetLod lod;
        return ReadTriStripSetLod(payload, generation, lod, error, budget) &&
               BuildTriangleShape(lod, shape, error);
    }
    const bool polyline = type == types::kPolylineSetShapeLOD;
    if (polyline || type == types::kPointSetShapeLOD)
    {
        PrimitiveListLod lod;
        const auto kind =
            polyline ? PrimitiveListLod::Kind::Polyline : PrimitiveListLod::Kind::Point;
        return ReadPrimitiveListLod(payload, generation, kind, lod, error, budget) &&
               BuildPrimitiveShape(lod, shape, error);
    }
    error = "shape LOD element of type " + type.toString() + " holds no mesh this reader decodes";
    return false;
}

} // namespace v9
} // namespace jt
