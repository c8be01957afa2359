// MemoryAssembly: an in-memory assembly: instance ids as children, units, file properties,
// model views, and per-occurrence style overrides.
//
// Switchboard: "IAssembly::PropertyOverrideAt" (per override index).
#pragma once

#include "platform/host/IAssembly.h"
#include "platform/host/memory/MemoryComponent.h"

#include <utility>
#include <vector>

namespace ZYL
{

class MemoryAssembly : public MemoryComponent<MemoryAssembly, IAssembly>
{
public:
    using MemoryComponent::MemoryComponent;

    AssemblyChildId ChildIdAt(size_t index) const override
    {
        return AssemblyChildId(ChildAt(index));
    }
    size_t PropertyOverrideCount() const override { return overrides_.size(); }
    IsValueSpecifiedEnum PropertyOverrideAt(size_t index, IdSet& path,
                                            IdSet& styleIds) const override
    {
        if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>("IAssembly::PropertyOverrideAt", id(),
                                                             static_cast<long>(index)))
            return *forced;
        if (index >= overrides_.size())
            return eValueNotSpecified;
        path = overrides_[index].first;
        styleIds = overrides_[index].second;
        return eValueSpecified;
    }

    // The occurrence at path (ids from the top down) takes the styles styleIds.
    MemoryAssembly& AddPropertyOverride(const IdSet& path, const IdSet& styleIds)
    {
        overrides_.emplace_back(path, styleIds);
        return *this;
    }

private:
    std::vector<std::pair<IdSet, IdSet>> overrides_;
};

} // namespace ZYL
