// The host defaults of the object interfaces: the visitor dispatch of every object kind and
// the answers of the optional queries.
#include "platform/host/IAssembly.h"
#include "platform/host/ICamera.h"
#include "platform/host/ICurve.h"
#include "platform/host/IExtensionGeometry.h"
#include "platform/host/IGeometricSet.h"
#include "platform/host/IInstance.h"
#include "platform/host/ILayer.h"
#include "platform/host/ILod.h"
#include "platform/host/IMaterialTexture.h"
#include "platform/host/IPart.h"
#include "platform/host/IPoint.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/ISketch.h"
#include "platform/host/IView.h"
#include "platform/host/IWorkAxis.h"
#include "platform/host/IWorkPlane.h"
#include "platform/host/IWorkPoint.h"
#include "platform/host/ObjectVisitor.h"
#include "platform/host/TypesafeId.h"

namespace ZYL
{

// The fallback for kinds without an override of their own: it ignores the visitor, so such an
// object is passed over silently and a null visitor does no harm.
void IObject::AcceptVisitor(ObjectVisitor*) {}

// The content parameter is left untouched, so a caller must test the answer before reading it.
// SemanticPMIRecord::Of relies on this answer to return null for objects that carry no extension
// data.
IsValueSpecifiedEnum IObject::ExtensionDataByTypeId(const UTF8String&, ExtensionDataContent&) const
{
    return eValueNotSpecified;
}

IsValueSpecifiedEnum IObject::ExtensionDataChangeKeyByTypeId(const UTF8String&, UTF8String&) const
{
    return eValueNotSpecified;
}

// A null object gives the empty id, so callers can pass an optional reference without testing it
// first.
UTF8String TypesafeId::IdOf(const IObject* object)
{
    return object ? object->Id() : UTF8String();
}

// The index is ignored and both id sets keep what the caller had in them; only the answer tells
// that no override was given.
IsValueSpecifiedEnum IAssembly::PropertyOverrideAt(size_t, IdSet&, IdSet&) const
{
    return eValueNotSpecified;
}

// The bool is not written either, so it holds no meaning after this answer.
IsValueSpecifiedEnum IView::DisplayEntryAt(size_t, IdSet&, bool&) const
{
    return eValueNotSpecified;
}

// Each kind calls its own visit; a null visitor visits nothing.
#define ZYL_DISPATCH(Interface, Visit)                                                             \
    void Interface::AcceptVisitor(ObjectVisitor* visitor)                                          \
    {                                                                                              \
        if (visitor)                                                                               \
            visitor->Visit(this);                                                                  \
    }

// Inside each expansion "this" has the interface's own type, which is what the matching visit
// takes: AcceptVisitor on an ILod ends in visitor->VisitLod(this). A new kind needs a line here,
// an AcceptVisitor declared in its interface and a visit in ObjectVisitor; with no override of its
// own it would inherit the empty one above.
ZYL_DISPATCH(IPart, VisitPart)
ZYL_DISPATCH(IAssembly, VisitAssembly)
ZYL_DISPATCH(IInstance, VisitInstance)
ZYL_DISPATCH(ILayer, VisitLayer)
ZYL_DISPATCH(IPolygonMesh, VisitPolygonMesh)
ZYL_DISPATCH(ICurve, VisitCurve)
ZYL_DISPATCH(IPoint, VisitPoint)
ZYL_DISPATCH(ISketch, VisitSketch)
ZYL_DISPATCH(IGeometricSet, VisitGeometricSet)
ZYL_DISPATCH(IExtensionGeometry, VisitExtensionGeometry)
ZYL_DISPATCH(ILod, VisitLod)
ZYL_DISPATCH(IWorkPlane, VisitWorkPlane)
ZYL_DISPATCH(IWorkAxis, VisitWorkAxis)
ZYL_DISPATCH(IWorkPoint, VisitWorkPoint)
ZYL_DISPATCH(IRenderStyle, VisitRenderStyle)
ZYL_DISPATCH(IMaterialTexture, VisitMaterialTexture)
ZYL_DISPATCH(ICamera, VisitCamera)
ZYL_DISPATCH(IView, VisitView)

#undef ZYL_DISPATCH

} // namespace ZYL
