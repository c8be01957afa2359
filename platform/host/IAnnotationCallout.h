// IAnnotationCallout: one PMI annotation as the host holds it: a labelled, showable group of
// callout elements (and possibly further graphics) that lies on an annotation plane.
//
// The children are named by AnnotationCalloutChildId; they are objects in their own right
// (usually IAnnotationCalloutElement objects). The annotation plane is a work plane named by
// its id; a callout without one answers not specified. Callouts may carry semantic PMI as
// extension data (see SemanticExtensionDataCache).
#pragma once

#include "platform/host/IGeometry.h"
#include "platform/host/TypesafeId.h"

#include <cstddef>

namespace ZYL
{

// A child of an annotation callout.
class AnnotationCalloutChildId : public TypesafeId
{
public:
    AnnotationCalloutChildId() = default;
    explicit AnnotationCalloutChildId(const UTF8String& id) : TypesafeId(id) {}
    // The id of object (empty for null).
    static AnnotationCalloutChildId Create(IObject* object)
    {
        return AnnotationCalloutChildId(IdOf(object));
    }
};

class IAnnotationCallout : public IGeometry
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual size_t ChildCount() const = 0;
    // Child index, below ChildCount().
    virtual AnnotationCalloutChildId ChildIdAt(size_t index) const = 0;
    // The id of the work plane the annotation lies on, written only when specified.
    virtual IsValueSpecifiedEnum AnnotationPlaneId(UTF8String&) const { return eValueNotSpecified; }
};

} // namespace ZYL
