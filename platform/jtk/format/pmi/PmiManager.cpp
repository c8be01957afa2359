/*
 * Names entity kinds, answers count and string lookups on a Manager, and converts polyline types
 * between the file's (end, type) pairs and one value per polyline. PolylineTypes accepts two pair
 * forms and tries the per-polyline one first. PolylineTypePairs produces the run form only.
 */
#include "platform/jtk/format/pmi/PmiManager.h"

namespace jt
{
namespace pmi
{

const char* EntityKindName(EntityKind kind)
{
    switch (kind)
    {
    case EntityKind::Dimension:
        return "dimension";
    case EntityKind::Note:
        return "note";
    case EntityKind::DatumFeatureSymbol:
        return "datum feature symbol";
    case EntityKind::DatumTarget:
        return "datum target";
    case EntityKind::FeatureControlFrame:
        return "feature control frame";
    case EntityKind::LineWeld:
        return "line weld";
    case EntityKind::SpotWeld:
        return "spot weld";
    case EntityKind::SurfaceFinish:
        return "surface finish";
    case EntityKind::MeasurementPoint:
        return "measurement point";
    case EntityKind::Locator:
        return "locator";
    case EntityKind::ReferenceGeometry:
        return "reference geometry";
    case EntityKind::DesignGroup:
        return "design group";
    case EntityKind::CoordinateSystem:
        return "coordinate system";
    case EntityKind::Generic:
        break;
    }
    return "generic";
}

size_t Manager::count(EntityKind kind) const
{
    // Generic entities have a list of their own; the typed kinds share one, which has to be
    // scanned.
    if (kind == EntityKind::Generic)
        return generic.size();
    size_t n = 0;
    for (const Entity& e : entities)
        n += e.kind == kind ? 1 : 0;
    return n;
}

const std::string& Manager::string(int32_t id) const
{
    // The result is a reference, so the empty string needs storage that outlives the call.
    static const std::string kNone;
    if (id < 0 || static_cast<size_t>(id) >= strings.size())
        return kNone;
    return strings[static_cast<size_t>(id)];
}

std::vector<int> PolylineTypes(const Polylines& p)
{
    const size_t count = p.polylineCount();
    std::vector<int> types(count, 0);
    const size_t pairs = p.types.size() / 2;
    if (count == 0 || pairs == 0 || p.types.size() % 2 != 0)
        return types;
    // One pair per polyline, each naming the polyline's last vertex.
    if (pairs == count)
    {
        bool perPolyline = true;
        // Indices 0, 3, 5 have last vertices 2 and 4, so the list 2, 1, 4, 8 matches here and
        // yields types 1 and 8.
        for (size_t j = 0; perPolyline && j < count; ++j)
            perPolyline = p.types[2 * j] == p.indices[j + 1] - 1;
        if (perPolyline)
        {
            for (size_t j = 0; j < count; ++j)
                types[j] = p.types[2 * j + 1];
            return types;
        }
    }
    // Runs: pair k gives its type to the polylines from the previous end - 1 up to its own
    // end - 1, the ends rising to the index count.
    int previous = 1;
    // The ends are checked before any is used, because they bound the writes into types: they must
    // not fall, and the last must equal the index count.
    for (size_t k = 0; k < pairs; ++k)
    {
        const int end = p.types[2 * k];
        if (end < previous || (k + 1 == pairs && end != static_cast<int>(p.indices.size())))
            return std::vector<int>(count, 0);
        previous = end;
    }
    previous = 1;
    // Four indices make three polylines: pairs (3, 1), (4, 0) give polylines 0 and 1 type 1 and
    // polyline 2 type 0.
    for (size_t k = 0; k < pairs; ++k)
    {
        const int end = p.types[2 * k];
        for (int j = previous - 1; j < end - 1; ++j)
            types[static_cast<size_t>(j)] = p.types[2 * k + 1];
        previous = end;
    }
    return types;
}

std::vector<int16_t> PolylineTypePairs(const std::vector<int>& types)
{
    std::vector<int16_t> pairs;
    for (size_t j = 0; j < types.size(); ++j)
    {
        // Only the last polyline of a run writes a pair: types 1, 1, 0 become (3, 1), (4, 0).
        if (j + 1 < types.size() && types[j + 1] == types[j])
            continue;
        // The run ends after polyline j: its end is j + 2 (polyline j runs to index j + 1).
        pairs.push_back(static_cast<int16_t>(j + 2));
        pairs.push_back(static_cast<int16_t>(types[j]));
    }
    return pairs;
}

} // namespace pmi
} // namespace jt
