// Normal: a surface or vertex normal as three doubles. The constructor keeps the values as
// given (no normalisation); the default normal is (0, 0, 0), the "no normal" fallback.
#pragma once

#include "platform/host/Vector.h"

namespace ZYL
{

class Normal
{
public:
    Normal() = default;
    Normal(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    Vector Vec() const { return Vector(x, y, z); }

    friend bool operator==(const Normal& a, const Normal& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const Normal& a, const Normal& b) { return !(a == b); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

} // namespace ZYL
