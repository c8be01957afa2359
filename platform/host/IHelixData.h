// IHelixData: a helix about an axis. A kind without a NURBS form of its own and without a
// visit of its own (it visits nothing).
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"

namespace ZYL
{

class IHelixData : public IBaseData, public ICurveData
{
public:
    using IBaseData::IBaseData;

    virtual DataReturnCodeEnum AxisPoint(double& x, double& y, double& z) const = 0;
    // Unit direction of the axis; the helix turns counter-clockwise about it.
    virtual DataReturnCodeEnum AxisDirection(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Radius(double& radius) const = 0;
    // Advance along the axis per turn.
    virtual DataReturnCodeEnum Pitch(double& pitch) const = 0;
};

} // namespace ZYL
