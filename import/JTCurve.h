// JTCurve: a host curve made from one polyline of a JT line-strip set.
//
// It owns the polyline's record and the toolkit vertex array inside it (given back to the
// toolkit when the curve goes), and makes its one piece of curve data, a JTPolyLineData, on
// first request. Not copyable.
#pragma once

#include "import/JTPolyLineData.h"
#include "platform/host/ICurve.h"

#include <memory>
#include <vector>

namespace ZYL
{

class JTCurve : public ICurve
{
public:
    // Takes ownership of polyline.
    JTCurve(PolylineRecord* polyline, const UTF8String& id, const UTF16String& label);
    ~JTCurve() override;
    JTCurve(const JTCurve&) = delete;
    JTCurve& operator=(const JTCurve&) = delete;

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_label; }
    double LinearTolerance() const override { return -1.0; }
    double AngularTolerance() const override { return -1.0; }
    double ParametricTolerance() const override { return -1.0; }
    size_t CurveDataCount() override;
    // Throws std::out_of_range at or beyond CurveDataCount().
    ICurveData* CurveDataAt(size_t index) override;
    // Keeps no transform for the identity.
    void SetTransform(const Matrix3d& transform) override;
    void SetVisible(bool visible) override { m_visible = visible; }
    const Matrix3d* Transform() const override { return m_transform.get(); }
    bool IsVisible() const override { return m_visible; }

private:
    struct PolylineRelease
    {
        void operator()(PolylineRecord* polyline) const;
    };

    void MakeCurveData();

    UTF8String m_id;
    UTF16String m_label;
    std::unique_ptr<PolylineRecord, PolylineRelease> m_polyline;
    std::vector<std::unique_ptr<ICurveData>> m_curveData;
    std::unique_ptr<Matrix3d> m_transform;
    bool m_visible = true;
};

} // namespace ZYL
