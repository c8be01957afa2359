// JTUtilPMIPolylineData: the lines of PMI graphics (leaders, frames, stroked text drawn by
// host curves), as the toolkit's visual polylines take them:
//
//   points     x y z per point (double)
//   offsets    where each polyline starts in points (counted in points), then the end
//   groups     pairs (end position in offsets, kind 0)
//   auxiliary  never filled; handed to the toolkit as absent
//   styles     one line style per polyline, or empty
//   colors     red green blue alpha per polyline (double), or empty
//
// It is also the curve data visitor that reads one piece of a curve (a polyline or a straight).
#pragma once

#include "platform/host/CurveDataVisitor.h"
#include "platform/jtk/JtkPMIVisualEntity.h"
#include "pmi/JTUtilPMIGraphicData.h"

#include <vector>

namespace ZYL
{

class ICurve;

class JTUtilPMIPolylineData : public JTUtilPMIGraphicData, public CurveDataVisitor
{
public:
    static constexpr double kDefaultColor[4] = {1.0, 1.0, 1.0, 1.0};
    static constexpr JtkPMIPolylineStyle kDefaultStyle = static_cast<JtkPMIPolylineStyle>(0);

    // Appends one polyline per usable piece of curve.
    void SetFromCurve(ICurve* curve);
    // Appends other's polylines after this object's own, padding colours and styles with
    // defaults where only one side has them.
    void Append(const JTUtilPMIPolylineData& other);

    void ApplyTo(JtkPMIEntity* entity) override;
    // Replaces colours and styles with one copy per polyline of the style's colour and line
    // type, each when the style has it.
    void ApplyStyle(const JTUtilPMIStyle& style) override;
    void ExtendBox(const Transf& transform, JTUtilPMIBox& box) const override;

    // The toolkit's line style for a host curve font; false for fonts without one.
    static bool LineStyleOfFont(int hostFont, JtkPMIPolylineStyle& style);

    using CurveDataVisitor::Visit;
    // Each replaces the contents with the one polyline of the piece.
    void Visit(IPolyLineData* data) override;
    void Visit(IStraightData* data) override;

    // The number of polylines.
    size_t PolylineCount() const { return offsets.empty() ? 0 : offsets.size() - 1; }

    std::vector<double> points;
    std::vector<int> offsets;
    std::vector<int> groups;
    std::vector<int> auxiliary;
    std::vector<JtkPMIPolylineStyle> styles;
    std::vector<double> colors;

private:
    void Clear();
};

} // namespace ZYL
