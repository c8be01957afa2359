#include "platform/jtk/format/JtDocument.h"

#include "platform/jtk/format/LsgReader.h"
#include "platform/jtk/format/PropertyProxyReader.h"
#include "platform/jtk/format/WorkerPool.h"
#include "platform/jtk/format/brep/BrepReader.h"

namespace jt
{

bool JtDocument::openFraming(const uint8_t* data, size_t size, std::string& error)
{
    data_ = data;
    size_ = size;
    tocIndex_.clear();
    if (!ReadJtHeader(data, size, header_, error) || !ReadJtToc(data, size, header_, toc_, error))
        return false;
    tocIndex_.reserve(toc_.size());
    for (size_t i = 0; i < toc_.size(); ++i)
        tocIndex_.emplace(toc_[i].id, i);
    // A cut file may still read; what it lost is said, whether or not it would have been read.
    for (const TocEntry& e : toc_)
        if (e.offset > size || e.length > size - e.offset)
            messages_->push_back(SegmentTypeName(e.type()) + " segment at file offset " +
                                 std::to_string(e.offset) + " (" + std::to_string(e.length) +
                                 " bytes) lies past the end of the file; lost");
    return true;
}

bool JtDocument::readGraph(std::string& error)
{
    // Older and newer element layouts are not guessed at.
    if (header_.major < 8 || header_.major > 10)
    {
        error = "JT version " + std::to_string(header_.major) + "." +
                std::to_string(header_.minor) + " (\"" + header_.versionText +
                "\") is not supported: this reader reads JT 8.x, 9.x and 10.x files";
        return false;
    }
    const TocEntry* lsg = findSegment(header_.lsgSegmentId);
    if (!lsg)
    {
        error = "the TOC has no entry for the LSG segment " + header_.lsgSegmentId.toString() +
                " named in the file header";
        return false;
    }
    SegmentData segment;
    if (!OpenSegment(data_, size_, header_, *lsg, budget_, segment, error))
        return false;
    if (segment.type != segment_type::kLsg)
    {
        error = segment.describe() + ": the segment the header names as LSG has type " +
                std::to_string(segment.type);
        return false;
    }
    return ReadLsg(segment, header_, budget_, graph_, *messages_, error);
}

const TocEntry* JtDocument::findSegment(const Guid& id) const
{
    const auto found = tocIndex_.find(id);
    return found == tocIndex_.end() ? nullptr : &toc_[found->second];
}

bool JtDocument::readShape(const LsgNode& shape, ShapeLod& out, std::string& error) const
{
    out = ShapeLod{};
    const LsgAtom* link = graph_.property(shape.id, "JT_LLPROP_SHAPEIMPL");
    if (!link || link->kind != LsgAtomKind::LateLoaded)
    {
        out.note = "shape node " + std::to_string(shape.id) + " has no link to its shape data";
        return true;
    }
    const TocEntry* entry = findSegment(link->segmentId);
    if (!entry)
    {
        out.note = "shape node " + std::to_string(shape.id) + ": segment " +
                   link->segmentId.toString() + " is not in the TOC";
        return true;
    }
    SegmentData segment;
    if (!OpenSegment(data_, size_, header_, *entry, budget_, segment, error))
        return false;
    if (!IsShapeSegment(segment.type))
    {
        out.note = "shape node " + std::to_string(shape.id) + " links to a " +
                   SegmentTypeName(segment.type) + " segment";
        return true;
    }
    if (!ReadShapeLod(segment, header_, budget_, out, error))
        return false;
    if (!out.hasGeometry && out.note.find("not read") != std::string::npos)
        out.note = "shape node " + std::to_string(shape.id) + ": " + out.note;
    return true;
}

void JtDocument::readShapes(const std::vector<const LsgNode*>& shapes, std::vector<ShapeRead>& out,
                            bool countsOnly) const
{
    out.clear();
    out.resize(shapes.size());
    ParallelFor(shapes.size(),
                [&](size_t i)
                {
                    ShapeRead& r = out[i];
                    r.ok = readShape(*shapes[i], r.lod, r.error);
                    if (countsOnly)
                        r.lod.shape = Shape{};
                });
}

bool JtDocument::readMetadata(int32_t objectId, std::vector<Property>& out,
                              std::string& error) const
{
    out.clear();
    const LsgAtom* link = graph_.property(objectId, "JT_LLPROP_METADATA");
    if (!link || link->kind != LsgAtomKind::LateLoaded)
        return true;
    const TocEntry* entry = findSegment(link->segmentId);
    if (!entry)
    {
        messages_->push_back("node " + std::to_string(objectId) + ": meta data segment " +
                             link->segmentId.toString() + " is not in the TOC");
        return true;
    }
    SegmentData segment;
    if (!OpenSegment(data_, size_, header_, *entry, budget_, segment, error))
        return false;
    std::string note;
    if (!ReadPropertyProxy(segment, header_, out, note, error))
        return false;
    if (!note.empty())
        messages_->push_back(segment.describe() + ": " + note);
    return true;
}

bool JtDocument::readBrep(int32_t objectId, brep::BrepElement& out, std::string& note) const
{
    out = brep::BrepElement{};
    note.clear();
    const LsgAtom* link = graph_.property(objectId, "JT_LLPROP_BREP");
    if (!link || link->kind != LsgAtomKind::LateLoaded)
        return false;
    const TocEntry* entry = findSegment(link->segmentId);
    const std::string part = "part " + std::to_string(objectId) + ": B-rep";
    if (!entry)
    {
        note = part + " segment " + link->segmentId.toString() + " is not in the TOC";
        return false;
    }
    SegmentData segment;
    std::string why;
    if (!OpenSegment(data_, size_, header_, *entry, budget_, segment, why) ||
        !brep::ReadBrepSegment(segment, header_, budget_, out, note, why))
    {
        out = brep::BrepElement{};
        note = part + " not read: " + why;
        return false;
    }
    if (!note.empty())
        note = part + ": " + note;
    return true;
}

} // namespace jt
