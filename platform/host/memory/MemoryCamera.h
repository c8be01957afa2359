// MemoryCamera: an in-memory camera. By default an orthographic camera at the origin looking
// along -z with +y up, without target distance, extent or ratio.
//
// Switchboard: "ICamera::TargetDistance", "ICamera::ViewExtent", "ICamera::ExtentRatio" and
// the IUnit queries.
#pragma once

#include "platform/host/ICamera.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

// Holds an in-memory camera whose projection, eye and directions are returned as stored, while
// target distance, extent and ratio are optionals that stay empty until their setter runs. Those
// three queries go through AnswerIfSet with the query's name and the object's id; the other
// getters declared here have no such step. Each setter changes one value and returns the camera,
// so calls can be chained in any order.
class MemoryCamera : public MemoryUnits<MemoryCamera, ICamera>
{
public:
    using MemoryUnits::MemoryUnits;

    CameraProjectionTypeEnum ProjectionType() const override { return projection_; }
    Position EyePosition() const override { return eye_; }
    UnitVector ViewDirection() const override { return direction_; }
    UnitVector UpDirection() const override { return up_; }
    IsValueSpecifiedEnum TargetDistance(double& d) const override
    {
        return AnswerIfSet("ICamera::TargetDistance", id(), targetDistance_, d);
    }
    IsValueSpecifiedEnum ViewExtent(double& e) const override
    {
        return AnswerIfSet("ICamera::ViewExtent", id(), extent_, e);
    }
    IsValueSpecifiedEnum ExtentRatio(double& r) const override
    {
        return AnswerIfSet("ICamera::ExtentRatio", id(), ratio_, r);
    }

    MemoryCamera& SetProjectionType(CameraProjectionTypeEnum projection)
    {
        projection_ = projection;
        return *this;
    }
    MemoryCamera& SetEye(const Position& eye)
    {
        eye_ = eye;
        return *this;
    }
    // Directions are normalised.
    MemoryCamera& SetViewDirection(const Vector& direction)
    {
        // Up is not adjusted here: turning the view to (0, 1, 0) makes it parallel to the default
        // up, so such a caller must also call SetUpDirection.
        direction_ = UnitVector(direction);
        return *this;
    }
    MemoryCamera& SetUpDirection(const Vector& up)
    {
        up_ = UnitVector(up);
        return *this;
    }
    MemoryCamera& SetTargetDistance(double d)
    {
        targetDistance_ = d;
        return *this;
    }
    MemoryCamera& SetViewExtent(double e)
    {
        extent_ = e;
        return *this;
    }
    MemoryCamera& SetExtentRatio(double r)
    {
        ratio_ = r;
        return *this;
    }

private:
    CameraProjectionTypeEnum projection_ = eProjectionOrthographic;
    Position eye_;
    UnitVector direction_ = UnitVector(0.0, 0.0, -1.0);
    UnitVector up_ = UnitVector(0.0, 1.0, 0.0);
    // Empty is distinct from zero: SetTargetDistance(0.0) counts as set, and no setter empties the
    // value again.
    std::optional<double> targetDistance_;
    std::optional<double> extent_;
    std::optional<double> ratio_;
};

} // namespace ZYL
