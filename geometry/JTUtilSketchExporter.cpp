/*
 * Moves registry entries from the ids of a sketch's curves and points to the id of the sketch
 * itself. Export picks one of two parallel paths from the stream, and each looks up an entry,
 * copies it into a local list, removes it from the registry and finally registers the joined list.
 * The curves and points must therefore have been exported into the same registry beforehand.
 * Curves come before points in the joined list.
 */
#include "geometry/JTUtilSketchExporter.h"

#include "export/JTUtilHelper.h"
#include "platform/host/AssertOption.h"
#include "platform/host/ISketch.h"
#include "session/JTUtilOutputStream.h"

#include <vector>

namespace ZYL
{

JTUtilSketchExporter::JTUtilSketchExporter(const ISketch* sketch_, JTUtilHelper* registry_,
                                           JTUtilOutputStream* stream_)
    : registry(registry_), sketch(sketch_), stream(stream_)
{
}

bool JTUtilSketchExporter::Export()
{
    if (sketch == nullptr || registry == nullptr)
        return false;
    if (stream != nullptr && stream->XTBrep())
        ExportPSEntities();
    else
        ExportJTEntities();
    return true;
}

void JTUtilSketchExporter::ExportJTEntities()
{
    std::vector<JtkEntityPtr<JtkEntity>> gathered;

    const IdSet curveIds = sketch->CurveIds();
    for (size_t i = 0; i < curveIds.Size(); ++i)
    {
        std::vector<JtkEntityPtr<JtkEntity>> entities;
        if (!registry->FindJTEntityList(curveIds[i], entities) || entities.empty())
        {
            AssertOption::IsAssertEnabled();
            continue;
        }
        // The copy comes before the removal below, so gathered holds its own references when the
        // registry drops the entry.
        gathered.insert(gathered.end(), entities.begin(), entities.end());
        if (!registry->RemoveJTEntityList(curveIds[i]))
            AssertOption::IsAssertEnabled();
    }

    const IdSet pointIds = sketch->PointIds();
    for (size_t i = 0; i < pointIds.Size(); ++i)
    {
        JtkEntity* entity = registry->FindEntity(pointIds[i]);
        if (entity == nullptr)
        {
            AssertOption::IsAssertEnabled();
            continue;
        }
        // Taken into the list (with its own reference) before the registry lets it go.
        gathered.emplace_back(entity);
        if (!registry->RemoveJTEntity(pointIds[i]))
            AssertOption::IsAssertEnabled();
    }

    // Reached even when every id was skipped, in which case the registry is handed an empty list
    // for the sketch.
    registry->AddJTEntityList(sketch->Id(), gathered, false);
}

void JTUtilSketchExporter::ExportPSEntities()
{
    std::vector<int> gathered;

    IdSet ids = sketch->CurveIds();
    const IdSet pointIds = sketch->PointIds();
    // Points are appended to a local copy of the curve ids so that one loop serves both. An id in
    // both sets appears twice, and once its entry is removed the second lookup finds nothing and
    // is skipped.
    for (size_t i = 0; i < pointIds.Size(); ++i)
        ids.AddWithoutUniquenessCheck(pointIds[i]);

    for (size_t i = 0; i < ids.Size(); ++i)
    {
        std::vector<int> tags;
        if (!registry->FindPSEntityList(ids[i], tags) || tags.empty())
        {
            AssertOption::IsAssertEnabled();
            continue;
        }
        gathered.insert(gathered.end(), tags.begin(), tags.end());
        if (!registry->RemovePSEntityList(ids[i]))
            AssertOption::IsAssertEnabled();
    }

    registry->AddPSEntityList(sketch->Id(), gathered);
}

} // namespace ZYL
