/*
 * Answers surface queries for a plane straight from its stored origin, axes and parameter box.
 * Each query consults the switchboard first and returns a forced code without writing its outputs.
 * The box is only reported, never used to limit evaluation, so points outside it can be computed
 * too.
 */
#include "platform/host/memory/MemoryPlaneData.h"

#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// Copies three doubles from each array, so the caller's arrays need not outlive the object.
MemoryPlaneData::MemoryPlaneData(const double origin[3], const double uAxis[3],
                                 const double vAxis[3], const ParameterBox& box,
                                 const UTF8String& name)
    : origin_{origin[0], origin[1], origin[2]}, uAxis_{uAxis[0], uAxis[1], uAxis[2]},
      vAxis_{vAxis[0], vAxis[1], vAxis[2]}, box_(box), name_(name)
{
}

DataReturnCodeEnum MemoryPlaneData::ParameterRange(ParameterBox& box) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("ISurfaceData::ParameterRange", name_))
        return *forced;
    box = box_;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryPlaneData::IsSideDegenerate(uint32_t side, bool& degenerate) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("ISurfaceData::IsSideDegenerate", name_,
                                                       static_cast<long>(side)))
        return *forced;
    if (side > eSideVMax)
        return eDataInvalidIndex;
    degenerate = false;
    return eDataSuccess;
}

DataReturnCodeEnum MemoryPlaneData::Evaluate(const double uv[2], double point[3],
                                             double* uDerivative, double* vDerivative) const
{
    if (auto forced = ForcedAnswer<DataReturnCodeEnum>("ISurfaceData::Evaluate", name_))
        return *forced;
    if (uv == nullptr || point == nullptr)
        return eDataFailure;
    // The surface is linear in u and v, so its derivatives are the axes themselves, unnormalised,
    // and either may be skipped with null. With origin (1, 0, 0), axes (2, 0, 0) and (0, 3, 0), uv
    // = (0.5, 1) gives (2, 3, 0).
    for (int k = 0; k < 3; ++k)
    {
        point[k] = origin_[k] + uv[0] * uAxis_[k] + uv[1] * vAxis_[k];
        if (uDerivative != nullptr)
            uDerivative[k] = uAxis_[k];
        if (vDerivative != nullptr)
            vDerivative[k] = vAxis_[k];
    }
    return eDataSuccess;
}

} // namespace ZYL
