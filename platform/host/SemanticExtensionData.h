// PMIIdSet and SemanticExtensionData: the semantic PMI translated for one annotation callout:
// the ids of the semantic objects it shows, sorted by kind into five id sets.
#pragma once

#include "platform/host/UTF8String.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace ZYL
{
namespace PMI3DAExtensionData
{

// An ordered list of semantic ids.
class PMIIdSet
{
public:
    PMIIdSet() = default;
    PMIIdSet(std::initializer_list<UTF8String> ids) : ids_(ids) {}

    size_t Size() const { return ids_.size(); }
    // Index below Size(); an index out of range gives the empty id.
    UTF8String At(size_t index) const { return index < ids_.size() ? ids_[index] : UTF8String(); }
    void Add(const UTF8String& id) { ids_.push_back(id); }

private:
    std::vector<UTF8String> ids_;
};

class SemanticExtensionData
{
public:
    const PMIIdSet& DimensionalLocationIds() const { return dimensionalLocations_; }
    const PMIIdSet& DimensionalSizeIds() const { return dimensionalSizes_; }
    const PMIIdSet& GeometricToleranceIds() const { return geometricTolerances_; }
    const PMIIdSet& SimpleNoteIds() const { return simpleNotes_; }
    const PMIIdSet& ShapeAspectIds() const { return shapeAspects_; }

    // Building.
    SemanticExtensionData& AddDimensionalLocationId(const UTF8String& id)
    {
        dimensionalLocations_.Add(id);
        return *this;
    }
    SemanticExtensionData& AddDimensionalSizeId(const UTF8String& id)
    {
        dimensionalSizes_.Add(id);
        return *this;
    }
    SemanticExtensionData& AddGeometricToleranceId(const UTF8String& id)
    {
        geometricTolerances_.Add(id);
        return *this;
    }
    SemanticExtensionData& AddSimpleNoteId(const UTF8String& id)
    {
        simpleNotes_.Add(id);
        return *this;
    }
    SemanticExtensionData& AddShapeAspectId(const UTF8String& id)
    {
        shapeAspects_.Add(id);
        return *this;
    }

private:
    PMIIdSet dimensionalLocations_;
    PMIIdSet dimensionalSizes_;
    PMIIdSet geometricTolerances_;
    PMIIdSet simpleNotes_;
    PMIIdSet shapeAspects_;
};

} // namespace PMI3DAExtensionData
} // namespace ZYL
