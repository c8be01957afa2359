#include "pmi/JTUtilCameraExporter.h"

#include "export/JTUtilCamera.h"
#include "export/JTUtilHelper.h"
#include "platform/host/ICamera.h"
#include "platform/host/Transf.h"

#include <algorithm>
#include <cmath>

namespace ZYL
{
namespace
{

constexpr double kPi = 3.141592653589793;

// Bounds on the y component of the view direction. Looking (nearly) along +y or -y the world
// y axis says nothing about the camera's roll, so another world axis serves as reference.
constexpr double kAlongPlusY = 0.999995;
constexpr double kNearlyAlongY = 0.99998000005;

// The host's projection kind that JT calls camera type 0; every other kind is type 1.
constexpr int kHostProjectionForJtType0 = 1;
constexpr int kJtCameraType0 = 0;
constexpr int kJtCameraType1 = 1;

Vector ReferenceDirection(const UnitVector& direction)
{
    const double d = direction % Vector(0.0, 1.0, 0.0);
    if (d >= kAlongPlusY)
        return Vector(0.0, 0.0, -1.0);
    if (d <= -kNearlyAlongY)
        return Vector(0.0, 0.0, 1.0);
    if (d >= kNearlyAlongY)
        return Vector(-1.0, 0.0, 0.0);
    return Vector(0.0, 1.0, 0.0);
}

// The roll of the camera about its view direction, in degrees: the angle between the camera's
// up axis and the world reference direction seen through the camera (projected onto the image
// plane), negative when the reference falls on the camera's -x side.
double TwistAngle(const UnitVector& direction, const UnitVector& up, const Position& eye)
{
    const UnitVector back = -direction;
    const UnitVector right(up * back);

    // Camera to world: the columns are the camera's axes and its position.
    const double cameraToWorld[4][4] = {
        {right.x, up.x, back.x, eye.x},
        {right.y, up.y, back.y, eye.y},
        {right.z, up.z, back.z, eye.z},
        {0.0, 0.0, 0.0, 1.0},
    };
    const Transf worldToCamera = Transf::HomogeneousTransf(cameraToWorld).Inverse();

    Vector r = ReferenceDirection(direction) * worldToCamera;
    r.z = 0.0;
    r.Normalise();

    const Vector yAxis(0.0, 1.0, 0.0);
    // Keeps acos within its domain whatever the rounding of r.
    const double cosine = std::min(1.0, std::max(-1.0, r % yAxis));
    double angle = std::acos(cosine) * 180.0 / kPi;
    if ((r * yAxis).z < 0.0)
        angle = -angle;
    return angle;
}

} // namespace

JTUtilCameraExporter::JTUtilCameraExporter(ICamera* camera_, JTUtilHelper& registry_)
    : camera(camera_), registry(&registry_)
{
}

JTUtilCameraExporter::~JTUtilCameraExporter() = default;

bool JTUtilCameraExporter::Export()
{
    if (camera == nullptr)
        return true;

    JTUtilCamera record;
    record.id = camera->Id();
    record.label = camera->Label();
    record.cameraType = static_cast<int>(camera->ProjectionType()) == kHostProjectionForJtType0
                            ? kJtCameraType0
                            : kJtCameraType1;
    record.eye = camera->EyePosition();
    record.direction = camera->ViewDirection();
    const UnitVector up = camera->UpDirection();

    Vector ahead = record.direction;
    double targetDistance = 0.0;
    if (camera->TargetDistance(targetDistance) == eValueSpecified)
        ahead *= targetDistance;
    record.target = record.eye + ahead;

    UnitTypeEnum unit = eUnitNone;
    if (camera->LengthUnit(unit) != eValueSpecified)
        unit = eUnitNone;
    record.lengthUnit = unit;

    double extent = 0.0;
    double ratio = 0.0;
    const bool hasExtent = camera->ViewExtent(extent) == eValueSpecified;
    const bool hasRatio = camera->ExtentRatio(ratio) == eValueSpecified;
    if (record.cameraType == kJtCameraType1 && hasExtent)
        record.viewportDiameter = hasRatio ? std::min(extent, extent * ratio) : extent;

    record.twistAngle = TwistAngle(record.direction, up, record.eye);

    registry->AddCamera(record.id, record);
    return true;
}

} // namespace ZYL
