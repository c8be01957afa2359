// JtkUVCurve (type 17): a NURBS curve in the (u, v) parameter space of a face, 2 doubles per
// control point (3 when rational): the p-curve of a coedge.
#pragma once

#include "platform/jtk/JtkCurve.h"

class JtkUVCurve : public JtkNURBSCurve
{
public:
    TypeID typeID() const override { return kUVCurve; }

private:
    friend class JtkEntityFactory;
    JtkUVCurve(int degree, int count) : JtkNURBSCurve(degree, count) {}
    int dimension() const override { return 2; }
};
