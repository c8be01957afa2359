// MemoryLayer: an in-memory layer: a layer id and the ids of the objects on it.
#pragma once

#include "platform/host/ILayer.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

class MemoryLayer : public MemoryObject<MemoryLayer, ILayer>
{
public:
    MemoryLayer(const UTF8String& id, int layerId) : MemoryObject(id), layerId_(layerId) {}

    IdSet ObjectIds() const override { return objects_; }
    int LayerId() const override { return layerId_; }

    MemoryLayer& AddObject(const UTF8String& objectId)
    {
        objects_.AddWithoutUniquenessCheck(objectId);
        return *this;
    }
    MemoryLayer& AddObjects(std::initializer_list<UTF8String> objectIds)
    {
        for (const UTF8String& objectId : objectIds)
            objects_.AddWithoutUniquenessCheck(objectId);
        return *this;
    }

private:
    int layerId_;
    IdSet objects_;
};

} // namespace ZYL
