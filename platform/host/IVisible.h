// IVisible: an object that can be shown or hidden. Objects are visible unless they say
// otherwise.
#pragma once

namespace ZYL
{

class IVisible
{
public:
    virtual ~IVisible() = default;

    virtual bool IsVisible() const { return true; }
};

} // namespace ZYL
