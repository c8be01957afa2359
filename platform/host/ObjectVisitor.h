// ObjectVisitor: double dispatch over the kinds of host objects.
//
// Every host object's AcceptVisitor calls the one visit below that matches its kind (the
// interfaces do so by default, so implementations need not). Each visit does nothing unless a
// derived visitor overrides it, so a visitor handles the kinds it cares about and silently
// passes over the rest. The visits take the object as a non-const pointer; the visitor does
// not own it.
#pragma once

namespace ZYL
{

class IAnnotationCallout;
class IAnnotationCalloutElement;
class IAssembly;
class IBrep;
class ICamera;
class ICurve;
class IExtensionGeometry;
class IGeometricSet;
class IInstance;
class ILayer;
class ILod;
class IMaterialTexture;
class IPart;
class IPoint;
class IPolygonMesh;
class IRenderStyle;
class ISketch;
class IView;
class IWorkAxis;
class IWorkPlane;
class IWorkPoint;

class ObjectVisitor
{
public:
    virtual ~ObjectVisitor() = default;

    // Structure.
    virtual void VisitPart(IPart*) {}
    virtual void VisitAssembly(IAssembly*) {}
    virtual void VisitInstance(IInstance*) {}
    virtual void VisitLayer(ILayer*) {}
    // Geometry.
    virtual void VisitBrep(IBrep*) {}
    virtual void VisitPolygonMesh(IPolygonMesh*) {}
    virtual void VisitCurve(ICurve*) {}
    virtual void VisitPoint(IPoint*) {}
    virtual void VisitSketch(ISketch*) {}
    virtual void VisitGeometricSet(IGeometricSet*) {}
    virtual void VisitExtensionGeometry(IExtensionGeometry*) {}
    virtual void VisitLod(ILod*) {}
    // Work features.
    virtual void VisitWorkPlane(IWorkPlane*) {}
    virtual void VisitWorkAxis(IWorkAxis*) {}
    virtual void VisitWorkPoint(IWorkPoint*) {}
    // Annotations.
    virtual void VisitAnnotationCallout(IAnnotationCallout*) {}
    virtual void VisitAnnotationCalloutElement(IAnnotationCalloutElement*) {}
    // Appearance and views.
    virtual void VisitRenderStyle(IRenderStyle*) {}
    virtual void VisitMaterialTexture(IMaterialTexture*) {}
    virtual void VisitCamera(ICamera*) {}
    virtual void VisitView(IView*) {}
};

} // namespace ZYL
