// PMI3DAExtensionData::SemanticExtensionDataCache: the semantic PMI of a model, gathered from
// the objects that carry it (bodies and annotation callouts, see SemanticPMIRecord) and looked
// up by annotation callout id and by semantic id.
//
// One cache takes data from several objects in turn; for an id that two objects both give,
// the first one given is kept. The cache owns what it gathered; the pointers it answers stay
// valid until it is destroyed.
#pragma once

#include "platform/host/PMIBase.h"
#include "platform/host/SemanticExtensionData.h"

#include <map>
#include <memory>

namespace ZYL
{

class IObject;

namespace PMI3DAExtensionData
{

class SemanticExtensionDataCache
{
public:
    SemanticExtensionDataCache();
    ~SemanticExtensionDataCache();
    SemanticExtensionDataCache(const SemanticExtensionDataCache&) = delete;
    SemanticExtensionDataCache& operator=(const SemanticExtensionDataCache&) = delete;

    // Whether object carries semantic PMI.
    static bool HasExtensionData(const IObject* object);

    // Takes in the semantic PMI that object carries, as seen on the occurrence of the object
    // itself. Answers whether there was any.
    bool InitWithOccurrencePathFrom(const IObject* object);

    // The semantic data translated for the callout, or null when there is none.
    const SemanticExtensionData* TranslatedSemanticExtensionData(const UTF8String& calloutId) const;
    // The semantic object of the id, or null when the cache holds none.
    const PMIBase* PMIObject(const UTF8String& semanticId) const;

private:
    std::map<UTF8String, SemanticExtensionData> callouts_;
    std::map<UTF8String, std::shared_ptr<const PMIBase>> objects_;
};

} // namespace PMI3DAExtensionData
} // namespace ZYL
