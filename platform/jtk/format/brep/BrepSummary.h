// BrepSummary: what `zyl-jt info` tells of a part's JT B-rep: its entity counts, the kinds of its
// face surfaces, its size, and how far the part's finest tessellation lies from its faces (the
// check that the exact and the shown geometry agree).
#pragma once

#include "platform/jtk/format/brep/BrepElement.h"
#include "platform/jtk/format/brep/BrepGeometry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jt
{

class JtDocument;
struct JtFileInfo;
class ReadNotes;

namespace brep
{

struct BrepSummary
{
    uint64_t regions = 0;
    uint64_t shells = 0;
    uint64_t faces = 0;
    uint64_t loops = 0;
    uint64_t edges = 0;
    uint64_t vertices = 0;
    // Face surfaces by kind: "plane" (a flat control net), "rational NURBS", "NURBS".
    std::map<std::string, uint64_t> surfaceKinds;
    double size = 0.0; // the diagonal of the box of the faces' surfaces and the edges' curves
    // The largest distance from a LOD-0 vertex to the nearest face surface; none without
    // vertices or faces.
    std::optional<double> maxTessellationDistance;
};

// Summarises e; lod0 holds the part's LOD-0 vertices (in the part's coordinates).
BrepSummary SummariseBrep(const BrepElement& e, const std::vector<Point3>& lod0);

// Gives every part node of info that has a readable JT B-rep its summary (InfoNode::brep),
// reading the B-rep segments and the parts' LOD-0 shapes again through doc. A B-rep that cannot
// be read is noted and its part left without a summary.
void AddBrepSummaries(const JtDocument& doc, JtFileInfo& info, ReadNotes& notes);

} // namespace brep
} // namespace jt
