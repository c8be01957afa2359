// IEllipseData: an elliptic (or circular) arc in a plane. The arc's ends come through the
// ICurveData side; a circle is an ellipse whose radius ratio is 1.
#pragma once

#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"

namespace ZYL
{

class IEllipseData : public IBaseData, public ICurveData
{
public:
    using IBaseData::IBaseData;

    // Calls visitor->Visit(this).
    void AcceptVisitor(CurveDataVisitor* visitor) override;
    virtual DataReturnCodeEnum Center(double& x, double& y, double& z) const = 0;
    // The unit normal of the arc's plane; the arc runs counter-clockwise about it.
    virtual DataReturnCodeEnum PlaneNormal(double& x, double& y, double& z) const = 0;
    // The major axis vector; its length is the major radius.
    virtual DataReturnCodeEnum MajorAxis(double& x, double& y, double& z) const = 0;
    // Minor radius divided by major radius, in (0, 1].
    virtual DataReturnCodeEnum RadiusRatio(double& ratio) const = 0;
};

} // namespace ZYL
