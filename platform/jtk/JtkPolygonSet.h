// JtkPolygonSet: a shape whose every set is one polygon (one planar polygon, convex or not).
#pragma once

#include "platform/jtk/JtkShape.h"

class JtkPolygonSet : public JtkShape
{
public:
    TypeID typeID() const override { return kPolygonSet; }

    // Adds one set; the arrays are copied. Returns 1 on success (see JtkShape::addSet).
    int addPolygon(const float* vertices, int vertexCount, const float* normals, int normalCount,
                   const float* colours, int colourCount, const float* texCoords = nullptr,
                   int texCount = 0, int flags = 0)
    {
        return addSet(vertices, vertexCount, normals, normalCount, colours, colourCount, texCoords,
                      texCount, flags);
    }

    // Adds one polygon of vertexCount vertices, normalCount normals and colourCount colours,
    // without texture coordinates, whose arrays the caller fills in place afterwards: the
    // polygon addPolygon adds with those arrays, without a copy. The arrays are valid until the
    // set is next changed. Returns 1, or 0 (adding nothing) for a negative count.
    int appendPolygon(int vertexCount, int normalCount, int colourCount, float*& vertices,
                      float*& normals, float*& colours)
    {
        float* texCoords = nullptr;
        return appendSet(vertexCount, normalCount, colourCount, 0, 0, vertices, normals, colours,
                         texCoords);
    }

private:
    friend class JtkEntityFactory;
    JtkPolygonSet(Binding normal, Binding colour, Binding texture)
        : JtkShape(normal, colour, texture)
    {
    }
};
