// Vector: a free 3D vector of the host (a direction or a displacement, not a place).
//
// operator* of two vectors is the cross product and operator% the dot product, as in the
// host's notation. Transforming a vector ignores translation (see Transf.h).
#pragma once

namespace ZYL
{

class Vector
{
public:
    Vector() = default;
    Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    double Length() const;
    // Scales to unit length; a zero vector stays zero and the answer is false.
    bool Normalise();
    Vector Normalised() const;

    Vector operator-() const { return Vector(-x, -y, -z); }
    Vector& operator+=(const Vector& v);
    Vector& operator-=(const Vector& v);
    Vector& operator*=(double factor);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vector operator+(const Vector& a, const Vector& b);
Vector operator-(const Vector& a, const Vector& b);
Vector operator*(const Vector& v, double factor);
Vector operator*(double factor, const Vector& v);
// Cross product a x b.
Vector operator*(const Vector& a, const Vector& b);
// Dot product.
double operator%(const Vector& a, const Vector& b);
bool operator==(const Vector& a, const Vector& b);
inline bool operator!=(const Vector& a, const Vector& b)
{
    return !(a == b);
}

} // namespace ZYL
