// MemoryExtensionGeometry: an in-memory extension geometry: extension data (set with
// SetExtensionData) and the ids of its members.
#pragma once

#include "platform/host/IExtensionGeometry.h"
#include "platform/host/memory/MemoryObject.h"

#include <vector>

namespace ZYL
{

class MemoryExtensionGeometry : public MemoryGeometry<MemoryExtensionGeometry, IExtensionGeometry>
{
public:
    using MemoryGeometry::MemoryGeometry;

    // The in-memory object keeps its own visibility.
    bool IsVisible() const override { return MemoryGeometry::IsVisible(); }
    size_t ChildCount() const override { return children_.size(); }
    ExtensionGeometryChildId ChildIdAt(size_t index) const override
    {
        return index < children_.size() ? ExtensionGeometryChildId(children_[index])
                                        : ExtensionGeometryChildId();
    }

    MemoryExtensionGeometry& AddChild(const UTF8String& childId)
    {
        children_.push_back(childId);
        return *this;
    }

private:
    std::vector<UTF8String> children_;
};

} // namespace ZYL
