// CurveDataVisitor: double dispatch over the kinds of curve data. ICurveData::AcceptVisitor
// calls the Visit of the data's kind; every Visit does nothing unless overridden. A derived
// visitor that overrides only some of them should bring the rest into scope with
// `using CurveDataVisitor::Visit;`.
#pragma once

namespace ZYL
{

class IEllipseData;
class IIntCurveData;
class INurbsCurveData;
class IPolyLineData;
class IStraightData;

class CurveDataVisitor
{
public:
    virtual ~CurveDataVisitor() = default;

    virtual void Visit(IPolyLineData*) {}
    virtual void Visit(IStraightData*) {}
    virtual void Visit(IEllipseData*) {}
    virtual void Visit(INurbsCurveData*) {}
    virtual void Visit(IIntCurveData*) {}
};

} // namespace ZYL
