// JTPoint3d: a point in model space, such as a vertex position or a singular point of a face.
#pragma once

namespace ZYL
{

struct JTPoint3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // The squared distance between a and b is at most tolerance squared.
    static bool IsEqual(const JTPoint3d& a, const JTPoint3d& b, double tolerance)
    {
        const double dx = a.x - b.x;
        const double dy = a.y - b.y;
        const double dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz <= tolerance * tolerance;
    }
};

} // namespace ZYL
