// MemoryWorkAxis: an in-memory work axis through two points.
#pragma once

#include "platform/host/IWorkAxis.h"
#include "platform/host/Position.h"
#include "platform/host/Vector.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// The points are fixed at construction, since there are no setters.
class MemoryWorkAxis : public MemoryGeometry<MemoryWorkAxis, IWorkAxis>
{
public:
    // The points are stored as given, in order, without a check that they differ; a caller needing
    // a direction must handle coinciding points.
    MemoryWorkAxis(const UTF8String& id, const Position& first, const Position& second)
        : MemoryGeometry(id), first_(first), second_(second)
    {
    }

    void FirstPoint(double& x, double& y, double& z) const override
    {
        x = first_.x;
        y = first_.y;
        z = first_.z;
    }
    void SecondPoint(double& x, double& y, double& z) const override
    {
        x = second_.x;
        y = second_.y;
        z = second_.z;
    }

private:
    Position first_;
    Position second_;
};

} // namespace ZYL
