// MemoryAnnotationCallout: an in-memory annotation callout: the ids of its children (usually
// callout elements), optionally its annotation plane's id and semantic PMI as extension data.
// ChildIdAt gives an empty id for an index out of range.
//
// Switchboard: "IAnnotationCallout::AnnotationPlaneId".
#pragma once

#include "platform/host/IAnnotationCallout.h"
#include "platform/host/SemanticPMIRecord.h"
#include "platform/host/memory/MemoryObject.h"

#include <vector>

namespace ZYL
{

class MemoryAnnotationCallout : public MemoryGeometry<MemoryAnnotationCallout, IAnnotationCallout>
{
public:
    using MemoryGeometry::MemoryGeometry;

    size_t ChildCount() const override { return children_.size(); }
    AnnotationCalloutChildId ChildIdAt(size_t index) const override
    {
        return index < children_.size() ? AnnotationCalloutChildId(children_[index])
                                        : AnnotationCalloutChildId();
    }
    IsValueSpecifiedEnum AnnotationPlaneId(UTF8String& planeId) const override
    {
        return AnswerIfSet("IAnnotationCallout::AnnotationPlaneId", id(), planeId_, planeId);
    }

    MemoryAnnotationCallout& AddChild(const UTF8String& childId)
    {
        children_.push_back(childId);
        return *this;
    }
    MemoryAnnotationCallout& SetAnnotationPlaneId(const UTF8String& planeId)
    {
        planeId_ = planeId;
        return *this;
    }
    MemoryAnnotationCallout& SetSemanticPMI(const PMI3DAExtensionData::SemanticPMIRecord& record)
    {
        return SetExtensionData(record.AsExtensionDataContent());
    }

private:
    std::vector<UTF8String> children_;
    std::optional<UTF8String> planeId_;
};

} // namespace ZYL
