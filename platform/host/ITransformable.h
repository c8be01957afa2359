// ITransformable: an object that may carry a placement transform.
#pragma once

#include "platform/host/Matrix3d.h"

namespace ZYL
{

class ITransformable
{
public:
    virtual ~ITransformable() = default;

    // The object's transform, owned by the object; null means none, taken as the identity.
    virtual const Matrix3d* Transform() const { return nullptr; }
};

} // namespace ZYL
