// TextureVertexSet2D: a texture vertex set of (u, v) coordinates, in the order added.
#pragma once

#include "platform/host/ITextureVertexSet.h"
#include "platform/host/MeshTextureVertex2D.h"

#include <vector>

namespace ZYL
{

class TextureVertexSet2D : public ITextureVertexSet
{
public:
    // Appends vertex. With reuseEqual set, a vertex equal to one already in the set is not
    // appended again. Answers the index of the vertex in the set.
    unsigned long AddVertex(const MeshTextureVertex2D& vertex, bool reuseEqual);
    unsigned long VertexCount() const override { return vertices_.size(); }
    // Vertex index; throws std::out_of_range at or beyond VertexCount().
    const MeshTextureVertex2D& VertexAt(unsigned long index) const { return vertices_.at(index); }

private:
    std::vector<MeshTextureVertex2D> vertices_;
};

} // namespace ZYL
