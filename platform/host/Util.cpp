/*
 * Projects a 3D box onto a plane by taking its eight corners into the plane frame and keeping
 * their extremes.
 */
#include "platform/host/Util.h"

#include "platform/host/MathUtil.h"
#include "platform/host/TransformUtil.h"

#include <algorithm>

namespace ZYL
{

BoundingBox2D Util::ProjectBoundingBox(const double min[3], const double max[3],
                                       const double origin[3], const double normal[3],
                                       const double xDirection[3])
{
    const Matrix3d toPlane = TransformUtil::CoordChangeTransform(origin, xDirection, normal);
    double uMin = 0.0, uMax = 0.0, vMin = 0.0, vMax = 0.0;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The bits of corner pick max or min per axis: corner 5, binary 101, takes max x, min y
        // and max z.
        const Position p((corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1],
                         (corner & 4) ? max[2] : min[2]);
        const Position q = MathUtil::TransformPosition(toPlane, p);
        if (corner == 0)
        {
            // The first corner seeds the extremes; starting from the zeros would stretch a box at
            // u 3 to 5 down to 0.
            uMin = uMax = q.x;
            vMin = vMax = q.y;
            continue;
        }
        uMin = std::min(uMin, q.x);
        uMax = std::max(uMax, q.x);
        vMin = std::min(vMin, q.y);
        vMax = std::max(vMax, q.y);
    }
    return BoundingBox2D(uMin, uMax, vMin, vMax);
}

} // namespace ZYL
