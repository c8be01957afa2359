// LsgReader: reads the Logical Scene Graph segment into an LsgGraph.
//
// The inflated segment holds the graph elements (nodes and attributes), an end marker, the
// property atoms, another end marker and the property table. Elements are dispatched on their
// object type alone (some producers write base type 0 everywhere) and always left at the
// position their declared length gives, so unknown elements and extra trailing fields are
// skipped. Attribute layouts (materials, transforms, texture images) are decoded here.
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
bool ReadLsg(const SegmentData& segment, bool littleEndian, ReadBudget& budget, LsgGraph& graph,
             ReadNotes& messages, std::string& error);

} // namespace jt
