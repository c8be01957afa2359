// JTUtilWorkPlaneExporter: a host work plane as a JT reference plane: a rectangle on the plane
// that covers the plane's own extent, or else the component's bounding box, as seen on the
// plane. Flat or missing extents are widened so that the rectangle never collapses.
#pragma once

#include "pmi/JTUtilWorkFeatureExporter.h"

namespace ZYL
{

class IWorkPlane;
class JTBoundingBox3d;

class JTUtilWorkPlaneExporter : public JTUtilWorkFeatureExporter
{
public:
    // Sides of the extent at most this long are degenerate.
    static constexpr double kDegenerateLength = 1e-6;
    // Half the width a rectangle gets when every side of its extent is degenerate.
    static constexpr double kDefaultHalfWidth = 5.0;

    JTUtilWorkPlaneExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                            JTUtilComponentChildrenMap& childrenMap, IWorkPlane* plane,
                            const JTBoundingBox3d& componentBox);

    JtkPMIReferenceGeometry* Export() override;

private:
    IWorkPlane* plane;
    const JTBoundingBox3d* componentBox;
};

} // namespace ZYL
