// BrepReader: decodes a JT B-rep segment into a BrepElement.
//
// Every count is checked against the lists it must fit, every index against the list it names,
// and every array is charged to the read's budget before it is allocated. Trivial knot vectors
// and trivial p-curves are rebuilt, so the element that comes back holds explicit geometry only.
#pragma once

#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/brep/BrepElement.h"

#include <string>

namespace jt
{
namespace brep
{

// Reads the object data of a B-rep element (everything after its element header) from in, to
// its end. Returns false on error (recorded in in). Bytes left over after the data are left
// unread and reported in note.
bool ReadBrepObjectData(FieldReader& in, ReadBudget& budget, BrepElement& out, std::string& note);

// Reads the one element of a B-rep segment; bytes left over after its data are reported in
// note. Returns false on malformed bytes or an element of another type, with the reason (field
// and offset) in error.
bool ReadBrepSegment(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
                     BrepElement& out, std::string& note, std::string& error);

} // namespace brep
} // namespace jt
