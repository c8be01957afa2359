// MeshTextureVertex2D: a texture coordinate (u, v) of a mesh vertex.
#pragma once

namespace ZYL
{

class MeshTextureVertex2D
{
public:
    MeshTextureVertex2D() = default;
    MeshTextureVertex2D(double u_, double v_) : u(u_), v(v_) {}

    friend bool operator==(const MeshTextureVertex2D& a, const MeshTextureVertex2D& b)
    {
        return a.u == b.u && a.v == b.v;
    }
    friend bool operator!=(const MeshTextureVertex2D& a, const MeshTextureVertex2D& b)
    {
        return !(a == b);
    }

    double u = 0.0;
    double v = 0.0;
};

} // namespace ZYL
