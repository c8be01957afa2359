// IPolyLineData: a polyline piece: points joined by straight segments.
//
// Bases in this order: IBaseData, IDataResourceManager, ICurveData, CurveDataVisitor. The
// polyline's own slots: IsDegenerate (the query before PointCount), PointCount, PointAt,
// PointParameterAt, IsPlanar_ex, IsSelfIntersect_ex. Every query answers a
// DataReturnCodeEnum and writes its out-parameters only on success.
//
// Host defaults built on PointCount and PointAt: AcceptVisitor visits the polyline; the start
// and end points are the first and last points; the parameter of point i is i, so the range
// is [0, count - 1] and Evaluate_ex interpolates linearly between neighbouring points. The
// nearest-point search (Param_ex), planarity and self-intersection are not offered
// (eDataNotSupported), and the polyline visits nothing when used as a visitor itself.
#pragma once

#include "platform/host/CurveDataVisitor.h"
#include "platform/host/IBaseData.h"
#include "platform/host/ICurveData.h"
#include "platform/host/IDataResourceManager.h"

namespace ZYL
{

class IPolyLineData : public IBaseData,
                      public IDataResourceManager,
                      public ICurveData,
                      public CurveDataVisitor
{
public:
    using IBaseData::IBaseData;

    void AcceptVisitor(CurveDataVisitor* visitor) override;
    DataReturnCodeEnum StartPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum EndPoint_ex(double& x, double& y, double& z) const override;
    DataReturnCodeEnum ParameterRange(Interval& range) const override;
    DataReturnCodeEnum Evaluate_ex(double t, double point[3]) const override;

    // Whether all points coincide.
    virtual DataReturnCodeEnum IsDegenerate(bool&) const { return eDataNotSupported; }
    virtual DataReturnCodeEnum PointCount(unsigned& count) const = 0;
    // Point index, below PointCount().
    virtual DataReturnCodeEnum PointAt(unsigned index, double& x, double& y, double& z) const = 0;
    // The curve parameter at point index.
    virtual DataReturnCodeEnum PointParameterAt(unsigned index, double& t) const;
    virtual DataReturnCodeEnum IsPlanar_ex(bool&) const { return eDataNotSupported; }
    virtual DataReturnCodeEnum IsSelfIntersect_ex(bool&) const { return eDataNotSupported; }
};

} // namespace ZYL
