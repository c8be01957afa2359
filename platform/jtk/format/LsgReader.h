// LsgReader: reads the Logical Scene Graph segment into an LsgGraph.
//
// The inflated segment holds the graph elements (nodes and attributes), an end marker, the
// property atoms, another end marker and the property table. Elements are dispatched on their
// object type alone (some producers write base type 0 everywhere) and always left at the
// position their declared length gives, so unknown elements and extra trailing fields are
// skipped. Attribute layouts (materials, transforms, texture images) are decoded here.
//
// JT 9.x moved each element's object ID into the element header and put a local version in
// front of nearly every data collection (I16; U8 in 10.x); 10.x adds final flags to every
// attribute and a version byte to partitions. Optional trailing fields whose presence the
// versions do not reliably tell (transform value width, the 10.x partition version) are decided
// by the element's length.
#pragma once

#include "platform/jtk/format/LsgGraph.h"
#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/ReadNotes.h"
#include "platform/jtk/format/SegmentReader.h"

#include <string>
#include <vector>

namespace jt
{

// Returns false on error, with the reason in error; notes on what was skipped go to messages.
bool ReadLsg(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
             LsgGraph& graph, ReadNotes& messages, std::string& error);

} // namespace jt
