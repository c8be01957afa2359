/*
 * Stores and looks up entries in an ordered map; the copying Find relies on the pointer one.
 */
#include "export/JTUtilComponentChildrenMap.h"

namespace ZYL
{

void JTUtilComponentChildrenMap::Add(const Key& key, const Entry& entry)
{
    entries_[key] = entry;
}

const JTUtilComponentChildrenMap::Entry* JTUtilComponentChildrenMap::Find(const Key& key) const
{
    auto it = entries_.find(key);
    // The pointer leads into the map and stays good until that entry is erased.
    return it == entries_.end() ? nullptr : &it->second;
}

bool JTUtilComponentChildrenMap::Find(const Key& key, Entry& out) const
{
    const Entry* entry = Find(key);
    if (entry == nullptr)
        return false;
    out = *entry;
    return true;
}

bool JTUtilComponentChildrenMap::Remove(const Key& key)
{
    return entries_.erase(key) > 0;
}

} // namespace ZYL
