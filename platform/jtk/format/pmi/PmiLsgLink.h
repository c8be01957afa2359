// PmiLsgLink: the writer's side of a node's PMI: its PMI Data segment and the properties that
// lead to it from the node (JT_LLPROP_PMI, JT_PMI_CONTENT_HINT).
#pragma once

#include "platform/jtk/format/LsgWriteGraph.h"

#include <string>
#include <vector>

namespace jt
{
namespace pmi
{

// For a node with PMI: adds its segment's elements to graph.pmiSegments (in the layout of
// graph.pmiGeneration) and the link and hint to properties. A node without PMI gets neither.
// What the layout cannot hold is left out and noted in messages, naming the node by where.
void AddPmiSegment(const NodePmi& pmi, const std::string& where, WriteGraph& graph,
                   std::vector<WriteProperty>& properties, std::vector<std::string>& messages);

} // namespace pmi
} // namespace jt
