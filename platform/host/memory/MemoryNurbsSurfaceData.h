// MemoryNurbsSurfaceData: an in-memory NURBS surface, evaluated for real (NurbsMath).
// Non-rational when it has no weights.
//
// A side of the parameter box is degenerate when its boundary row of control points (i = 0,
// i = uCount - 1, j = 0 or j = vCount - 1, for sides 0 to 3) lies within
// MathUtil::kLINEARTOLERANCE of one point: with clamped knots that row is the boundary curve,
// so the whole side maps to that point (the apex of a cone, the pole of a sphere).
//
// Switchboard, under the data's name: "INurbsSurfaceData::UDegree", "::VDegree",
// "::UKnotCount", "::VKnotCount", "::UControlPointCount", "::VControlPointCount",
// "::IsRational", "::UKnotAt", "::VKnotAt" (per index), "::ControlPointAt" (per index
// j * uCount + i), and "ISurfaceData::ParameterRange", "ISurfaceData::IsSideDegenerate" (per
// side), "ISurfaceData::Evaluate".
#pragma once

#include "platform/host/INurbsSurfaceData.h"
#include "platform/host/UTF8String.h"
#include "platform/host/memory/NurbsMath.h"

namespace ZYL
{

class MemoryNurbsSurfaceData : public INurbsSurfaceData
{
public:
    explicit MemoryNurbsSurfaceData(NurbsSurfaceForm form, const UTF8String& name = {});
    // The bilinear patch through the corners (u, v) = (0, 0), (1, 0), (0, 1), (1, 1).
    static NurbsSurfaceForm Bilinear(const double p00[3], const double p10[3], const double p01[3],
                                     const double p11[3]);

    DataReturnCodeEnum ParameterRange(ParameterBox& box) const override;
    DataReturnCodeEnum IsSideDegenerate(uint32_t side, bool& degenerate) const override;
    DataReturnCodeEnum Evaluate(const double uv[2], double point[3], double* uDerivative,
                                double* vDerivative) const override;

    DataReturnCodeEnum UDegree(int& degree) const override;
    DataReturnCodeEnum VDegree(int& degree) const override;
    DataReturnCodeEnum UKnotCount(int& count) const override;
    DataReturnCodeEnum VKnotCount(int& count) const override;
    DataReturnCodeEnum UControlPointCount(int& count) const override;
    DataReturnCodeEnum VControlPointCount(int& count) const override;
    DataReturnCodeEnum IsRational(bool& rational) const override;
    DataReturnCodeEnum UKnotAt(int index, double& knot) const override;
    DataReturnCodeEnum VKnotAt(int index, double& knot) const override;
    DataReturnCodeEnum ControlPointAt(int i, int j, double& x, double& y, double& z,
                                      double& w) const override;

    const NurbsSurfaceForm& Form() const { return form_; }
    const UTF8String& Name() const { return name_; }

private:
    NurbsSurfaceForm form_;
    UTF8String name_;
};

} // namespace ZYL
