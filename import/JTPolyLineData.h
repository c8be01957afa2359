// JTPolyLineData and PolylineRecord: the polyline of one set of a JT line-strip set, as host
// curve data.
//
// PolylineRecord holds the set's vertex floats (3 per point, toolkit memory) and the point
// count; the JTCurve that receives it owns it. JTPolyLineData reads the record without owning
// it and answers the host's polyline queries; it lives at global scope, as the host's curve
// data readers expect it there.
#pragma once

#include "platform/host/IPolyLineData.h"

namespace ZYL
{

struct PolylineRecord
{
    float* vertices = nullptr; // 3 floats per point, allocated by the toolkit
    int count = 0;
};

} // namespace ZYL

class JTPolyLineData : public ZYL::IPolyLineData
{
public:
    JTPolyLineData(ZYL::PolylineRecord* polyline, const ZYL::IBaseData* parent);
    ~JTPolyLineData() override;

    // The two ICurveData queries after ParameterRange: false.
    ZYL::DataReturnCodeEnum IsClosed_ex(bool& closed) const override;
    ZYL::DataReturnCodeEnum IsPeriodic_ex(bool& periodic) const override;

    // The query before PointCount: false.
    ZYL::DataReturnCodeEnum IsDegenerate(bool& degenerate) const override;
    ZYL::DataReturnCodeEnum PointCount(unsigned& count) const override;
    // Point index widened to doubles; an index at or beyond PointCount() answers
    // eDataInvalidIndex and writes nothing.
    ZYL::DataReturnCodeEnum PointAt(unsigned index, double& x, double& y, double& z) const override;
    // Not offered.
    ZYL::DataReturnCodeEnum PointParameterAt(unsigned index, double& t) const override;

private:
    ZYL::PolylineRecord* m_polyline;
};
