// IStraightData: a straight line piece, root + t * direction. Its end points come through the
// ICurveData side.
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"

namespace ZYL
{

class IStraightData : public IBaseData, public ICurveData
{
public:
    using IBaseData::IBaseData;

    // Calls visitor->Visit(this).
    void AcceptVisitor(CurveDataVisitor* visitor) override;
    virtual DataReturnCodeEnum RootPoint(double& x, double& y, double& z) const = 0;
    virtual DataReturnCodeEnum Direction(double& x, double& y, double& z) const = 0;
};

} // namespace ZYL
