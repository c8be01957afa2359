// IInstance: one placement of a part or an assembly inside an assembly, with its own
// transform, unit and visibility.
#pragma once

#include "platform/host/IObject.h"
#include "platform/host/ITransformable.h"
#include "platform/host/IUnit.h"
#include "platform/host/IVisible.h"
#include "platform/host/TypesafeId.h"

namespace ZYL
{

class IInstance : public IObject, public ITransformable, public IUnit, public IVisible
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;
    // The part or assembly that this instance places.
    virtual InstanceChildId ComponentId() const = 0;
};

} // namespace ZYL
