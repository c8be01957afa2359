// PolygonVertex: a mesh vertex position, three doubles.
#pragma once

namespace ZYL
{

class PolygonVertex
{
public:
    PolygonVertex() = default;
    PolygonVertex(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // Exact comparison without tolerance: 0.1 + 0.2 differs from 0.3, 0.0 equals -0.0, and a
    // vertex with a NaN coordinate is unequal even to itself.
    friend bool operator==(const PolygonVertex& a, const PolygonVertex& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const PolygonVertex& a, const PolygonVertex& b) { return !(a == b); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

} // namespace ZYL
