// INurbsCurveData: a NURBS curve: degree, knot vector and control points with weights. As the
// p-curve of a coedge, x and y of a control point are its u and v, and z is unused.
//
// The knot count is control points + degree + 1. ControlPointAt gives the weight for
// non-rational curves too (1).
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"

namespace ZYL
{

class INurbsCurveData : public IBaseData, public ICurveData
{
public:
    using IBaseData::IBaseData;

    // Calls visitor->Visit(this).
    void AcceptVisitor(CurveDataVisitor* visitor) override;
    virtual DataReturnCodeEnum Degree(int& degree) const = 0;
    virtual DataReturnCodeEnum KnotCount(int& count) const = 0;
    virtual DataReturnCodeEnum ControlPointCount(int& count) const = 0;
    virtual DataReturnCodeEnum IsRational(bool& rational) const = 0;
    // Knot index, below KnotCount.
    virtual DataReturnCodeEnum KnotAt(int index, double& knot) const = 0;
    // Control point index (cartesian, not weighted) and its weight.
    virtual DataReturnCodeEnum ControlPointAt(int index, double& x, double& y, double& z,
                                              double& w) const = 0;
};

} // namespace ZYL
