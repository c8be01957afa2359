#include "pmi/JTUtilPMICalloutGraphics.h"

#include "platform/host/Transf.h"
#include "platform/jtk/JtkPMIVisualEntity.h"

namespace ZYL
{

void JTUtilPMICalloutGraphics::Add(JTUtilPMIGraphicData* data)
{
    if (auto* lines = dynamic_cast<JTUtilPMIPolylineData*>(data))
    {
        polylines.Append(*lines);
        return;
    }
    if (auto* faces = dynamic_cast<JTUtilPMIPolygonData*>(data))
        polygons.Append(*faces);
}

bool JTUtilPMICalloutGraphics::IsEmpty() const
{
    if (!polylines.points.empty() && !polylines.offsets.empty())
        return false;
    return !polygons.IsComplete();
}

void JTUtilPMICalloutGraphics::ApplyTo(JtkPMIEntity* entity, const Transf* frame)
{
    if (entity == nullptr)
        return;
    polylines.ApplyTo(entity);
    polygons.ApplyTo(entity);
    if (frame == nullptr || !entity->isOfSubType(JtkEntity::kPMIVisualEntity))
        return;

    // The box is taken in the coordinates of the annotation plane, so that the frame's origin
    // is the lowest corner of the graphics as they lie on the plane.
    const Transf inverse = frame->Inverse();
    JTUtilPMIBox box;
    polylines.ExtendBox(inverse, box);
    polygons.ExtendBox(inverse, box);
    if (!box.set)
        return;
    Position origin = box.min;
    Position xPoint = origin + Vector(1.0, 0.0, 0.0);
    Position yPoint = origin + Vector(0.0, 1.0, 0.0);
    origin *= *frame;
    xPoint *= *frame;
    yPoint *= *frame;
    static_cast<JtkPMIVisualEntity*>(entity)->setVisualFrame(
        origin.x, origin.y, origin.z, xPoint.x, xPoint.y, xPoint.z, yPoint.x, yPoint.y, yPoint.z);
}

} // namespace ZYL
