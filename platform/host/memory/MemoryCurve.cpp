/*
 * Builds a curve piece by piece and hands the pieces out by index as non-owning pointers.
 */
#include "platform/host/memory/MemoryCurve.h"

#include "platform/host/memory/MemoryPolyLineData.h"
#include "platform/host/memory/MemoryStraightData.h"

namespace ZYL
{

ICurveData* MemoryCurve::CurveDataAt(size_t index)
{
    // The switch is consulted before the range check, so even an index past the end reaches it.
    if (HostSwitchboard::Forced("ICurve::CurveDataAt", id(), static_cast<long>(index)))
        return nullptr;
    return index < pieces_.size() ? pieces_[index].get() : nullptr;
}

MemoryCurve& MemoryCurve::AddPolyline(const std::vector<double>& xyz)
{
    pieces_.push_back(std::make_unique<MemoryPolyLineData>(xyz, id()));
    return *this;
}

MemoryCurve& MemoryCurve::AddStraight(const double root[3], const double direction[3])
{
    pieces_.push_back(std::make_unique<MemoryStraightData>(root, direction, 0.0, 1.0, id()));
    return *this;
}

MemoryCurve& MemoryCurve::AddPiece(std::unique_ptr<ICurveData> piece)
{
    pieces_.push_back(std::move(piece));
    return *this;
}

MemoryCurve& MemoryCurve::SetGraphicPMI(bool graphicPMI)
{
    graphicPMI_ = graphicPMI;
    return *this;
}

MemoryCurve& MemoryCurve::SetSubEntityStyles(const UTF8String& dataId, const IdSet& styles)
{
    // Created on first use, so StylesMap() stays null for a curve without styles; a repeated
    // dataId replaces its earlier set.
    if (!stylesMap_)
        stylesMap_.emplace();
    (*stylesMap_)[dataId] = styles;
    return *this;
}

} // namespace ZYL
