// BrepSegmentWriter: how the writer's scene graph refers to a part's B-rep, and what the B-rep
// segment holds.
//
// A part with a JT B-rep gets JT_LLPROP_BREP, a late-loaded link to a B-rep segment (type 2,
// compressed like the scene graph), and JT_PROP_ORIGINATING_BREPTYPE "JtBrep", which replaces
// any value the part's own properties carry. The element itself is encoded when the file is put
// together (BrepSegmentContent), in the layout of the file's generation.
#pragma once

#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/SegmentReader.h"

#include <string>
#include <vector>

namespace jt
{
namespace brep
{

constexpr const char* kBrepLinkKey = "JT_LLPROP_BREP";
constexpr const char* kBrepTypeKey = "JT_PROP_ORIGINATING_BREPTYPE";
constexpr const char* kJtBrepTypeText = "JtBrep";

// Adds the B-rep of scene node index (a part) to graph and its properties to part. A B-rep that
// cannot be written is left out and reported in messages (where names the part).
void AddPartBrep(const JtScene& scene, int index, WriteNode& part, WriteGraph& graph,
                 const std::string& where, std::vector<std::string>& messages);

// The uncompressed content of the B-rep segment of node: the element, then what the
// generation puts after a segment's single element (nothing in 8.x; the end-of-elements marker
// and an empty property table from 9.x on).
std::vector<uint8_t> BrepSegmentContent(const Node& node, JtGeneration generation);

} // namespace brep
} // namespace jt
