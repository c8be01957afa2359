// IIntCurveData: an intersection curve of two surfaces, known exactly only to the modeller;
// others read it through an approximating curve.
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"

namespace ZYL
{

class IIntCurveData : public IBaseData, public ICurveData
{
public:
    using IBaseData::IBaseData;

    // Calls visitor->Visit(this).
    void AcceptVisitor(CurveDataVisitor* visitor) override;
    // A curve that approximates this one, owned by this curve; usually, but not always, an
    // INurbsCurveData.
    virtual DataReturnCodeEnum NurbsApproximation(ICurveData*& approximation) const = 0;
};

} // namespace ZYL
