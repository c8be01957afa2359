// IView: a model view: a named, possibly active, arrangement of cameras and of which
// occurrences are shown. Display entry i names an occurrence by its path (ids from the top of
// the structure down) and says whether the view shows it.
#pragma once

#include "platform/host/IObject.h"

#include <cstddef>

namespace ZYL
{

class IView : public IObject
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual bool IsActive() const = 0;
    virtual IdSet CameraIds() const = 0;
    virtual size_t DisplayEntryCount() const { return 0; }
    // Replaces path and writes visible for entry index and answers specified; not specified,
    // leaving both alone, when there is no such entry.
    virtual IsValueSpecifiedEnum DisplayEntryAt(size_t index, IdSet& path, bool& visible) const;
};

} // namespace ZYL
