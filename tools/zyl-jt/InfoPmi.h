// The PMI part of `zyl-jt info`: per node its entities (kind, name, text) and model views (name,
// camera), and in JSON the document's PMI segment counts and each node's counts per kind.
#pragma once

#include "platform/jtk/format/JtFileInfo.h"
#include "tools/zyl-jt/JsonWriter.h"

#include <ostream>
#include <string>

namespace zyljt
{

// Lines under a node of the text tree, indented by pad; nothing for a node without PMI.
void PrintNodePmi(const jt::InfoNode& node, const std::string& pad, std::ostream& out);
// "pmi: n segments, n read, n failed", when the file has PMI segments.
void PrintPmiSummary(const jt::JtFileInfo& info, std::ostream& out);
// "pmi": {"segments": n, "segments_read": n, "segments_failed": n}
void WritePmiJson(const jt::JtFileInfo& info, JsonWriter& j);
// "pmi": {"entities": {kind: count}, "model_views": count}, for a node with PMI.
void WriteNodePmiJson(const jt::InfoNode& node, JsonWriter& j);

} // namespace zyljt
