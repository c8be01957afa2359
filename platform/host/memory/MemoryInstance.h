// MemoryInstance: an in-memory instance: the placed component's id, a transform, units and
// visibility.
#pragma once

#include "platform/host/IInstance.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

class MemoryInstance : public MemoryPlacement<MemoryInstance, IInstance>
{
public:
    MemoryInstance(const UTF8String& id, const UTF8String& componentId)
        : MemoryPlacement(id), componentId_(componentId)
    {
    }

    InstanceChildId ComponentId() const override { return InstanceChildId(componentId_); }

private:
    UTF8String componentId_;
};

} // namespace ZYL
