// IPart: a component that holds geometry: bodies, meshes, curves, points, sketches and work
// features, listed as children in index order.
#pragma once

#include "platform/host/IComponent.h"
#include "platform/host/TypesafeId.h"

namespace ZYL
{

class IPart : public IComponent
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;
    // Child index (below ChildCount()); an index out of range gives an empty id.
    virtual PartChildId ChildIdAt(size_t index) const = 0;
};

} // namespace ZYL
