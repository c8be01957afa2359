// MemoryPart: an in-memory part: child ids, units, file properties, model views.
#pragma once

#include "platform/host/IPart.h"
#include "platform/host/memory/MemoryComponent.h"

namespace ZYL
{

class MemoryPart : public MemoryComponent<MemoryPart, IPart>
{
public:
    using MemoryComponent::MemoryComponent;

    PartChildId ChildIdAt(size_t index) const override { return PartChildId(ChildAt(index)); }
};

} // namespace ZYL
