// IPoint: a single point geometry.
#pragma once

#include "platform/host/IGeometry.h"

namespace ZYL
{

class IPoint : public IGeometry
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual double X() const = 0;
    virtual double Y() const = 0;
    virtual double Z() const = 0;
};

} // namespace ZYL
