// Util: geometric helpers of the host.
#pragma once

#include "platform/host/BoundingBox2D.h"

namespace ZYL
{

class Util
{
public:
    // The extent of the axis-aligned model box [min, max] as seen on the plane through origin
    // with the given normal and x direction: the box of the eight corners' (u, v) coordinates
    // in the plane frame of TransformUtil (the same frame as CoordChangeTransform), as
    // (u minimum, u maximum, v minimum, v maximum). min and max may come in either order per
    // axis.
    static BoundingBox2D ProjectBoundingBox(const double min[3], const double max[3],
                                            const double origin[3], const double normal[3],
                                            const double xDirection[3]);
};

} // namespace ZYL
