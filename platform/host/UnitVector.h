// UnitVector: a direction of unit length (camera direction, up direction).
//
// Construction and Normalise() scale to unit length; a zero input cannot be normalised and
// stays zero. The default direction is +Z. Being a Vector, it takes part in the cross (*)
// and dot (%) products; the public components can be set freely, after which Normalise()
// restores unit length.
#pragma once

#include "platform/host/Vector.h"

namespace ZYL
{

class UnitVector : public Vector
{
public:
    UnitVector() : Vector(0.0, 0.0, 1.0) {}
    UnitVector(double x_, double y_, double z_) : Vector(x_, y_, z_) { Normalise(); }
    explicit UnitVector(const Vector& v) : Vector(v) { Normalise(); }

    UnitVector operator-() const
    {
        UnitVector result;
        result.Set(-x, -y, -z);
        return result;
    }
};

} // namespace ZYL
