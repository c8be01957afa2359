// MemoryAnnotationCalloutElement: an in-memory callout element: the ids of the meshes and
// curves that draw it and the style ids they are drawn in. ChildIdAt gives an empty id for an
// index out of range.
#pragma once

#include "platform/host/IAnnotationCalloutElement.h"
#include "platform/host/memory/MemoryObject.h"

#include <vector>

namespace ZYL
{

class MemoryAnnotationCalloutElement
    : public MemoryObject<MemoryAnnotationCalloutElement, IAnnotationCalloutElement>
{
public:
    using MemoryObject::MemoryObject;

    size_t ChildCount() const override { return children_.size(); }
    AnnotationCalloutElementChildId ChildIdAt(size_t index) const override
    {
        return index < children_.size() ? AnnotationCalloutElementChildId(children_[index])
                                        : AnnotationCalloutElementChildId();
    }
    IdSet StyleIds() const override { return styles_; }

    MemoryAnnotationCalloutElement& AddChild(const UTF8String& childId)
    {
        children_.push_back(childId);
        return *this;
    }
    MemoryAnnotationCalloutElement& AddStyle(const UTF8String& styleId)
    {
        styles_.AddWithoutUniquenessCheck(styleId);
        return *this;
    }

private:
    std::vector<UTF8String> children_;
    IdSet styles_;
};

} // namespace ZYL
