#include "geometry/JTUtilCurveExporter.h"

#include "geometry/JTUtilNurbsReader.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IEllipseData.h"
#include "platform/host/IIntCurveData.h"
#include "platform/host/INurbsCurveData.h"
#include "platform/host/IStraightData.h"
#include "platform/host/MathUtil.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"

namespace ZYL
{
namespace
{

// Open (non-periodic) form of a converted NURBS curve.
constexpr int kOpenCurve = 0;

struct Xyz
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Held until the curve made from it keeps it, so that a point whose curve is refused goes away.
JtkEntityPtr<JtkPoint> MakePoint(const Xyz& p)
{
    return JtkEntityPtr<JtkPoint>(JtkEntityFactory::createPoint(p.x, p.y, p.z));
}

// Frees an entity made here that nobody took: taking and dropping its first reference.
void Discard(JtkEntity* made)
{
    const JtkEntityPtr<JtkEntity> last(made);
}

} // namespace

bool JTUtilCurveExporter::ExportCurve(JtkCurve*& out)
{
    JtkCurve* made = nullptr;
    if (!ExportCurve(curve_, made))
        return false;
    out = made;
    return true;
}

bool JTUtilCurveExporter::ExportXYZCurve(JtkXYZCurve*& out)
{
    JtkXYZCurve* made = nullptr;
    bool done = false;
    if (auto nurbs = dynamic_cast<const INurbsCurveData*>(curve_))
        done = ExportNurbsCurve(nurbs, made);
    else if (auto intersection = dynamic_cast<const IIntCurveData*>(curve_))
        done = ExportIntCurve(intersection, made);
    if (!done)
        return false;
    out = made;
    return true;
}

bool JTUtilCurveExporter::ExportCurve(const ICurveData* curve, JtkCurve*& out)
{
    if (curve == nullptr)
        return false;
    if (auto line = dynamic_cast<const IStraightData*>(curve))
    {
        JtkLineCurve* made = nullptr;
        if (!ExportLine(line, made))
            return false;
        out = made;
        return true;
    }
    if (auto ellipse = dynamic_cast<const IEllipseData*>(curve))
    {
        // Whether the ratio can be read decides nothing here: an unread ratio stays 1.
        double ratio = 1.0;
        ellipse->RadiusRatio(ratio);
        if (MathUtil::IsEqual(ratio, 1.0, MathUtil::kPARAMTOLERANCE))
        {
            JtkCircleCurve* made = nullptr;
            if (!ExportCircularArc(ellipse, made))
                return false;
            out = made;
            return true;
        }
        JtkEllipseCurve* made = nullptr;
        if (!ExportEllipticArc(ellipse, made))
            return false;
        out = made;
        return true;
    }
    JtkXYZCurve* made = nullptr;
    if (auto nurbs = dynamic_cast<const INurbsCurveData*>(curve))
    {
        if (!ExportNurbsCurve(nurbs, made))
            return false;
        out = made;
        return true;
    }
    if (auto intersection = dynamic_cast<const IIntCurveData*>(curve))
    {
        if (!ExportIntCurve(intersection, made))
            return false;
        out = made;
        return true;
    }
    // A kind without a toolkit form: offset, trimmed, helix, polyline, composite, ...
    AssertOption::IsAssertEnabled();
    return false;
}

bool JTUtilCurveExporter::ExportLine(const IStraightData* line, JtkLineCurve*& out)
{
    const ICurveData* curve = line;
    Xyz start;
    Xyz end;
    if (!IsSuccess(curve->StartPoint_ex(start.x, start.y, start.z)) ||
        !IsSuccess(curve->EndPoint_ex(end.x, end.y, end.z)))
        return false;
    out = nullptr;
    const JtkEntityPtr<JtkPoint> startPoint = MakePoint(start);
    const JtkEntityPtr<JtkPoint> endPoint = MakePoint(end);
    if (!startPoint || !endPoint)
        return false;
    out = JtkEntityFactory::createLineCurve(startPoint.get(), endPoint.get());
    return out != nullptr;
}

bool JTUtilCurveExporter::ExportCircularArc(const IEllipseData* arc, JtkCircleCurve*& out)
{
    double ratio = 1.0;
    arc->RadiusRatio(ratio);
    if (!MathUtil::IsEqual(ratio, 1.0, MathUtil::kLINEARTOLERANCE))
        return false;
    const ICurveData* curve = arc;
    Xyz center;
    Xyz start;
    Xyz end;
    double normal[3] = {0.0, 0.0, 0.0};
    if (!IsSuccess(arc->Center(center.x, center.y, center.z)) ||
        !IsSuccess(curve->StartPoint_ex(start.x, start.y, start.z)) ||
        !IsSuccess(curve->EndPoint_ex(end.x, end.y, end.z)) ||
        !IsSuccess(arc->PlaneNormal(normal[0], normal[1], normal[2])))
        return false;
    const JtkEntityPtr<JtkPoint> centerPoint = MakePoint(center);
    const JtkEntityPtr<JtkPoint> startPoint = MakePoint(start);
    const JtkEntityPtr<JtkPoint> endPoint = MakePoint(end);
    if (!centerPoint || !startPoint || !endPoint)
        return false;
    JtkCircleCurve* made = JtkEntityFactory::createCircleCurve(startPoint.get(), endPoint.get(),
                                                               centerPoint.get(), normal);
    if (made == nullptr)
        return false;
    out = made;
    return true;
}

bool JTUtilCurveExporter::ExportEllipticArc(const IEllipseData* arc, JtkEllipseCurve*& out)
{
    const ICurveData* curve = arc;
    Xyz center;
    Xyz start;
    Xyz end;
    double normal[3] = {0.0, 0.0, 0.0};
    double majorAxis[3] = {0.0, 0.0, 0.0};
    double ratio = 1.0;
    if (!IsSuccess(arc->Center(center.x, center.y, center.z)) ||
        !IsSuccess(curve->StartPoint_ex(start.x, start.y, start.z)) ||
        !IsSuccess(curve->EndPoint_ex(end.x, end.y, end.z)) ||
        !IsSuccess(arc->PlaneNormal(normal[0], normal[1], normal[2])) ||
        !IsSuccess(arc->MajorAxis(majorAxis[0], majorAxis[1], majorAxis[2])) ||
        !IsSuccess(arc->RadiusRatio(ratio)))
        return false;
    const JtkEntityPtr<JtkPoint> centerPoint = MakePoint(center);
    const JtkEntityPtr<JtkPoint> startPoint = MakePoint(start);
    const JtkEntityPtr<JtkPoint> endPoint = MakePoint(end);
    const double majorRadius = MathUtil::VectorLength(majorAxis);
    const double minorRadius = majorRadius * ratio;
    if (!centerPoint || !startPoint || !endPoint)
        return false;
    JtkEllipseCurve* made =
        JtkEntityFactory::createEllipseCurve(startPoint.get(), endPoint.get(), centerPoint.get(),
                                             majorRadius, minorRadius, normal, majorAxis);
    if (made == nullptr)
        return false;
    out = made;
    return true;
}

bool JTUtilCurveExporter::ExportNurbsCurve(const INurbsCurveData* curve, JtkXYZCurve*& out)
{
    JTUtilNurbsCurveArrays arrays;
    if (!JTUtilNurbsReader::ReadCurve(curve, 3, arrays))
        return false;
    JtkXYZCurve* made = JtkEntityFactory::createXYZCurve(arrays.degree, arrays.controlPointCount);
    if (made == nullptr)
        return false;
    // A curve whose knots or control points the toolkit refuses is no curve: report failure
    // rather than hand on one without them, and let it go.
    if (!made->setKnots(arrays.knots.data(), static_cast<int>(arrays.knots.size())) ||
        !made->setControlPoints(arrays.controlPoints.data(), arrays.doublesPerPoint))
    {
        Discard(made);
        return false;
    }
    made->setPeriodic(kOpenCurve);
    out = made;
    return true;
}

bool JTUtilCurveExporter::ExportIntCurve(const IIntCurveData* curve, JtkXYZCurve*& out)
{
    ICurveData* approximation = nullptr;
    if (!IsSuccess(curve->NurbsApproximation(approximation)))
        return false;
    auto nurbs = dynamic_cast<const INurbsCurveData*>(approximation);
    if (nurbs == nullptr)
        return false;
    return ExportNurbsCurve(nurbs, out);
}

} // namespace ZYL
