// ImportPmi: the PMI entities and model views the toolkit's importer attaches to parts and
// assemblies, as the mesh scene's ScenePmi (lines and cameras), made once per part or assembly.
//
// Graphics: each annotation's visual polylines (3D, or 2D placed through the annotation's frame)
// as line segments, one primitive per polyline colour; a reference point as a point, an axis as
// its segment, a plane as the closed outline of its four corners, in the geometry's diffuse
// colour. Polylines or points with a coordinate that is not finite are left out.
//
// Cameras: the view looks from the eye to the target (along the view's eye direction when the
// two meet). The up direction comes from the view's twist angle, measured as the library's
// camera export measures it: from the world's y axis (the z axis when looking along y) projected
// into the camera's plane, to the camera's up, anticlockwise positive. The toolkit's camera type
// 0 is perspective, 1 (and any other) orthographic. The file gives no field of view: a
// perspective view sees the viewport diameter at the target's distance where it has one, else
// 45 degrees; an orthographic view shows the viewport diameter across its square window, or, with
// none, what a 45-degree view would show at the target's distance. A diameter under a hundredth
// of the eye's distance from the target (a figure in another unit) is not used. Views without a
// camera have no camera.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <array>
#include <map>

class JtkHierarchy;

namespace zyljt
{

class PmiImport
{
public:
    explicit PmiImport(MeshScene& scene) : scene_(scene) {}

    // The index in the scene's pmi of node's PMI, made on the first call; -1 for a node
    // without PMI entities or views.
    int Of(const JtkHierarchy* node);

private:
    MeshScene& scene_;
    std::map<const JtkHierarchy*, int> made_;
};

// The unit up direction of a camera looking along the unit forward, turned by twistDegrees
// from the reference (see above).
std::array<double, 3> UpFromTwist(const std::array<double, 3>& forward, double twistDegrees);

} // namespace zyljt
