// ISubEntityStyles: styles given to parts of an object (for example the faces of a body),
// keyed by the data id of the sub-entity.
#pragma once

#include "platform/host/IdSet.h"
#include "platform/host/UTF8String.h"

#include <map>

namespace ZYL
{

// Sub-entity data id to the style ids of that sub-entity.
using SubEntityStylesMap = std::map<UTF8String, IdSet>;

class ISubEntityStyles
{
public:
    virtual ~ISubEntityStyles() = default;

    // The map, owned by the object; null when no sub-entity has a style of its own.
    virtual const SubEntityStylesMap* StylesMap() const { return nullptr; }
};

} // namespace ZYL
