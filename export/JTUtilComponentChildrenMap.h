// JTUtilComponentChildrenMap: the PMI entities made under one exported part, by their JT key.
//
// The PMI and work-feature exporters store an entry for every JT PMI entity they make under the
// part; the model-view exporter finds them again by key to decide which of them a view shows.
// A key is the entity's CAD type and JT id; its third number (spare, always -1 as this library
// stores it) takes no part in ordering or equality, so two keys that differ only there address
// the same entry. Storing under a key that is present replaces the entry.
#pragma once

#include "platform/host/IdSet.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace ZYL
{

class JTUtilComponentChildrenMap
{
public:
    // The spare number as this library stores it.
    static constexpr int32_t kSpare = -1;

    struct Key
    {
        Key() = default;
        Key(int32_t cadType_, int32_t pmiId_, int32_t spare_ = kSpare)
            : cadType(cadType_), pmiId(pmiId_), spare(spare_)
        {
        }

        // JtkPMIEntity::getCadType and JtkPMIEntity::getId of the entity.
        int32_t cadType = 0;
        int32_t pmiId = 0;
        int32_t spare = kSpare;

        // By cadType, then pmiId; spare is ignored.
        friend bool operator<(const Key& a, const Key& b)
        {
            if (a.cadType != b.cadType)
                return a.cadType < b.cadType;
            return a.pmiId < b.pmiId;
        }
        friend bool operator==(const Key& a, const Key& b)
        {
            return a.cadType == b.cadType && a.pmiId == b.pmiId;
        }
        friend bool operator!=(const Key& a, const Key& b) { return !(a == b); }
    };

    struct Entry
    {
        // Render style ids of the host object the entity was made from.
        IdSet styleIds;
        // Whether that host object is visible.
        bool visible = false;
        // Occurrence path of that host object: as this library stores it, its id alone.
        IdSet occurrencePath;
    };

    using Table = std::map<Key, Entry>;
    using const_iterator = Table::const_iterator;

    // Stores entry under key, replacing an entry already there.
    void Add(const Key& key, const Entry& entry);
    // The entry under key, or null.
    const Entry* Find(const Key& key) const;
    // Copies the entry under key into out; false and out untouched when there is none.
    bool Find(const Key& key, Entry& out) const;
    bool Remove(const Key& key);
    void Clear() { entries_.clear(); }

    size_t Size() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    Table entries_;
};

} // namespace ZYL
