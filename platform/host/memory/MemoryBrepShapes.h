// MemoryBrepShapes: builders of whole B-rep bodies into a MemoryBrep, each with real NURBS
// geometry: planar faces as bilinear patches, round faces as rational surfaces of revolution,
// circles as rational quadratic curves (nine control points), p-curves in the faces' own
// parameter spaces (u and v in [0, 1]) unless a builder says otherwise. Every face is oriented
// so that its surface normal points out of the body, and every edge is used by its two faces
// in opposite directions. Each builder sets the body type and returns the brep.
#pragma once

#include "platform/host/memory/MemoryBrep.h"
#include "platform/host/memory/NurbsMath.h"

#include <vector>

namespace ZYL
{

class MemoryBrepShapes
{
public:
    // The box from min to max: one lump, one shell, six faces, twelve straight edges
    // (IStraightData), eight vertices.
    static MemoryBrep& Block(MemoryBrep& brep, const double min[3], const double max[3]);
    // About the z axis from z = 0 to height: a side face (seam at +x) and two discs; two
    // circular NURBS edges, a straight seam edge, two vertices.
    static MemoryBrep& Cylinder(MemoryBrep& brep, double radius, double height);
    // Base circle at z = 0, apex at (0, 0, height): a side face whose v = vmax side collapses
    // to the apex, and a base disc. The side face's loop runs base circle, seam up, seam down;
    // a second loop of the side face is a single coedge without edge at the apex (a vertex
    // loop). Two vertices (on the base circle and at the apex), two edges.
    static MemoryBrep& Cone(MemoryBrep& brep, double radius, double height);
    // About the origin: one face without loops, whose v = vmin and v = vmax sides are the
    // poles; no edges, no vertices.
    static MemoryBrep& Sphere(MemoryBrep& brep, double radius);
    // A sheet body of one lump with two shells, one unit square face each: at z = 0 and, moved
    // by (2, 0, 1), a second one.
    static MemoryBrep& TwoSheets(MemoryBrep& brep);
    // A wire body along the points xyz (three doubles each): one edge between each two
    // neighbours, listed as the body's edges. Edges are degree-1 NURBS curves, except the last,
    // which is an IStraightData.
    static MemoryBrep& Wire(MemoryBrep& brep, const std::vector<double>& xyz);
    // A sheet body of one square face in the plane z, from -outer to outer in x and y, with a
    // square hole from -inner to inner; its coedges have no p-curves.
    static MemoryBrep& FaceWithHole(MemoryBrep& brep, double outer, double inner, double z);

    // The full circle of radius about center in the plane of the unit vectors xAxis, yAxis,
    // starting at center + radius * xAxis, on knots 0 to 1.
    static NurbsCurveForm Circle(const double center[3], const double xAxis[3],
                                 const double yAxis[3], double radius);
    // The same curve run the other way.
    static NurbsCurveForm Reversed(const NurbsCurveForm& curve);
};

} // namespace ZYL
