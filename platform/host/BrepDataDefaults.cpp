// The visitor dispatch of the B-rep body and of the curve data kinds with a visit of their own.
#include "platform/host/CurveDataVisitor.h"
#include "platform/host/IBrep.h"
#include "platform/host/IEllipseData.h"
#include "platform/host/IIntCurveData.h"
#include "platform/host/INurbsCurveData.h"
#include "platform/host/ObjectVisitor.h"

namespace ZYL
{

void IBrep::AcceptVisitor(ObjectVisitor* visitor)
{
    if (visitor)
        visitor->VisitBrep(this);
}

void IEllipseData::AcceptVisitor(CurveDataVisitor* visitor)
{
    if (visitor)
        visitor->Visit(this);
}

void INurbsCurveData::AcceptVisitor(CurveDataVisitor* visitor)
{
    if (visitor)
        visitor->Visit(this);
}

void IIntCurveData::AcceptVisitor(CurveDataVisitor* visitor)
{
    if (visitor)
        visitor->Visit(this);
}

} // namespace ZYL
