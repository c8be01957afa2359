// JtkPointSet: a shape whose every set is one run of points.
#pragma once

#include "platform/jtk/JtkShape.h"
#include "platform/jtk/JtkSwitchboard.h"

class JtkPointSet : public JtkShape
{
public:
    TypeID typeID() const override { return kPointSet; }

    // Adds one set; the arrays are copied. Returns 1 on success (see JtkShape::addSet), and 0,
    // adding nothing, while the switchboard refuses "addPoints".
    int addPoints(const float* vertices, int vertexCount, const float* normals, int normalCount,
                  const float* colours, int colourCount, const float* texCoords = nullptr,
                  int texCount = 0, int flags = 0)
    {
        if (JtkSwitchboard::refuse("addPoints"))
            return 0;
        return addSet(vertices, vertexCount, normals, normalCount, colours, colourCount, texCoords,
                      texCount, flags);
    }

private:
    friend class JtkEntityFactory;
    JtkPointSet(Binding normal, Binding colour, Binding texture) : JtkShape(normal, colour, texture)
    {
    }
};
