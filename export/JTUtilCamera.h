// JTUtilCamera: the camera record that the export registry keeps by camera id. The camera
// exporter fills it from a host camera; the model-view exporter applies it to a JT model view.
// A plain value, copied into and out of the registry.
#pragma once

#include "platform/host/Position.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"
#include "platform/host/UnitTypeEnum.h"
#include "platform/host/UnitVector.h"

namespace ZYL
{

struct JTUtilCamera
{
    // No viewport diameter given.
    static constexpr double kNoViewportDiameter = -1.0;

    UTF8String id;
    UTF16String label;
    // The JT camera type: 0 for the host's projection kind 1, else 1.
    int cameraType = 0;
    UnitVector direction;
    // Rotation about the view direction, in degrees from -180 to 180.
    double twistAngle = 0.0;
    Position eye;
    // eye + direction x target distance.
    Position target;
    // Unit of eye, target and viewportDiameter; eUnitNone when not given.
    UnitTypeEnum lengthUnit = eUnitNone;
    double viewportDiameter = kNoViewportDiameter;
};

} // namespace ZYL
