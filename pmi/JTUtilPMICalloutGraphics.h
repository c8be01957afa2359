// JTUtilPMICalloutGraphics: all graphics of one annotation callout, gathered from the graphic
// data of its elements, with the id of the work plane the annotation lies on (empty if none).
//
// A plain structure owned by the PMI exporter. ApplyTo hands the graphics to the callout's JT
// PMI entity, with a visual frame on the annotation plane when the plane's frame is known.
#pragma once

#include "platform/host/UTF8String.h"
#include "pmi/JTUtilPMIPolygonData.h"
#include "pmi/JTUtilPMIPolylineData.h"

namespace ZYL
{

class Transf;

struct JTUtilPMICalloutGraphics
{
    // Appends data to polylines or polygons by its kind; other kinds are ignored.
    void Add(JTUtilPMIGraphicData* data);
    // True when there is nothing to draw.
    bool IsEmpty() const;
    // Polylines, polygons and, when frame (the annotation plane's frame, may be null) is given
    // and there are graphics, a visual frame at the graphics' lowest corner in plane
    // coordinates. Nothing for a null entity.
    void ApplyTo(JtkPMIEntity* entity, const Transf* frame);

    JTUtilPMIPolylineData polylines;
    JTUtilPMIPolygonData polygons;
    UTF8String planeId;
};

} // namespace ZYL
