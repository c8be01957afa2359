// MemoryIntCurveData: an in-memory intersection curve that owns its approximating curve (a
// NURBS curve, or any other curve data to show an approximation without NURBS form). Its ends
// and points are those of the approximation.
//
// Switchboard, under the data's name: "IIntCurveData::NurbsApproximation".
#pragma once

#include "platform/host/IIntCurveData.h"
#include "platform/host/UTF8String.h"
#include "platform/host/memory/MemoryObject.h"

#include <memory>
#include <utility>

namespace ZYL
{

class MemoryIntCurveData : public IIntCurveData
{
public:
    explicit MemoryIntCurveData(std::unique_ptr<ICurveData> approximation,
                                const UTF8String& name = {})
        : approximation_(std::move(approximation)), name_(name)
    {
    }

    DataReturnCodeEnum NurbsApproximation(ICurveData*& approximation) const override
    {
        if (auto forced =
                ForcedAnswer<DataReturnCodeEnum>("IIntCurveData::NurbsApproximation", name_))
            return *forced;
        if (!approximation_)
            return eDataNotAvailable;
        approximation = approximation_.get();
        return eDataSuccess;
    }
    DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const override
    {
        return approximation_ ? approximation_->StartPoint_ex(x, y, z) : eDataNotAvailable;
    }
    DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const override
    {
        return approximation_ ? approximation_->EndPoint_ex(x, y, z) : eDataNotAvailable;
    }
    DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const override
    {
        return approximation_ ? approximation_->Evaluate_ex(t, point) : eDataNotAvailable;
    }

private:
    std::unique_ptr<ICurveData> approximation_;
    UTF8String name_;
};

} // namespace ZYL
