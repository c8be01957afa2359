// BrepWriter: encodes a BrepElement as a JT B-rep element, the mirror of BrepReader.
//
// The writer takes the simplest of the forms every reader must accept: version 4 (no CAD
// tags), Int32 vectors as plain residual packets under each field's predictor, Float64 vectors
// with every value out of band (lossless), knot vectors omitted when trivial and otherwise in
// form 3 (both ends and every interior knot), and p-curves marked trivial written as side codes
// without points. Output is deterministic.
#pragma once

#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/brep/BrepElement.h"

#include <string>
#include <vector>

namespace jt
{
namespace brep
{

// Checks that e can be written as it stands: every range and index inside its list, knot
// vectors of n + p + 1 clamped, non-decreasing knots, control points and weights of the
// declared counts, trivial p-curves two-point lines. Returns false with the first fault in why.
bool CanWriteBrep(const BrepElement& e, std::string& why);

// Appends the object data of e (what ReadBrepObjectData reads). e must pass CanWriteBrep.
void WriteBrepObjectData(const BrepElement& e, ByteWriter& w);

// The whole element: the element header of generation (9.x and later carry an object ID,
// written 0), then the object data. e must pass CanWriteBrep.
std::vector<uint8_t> WriteBrepElement(const BrepElement& e, JtGeneration generation);

// Sets e's two reserved header values the way producers fill them: the corner of the box of
// every surface control point lowered by half the length, and the length 4e-8 of that box's
// diagonal.
void SetReservedHeader(BrepElement& e);

} // namespace brep
} // namespace jt
