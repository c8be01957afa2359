// IdSet: an ordered list of ids, used for occurrence paths (from the top of the structure
// down) and for sets of style ids. Despite the name it keeps insertion order and may hold
// repeats when they are added without the uniqueness check.
#pragma once

#include "platform/host/UTF8String.h"

#include <cstddef>
#include <vector>

namespace ZYL
{

class IdSet
{
public:
    IdSet() = default;

    size_t Size() const { return ids_.size(); }
    bool IsEmpty() const { return ids_.empty(); }
    // Unchecked access; i must be below Size().
    const UTF8String& operator[](size_t i) const { return ids_[i]; }
    // Checked access: throws GeneralException for an index at or beyond Size().
    const UTF8String& At(size_t i) const;
    // The first id; throws GeneralException when the set is empty.
    const UTF8String& First() const { return At(0); }
    bool Contains(const UTF8String& id) const;

    // Appends id unless an equal id is present; answers whether it was appended.
    bool AddWithUniquenessCheck(const UTF8String& id);
    // Always appends.
    void AddWithoutUniquenessCheck(const UTF8String& id) { ids_.push_back(id); }
    void Clear() { ids_.clear(); }

    std::vector<UTF8String>::const_iterator begin() const { return ids_.begin(); }
    std::vector<UTF8String>::const_iterator end() const { return ids_.end(); }

    // Equal when the same ids stand in the same order.
    friend bool operator==(const IdSet& a, const IdSet& b) { return a.ids_ == b.ids_; }
    friend bool operator!=(const IdSet& a, const IdSet& b) { return !(a == b); }
    // Lexicographic over the ids (each by UTF8String order); a prefix sorts first.
    friend bool operator<(const IdSet& a, const IdSet& b) { return a.ids_ < b.ids_; }

private:
    std::vector<UTF8String> ids_;
};

} // namespace ZYL
