// StepBrep: a part's JT B-rep as an Open CASCADE shape, for the STEP writer.
//
// Every face gets its surface (a bilinear patch that is a flat parallelogram becomes a plane,
// every other surface a B-spline surface), its loops as wires of the face's coedges, each with
// its p-curve; edges are made once with their 3-D curves and shared by the coedges that name
// them, vertices once, at the ends of their edges' curves (the format keeps vertex points in
// single precision only). A region whose shells all close becomes a solid, the faces of any
// other region open shells. The shape is then made same-parameter and mended where Open
// CASCADE needs more than the format holds (the degenerate edges at poles and apexes that the
// format leaves out, the orientation of shells in solids), and checked.
#pragma once

#include "platform/jtk/format/brep/BrepElement.h"

#include <TopoDS_Shape.hxx>

#include <string>

namespace zyljt
{

// What the shape of an element holds.
struct BrepShapeCounts
{
    size_t solids = 0;
    size_t shells = 0; // open shells, outside solids
    size_t faces = 0;
};

// The shape of element: a solid, an open shell, or a compound of several. Returns a null shape
// with a one-line reason when the element does not hold together or Open CASCADE cannot make a
// valid shape of it.
TopoDS_Shape BrepElementShape(const jt::brep::BrepElement& element, BrepShapeCounts& counts,
                              std::string& why);

} // namespace zyljt
