// JTUtilCurveExporter: converts one host curve (ICurveData) into a toolkit curve.
//
// ExportCurve keeps the analytic form where the toolkit has one: a straight becomes a
// JtkLineCurve, a circular arc a JtkCircleCurve, an elliptic arc a JtkEllipseCurve; NURBS
// curves, and intersection curves through their NURBS approximation, become a JtkXYZCurve.
// ExportXYZCurve takes only curves with a NURBS form and always gives a JtkXYZCurve (the B-rep
// exporter uses it for edge curves).
//
// The exporter holds the curve alone (not owned, may be null) and makes nothing until asked.
// Each conversion answers false on failure and then leaves its out-parameter as it was;
// toolkit points made before a later step failed are left to the toolkit.
#pragma once

class JtkCircleCurve;
class JtkCurve;
class JtkEllipseCurve;
class JtkLineCurve;
class JtkXYZCurve;

namespace ZYL
{

class ICurveData;
class IEllipseData;
class IIntCurveData;
class INurbsCurveData;
class IStraightData;

class JTUtilCurveExporter
{
public:
    explicit JTUtilCurveExporter(const ICurveData* curve) : curve_(curve) {}

    // The held curve in its own form; false for a null curve, a kind without a toolkit form
    // (offset, trimmed, helix, polyline, composite, ...; the host assertion hook is called) or
    // a failed conversion.
    bool ExportCurve(JtkCurve*& out);
    // The held curve as a NURBS curve: only NURBS and intersection curves convert.
    bool ExportXYZCurve(JtkXYZCurve*& out);

private:
    bool ExportCurve(const ICurveData* curve, JtkCurve*& out);
    bool ExportLine(const IStraightData* line, JtkLineCurve*& out);
    bool ExportCircularArc(const IEllipseData* arc, JtkCircleCurve*& out);
    bool ExportEllipticArc(const IEllipseData* arc, JtkEllipseCurve*& out);
    bool ExportNurbsCurve(const INurbsCurveData* curve, JtkXYZCurve*& out);
    bool ExportIntCurve(const IIntCurveData* curve, JtkXYZCurve*& out);

    const ICurveData* curve_;
};

} // namespace ZYL
