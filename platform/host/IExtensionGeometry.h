// IExtensionGeometry: a geometry the host does not model itself; its content travels as
// extension data (IObject::ExtensionDataByTypeId), and it may list child geometries.
#pragma once

#include "platform/host/IGeometry.h"
#include "platform/host/TypesafeId.h"

#include <cstddef>

namespace ZYL
{

class IExtensionGeometry : public IGeometry
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;
    bool IsVisible() const override { return true; }

    virtual size_t ChildCount() const = 0;
    virtual ExtensionGeometryChildId ChildIdAt(size_t index) const = 0;
};

} // namespace ZYL
