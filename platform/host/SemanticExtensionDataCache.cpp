/*
 * Merges the semantic PMI records of successive objects into two maps and answers lookups from
 * them. InitWithOccurrencePathFrom fetches a record through SemanticPMIRecord::Of and adds its
 * entries; until then lookups give null. A log of the ids passed in and a count of live caches are
 * shared by the whole process and read through the testing functions.
 */
#include "platform/host/SemanticExtensionDataCache.h"

#include "platform/host/IObject.h"
#include "platform/host/SemanticPMIRecord.h"
#include "platform/host/SemanticPMITesting.h"

#include <atomic>
#include <mutex>

namespace ZYL
{
namespace
{

std::mutex g_logMutex;
std::vector<UTF8String> g_initLog;
std::atomic<long> g_liveCaches{0};

} // namespace

namespace PMI3DAExtensionData
{

SemanticExtensionDataCache::SemanticExtensionDataCache()
{
    ++g_liveCaches;
}

SemanticExtensionDataCache::~SemanticExtensionDataCache()
{
    --g_liveCaches;
}

bool SemanticExtensionDataCache::HasExtensionData(const IObject* object)
{
    return SemanticPMIRecord::Of(object) != nullptr;
}

bool SemanticExtensionDataCache::InitWithOccurrencePathFrom(const IObject* object)
{
    if (object != nullptr)
    {
        // Logged before the record is looked up, so objects without semantic PMI appear too. The
        // lock covers only the log, not the cache's own maps.
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_initLog.push_back(object->Id());
    }
    std::shared_ptr<const SemanticPMIRecord> record = SemanticPMIRecord::Of(object);
    if (!record)
        return false;
    // emplace skips an id already present: a second record's data for the same callout is dropped
    // whole, not merged into the first.
    for (const auto& entry : record->Callouts())
        callouts_.emplace(entry.first, entry.second);
    for (const auto& entry : record->Objects())
        objects_.emplace(entry.first, entry.second);
    return true;
}

const SemanticExtensionData*
SemanticExtensionDataCache::TranslatedSemanticExtensionData(const UTF8String& calloutId) const
{
    auto found = callouts_.find(calloutId);
    return found == callouts_.end() ? nullptr : &found->second;
}

const PMIBase* SemanticExtensionDataCache::PMIObject(const UTF8String& semanticId) const
{
    auto found = objects_.find(semanticId);
    return found == objects_.end() ? nullptr : found->second.get();
}

} // namespace PMI3DAExtensionData

namespace testing
{

std::vector<UTF8String> SemanticInitLog()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_initLog;
}

long LiveSemanticCaches()
{
    return g_liveCaches.load();
}

void ResetSemanticPMISeams()
{
    // The live count is left alone, since caches still alive will each decrement it later.
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_initLog.clear();
}

} // namespace testing
} // namespace ZYL
