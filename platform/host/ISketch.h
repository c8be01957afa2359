// ISketch: a group of curves and points of a part, named by their ids (the curves and points
// are children of the part in their own right).
#pragma once

#include "platform/host/IGeometry.h"

namespace ZYL
{

class ISketch : public IGeometry
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual IdSet CurveIds() const = 0;
    virtual IdSet PointIds() const = 0;
};

} // namespace ZYL
