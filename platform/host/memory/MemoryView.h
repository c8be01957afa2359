// MemoryView: an in-memory model view: active flag, camera ids and display entries
// (occurrence path and whether the view shows it).
//
// Switchboard: "IView::DisplayEntryAt" (per entry index).
#pragma once

#include "platform/host/IView.h"
#include "platform/host/memory/MemoryObject.h"

#include <utility>
#include <vector>

namespace ZYL
{

// A view that starts inactive, with no cameras or entries, and is filled through chained calls.
class MemoryView : public MemoryObject<MemoryView, IView>
{
public:
    using MemoryObject::MemoryObject;

    bool IsActive() const override { return active_; }
    IdSet CameraIds() const override { return cameras_; }
    size_t DisplayEntryCount() const override { return entries_.size(); }
    IsValueSpecifiedEnum DisplayEntryAt(size_t index, IdSet& path, bool& visible) const override
    {
        // Asked before the bounds check, so an answer can be forced even for an index past the
        // end. A forced answer leaves path and visible unwritten.
        if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>("IView::DisplayEntryAt", id(),
                                                             static_cast<long>(index)))
            return *forced;
        // Valid indices run from 0 to DisplayEntryCount() - 1; others leave the outputs untouched.
        if (index >= entries_.size())
            return eValueNotSpecified;
        path = entries_[index].first;
        visible = entries_[index].second;
        return eValueSpecified;
    }

    MemoryView& SetActive(bool active)
    {
        active_ = active;
        return *this;
    }
    MemoryView& AddCamera(const UTF8String& cameraId)
    {
        cameras_.AddWithoutUniquenessCheck(cameraId);
        return *this;
    }
    // Appends, so entry indices follow the order of the calls. A repeated path becomes another
    // entry and doesn't replace the earlier one.
    MemoryView& AddDisplayEntry(const IdSet& path, bool visible)
    {
        entries_.emplace_back(path, visible);
        return *this;
    }

private:
    bool active_ = false;
    IdSet cameras_;
    std::vector<std::pair<IdSet, bool>> entries_;
};

} // namespace ZYL
