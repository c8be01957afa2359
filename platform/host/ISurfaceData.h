// ISurfaceData: the surface of a face, read through its kind's own interface after a run-time
// cast (INurbsSurfaceData); every kind answers its parameter box, evaluation and which sides
// of the box collapse to a point.
//
// Every query answers a DataReturnCodeEnum and writes its out-parameters only on success.
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ParameterBox.h"

#include <cstdint>

namespace ZYL
{

class ISurfaceData : public IBaseData
{
public:
    // The sides of the parameter box.
    enum Side : uint32_t
    {
        eSideUMin = 0,
        eSideUMax = 1,
        eSideVMin = 2,
        eSideVMax = 3,
    };

    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum ParameterRange(ParameterBox& box) const = 0;
    // Whether the whole side maps to one point (a pole or an apex). side is a Side; any other
    // value is an invalid index.
    virtual DataReturnCodeEnum IsSideDegenerate(uint32_t side, bool& degenerate) const = 0;
    // The point at uv, and, where the pointers are not null, the first derivatives by u and v.
    virtual DataReturnCodeEnum Evaluate(const double uv[2], double point[3], double* uDerivative,
                                        double* vDerivative) const = 0;
};

} // namespace ZYL
