// IdSetSet: an ordered list of IdSets, for example the distinct style sets of a mesh, which
// polygons refer to by index.
#pragma once

#include "platform/host/IdSet.h"

#include <cstddef>
#include <vector>

namespace ZYL
{

class IdSetSet
{
public:
    IdSetSet() = default;

    size_t Size() const { return sets_.size(); }
    bool IsEmpty() const { return sets_.empty(); }
    // Unchecked access; i must be below Size().
    const IdSet& operator[](size_t i) const { return sets_[i]; }
    // Checked access: throws GeneralException for an index at or beyond Size().
    const IdSet& At(size_t i) const;

    // Finds a set equal to set; on success writes its index and answers true, otherwise
    // leaves index untouched and answers false.
    bool Query(const IdSet& set, size_t& index) const;
    // Appends set unless an equal set is present; answers whether it was appended.
    bool AddWithUniquenessCheck(const IdSet& set);
    void AddWithoutUniquenessCheck(const IdSet& set) { sets_.push_back(set); }
    void Clear() { sets_.clear(); }

    std::vector<IdSet>::const_iterator begin() const { return sets_.begin(); }
    std::vector<IdSet>::const_iterator end() const { return sets_.end(); }

    friend bool operator==(const IdSetSet& a, const IdSetSet& b) { return a.sets_ == b.sets_; }
    friend bool operator!=(const IdSetSet& a, const IdSetSet& b) { return !(a == b); }

private:
    std::vector<IdSet> sets_;
};

} // namespace ZYL
