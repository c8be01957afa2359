// MemoryPlaneData: an in-memory plane surface, origin + u * uAxis + v * vAxis over a parameter
// box: a surface kind that has no NURBS form of its own (it is no INurbsSurfaceData). No side
// of a plane is degenerate.
//
// Switchboard, under the data's name: "ISurfaceData::ParameterRange", "::IsSideDegenerate",
// "::Evaluate".
#pragma once

#include "platform/host/ISurfaceData.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class MemoryPlaneData : public ISurfaceData
{
public:
    MemoryPlaneData(const double origin[3], const double uAxis[3], const double vAxis[3],
                    const ParameterBox& box, const UTF8String& name = {});

    DataReturnCodeEnum ParameterRange(ParameterBox& box) const override;
    DataReturnCodeEnum IsSideDegenerate(uint32_t side, bool& degenerate) const override;
    DataReturnCodeEnum Evaluate(const double uv[2], double point[3], double* uDerivative,
                                double* vDerivative) const override;

private:
    double origin_[3];
    double uAxis_[3];
    double vAxis_[3];
    ParameterBox box_;
    UTF8String name_;
};

} // namespace ZYL
