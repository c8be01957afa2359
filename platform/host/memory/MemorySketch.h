// MemorySketch: an in-memory sketch: the ids of its curves and points.
#pragma once

#include "platform/host/ISketch.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// Both id sets start empty. The sketch holds ids only, not the curves or points themselves.
class MemorySketch : public MemoryGeometry<MemorySketch, ISketch>
{
public:
    using MemoryGeometry::MemoryGeometry;

    IdSet CurveIds() const override { return curves_; }
    IdSet PointIds() const override { return points_; }

    // No duplicate check is made here, so the caller must supply each id once. The returned
    // reference allows chained calls.
    MemorySketch& AddCurve(const UTF8String& curveId)
    {
        curves_.AddWithoutUniquenessCheck(curveId);
        return *this;
    }
    MemorySketch& AddPoint(const UTF8String& pointId)
    {
        points_.AddWithoutUniquenessCheck(pointId);
        return *this;
    }

private:
    IdSet curves_;
    IdSet points_;
};

} // namespace ZYL
