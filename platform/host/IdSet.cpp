/*
 * Lookup and unique insertion share one linear search over a vector, so both slow down as ids
 * accumulate, and insertion order is never disturbed.
 */
#include "platform/host/IdSet.h"

#include "platform/host/GeneralException.h"

#include <algorithm>

namespace ZYL
{

const UTF8String& IdSet::At(size_t i) const
{
    if (i >= ids_.size())
        throw GeneralException("Invalid index into IdSet.");
    return ids_[i];
}

bool IdSet::Contains(const UTF8String& id) const
{
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

bool IdSet::AddWithUniquenessCheck(const UTF8String& id)
{
    if (Contains(id))
        return false;
    ids_.push_back(id);
    return true;
}

} // namespace ZYL
