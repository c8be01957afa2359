// ILayer: a host layer: a numbered group of objects. Layer ids may be negative.
#pragma once

#include "platform/host/IObject.h"

namespace ZYL
{

class ILayer : public IObject
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;
    // Ids of the objects on the layer.
    virtual IdSet ObjectIds() const = 0;
    virtual int LayerId() const = 0;
};

} // namespace ZYL
