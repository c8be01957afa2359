// ICamera: a view point: where the eye is, where it looks, which way is up, and how much of
// the scene it shows. The length unit (IUnit::LengthUnit) is the unit of the eye position,
// the target distance and the view extent.
//
// The optional values answer specified and write their argument only when the camera has
// them.
#pragma once

#include "platform/host/IObject.h"
#include "platform/host/IUnit.h"
#include "platform/host/Position.h"
#include "platform/host/UnitVector.h"

#include <cstdint>

namespace ZYL
{

enum CameraProjectionTypeEnum : int32_t
{
    eProjectionOrthographic = 0,
    eProjectionPerspective = 1,
};

class ICamera : public IObject, public IUnit
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual CameraProjectionTypeEnum ProjectionType() const = 0;
    virtual Position EyePosition() const = 0;
    // The direction the camera looks in.
    virtual UnitVector ViewDirection() const = 0;
    virtual UnitVector UpDirection() const = 0;
    // The distance from the eye to the point looked at.
    virtual IsValueSpecifiedEnum TargetDistance(double&) const { return eValueNotSpecified; }
    // The width of the scene shown (orthographic cameras).
    virtual IsValueSpecifiedEnum ViewExtent(double&) const { return eValueNotSpecified; }
    // Height over width of the scene shown.
    virtual IsValueSpecifiedEnum ExtentRatio(double&) const { return eValueNotSpecified; }
};

} // namespace ZYL
