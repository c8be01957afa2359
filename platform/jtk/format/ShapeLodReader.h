// ShapeLodReader: decodes the one element of a shape LOD segment into a scene shape.
//
// Tri-strip, polyline, point and polygon set LODs share one layout: bindings, quantisation
// parameters, the primitive list (where each strip, line or polygon starts in the expanded
// vertex sequence) and the vertex data, either lossless (floats, raw or zlib) or lossy
// (quantised coordinates, Deering normals, quantised texture coordinates and colours, and an
// index per expanded vertex into those unique records). Null, primitive-set and wire-harness
// LODs carry no geometry the scene can hold; they come back without geometry and a note.
//
// JT 9.x and 10.x LODs (an object ID in the element header, dual-mesh topology for triangles)
// go to the decoders in v9/. A 9.x / 10.x LOD they refuse (damaged streams, bindings they do not
// implement) comes back without geometry and the decoder's reason as its note: the rest of the
// file is still read. One whose auxiliary vertex fields were read past keeps its geometry and
// says so in its note.
#pragma once

#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/SegmentReader.h"

#include <cstdint>
#include <string>

namespace jt
{

struct ShapeLod
{
    bool hasGeometry = false;
    Shape shape;      // kind, bindings (0 or 1) and sets; material and texture are left -1
    std::string note; // why there is no geometry, when there is none, or what was left out
    std::string elementName;
    uint64_t vertices = 0;  // expanded vertices
    uint64_t triangles = 0; // tri-strips: n - 2 per strip (degenerate ones included)
    uint64_t polylines = 0;
    uint64_t points = 0;
    bool quantised = false; // lossy (quantised) vertex records rather than lossless floats
    uint64_t strips = 0;    // tri-strip sets: the strips (primitives) of the 8.x layout
};

// Returns false when the segment is malformed, with the reason (where, what) in error.
bool ReadShapeLod(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
                  ShapeLod& out, std::string& error);

} // namespace jt
