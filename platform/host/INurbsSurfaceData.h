// INurbsSurfaceData: a NURBS surface: degrees, knot vectors and a grid of control points with
// weights, (i, j) for u index i and v index j.
//
// The knot counts are control points + degree + 1 per direction. ControlPointAt gives the
// weight for non-rational surfaces too (1).
#pragma once

#include "platform/host/ISurfaceData.h"

namespace ZYL
{

class INurbsSurfaceData : public ISurfaceData
{
public:
    using ISurfaceData::ISurfaceData;

    virtual DataReturnCodeEnum UDegree(int& degree) const = 0;
    virtual DataReturnCodeEnum VDegree(int& degree) const = 0;
    virtual DataReturnCodeEnum UKnotCount(int& count) const = 0;
    virtual DataReturnCodeEnum VKnotCount(int& count) const = 0;
    virtual DataReturnCodeEnum UControlPointCount(int& count) const = 0;
    virtual DataReturnCodeEnum VControlPointCount(int& count) const = 0;
    virtual DataReturnCodeEnum IsRational(bool& rational) const = 0;
    virtual DataReturnCodeEnum UKnotAt(int index, double& knot) const = 0;
    virtual DataReturnCodeEnum VKnotAt(int index, double& knot) const = 0;
    // Control point (i, j) (cartesian, not weighted) and its weight.
    virtual DataReturnCodeEnum ControlPointAt(int i, int j, double& x, double& y, double& z,
                                              double& w) const = 0;
};

} // namespace ZYL
