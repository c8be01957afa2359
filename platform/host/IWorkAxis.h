// IWorkAxis: a work axis through two points.
#pragma once

#include "platform/host/IWorkFeature.h"

namespace ZYL
{

class IWorkAxis : public IWorkFeature
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual void FirstPoint(double& x, double& y, double& z) const = 0;
    virtual void SecondPoint(double& x, double& y, double& z) const = 0;
};

} // namespace ZYL
