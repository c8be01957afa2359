/*
 * Answers the host's polyline queries from a record of packed floats that it does not own, so the
 * record must outlive this object. PointAt takes its range from PointCount.
 */
#include "import/JTPolyLineData.h"

using ZYL::DataReturnCodeEnum;

JTPolyLineData::JTPolyLineData(ZYL::PolylineRecord* polyline, const ZYL::IBaseData* parent)
    : ZYL::IPolyLineData(parent), m_polyline(polyline)
{
}

JTPolyLineData::~JTPolyLineData() = default;

DataReturnCodeEnum JTPolyLineData::IsClosed_ex(bool& closed) const
{
    closed = false;
    return ZYL::eDataSuccess;
}

DataReturnCodeEnum JTPolyLineData::IsPeriodic_ex(bool& periodic) const
{
    periodic = false;
    return ZYL::eDataSuccess;
}

DataReturnCodeEnum JTPolyLineData::IsDegenerate(bool& degenerate) const
{
    degenerate = false;
    return ZYL::eDataSuccess;
}

DataReturnCodeEnum JTPolyLineData::PointCount(unsigned& count) const
{
    // A null record or a count of zero or less gives 0; cast directly, -1 would become a huge
    // unsigned count.
    count = m_polyline != nullptr && m_polyline->count > 0
                ? static_cast<unsigned>(m_polyline->count)
                : 0u;
    return ZYL::eDataSuccess;
}

DataReturnCodeEnum JTPolyLineData::PointAt(unsigned index, double& x, double& y, double& z) const
{
    unsigned count = 0;
    PointCount(count);
    // A null record counts 0 points, so the first test stops every index before m_polyline is
    // read.
    if (index >= count || m_polyline->vertices == nullptr)
        return ZYL::eDataInvalidIndex;
    // Point 2 starts at float 6.
    const float* p = m_polyline->vertices + 3 * static_cast<size_t>(index);
    x = p[0];
    y = p[1];
    z = p[2];
    return ZYL::eDataSuccess;
}

DataReturnCodeEnum JTPolyLineData::PointParameterAt(unsigned, double&) const
{
    return ZYL::eDataNotSupported;
}
