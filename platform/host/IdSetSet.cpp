/*
 * Sets are kept in insertion order and compared whole by linear search, so two sets holding the
 * same ids in a different order count as distinct.
 */
#include "platform/host/IdSetSet.h"

#include "platform/host/GeneralException.h"

#include <algorithm>

namespace ZYL
{

const IdSet& IdSetSet::At(size_t i) const
{
    if (i >= sets_.size())
        throw GeneralException("Invalid index into IdSetSet.");
    return sets_[i];
}

bool IdSetSet::Query(const IdSet& set, size_t& index) const
{
    const auto it = std::find(sets_.begin(), sets_.end(), set);
    if (it == sets_.end())
        return false;
    // With repeats present, this is the lowest matching index.
    index = static_cast<size_t>(it - sets_.begin());
    return true;
}

bool IdSetSet::AddWithUniquenessCheck(const IdSet& set)
{
    if (std::find(sets_.begin(), sets_.end(), set) != sets_.end())
        return false;
    sets_.push_back(set);
    return true;
}

} // namespace ZYL
