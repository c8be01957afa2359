// IWorkPoint: a work point.
#pragma once

#include "platform/host/IWorkFeature.h"

namespace ZYL
{

class IWorkPoint : public IWorkFeature
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual void Location(double& x, double& y, double& z) const = 0;
};

} // namespace ZYL
