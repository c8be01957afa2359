// MemoryLod: an in-memory level of detail with its name.
#pragma once

#include "platform/host/ILod.h"
#include "platform/host/memory/MemoryObject.h"

namespace ZYL
{

class MemoryLod : public MemoryObject<MemoryLod, ILod>
{
public:
    MemoryLod(const UTF8String& id, const UTF16String& name) : MemoryObject(id), name_(name) {}

    UTF16String LodName() const override { return name_; }

private:
    UTF16String name_;
};

} // namespace ZYL
