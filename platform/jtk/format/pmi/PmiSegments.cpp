#include "platform/jtk/format/pmi/PmiSegments.h"

#include "platform/jtk/format/pmi/PmiReader.h"
#include "platform/jtk/format/pmi/PmiScene.h"

namespace jt
{
namespace pmi
{

void ReadLinkedPmi(const JtDocument& doc, int32_t objectId, LinkedPmi& out)
{
    out = LinkedPmi{};
    const LsgAtom* link = doc.graph().property(objectId, "JT_LLPROP_PMI");
    if (!link || link->kind != LsgAtomKind::LateLoaded)
        return;
    out.linked = true;
    const std::string owner = "node " + std::to_string(objectId);
    const TocEntry* entry = doc.findSegment(link->segmentId);
    if (!entry)
    {
        out.problem = owner + ": PMI segment " + link->segmentId.toString() + " is not in the TOC";
        return;
    }
    SegmentData segment;
    std::string error;
    if (!doc.openSegment(*entry, segment, error))
    {
        out.problem = owner + ": " + error;
        return;
    }
    std::string note;
    if (!ReadPmiSegment(segment, doc.header(), doc.budget(), out.manager, note, error))
    {
        out.problem = owner + ": " + error;
        return;
    }
    if (!note.empty())
    {
        out.problem = owner + ": " + segment.describe() + ": " + note;
        return;
    }
    out.read = true;
}

void ReadNodePmi(const JtDocument& doc, int32_t objectId, NodePmi& out, ReadNotes& notes)
{
    out = NodePmi{};
    LinkedPmi linked;
    ReadLinkedPmi(doc, objectId, linked);
    if (!linked.read)
    {
        if (linked.linked)
            notes.push_back("PMI not read: " + linked.problem);
        return;
    }
    out = SceneFromManager(linked.manager);
}

} // namespace pmi
} // namespace jt
