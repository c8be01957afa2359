// MemoryWorkPlane: an in-memory work plane: origin and normal, optionally an x direction and
// an extent box.
//
// Switchboard: "IWorkPlane::XDirection", "IWorkPlane::BoundingBox".
#pragma once

#include "platform/host/IWorkPlane.h"
#include "platform/host/Position.h"
#include "platform/host/Vector.h"
#include "platform/host/memory/MemoryObject.h"

#include <utility>

namespace ZYL
{

// Origin and normal are required by the constructor and always available; the x direction and box
// stay unspecified until set.
class MemoryWorkPlane : public MemoryGeometry<MemoryWorkPlane, IWorkPlane>
{
public:
    // The normal is kept as given, not normalised, so PlaneNormal returns the same length that was
    // passed in.
    MemoryWorkPlane(const UTF8String& id, const Position& origin, const Vector& normal)
        : MemoryGeometry(id), origin_(origin), normal_(normal)
    {
    }

    void Origin(double& x, double& y, double& z) const override
    {
        x = origin_.x;
        y = origin_.y;
        z = origin_.z;
    }
    void PlaneNormal(double& x, double& y, double& z) const override
    {
        x = normal_.x;
        y = normal_.y;
        z = normal_.z;
    }
    IsValueSpecifiedEnum XDirection(double& x, double& y, double& z) const override;
    IsValueSpecifiedEnum BoundingBox(double& minX, double& minY, double& minZ, double& maxX,
                                     double& maxY, double& maxZ) const override;

    // Stored without checking that it is perpendicular to the normal or of unit length; the caller
    // must provide that where it matters.
    MemoryWorkPlane& SetXDirection(const Vector& xDirection)
    {
        xDirection_ = xDirection;
        return *this;
    }
    // The corners aren't sorted, so pass the smaller coordinates first. A later call replaces the
    // whole box.
    MemoryWorkPlane& SetBoundingBox(const Position& min, const Position& max)
    {
        box_ = std::make_pair(min, max);
        return *this;
    }

private:
    Position origin_;
    Vector normal_;
    std::optional<Vector> xDirection_;
    std::optional<std::pair<Position, Position>> box_;
};

} // namespace ZYL
