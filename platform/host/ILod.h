// ILod: a level of detail that meshes refer to by id (IPolygonMesh::LodId).
#pragma once

#include "platform/host/IObject.h"

namespace ZYL
{

class ILod : public IObject
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual UTF16String LodName() const = 0;
};

} // namespace ZYL
