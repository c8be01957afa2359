// MemoryNurbsCurveData: an in-memory NURBS curve (an edge curve, or a coedge's p-curve with u
// and v in x and y), evaluated for real (NurbsMath). Non-rational when it has no weights.
//
// Switchboard, under the data's name: "INurbsCurveData::Degree", "::KnotCount",
// "::ControlPointCount", "::IsRational", "::KnotAt" and "::ControlPointAt" (per index), and
// "ICurveData::StartPoint_ex", "ICurveData::EndPoint_ex".
#pragma once

#include "platform/host/INurbsCurveData.h"
#include "platform/host/UTF8String.h"
#include "platform/host/memory/NurbsMath.h"

namespace ZYL
{

class MemoryNurbsCurveData : public INurbsCurveData
{
public:
    explicit MemoryNurbsCurveData(NurbsCurveForm form, const UTF8String& name = {});
    // The straight segment from a to b as a degree-1 curve on knots 0, 0, 1, 1.
    static NurbsCurveForm Segment(const double a[3], const double b[3]);

    DataReturnCodeEnum Degree(int& degree) const override;
    DataReturnCodeEnum KnotCount(int& count) const override;
    DataReturnCodeEnum ControlPointCount(int& count) const override;
    DataReturnCodeEnum IsRational(bool& rational) const override;
    DataReturnCodeEnum KnotAt(int index, double& knot) const override;
    DataReturnCodeEnum ControlPointAt(int index, double& x, double& y, double& z,
                                      double& w) const override;

    DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum ParameterRange(Interval& range) const override;
    DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const override;

    const NurbsCurveForm& Form() const { return form_; }
    const UTF8String& Name() const { return name_; }

private:
    DataReturnCodeEnum PointAt(double t, double& x, double& y, double& z) const;

    NurbsCurveForm form_;
    UTF8String name_;
};

} // namespace ZYL
