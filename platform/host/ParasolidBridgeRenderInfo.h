// ParasolidBridgeRenderInfo: what the bridge library needs to render Parasolid entities in
// host styles: the render style id given to each entity tag, and the style of entities
// without one. A plain value, copied freely.
#pragma once

#include "platform/host/UTF8String.h"

#include <map>

namespace ZYL
{

class ParasolidBridgeRenderInfo
{
public:
    void SetEntityStyle(int tag, const UTF8String& styleId) { styles_[tag] = styleId; }
    // The style of tag, or the default style when the tag has none.
    UTF8String EntityStyle(int tag) const
    {
        auto found = styles_.find(tag);
        return found == styles_.end() ? defaultStyle_ : found->second;
    }
    void SetDefaultStyle(const UTF8String& styleId) { defaultStyle_ = styleId; }
    const UTF8String& DefaultStyle() const { return defaultStyle_; }
    size_t EntityCount() const { return styles_.size(); }

    friend bool operator==(const ParasolidBridgeRenderInfo& a, const ParasolidBridgeRenderInfo& b)
    {
        return a.styles_ == b.styles_ && a.defaultStyle_ == b.defaultStyle_;
    }

private:
    std::map<int, UTF8String> styles_;
    UTF8String defaultStyle_;
};

} // namespace ZYL
