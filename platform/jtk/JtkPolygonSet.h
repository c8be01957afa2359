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

private:
    friend class JtkEntityFactory;
    JtkPolygonSet(Binding normal, Binding colour, Binding texture)
        : JtkShape(normal, colour, texture)
    {
    }
};
