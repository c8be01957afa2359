/*
 * Answers the two optional properties of a work plane: a forced answer comes first, then whether a
 * value was stored, then the value itself.
 */
#include "platform/host/memory/MemoryWorkPlane.h"

namespace ZYL
{

IsValueSpecifiedEnum MemoryWorkPlane::XDirection(double& x, double& y, double& z) const
{
    if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>("IWorkPlane::XDirection", id()))
        return *forced;
    // The optional must be tested before it is dereferenced; the outputs stay untouched when it is
    // empty.
    if (!xDirection_)
        return eValueNotSpecified;
    x = xDirection_->x;
    y = xDirection_->y;
    z = xDirection_->z;
    return eValueSpecified;
}

IsValueSpecifiedEnum MemoryWorkPlane::BoundingBox(double& minX, double& minY, double& minZ,
                                                  double& maxX, double& maxY, double& maxZ) const
{
    if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>("IWorkPlane::BoundingBox", id()))
        return *forced;
    if (!box_)
        return eValueNotSpecified;
    // The pair holds the minimum corner first, as SetBoundingBox stored it.
    minX = box_->first.x;
    minY = box_->first.y;
    minZ = box_->first.z;
    maxX = box_->second.x;
    maxY = box_->second.y;
    maxZ = box_->second.z;
    return eValueSpecified;
}

} // namespace ZYL
