// IGeometricSet: a group of geometries (for example the polylines of one JT line-strip set),
// listed by child id.
#pragma once

#include "platform/host/IGeometry.h"
#include "platform/host/TypesafeId.h"

#include <cstddef>

namespace ZYL
{

class IGeometricSet : public IGeometry
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual size_t ChildCount() const = 0;
    // Child index, below ChildCount(); sets may throw GeneralException for a bad index.
    virtual GeometricSetChildId ChildIdAt(size_t index) const = 0;
};

} // namespace ZYL
