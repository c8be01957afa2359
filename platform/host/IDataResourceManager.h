// IDataResourceManager: a data object that can drop what it computed or cached on demand
// (evaluators, approximations), to be rebuilt when next needed. The host default holds
// nothing to drop.
#pragma once

namespace ZYL
{

class IDataResourceManager
{
public:
    virtual ~IDataResourceManager() = default;

    virtual void ReleaseResources() {}
};

} // namespace ZYL
