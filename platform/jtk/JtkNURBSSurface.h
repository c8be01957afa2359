// JtkNURBSSurface (type 25): the NURBS surface of a face: degrees and control point counts per
// direction, fixed when the surface is made, then the two knot vectors and the control points,
// point (i, j) at (j · uCount + i) · d for d doubles per point (3, or 4 with the weight folded
// in: x·w, y·w, z·w, w), so that u runs fastest.
#pragma once

#include "platform/jtk/JtkEntity.h"

#include <vector>

class JtkNURBSSurface : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kNURBSSurface; }

    int getUDegree() const { return m_uDegree; }
    int getVDegree() const { return m_vDegree; }
    int getNumUControlPoints() const { return m_uCount; }
    int getNumVControlPoints() const { return m_vCount; }

    // Copies both knot vectors. Refused (0, nothing kept) for null arrays, for a count that is
    // not control points + degree + 1 in its direction, or for decreasing knots.
    int setKnots(const double* uKnots, int uCount, const double* vKnots, int vCount);
    // Copies uCount · vCount · doublesPerPoint doubles; refused (0) for null or a number of
    // doubles per point other than 3 and 4.
    int setControlPoints(const double* points, int doublesPerPoint);
    // Periodicity: bit 0 periodic in u, bit 1 in v; 0, open in both, is what a new surface is.
    // Returns 1.
    int setPeriodic(int periodic)
    {
        m_periodic = periodic;
        m_periodicSet = true;
        return 1;
    }

    const std::vector<double>& getUKnots() const { return m_uKnots; }
    const std::vector<double>& getVKnots() const { return m_vKnots; }
    const std::vector<double>& getControlPoints() const { return m_points; }
    int getDoublesPerPoint() const { return m_doublesPerPoint; }
    int getPeriodic() const { return m_periodic; }
    bool isPeriodicSet() const { return m_periodicSet; }

private:
    friend class JtkEntityFactory;
    JtkNURBSSurface(int uDegree, int vDegree, int uCount, int vCount)
        : m_uDegree(uDegree), m_vDegree(vDegree), m_uCount(uCount), m_vCount(vCount)
    {
    }

    int m_uDegree;
    int m_vDegree;
    int m_uCount;
    int m_vCount;
    std::vector<double> m_uKnots;
    std::vector<double> m_vKnots;
    std::vector<double> m_points;
    int m_doublesPerPoint = 0;
    int m_periodic = 0;
    bool m_periodicSet = false;
};
