// JTUtilCameraExporter: turns one host camera into the camera record that the export registry
// keeps under the camera's id (JTUtilCamera). It makes no JT entity: the model-view exporter
// applies the record later to every model view that names the camera.
//
// The exporter holds the camera and the registry (neither owned) and keeps nothing between
// calls.
#pragma once

namespace ZYL
{

class ICamera;
class JTUtilHelper;

class JTUtilCameraExporter
{
public:
    JTUtilCameraExporter(ICamera* camera, JTUtilHelper& registry);
    ~JTUtilCameraExporter();

    // Builds the record and stores it under the camera's id (replacing an earlier record).
    // Always true; a null camera stores nothing.
    bool Export();

private:
    ICamera* camera;
    JTUtilHelper* registry;
};

} // namespace ZYL
