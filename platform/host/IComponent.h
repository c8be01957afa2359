// IComponent: what parts and assemblies have in common: children (listed by the part or
// assembly with child ids of their own type), file properties, the model views the component
// takes part in, and units.
#pragma once

#include "platform/host/IObject.h"
#include "platform/host/IUnit.h"

#include <cstddef>

namespace ZYL
{

class FileProperties;

class IComponent : public IObject, public IUnit
{
public:
    // The number of children; the part or assembly gives them by index.
    virtual size_t ChildCount() const = 0;
    // The component's file properties, owned by the component; null when it has none.
    virtual const FileProperties* GetFileProperties() const { return nullptr; }
    // Ids of the model views that show this component.
    virtual IdSet ModelViewIds() const { return IdSet(); }
};

} // namespace ZYL
