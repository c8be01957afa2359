// ICurve: a curve geometry made of one or more pieces of curve data (ICurveData).
//
// Bases: IGeometry, ISubEntityStyles. The curve's own slots: CurveDataCount, CurveDataAt,
// SetTransform, SetVisible, IsGraphicPMI_ex. The pieces belong to the curve; a curve may make
// them on first request, so the piece queries are not const.
#pragma once

#include "platform/host/ICurveData.h"
#include "platform/host/IGeometry.h"
#include "platform/host/ISubEntityStyles.h"

#include <cstddef>

namespace ZYL
{

class ICurve : public IGeometry, public ISubEntityStyles
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual size_t CurveDataCount() = 0;
    // Piece index, owned by the curve; may be null for a piece the curve cannot give.
    virtual ICurveData* CurveDataAt(size_t index) = 0;
    // Replaces the curve's transform with a copy of transform.
    virtual void SetTransform(const Matrix3d& transform) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Whether the curve draws an annotation (PMI graphics) rather than model geometry.
    virtual bool IsGraphicPMI_ex() const { return false; }
};

} // namespace ZYL
