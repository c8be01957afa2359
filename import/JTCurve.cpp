#include "import/JTCurve.h"

#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{

// The record and its vertex array come from different allocators: the array goes back to the
// toolkit first, while the record that points to it still exists.
void JTCurve::PolylineRelease::operator()(PolylineRecord* polyline) const
{
    JtkEntityFactory::deleteMemory(polyline->vertices);
    delete polyline;
}

JTCurve::JTCurve(PolylineRecord* polyline, const UTF8String& id, const UTF16String& label)
    : m_id(id), m_label(label), m_polyline(polyline)
{
}

// Members are destroyed in reverse order of declaration, so the curve data goes before the
// polyline record it was built on.
JTCurve::~JTCurve() = default;

void JTCurve::MakeCurveData()
{
    if (m_curveData.empty())
        m_curveData.push_back(std::make_unique<JTPolyLineData>(m_polyline.get(), nullptr));
}

size_t JTCurve::CurveDataCount()
{
    MakeCurveData();
    return m_curveData.size();
}

ICurveData* JTCurve::CurveDataAt(size_t index)
{
    MakeCurveData();
    return m_curveData.at(index).get();
}

void JTCurve::SetTransform(const Matrix3d& transform)
{
    // Cleared first, so setting the identity also removes an earlier transform.
    m_transform.reset();
    if (!Matrix3d::IsIdentity(transform))
        m_transform = std::make_unique<Matrix3d>(transform);
}

} // namespace ZYL
