// MemoryCurve: an in-memory curve of curve data pieces (polylines, straights, or any
// ICurveData the test brings), owned by the curve.
//
// Pieces added with AddPolyline and AddStraight answer the switchboard under the curve's id.
// Switchboard: a switch on "ICurve::CurveDataAt" (per piece index) makes the piece null.
#pragma once

#include "platform/host/ICurve.h"
#include "platform/host/memory/MemoryObject.h"

#include <memory>
#include <vector>

namespace ZYL
{

class MemoryCurve : public MemoryGeometry<MemoryCurve, ICurve>
{
public:
    explicit MemoryCurve(const UTF8String& id) : MemoryGeometry(id) {}

    size_t CurveDataCount() override { return pieces_.size(); }
    ICurveData* CurveDataAt(size_t index) override;
    void SetTransform(const Matrix3d& transform) override { SetTransformMatrix(transform); }
    void SetVisible(bool visible) override { SetVisibility(visible); }
    bool IsGraphicPMI_ex() const override { return graphicPMI_; }
    const SubEntityStylesMap* StylesMap() const override
    {
        return stylesMap_ ? &*stylesMap_ : nullptr;
    }

    // xyz: three doubles per point.
    MemoryCurve& AddPolyline(const std::vector<double>& xyz);
    // The straight from root to root + direction.
    MemoryCurve& AddStraight(const double root[3], const double direction[3]);
    // Takes ownership of piece (null adds a null piece).
    MemoryCurve& AddPiece(std::unique_ptr<ICurveData> piece);
    MemoryCurve& SetGraphicPMI(bool graphicPMI);
    MemoryCurve& SetSubEntityStyles(const UTF8String& dataId, const IdSet& styles);

private:
    std::vector<std::unique_ptr<ICurveData>> pieces_;
    bool graphicPMI_ = false;
    std::optional<SubEntityStylesMap> stylesMap_;
};

} // namespace ZYL
