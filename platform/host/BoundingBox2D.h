// BoundingBox2D: a box in plane coordinates as four numbers, in this order:
// [0] x minimum, [1] x maximum, [2] y minimum, [3] y maximum.
// Its corners, in the order callers walk them, are (b0, b3), (b1, b3), (b1, b2), (b0, b2).
#pragma once

namespace ZYL
{

class BoundingBox2D
{
public:
    BoundingBox2D() = default;
    BoundingBox2D(double xMin, double xMax, double yMin, double yMax) : b_{xMin, xMax, yMin, yMax}
    {
    }

    // i in 0..3.
    double operator[](int i) const { return b_[i]; }
    double XMin() const { return b_[0]; }
    double XMax() const { return b_[1]; }
    double YMin() const { return b_[2]; }
    double YMax() const { return b_[3]; }

    friend bool operator==(const BoundingBox2D& a, const BoundingBox2D& b)
    {
        return a.b_[0] == b.b_[0] && a.b_[1] == b.b_[1] && a.b_[2] == b.b_[2] && a.b_[3] == b.b_[3];
    }
    friend bool operator!=(const BoundingBox2D& a, const BoundingBox2D& b) { return !(a == b); }

private:
    double b_[4] = {0.0, 0.0, 0.0, 0.0};
};

} // namespace ZYL
