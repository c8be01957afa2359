// ITextureVertexSet: one set of texture coordinates of a polygon mesh. The mesh owns its
// sets and deletes them through this interface.
#pragma once

namespace ZYL
{

class ITextureVertexSet
{
public:
    virtual ~ITextureVertexSet() = default;

    // The number of texture vertices in the set.
    virtual unsigned long VertexCount() const = 0;
};

} // namespace ZYL
