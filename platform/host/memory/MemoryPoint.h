// MemoryPoint: an in-memory point geometry.
#pragma once

#include "platform/host/IPoint.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// Returns the three coordinates given at construction, which no setter changes. A transform set
// through the base class is kept beside them and is not applied here.
class MemoryPoint : public MemoryGeometry<MemoryPoint, IPoint>
{
public:
    MemoryPoint(const UTF8String& id, double x, double y, double z)
        : MemoryGeometry(id), x_(x), y_(y), z_(z)
    {
    }

    double X() const override { return x_; }
    double Y() const override { return y_; }
    double Z() const override { return z_; }

private:
    double x_;
    double y_;
    double z_;
};

} // namespace ZYL
