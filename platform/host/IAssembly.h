// IAssembly: a component whose children are instances of parts and other assemblies.
//
// It may also override the render style of single occurrences deep below it: override i
// names an occurrence by its path (ids from the top of the structure down) and gives the
// style ids to use there.
#pragma once

#include "platform/host/IComponent.h"
#include "platform/host/TypesafeId.h"

namespace ZYL
{

class IAssembly : public IComponent
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;
    // Child index (below ChildCount()); an index out of range gives an empty id.
    virtual AssemblyChildId ChildIdAt(size_t index) const = 0;
    virtual size_t PropertyOverrideCount() const { return 0; }
    // Replaces path and styleIds with those of override index and answers specified; answers
    // not specified, leaving both alone, when there is no such override.
    virtual IsValueSpecifiedEnum PropertyOverrideAt(size_t index, IdSet& path,
                                                    IdSet& styleIds) const;
};

} // namespace ZYL
