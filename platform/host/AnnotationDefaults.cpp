// The visitor dispatch of the annotation kinds and of bodies.
#include "platform/host/IAnnotationCallout.h"
#include "platform/host/IAnnotationCalloutElement.h"
#include "platform/host/IBrep.h"
#include "platform/host/ObjectVisitor.h"

namespace ZYL
{

void IAnnotationCallout::AcceptVisitor(ObjectVisitor* visitor)
{
    if (visitor)
        visitor->VisitAnnotationCallout(this);
}

void IAnnotationCalloutElement::AcceptVisitor(ObjectVisitor* visitor)
{
    if (visitor)
        visitor->VisitAnnotationCalloutElement(this);
}

} // namespace ZYL
