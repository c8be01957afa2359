// JtDocument: one JT file image, opened: its header, TOC and scene graph, with the late-loaded
// segments (shape LODs, meta data) read on demand.
//
// Both the scene reader and the file-structure view start from here. The document refers to
// the image; it does not copy it, so the image must outlive the document. Versions other than
// 8.x, 9.x and 10.x are refused when the scene graph is read, after the framing (which every
// version shares) has been read.
#pragma once

#include "platform/jtk/format/LsgGraph.h"
#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/ReadNotes.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/ShapeLodReader.h"
#include "platform/jtk/format/brep/BrepElement.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace jt
{

class JtDocument
{
public:
    JtDocument(ReadBudget& budget, ReadNotes& messages) : budget_(budget), messages_(&messages) {}

    // Where the document's own notes (of meta data it reads) go from now on: a second reader of
    // an opened document keeps its notes apart from the first one's.
    void setNotes(ReadNotes& messages) { messages_ = &messages; }

    // Reads the framing (header and TOC). Returns false on error, with the reason in error.
    bool openFraming(const uint8_t* data, size_t size, std::string& error);
    // Reads the scene graph (after openFraming). Returns false on error.
    bool readGraph(std::string& error);
    bool open(const uint8_t* data, size_t size, std::string& error)
    {
        return openFraming(data, size, error) && readGraph(error);
    }

    const JtHeader& header() const { return header_; }
    const std::vector<TocEntry>& toc() const { return toc_; }
    const LsgGraph& graph() const { return graph_; }
    // The root node: the first node of the graph (a partition in every well-formed file).
    const LsgNode& root() const { return graph_.nodes.front(); }
    const TocEntry* findSegment(const Guid& id) const;

    // The geometry of a shape node, reached through its JT_LLPROP_SHAPEIMPL link. A missing
    // link or segment leaves out without geometry and a note. Returns false on malformed
    // bytes, with the reason in error.
    bool readShape(const LsgNode& shape, ShapeLod& out, std::string& error) const;

    // What readShape gives for one shape node: its answer, the shape, and the error.
    struct ShapeRead
    {
        bool ok = true;
        ShapeLod lod;
        std::string error;
    };
    // readShape for every node of shapes at once, on the worker pool (see WorkerPool.h); out[i]
    // is the answer for shapes[i], the same whatever the number of threads. With countsOnly the
    // geometry is dropped as soon as it is counted.
    void readShapes(const std::vector<const LsgNode*>& shapes, std::vector<ShapeRead>& out,
                    bool countsOnly) const;
    // The properties of an object's late-loaded meta data segment (JT_LLPROP_METADATA), if it
    // has one. Returns false on malformed bytes.
    bool readMetadata(int32_t objectId, std::vector<Property>& out, std::string& error) const;
    // Opens (inflates) the segment of a TOC entry, charged to the read's budget. Returns false
    // on malformed bytes.
    bool openSegment(const TocEntry& entry, SegmentData& out, std::string& error) const
    {
        return OpenSegment(data_, size_, header_, entry, budget_, out, error);
    }
    ReadBudget& budget() const { return budget_; }

    // The JT B-rep of a part node, reached through its JT_LLPROP_BREP link, if it has one (true).
    // A B-rep that cannot be read (damaged, or past the read's memory limit) is dropped with the
    // reason in note: the exact geometry is lost, the rest of the file stays readable.
    bool readBrep(int32_t objectId, brep::BrepElement& out, std::string& note) const;

private:
    ReadBudget& budget_;
    ReadNotes* messages_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    JtHeader header_;
    std::vector<TocEntry> toc_;
    // TOC entries by segment ID (the first entry where an ID repeats): the LSG names a segment
    // per shape and per meta data object, so a large assembly looks up as many as it has parts.
    std::unordered_map<Guid, size_t, GuidHash> tocIndex_;
    LsgGraph graph_;
};

} // namespace jt
