// MemoryGeometricSet: an in-memory geometric set: the ids of its members. ChildIdAt gives an
// empty id for an index out of range.
#pragma once

#include "platform/host/IGeometricSet.h"
#include "platform/host/memory/MemoryObject.h"

#include <vector>

namespace ZYL
{

class MemoryGeometricSet : public MemoryGeometry<MemoryGeometricSet, IGeometricSet>
{
public:
    using MemoryGeometry::MemoryGeometry;

    size_t ChildCount() const override { return children_.size(); }
    GeometricSetChildId ChildIdAt(size_t index) const override
    {
        return index < children_.size() ? GeometricSetChildId(children_[index])
                                        : GeometricSetChildId();
    }

    MemoryGeometricSet& AddChild(const UTF8String& childId)
    {
        children_.push_back(childId);
        return *this;
    }

private:
    std::vector<UTF8String> children_;
};

} // namespace ZYL
