// MemoryWorkPoint: an in-memory work point.
#pragma once

#include "platform/host/IWorkPoint.h"
#include "platform/host/Position.h"
#include "platform/host/Vector.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// The location is set once, by the constructor, and has no setter.
class MemoryWorkPoint : public MemoryGeometry<MemoryWorkPoint, IWorkPoint>
{
public:
    MemoryWorkPoint(const UTF8String& id, const Position& location)
        : MemoryGeometry(id), location_(location)
    {
    }

    // Returns nothing and consults no forced answer: the three outputs are written on each call.
    void Location(double& x, double& y, double& z) const override
    {
        x = location_.x;
        y = location_.y;
        z = location_.z;
    }

private:
    Position location_;
};

} // namespace ZYL
