// JTSingularPoint: a side of a face's parameter box that the surface collapses to one point
// (the apex of a cone, the pole of a sphere), with the fixed parameter of that side and the
// point.
#pragma once

#include "geometry/JTPoint3d.h"

#include <cstdint>

namespace ZYL
{

struct JTSingularPoint
{
    // 0 the side u = umin, 1 u = umax, 2 v = vmin, 3 v = vmax.
    uint32_t side = 0;
    // umin or umax for sides 0 and 1, vmin or vmax for sides 2 and 3.
    double param = 0.0;
    JTPoint3d point;
};

} // namespace ZYL
