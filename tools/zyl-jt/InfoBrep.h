// InfoBrep: the per-part B-rep lines of `zyl-jt info`, in text and in JSON.
#pragma once

#include "platform/jtk/format/brep/BrepSummary.h"
#include "tools/zyl-jt/JsonWriter.h"

#include <ostream>
#include <string>

// "B-rep: 1 regions, 1 shells, 6 faces, ..." and the surface kinds and the distance, each line
// starting with pad.
void PrintBrepText(std::ostream& out, const std::string& pad, const jt::brep::BrepSummary& brep);
// The "brep" member of a node_list entry.
void PrintBrepJson(zyljt::JsonWriter& j, const jt::brep::BrepSummary& brep);
