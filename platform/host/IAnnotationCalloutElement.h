// IAnnotationCalloutElement: one part of an annotation callout (a dimension text, a leader, a
// frame...): a labelled group of the meshes and curves that draw it, with the render styles
// they are drawn in.
//
// The children are named by AnnotationCalloutElementChildId and are objects in their own
// right (polygon meshes and curves). The style ids apply to all of them.
#pragma once

#include "platform/host/IObject.h"
#include "platform/host/TypesafeId.h"

#include <cstddef>

namespace ZYL
{

// A child of an annotation callout element.
class AnnotationCalloutElementChildId : public TypesafeId
{
public:
    AnnotationCalloutElementChildId() = default;
    explicit AnnotationCalloutElementChildId(const UTF8String& id) : TypesafeId(id) {}
    // The id of object (empty for null).
    static AnnotationCalloutElementChildId Create(IObject* object)
    {
        return AnnotationCalloutElementChildId(IdOf(object));
    }
};

class IAnnotationCalloutElement : public IObject
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual size_t ChildCount() const = 0;
    // Child index, below ChildCount().
    virtual AnnotationCalloutElementChildId ChildIdAt(size_t index) const = 0;
    // The render style ids the element's graphics are drawn in, in order of preference.
    virtual IdSet StyleIds() const { return IdSet(); }
};

} // namespace ZYL
