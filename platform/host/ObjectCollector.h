// ObjectCollector: the host's store for objects made by importers (levels of detail,
// styles, textures, curves...). It owns every object it is given and deletes them when it is
// destroyed; objects are found by their Id().
//
// An object whose id is already taken, or whose id is empty, is still kept (and deleted at
// the end) but cannot be found by id: the first object with an id stays the one found. Adding
// the same object twice keeps it once; null is ignored.
#pragma once

#include "platform/host/UTF8String.h"

#include <cstddef>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace ZYL
{

class IObject;

class ObjectCollector
{
public:
    ObjectCollector() = default;
    ObjectCollector(const ObjectCollector&) = delete;
    ObjectCollector& operator=(const ObjectCollector&) = delete;
    ~ObjectCollector();

    bool HasObject(const UTF8String& id) const { return byId_.count(id) != 0; }
    // The object found under id, or null; still owned by the collector.
    IObject* QueryObject(const UTF8String& id) const;
    // Takes ownership of object.
    void AddObject(IObject* object);

    // Every object kept, in the order added (for tests and tools).
    size_t ObjectCount() const { return objects_.size(); }
    IObject* ObjectAt(size_t index) const { return objects_.at(index).get(); }

private:
    std::vector<std::unique_ptr<IObject>> objects_;
    std::map<UTF8String, IObject*> byId_;
    std::unordered_set<const IObject*> kept_;
};

} // namespace ZYL
