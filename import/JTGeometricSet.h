// JTGeometricSet: a host geometric set made from one JT line-strip set: one JTCurve per
// polyline, handed to the host collector and listed here by child id, and the style of the
// shape's material and texture.
//
// ChildCount asks the toolkit shape again at every call, so the set holds a toolkit reference
// on the shape and the shape stays valid while the set is queried. The curves belong to the
// collector. Not copyable.
#pragma once

#include "platform/host/IGeometricSet.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkShape.h"

#include <memory>
#include <vector>

namespace ZYL
{

class JTCacheHelper;
class ObjectCollector;

class JTGeometricSet : public IGeometricSet
{
public:
    JTGeometricSet(const UTF8String& id, const UTF16String& label, JtkShape* shape,
                   JTCacheHelper* cache, ObjectCollector* collector);
    ~JTGeometricSet() override;
    JTGeometricSet(const JTGeometricSet&) = delete;
    JTGeometricSet& operator=(const JTGeometricSet&) = delete;

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_label; }
    double LinearTolerance() const override { return -1.0; }
    double AngularTolerance() const override { return -1.0; }
    double ParametricTolerance() const override { return -1.0; }
    bool IsNetVisible() const override { return m_netVisible; }
    IdSet Styles() const override { return m_styles; }
    // The shape's set count; 0 without a shape.
    size_t ChildCount() const override;
    // Throws GeneralException("Invalid index for child of Alias group node.") at or beyond
    // ChildCount().
    GeometricSetChildId ChildIdAt(size_t index) const override;

    const Matrix3d* Transform() const override { return m_transform.get(); }
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override;
    bool IsVisible() const override { return m_visible; }

private:
    void ReadStyle();
    void MakeCurves();

    UTF8String m_id;
    UTF16String m_label;
    std::unique_ptr<Matrix3d> m_transform;
    JtkEntityPtr<JtkShape> m_shape;
    JTCacheHelper* m_cache;
    UnitTypeEnum m_lengthUnit = eUnitNone;
    UnitTypeEnum m_angleUnit = eUnitNone;
    bool m_visible = true;
    bool m_netVisible = true;
    IdSet m_styles;
    std::vector<GeometricSetChildId> m_children;
    ObjectCollector* m_collector;
};

} // namespace ZYL
