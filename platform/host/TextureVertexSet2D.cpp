/*
 * Stores vertices and, on request, reuses an equal one found by a linear search, so the lowest
 * matching index is returned.
 */
#include "platform/host/TextureVertexSet2D.h"

#include <cstddef>

namespace ZYL
{

unsigned long TextureVertexSet2D::AddVertex(const MeshTextureVertex2D& vertex, bool reuseEqual)
{
    if (reuseEqual)
    {
        for (size_t i = 0; i < vertices_.size(); ++i)
        {
            if (vertices_[i] == vertex)
                return i;
        }
    }
    vertices_.push_back(vertex);
    return vertices_.size() - 1;
}

} // namespace ZYL
