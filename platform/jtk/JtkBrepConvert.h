// JtkBrepConvert: the toolkit's B-rep entity tree (JtkBrep) and the JT B-rep element of the file
// layer, in both directions.
//
// Export lays the tree out as the element's flat lists: each region with its shells, each shell
// with its faces, each face with its loops (outer first) and coedges in loop order, one p-curve
// per coedge, one edge per distinct JtkEdge (shared by the coedges that name it) with its curve
// and its vertices, one surface per face. Free shells of the B-rep each get a region of their own.
// Wires become edges that no coedge uses; a B-rep of wires alone gets one region with an empty
// shell, since the format stores nothing without a region. Rational control points go from the
// toolkit's homogeneous form (x·w, y·w, z·w, w) to the format's Euclidean points and weights.
//
// Import builds the same tree back: regions that hold no face are dropped (real files carry an
// empty second region), edges no coedge uses become wires, vertices take their position from the
// end of their edge's curve (the format keeps vertex points in single precision only).
#pragma once

#include "platform/jtk/JtkBrep.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/format/brep/BrepElement.h"

#include <string>
#include <vector>

class JtkBrepConvert
{
public:
    // Fills element from brep. Entities the element cannot hold (faces without a NURBS surface,
    // wire curves that are not NURBS curves) are left out and noted. Returns false when nothing
    // of brep could be kept.
    static bool toElement(const JtkBrep& brep, jt::brep::BrepElement& element,
                          std::vector<std::string>& messages);
    // The toolkit tree of element; null when the toolkit makes no B-rep node.
    static JtkEntityPtr<JtkBrep> fromElement(const jt::brep::BrepElement& element,
                                             std::vector<std::string>& messages);
};
