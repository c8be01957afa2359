// JTUtilNurbsReader: reads host NURBS curves and surfaces into the flat arrays that the
// toolkit's NURBS entities take: the knot vectors with their counts, and the control points
// with the weight folded in when the data are rational (x·w, y·w, z·w, w for model space;
// u·w, v·w, w for parameter space, where the host's z is dropped).
//
// The host is read in a fixed order and the first failing read ends the conversion; counts
// that cannot describe NURBS data (negative, too large to hold, or more knots than control
// points + degree + 1) fail too, before anything is read. No array is sized by a host count
// before the reads that fill it have succeeded. The arrays are owned by the result and released
// with it.
#pragma once

#include <vector>

namespace ZYL
{

class INurbsCurveData;
class INurbsSurfaceData;

struct JTUtilNurbsCurveArrays
{
    int degree = 0;
    int controlPointCount = 0;
    bool rational = false;
    std::vector<double> knots;
    std::vector<double> controlPoints;
    int doublesPerPoint = 0;
    // The first and the last control point as the host gave them (not weighted), x and y.
    double first[2] = {0.0, 0.0};
    double last[2] = {0.0, 0.0};
    bool hasLast = false; // at least two control points
};

struct JTUtilNurbsSurfaceArrays
{
    int uDegree = 0;
    int vDegree = 0;
    int uCount = 0;
    int vCount = 0;
    bool rational = false;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    // Point (i, j) at (j · uCount + i) · doublesPerPoint: u runs fastest.
    std::vector<double> controlPoints;
    int doublesPerPoint = 0;
};

class JTUtilNurbsReader
{
public:
    // Reads Degree, ControlPointCount, IsRational, KnotCount, the knots and the control
    // points. dimension is 3 for a model-space curve and 2 for a p-curve. False on a null
    // curve or any failing read.
    static bool ReadCurve(const INurbsCurveData* curve, int dimension, JTUtilNurbsCurveArrays& out);
    // Reads UDegree, VDegree, UControlPointCount, VControlPointCount, IsRational, UKnotCount,
    // VKnotCount, the u and then the v knots, and the control points by u index and, inside,
    // by v index. False on a null surface or any failing read.
    static bool ReadSurface(const INurbsSurfaceData* surface, JTUtilNurbsSurfaceArrays& out);
};

} // namespace ZYL
