// ICurveData: the data of one curve piece (a straight, a polyline, an ellipse, a NURBS
// curve...), read through the kind's own interface after a run-time cast or a
// CurveDataVisitor.
//
// Every query answers a DataReturnCodeEnum and writes its out-parameters only on success
// (eDataSuccess). Host defaults: nothing is available and AcceptVisitor visits nothing; the
// kinds override what they can answer.
#pragma once

#include "platform/host/DataReturnCodeEnum.h"
#include "platform/host/Interval.h"

namespace ZYL
{

class CurveDataVisitor;

class ICurveData
{
public:
    virtual ~ICurveData() = default;

    virtual void AcceptVisitor(CurveDataVisitor*) {}
    virtual DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const;
    virtual DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const;
    // The parameter range of the curve.
    virtual DataReturnCodeEnum ParameterRange(Interval&) const { return eDataNotAvailable; }
    virtual DataReturnCodeEnum IsClosed_ex(bool&) const { return eDataNotAvailable; }
    virtual DataReturnCodeEnum IsPeriodic_ex(bool&) const { return eDataNotAvailable; }
    // The point at parameter t.
    virtual DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const;
    // The parameter of the curve point nearest to point.
    virtual DataReturnCodeEnum Param_ex(const double point[3], double& t) const;
};

} // namespace ZYL
