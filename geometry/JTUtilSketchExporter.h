// JTUtilSketchExporter: gathers what other exporters made for the curves and points of one
// host sketch under the sketch's own id, so that the part exporter finds the sketch as one
// entry and no longer finds its curves and points one by one.
//
// It makes no geometry. With JT B-rep output the curves' JT entity lists (their wires) and the
// points' JT entities (their point sets) are joined into one JT entity list; with the B-rep
// written as Parasolid XT (the output stream's XTBrep), the curves' and points' Parasolid tag
// lists are joined into one tag list. The entries taken over are removed from the registry.
// Ids without an entry are skipped.
//
// The exporter holds the registry, the sketch and the output stream; none is owned. It may be
// copied and moved.
#pragma once

namespace ZYL
{

class ISketch;
class JTUtilHelper;
class JTUtilOutputStream;

class JTUtilSketchExporter
{
public:
    // Without a stream the sketch is gathered as JT entities.
    JTUtilSketchExporter(const ISketch* sketch, JTUtilHelper* registry, JTUtilOutputStream* stream);

    // False only when there is no sketch (or no registry to gather in); true otherwise, even
    // when nothing was found to gather.
    bool Export();

private:
    void ExportJTEntities();
    void ExportPSEntities();

    JTUtilHelper* registry;
    const ISketch* sketch;
    JTUtilOutputStream* stream;
};

} // namespace ZYL
