/*
 * Builds every box by feeding points to Add, so the two-point constructor, Merge and Transformed
 * share its handling of the first point.
 */
#include "export/JTBoundingBox3d.h"

#include "platform/host/MathUtil.h"

namespace ZYL
{

JTBoundingBox3d::JTBoundingBox3d(const Position& p, const Position& q)
{
    Add(p);
    Add(q);
}

void JTBoundingBox3d::Add(double x, double y, double z)
{
    const double p[3] = {x, y, z};
    if (!valid)
    {
        for (int axis = 0; axis < 3; ++axis)
            min[axis] = max[axis] = p[axis];
        valid = true;
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // Once valid, min <= max holds on each axis, so a value above max cannot also be below
        // min.
        if (p[axis] > max[axis])
            max[axis] = p[axis];
        else if (p[axis] < min[axis])
            min[axis] = p[axis];
    }
}

void JTBoundingBox3d::Merge(const JTBoundingBox3d& box)
{
    if (!box.valid)
        return;
    // Two opposite corners are enough, since Add treats each axis separately.
    Add(box.min[0], box.min[1], box.min[2]);
    Add(box.max[0], box.max[1], box.max[2]);
}

JTBoundingBox3d JTBoundingBox3d::Transformed(const Matrix3d* m) const
{
    if (m == nullptr)
        return *this;
    if (!valid)
        return JTBoundingBox3d();
    JTBoundingBox3d result;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 choose max for x, y and z: corner 5 is (max, min, max).
        const Position p((corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1],
                         (corner & 4) ? max[2] : min[2]);
        result.Add(MathUtil::TransformPosition(*m, p));
    }
    return result;
}

} // namespace ZYL
