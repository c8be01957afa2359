#include "platform/jtk/JtkTesting.h"

#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEnvironment.h"
#include "platform/jtk/JtkInfo.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkMemory.h"
#include "platform/jtk/JtkSanitizeString.h"
#include "platform/jtk/JtkSwitchboard.h"
#include "platform/jtk/JtkTestImages.h"

void JtkTesting::reset()
{
    JtkEntityFactory::resetLifecycle();
    JtkEnvironment::resetOptions();
    JtkInfo::resetFilter();
    JtkMessageLog::clear();
    JtkCallLog::clear();
    JtkCallLog::setSequenceSource(nullptr);
    JtkSwitchboard::reset();
    JtkSanitizeString::reset();
    JtkMemory::resetCounters();
    JtkTestImages::clear();
    if (JtkLayerManager* manager = JtkLayerManager::existing())
        manager->removeAll();
}

int JtkTesting::level()
{
    return JtkEntityFactory::initCount();
}
int JtkTesting::initCalls()
{
    return JtkEntityFactory::initCalls();
}
int JtkTesting::finiCalls()
{
    return JtkEntityFactory::finiCalls();
}
int JtkTesting::refusedBelowLevelOne()
{
    return JtkEntityFactory::refusedBelowLevelOne();
}

void JtkTesting::setInitialOption(int option, int value)
{
    JtkEnvironment::setInitialOption(option, value);
}

int JtkTesting::option(int option)
{
    auto all = JtkEnvironment::options();
    auto it = all.find(option);
    return it == all.end() ? 0 : it->second;
}

std::vector<int> JtkTesting::filterLog()
{
    return JtkInfo::filterLog();
}
int JtkTesting::filter()
{
    return JtkInfo::getFilter();
}

std::vector<JtkMessage> JtkTesting::messages()
{
    return JtkMessageLog::messages();
}
bool JtkTesting::hasMessage(const std::string& text)
{
    return JtkMessageLog::contains(text);
}
std::vector<JtkCall> JtkTesting::calls()
{
    return JtkCallLog::calls();
}
std::vector<std::string> JtkTesting::callNames()
{
    return JtkCallLog::names();
}

size_t JtkTesting::liveEntities()
{
    return JtkEntity::liveCount();
}
size_t JtkTesting::liveEntities(int subType)
{
    return JtkEntity::liveCount(subType);
}
bool JtkTesting::isLive(const JtkEntity* entity)
{
    return JtkEntity::isLive(entity);
}

int JtkTesting::refCount(const JtkEntity* entity)
{
    if (entity == nullptr || !JtkEntity::isLive(entity) ||
        !entity->isOfSubType(JtkEntity::kRefCounted))
        return -1;
    return static_cast<const JtkRefCounted*>(entity)->refCount();
}

size_t JtkTesting::outstandingBuffers()
{
    return JtkMemory::outstandingCount();
}
size_t JtkTesting::buffersHandedOut()
{
    return JtkMemory::allocationCount();
}
size_t JtkTesting::buffersReleased()
{
    return JtkMemory::releaseCount();
}
size_t JtkTesting::badReleases()
{
    return JtkMemory::badReleaseCount();
}
bool JtkTesting::isOutstanding(const void* buffer)
{
    return JtkMemory::isOutstanding(buffer);
}

void JtkTesting::failCreate(const std::string& function, int fromCall)
{
    JtkSwitchboard::failFrom(function, fromCall);
}

void JtkTesting::stopFailing(const std::string& function)
{
    JtkSwitchboard::stopFailing(function);
}
int JtkTesting::createCalls(const std::string& function)
{
    return JtkSwitchboard::calls(function);
}
void JtkTesting::forceExportResult(int result)
{
    JtkSwitchboard::forceExportResult(result);
}
void JtkTesting::forceEmptyBuffer(bool on)
{
    JtkSwitchboard::forceEmptyBuffer(on);
}
void JtkTesting::forceConfigReadFailure(bool on)
{
    JtkSwitchboard::forceConfigReadFailure(on);
}

std::string JtkTesting::sanitizedSet()
{
    return JtkSanitizeString::current().utf8();
}

int JtkTesting::sanitizeSetCalls()
{
    return JtkSanitizeString::setCount();
}

void JtkTesting::registerImage(const std::vector<unsigned char>& image, JtkHierarchy* root)
{
    JtkTestImages::add(image, root);
}

JtkCADExporter* JtkTesting::lastExporter()
{
    return JtkEntityFactory::lastCADExporter();
}
