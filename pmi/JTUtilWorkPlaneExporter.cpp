#include "pmi/JTUtilWorkPlaneExporter.h"

#include "export/JTBoundingBox3d.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IWorkPlane.h"
#include "platform/host/MathUtil.h"
#include "platform/host/TransformUtil.h"
#include "platform/host/Util.h"
#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{
namespace
{

// The plane's x direction, normalised: its own when it has one, else the normal crossed with
// the y axis (the z axis when the normal lies along y).
Vector XDirectionOf(const IWorkPlane* plane, const Vector& normal)
{
    Vector x;
    if (plane->XDirection(x.x, x.y, x.z) != eValueSpecified)
    {
        Vector c(0.0, 1.0, 0.0);
        if (MathUtil::IsParallel(normal, c, MathUtil::kANGULARTOLERANCE) ||
            MathUtil::IsAntiParallel(normal, c, MathUtil::kANGULARTOLERANCE))
            c = Vector(0.0, 0.0, 1.0);
        x = MathUtil::CrossProduct(normal, c);
    }
    MathUtil::Normalize(x.x, x.y, x.z);
    return x;
}

// The extent the rectangle covers, as a box: the plane's own, else the component's, else the
// plane's origin alone.
JTBoundingBox3d ExtentOf(const IWorkPlane* plane, const JTBoundingBox3d* componentBox,
                         const Position& origin)
{
    Position min;
    Position max;
    if (plane->BoundingBox(min.x, min.y, min.z, max.x, max.y, max.z) == eValueSpecified)
        return JTBoundingBox3d(min, max);
    if (componentBox != nullptr && componentBox->IsValid())
        return JTBoundingBox3d(componentBox->Min(), componentBox->Max());
    return JTBoundingBox3d(origin, origin);
}

// Widens the degenerate sides of box by the half-width of the first side that is not (x, then
// y, then z), or by the default half-width when all are.
void WidenDegenerateSides(JTBoundingBox3d& box)
{
    bool degenerate[3];
    bool any = false;
    for (int i = 0; i < 3; ++i)
    {
        degenerate[i] = box.max[i] - box.min[i] <= JTUtilWorkPlaneExporter::kDegenerateLength;
        any = any || degenerate[i];
    }
    if (!any)
        return;
    double half = JTUtilWorkPlaneExporter::kDefaultHalfWidth;
    for (int i = 0; i < 3; ++i)
    {
        if (!degenerate[i])
        {
            half = (box.max[i] - box.min[i]) / 2.0;
            break;
        }
    }
    double low[3];
    double high[3];
    for (int i = 0; i < 3; ++i)
    {
        low[i] = degenerate[i] ? box.min[i] - half : box.min[i];
        high[i] = degenerate[i] ? box.max[i] + half : box.max[i];
    }
    box.Add(low[0], low[1], low[2]);
    box.Add(high[0], high[1], high[2]);
}

} // namespace

JTUtilWorkPlaneExporter::JTUtilWorkPlaneExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                                                 JTUtilComponentChildrenMap& childrenMap,
                                                 IWorkPlane* plane_,
                                                 const JTBoundingBox3d& componentBox_)
    : JTUtilWorkFeatureExporter(node, registry, childrenMap), plane(plane_),
      componentBox(&componentBox_)
{
}

JtkPMIReferenceGeometry* JTUtilWorkPlaneExporter::Export()
{
    if (plane == nullptr)
        return nullptr;
    Position origin;
    plane->Origin(origin.x, origin.y, origin.z);
    Vector normal;
    plane->PlaneNormal(normal.x, normal.y, normal.z);
    const Vector xDirection = XDirectionOf(plane, normal);

    JTBoundingBox3d box = ExtentOf(plane, componentBox, origin);
    WidenDegenerateSides(box);

    const double o[3] = {origin.x, origin.y, origin.z};
    const double n[3] = {normal.x, normal.y, normal.z};
    const double x[3] = {xDirection.x, xDirection.y, xDirection.z};
    const BoundingBox2D b = Util::ProjectBoundingBox(box.min, box.max, o, n, x);

    // The rectangle in plane coordinates, then in model coordinates.
    const Position planeCorners[4] = {Position(b[0], b[3], 0.0), Position(b[1], b[3], 0.0),
                                      Position(b[1], b[2], 0.0), Position(b[0], b[2], 0.0)};
    const Matrix3d toModel =
        TransformUtil::InverseMatrix(TransformUtil::CoordChangeTransform(o, x, n));
    Position corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = MathUtil::TransformPosition(toModel, planeCorners[i]);

    auto* entity = dynamic_cast<JtkPMIReferencePlane*>(
        JtkEntityFactory::createPMI(JtkEntity::kPMIReferencePlane, node));
    if (entity == nullptr)
        return nullptr;
    entity->setPlane(corners[0].x, corners[0].y, corners[0].z, corners[1].x, corners[1].y,
                     corners[1].z, corners[2].x, corners[2].y, corners[2].z, corners[3].x,
                     corners[3].y, corners[3].z);
    SetProperties(entity, plane);
    registry->AddJTEntity(plane->Id(), entity, true);
    return entity;
}

} // namespace ZYL
