// IWorkPlane: a work plane through an origin with a normal; optionally an x direction in the
// plane and the extent (an axis-aligned box in model coordinates) it is shown with.
#pragma once

#include "platform/host/IWorkFeature.h"

namespace ZYL
{

class IWorkPlane : public IWorkFeature
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual void Origin(double& x, double& y, double& z) const = 0;
    virtual void PlaneNormal(double& x, double& y, double& z) const = 0;
    virtual IsValueSpecifiedEnum XDirection(double& /*x*/, double& /*y*/, double& /*z*/) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum BoundingBox(double& /*minX*/, double& /*minY*/, double& /*minZ*/,
                                             double& /*maxX*/, double& /*maxY*/,
                                             double& /*maxZ*/) const
    {
        return eValueNotSpecified;
    }
};

} // namespace ZYL
