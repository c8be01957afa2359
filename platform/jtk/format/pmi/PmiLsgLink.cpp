/*
 * Converts a node's PMI to a Manager, encodes that into segment elements, and only on success
 * stores them in the graph and gives the node the two properties.
 */
#include "platform/jtk/format/pmi/PmiLsgLink.h"

#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/pmi/PmiScene.h"
#include "platform/jtk/format/pmi/PmiWriter.h"

namespace jt
{
namespace pmi
{

void AddPmiSegment(const NodePmi& pmi, const std::string& where, WriteGraph& graph,
                   std::vector<WriteProperty>& properties, std::vector<std::string>& messages)
{
    if (pmi.empty())
        return;
    std::vector<std::string> notes;
    const Manager m = ManagerFromScene(pmi, graph.pmiGeneration, notes);
    // Conversion notes are reported even if the encoding below then fails.
    for (const std::string& note : notes)
        messages.push_back(where + ": " + note);
    std::vector<uint8_t> elements;
    std::string error;
    if (!WritePmiSegmentElements(m, elements, error))
    {
        messages.push_back(where + ": PMI not written: " + error);
        return;
    }
    WriteProperty link;
    link.key = "JT_LLPROP_PMI";
    link.value.kind = WriteValue::Kind::LateLoaded;
    // The index is taken before the push_back below, so it names the slot the elements are about
    // to fill: with two segments already stored it is 2.
    link.value.segment = static_cast<int>(graph.pmiSegments.size());
    link.value.segmentType = segment_type::kPmi;
    graph.pmiSegments.push_back(std::move(elements));
    properties.push_back(std::move(link));
    WriteProperty hint;
    hint.key = "JT_PMI_CONTENT_HINT";
    hint.value.kind = WriteValue::Kind::Text;
    hint.value.text = ContentHint(pmi);
    properties.push_back(std::move(hint));
}

} // namespace pmi
} // namespace jt
