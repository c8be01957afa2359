// JTBoundingBox3d: an axis-aligned box in 3D, grown point by point and merged box by box, as the
// exporters keep it for bodies, parts, assemblies and instances.
//
// A plain value: copied freely. The default box has all six coordinates 0 and is not valid; the
// first point added makes it valid as the box of that point alone. Only a valid box carries
// meaning: an invalid box merges as nothing and transforms into the default box.
#pragma once

#include "platform/host/Matrix3d.h"
#include "platform/host/Position.h"

namespace ZYL
{

class JTBoundingBox3d
{
public:
    JTBoundingBox3d() = default;
    // The box of p to which q is added.
    JTBoundingBox3d(const Position& p, const Position& q);

    // Grows the box to hold (x, y, z). An invalid box becomes the box of that point alone.
    void Add(double x, double y, double z);
    void Add(const Position& p) { Add(p.x, p.y, p.z); }
    // Grows the box to hold box; an invalid box changes nothing.
    void Merge(const JTBoundingBox3d& box);
    // The box of the eight corners moved by m (translation included). No matrix gives a copy,
    // an invalid box the default box.
    JTBoundingBox3d Transformed(const Matrix3d* m) const;

    bool IsValid() const { return valid; }
    // Back to the default box.
    void Reset() { *this = JTBoundingBox3d(); }
    Position Min() const { return Position(min[0], min[1], min[2]); }
    Position Max() const { return Position(max[0], max[1], max[2]); }

    double min[3] = {0.0, 0.0, 0.0};
    double max[3] = {0.0, 0.0, 0.0};
    bool valid = false;
};

} // namespace ZYL
