// ParasolidBridgeRenderStyleCache: the bridge library's table from render style id to the
// colour the bridge gives entities of that style, and ParasolidBridgeEntityColor, one such
// colour with red, green and blue as fractions 0-1.
#pragma once

#include "platform/host/Color.h"
#include "platform/host/UTF8String.h"

#include <map>

namespace ZYL
{

class ParasolidBridgeEntityColor
{
public:
    ParasolidBridgeEntityColor() = default;
    ParasolidBridgeEntityColor(double red, double green, double blue)
        : red_(red), green_(green), blue_(blue)
    {
    }
    // The fractions of a host colour.
    static ParasolidBridgeEntityColor FromColor(const Color& color)
    {
        return ParasolidBridgeEntityColor(color.FractionRed(), color.FractionGreen(),
                                          color.FractionBlue());
    }

    double Red() const { return red_; }
    double Green() const { return green_; }
    double Blue() const { return blue_; }

private:
    double red_ = 0.0;
    double green_ = 0.0;
    double blue_ = 0.0;
};

class ParasolidBridgeRenderStyleCache
{
public:
    // The colour of style id, owned by the cache; null when the cache has none.
    const ParasolidBridgeEntityColor* Find(const UTF8String& styleId) const
    {
        auto found = colors_.find(styleId);
        return found == colors_.end() ? nullptr : &found->second;
    }
    // Sets (or replaces) the colour of style id.
    void Add(const UTF8String& styleId, const ParasolidBridgeEntityColor& color)
    {
        colors_[styleId] = color;
    }
    size_t Size() const { return colors_.size(); }

private:
    std::map<UTF8String, ParasolidBridgeEntityColor> colors_;
};

} // namespace ZYL
