// JtkXYZCurve (type 16): a NURBS curve in model space, 3 doubles per control point (4 when
// rational): an edge curve, or the curve of a wire.
#pragma once

#include "platform/jtk/JtkCurve.h"

class JtkXYZCurve : public JtkNURBSCurve
{
public:
    TypeID typeID() const override { return kXYZCurve; }

    // Whether the curve is periodic (closes on itself smoothly); 0, an open curve, is what a
    // new curve is. Returns 1.
    int setPeriodic(int periodic)
    {
        m_periodic = periodic;
        m_periodicSet = true;
        return 1;
    }
    int getPeriodic() const { return m_periodic; }
    bool isPeriodicSet() const { return m_periodicSet; }

    // Runs the curve the other way: mirrored knots, control points in reverse order. Returns 1.
    int reverse()
    {
        reverseData();
        ++m_reversals;
        return 1;
    }
    // How often reverse ran.
    int getReversals() const { return m_reversals; }

private:
    friend class JtkEntityFactory;
    JtkXYZCurve(int degree, int count) : JtkNURBSCurve(degree, count) {}
    int dimension() const override { return 3; }

    int m_periodic = 0;
    bool m_periodicSet = false;
    int m_reversals = 0;
};
