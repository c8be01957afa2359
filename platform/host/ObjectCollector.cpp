#include "platform/host/ObjectCollector.h"

#include "platform/host/IObject.h"

namespace ZYL
{

ObjectCollector::~ObjectCollector()
{
    // Objects made later may refer to ones made earlier: free them in reverse order.
    while (!objects_.empty())
        objects_.pop_back();
}

IObject* ObjectCollector::QueryObject(const UTF8String& id) const
{
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

void ObjectCollector::AddObject(IObject* object)
{
    if (object == nullptr)
        return;
    if (!kept_.insert(object).second)
        return;
    objects_.emplace_back(object);
    const UTF8String id = object->Id();
    if (!id.IsEmpty())
        byId_.emplace(id, object);
}

} // namespace ZYL
