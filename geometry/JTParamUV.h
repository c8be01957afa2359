// JTParamUV: a point (u, v) of a face's parameter space, such as the start or end of a
// coedge's UV curve.
#pragma once

#include "platform/host/MathUtil.h"

namespace ZYL
{

struct JTParamUV
{
    double u = 0.0;
    double v = 0.0;

    // Both components equal within tolerance.
    static bool IsEqual(const JTParamUV& a, const JTParamUV& b, double tolerance)
    {
        return MathUtil::IsEqual(a.u, b.u, tolerance) && MathUtil::IsEqual(a.v, b.v, tolerance);
    }
};

} // namespace ZYL
