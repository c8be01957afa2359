#include "platform/jtk/format/brep/BrepSegmentWriter.h"

#include "platform/jtk/format/brep/BrepWriter.h"

#include <algorithm>

namespace jt
{
namespace brep
{

void AddPartBrep(const JtScene& scene, int index, WriteNode& part, WriteGraph& graph,
                 const std::string& where, std::vector<std::string>& messages)
{
    const Node& node = scene.nodes[static_cast<size_t>(index)];
    if (node.kind != Node::Kind::Part || !node.brep.element)
        return;
    std::string why;
    if (!CanWriteBrep(*node.brep.element, why))
    {
        messages.push_back(where + ": B-rep not written: " + why);
        return;
    }
    part.properties.erase(std::remove_if(part.properties.begin(), part.properties.end(),
                                         [](const WriteProperty& p)
                                         { return p.key == kBrepTypeKey; }),
                          part.properties.end());
    WriteProperty type;
    type.key = kBrepTypeKey;
    type.value.text = kJtBrepTypeText;
    part.properties.push_back(type);
    WriteProperty link;
    link.key = kBrepLinkKey;
    link.value.kind = WriteValue::Kind::LateLoadedBrep;
    link.value.segment = static_cast<int>(graph.breps.size());
    part.properties.push_back(link);
    WriteBrepSegment segment;
    segment.node = index;
    graph.breps.push_back(segment);
}

std::vector<uint8_t> BrepSegmentContent(const Node& node, JtGeneration generation)
{
    ByteWriter w(WriteBrepElement(*node.brep.element, generation));
    if (generation != JtGeneration::V8)
    {
        w.endOfElements();
        w.i16(1); // property table version
        w.i32(0); // no entries
    }
    return w.take();
}

} // namespace brep
} // namespace jt
