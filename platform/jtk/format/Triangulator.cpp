#include "platform/jtk/format/Triangulator.h"

#include <algorithm>
#include <cmath>

namespace jt
{
namespace
{

struct Vec3
{
    double x, y, z;
};

struct Vec2
{
    double u, v;
};

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Twice the signed area of the 2-D triangle (a, b, c); positive when counter-clockwise.
double Cross2(const Vec2& a, const Vec2& b, const Vec2& c)
{
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

bool SamePoint(const Vec2& a, const Vec2& b)
{
    return a.u == b.u && a.v == b.v;
}

// True when p lies inside or on the border of the counter-clockwise triangle (a, b, c).
bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c)
{
    return Cross2(a, b, p) >= 0.0 && Cross2(b, c, p) >= 0.0 && Cross2(c, a, p) >= 0.0;
}

class EarClipper
{
public:
    EarClipper(const std::vector<Vec2>& points, double epsilon) : points_(points), epsilon_(epsilon)
    {
        const size_t n = points.size();
        next_.resize(n);
        prev_.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            next_[i] = (i + 1) % n;
            prev_[i] = (i + n - 1) % n;
        }
        remaining_ = n;
    }

    void run(std::vector<uint32_t>& triangles)
    {
        size_t current = 0;
        size_t sinceLastCut = 0;
        while (remaining_ > 3)
        {
            const double turn = turnAt(current);
            if (std::fabs(turn) <= epsilon_)
            {
                // A collinear corner (or a repeated point) adds no area: drop it.
                current = remove(current);
                sinceLastCut = 0;
                continue;
            }
            if (turn > 0.0 && isEar(current))
            {
                emit(current, triangles);
                current = remove(current);
                sinceLastCut = 0;
                continue;
            }
            current = next_[current];
            if (++sinceLastCut < remaining_)
                continue;
            // A full round without an ear: the outline crosses itself. Cut the sharpest convex
            // corner anyway, so that the polygon is still covered.
            current = sharpestCorner();
            emit(current, triangles);
            current = remove(current);
            sinceLastCut = 0;
        }
        if (remaining_ == 3 && turnAt(current) > epsilon_)
            emit(current, triangles);
    }

private:
    double turnAt(size_t i) const
    {
        return Cross2(points_[prev_[i]], points_[i], points_[next_[i]]);
    }

    bool isEar(size_t i) const
    {
        const Vec2& a = points_[prev_[i]];
        const Vec2& b = points_[i];
        const Vec2& c = points_[next_[i]];
        for (size_t j = next_[next_[i]]; j != prev_[i]; j = next_[j])
        {
            const Vec2& p = points_[j];
            if (SamePoint(p, a) || SamePoint(p, b) || SamePoint(p, c))
                continue;
            // Only a reflex corner can lie inside a convex corner's triangle.
            if (turnAt(j) > epsilon_)
                continue;
            if (InTriangle(p, a, b, c))
                return false;
        }
        return true;
    }

    size_t sharpestCorner() const
    {
        size_t best = 0;
        double bestTurn = -1.0;
        bool found = false;
        size_t i = first();
        for (size_t k = 0; k < remaining_; ++k, i = next_[i])
        {
            const double turn = turnAt(i);
            if (!found || turn > bestTurn)
            {
                best = i;
                bestTurn = turn;
                found = true;
            }
        }
        return best;
    }

    size_t first() const
    {
        for (size_t i = 0; i < removed_.size(); ++i)
        {
            if (!removed_[i])
                return i;
        }
        return 0;
    }

    void emit(size_t i, std::vector<uint32_t>& triangles) const
    {
        triangles.push_back(static_cast<uint32_t>(prev_[i]));
        triangles.push_back(static_cast<uint32_t>(i));
        triangles.push_back(static_cast<uint32_t>(next_[i]));
    }

    size_t remove(size_t i)
    {
        if (removed_.empty())
            removed_.assign(points_.size(), false);
        removed_[i] = true;
        const size_t p = prev_[i];
        const size_t n = next_[i];
        next_[p] = n;
        prev_[n] = p;
        --remaining_;
        return p; // the corner before may have become an ear
    }

    const std::vector<Vec2>& points_;
    double epsilon_;
    std::vector<size_t> next_;
    std::vector<size_t> prev_;
    std::vector<bool> removed_;
    size_t remaining_ = 0;
};

} // namespace

bool TriangulatePolygon(const float* xyz, size_t count, PolygonTriangles& out)
{
    out.convex = false;
    out.triangles.clear();
    if (count < 3)
        return false;

    // Small polygons, by far the most common, work on the stack; larger ones on scratch space
    // kept between calls.
    constexpr size_t kSmall = 8;
    Vec3 smallP[kSmall];
    Vec2 smallQ[kSmall];
    thread_local std::vector<Vec3> largeP;
    thread_local std::vector<Vec2> largeQ;
    Vec3* p = smallP;
    Vec2* q = smallQ;
    if (count > kSmall)
    {
        largeP.resize(count);
        largeQ.resize(count);
        p = largeP.data();
        q = largeQ.data();
    }
    for (size_t i = 0; i < count; ++i)
        p[i] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};

    // Newell's normal: its length is twice the polygon's area, its direction follows the
    // winding, whatever the shape of the outline.
    Vec3 normal{0, 0, 0};
    double extent = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vec3& a = p[i];
        const Vec3& b = p[i + 1 == count ? 0 : i + 1];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
        const Vec3 d = Sub(b, p[0]);
        extent = std::max(extent, std::sqrt(Dot(d, d)));
    }
    const double length = std::sqrt(Dot(normal, normal));
    if (!(length > 1e-12 * extent * extent) || !std::isfinite(length))
        return false;
    const Vec3 n{normal.x / length, normal.y / length, normal.z / length};

    // An orthonormal basis (u, v) of the plane with u x v = n keeps the winding
    // counter-clockwise in plane coordinates.
    const Vec3 seed = std::fabs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 u = Cross(seed, n);
    const double ul = std::sqrt(Dot(u, u));
    u = {u.x / ul, u.y / ul, u.z / ul};
    const Vec3 v = Cross(n, u);

    for (size_t i = 0; i < count; ++i)
    {
        const Vec3 d = Sub(p[i], p[0]);
        q[i] = {Dot(d, u), Dot(d, v)};
    }
    // Corners closer to a line than the float positions can tell apart count as collinear: the
    // inputs are floats, so their rounding scales with the coordinates' magnitude.
    double magnitude = 0.0;
    for (size_t i = 0; i < 3 * count; ++i)
        magnitude = std::max(magnitude, std::fabs(static_cast<double>(xyz[i])));
    const double epsilon = 1e-6 * extent * (extent + magnitude);

    bool convex = true;
    for (size_t i = 0; i < count && convex; ++i)
        convex =
            Cross2(q[i == 0 ? count - 1 : i - 1], q[i], q[i + 1 == count ? 0 : i + 1]) > epsilon;
    out.convex = convex;
    if (convex)
    {
        // A fan from corner 0, written in place: the common case of small convex polygons
        // should cost no more than its arithmetic.
        out.triangles.resize(3 * (count - 2));
        uint32_t* t = out.triangles.data();
        for (size_t i = 1; i + 1 < count; ++i, t += 3)
        {
            t[0] = 0;
            t[1] = static_cast<uint32_t>(i);
            t[2] = static_cast<uint32_t>(i + 1);
        }
        return true;
    }
    const std::vector<Vec2> corners(q, q + count);
    EarClipper clipper(corners, epsilon);
    clipper.run(out.triangles);
    return !out.triangles.empty();
}

} // namespace jt
