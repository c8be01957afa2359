// MemoryComponent: what the in-memory part and assembly share: child ids in order, file
// properties (owned) and model-view ids.
#pragma once

#include "platform/host/FileProperties.h"
#include "platform/host/memory/MemoryObject.h"

#include <vector>

namespace ZYL
{

template <class Derived, class Base> class MemoryComponent : public MemoryUnits<Derived, Base>
{
public:
    using MemoryUnits<Derived, Base>::MemoryUnits;

    size_t ChildCount() const override { return children_.size(); }
    const FileProperties* GetFileProperties() const override { return fileProperties_.get(); }
    IdSet ModelViewIds() const override { return modelViews_; }

    Derived& AddChild(const UTF8String& childId)
    {
        children_.push_back(childId);
        return this->self();
    }
    Derived& AddChildren(std::initializer_list<UTF8String> childIds)
    {
        children_.insert(children_.end(), childIds.begin(), childIds.end());
        return this->self();
    }
    // Keeps a copy; the properties answer the switchboard under this component's id.
    Derived& SetFileProperties(const FileProperties& properties)
    {
        fileProperties_ = std::make_unique<FileProperties>(properties);
        return this->self();
    }
    Derived& AddModelView(const UTF8String& viewId)
    {
        modelViews_.AddWithUniquenessCheck(viewId);
        return this->self();
    }

protected:
    // Child index's id, empty out of range.
    UTF8String ChildAt(size_t index) const
    {
        return index < children_.size() ? children_[index] : UTF8String();
    }

private:
    std::vector<UTF8String> children_;
    std::unique_ptr<FileProperties> fileProperties_;
    IdSet modelViews_;
};

} // namespace ZYL
