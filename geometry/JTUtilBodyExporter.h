// JTUtilBodyExporter: turns one host B-rep body (IBrep) into toolkit B-rep topology and
// registers it under the brep's id.
//
// A solid body becomes one JtkRegion per lump and a sheet body one region per shell, made of
// shells, faces, loops, coedges, edges and vertices, with a NURBS surface on every face and a
// UV curve on every coedge; a wire body becomes one JtkWire per edge. The regions or wires go
// to the export registry as the brep's entity list (with layer assignment), with the body's
// bounding box (in the body's own coordinates) when the body has vertices. The part exporter
// later adds them to its part's JtkBrep; this class makes no JtkBrep itself.
//
// Each edge and each vertex of the body becomes one toolkit entity, shared by every coedge or
// edge that uses it; the host tag of the edge or vertex is the key of that sharing. Exact edge
// curves come from JTUtilCurveExporter, with a straight substitute between the edge's vertices
// where that fails; faces take their material from the face's own styles, else the body's.
//
// Failures drop the smallest item concerned and the export goes on: a face whose surface is
// not NURBS or fails, a loop that fails, a coedge whose closing coedge cannot be made, a shell
// or lump that fails, a wire edge without curve. The host assertion hook is called at each
// dropped item. Nothing throws.
//
// The exporter reads the host topology once, in the constructor (BrepTopologyCache), and
// exports once: a second Export does nothing. It does not own the brep or the registry; the
// toolkit entities it makes are kept by the topology that holds them and, at the top, by the
// registry.
#pragma once

#include "geometry/JTParamUV.h"
#include "geometry/JTPoint3d.h"
#include "geometry/JTSingularPoint.h"
#include "platform/jtk/JtkEntityPtr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class JtkCoedge;
class JtkEdge;
class JtkFace;
class JtkLoop;
class JtkMaterial;
class JtkNURBSSurface;
class JtkRegion;
class JtkShell;
class JtkTopology;
class JtkUVCurve;
class JtkVertex;
class JtkXYZCurve;

namespace ZYL
{

class BrepTopologyCache;
class IBodyData;
class IBrep;
class ICoEdgeData;
class IEdgeData;
class IFaceData;
class ILoopData;
class ILumpData;
class INurbsCurveData;
class INurbsSurfaceData;
class IShellData;
class IVertexData;
class JTUtilHelper;

class JTUtilBodyExporter
{
public:
    // Records registry and brep (which may be null), classifies the body, reads its topology
    // and finds the body's material.
    JTUtilBodyExporter(JTUtilHelper& registry, const IBrep* brep);
    ~JTUtilBodyExporter();
    JTUtilBodyExporter(const JTUtilBodyExporter&) = delete;
    JTUtilBodyExporter& operator=(const JTUtilBodyExporter&) = delete;

    // Builds and registers the topology. Always true; a body that yields no region or wire
    // registers nothing, not even its box.
    bool Export();

private:
    // How the body is exported; other bodies go as solids.
    enum BodyKind : int32_t
    {
        eSolidBody = 0,
        eSheetBody = 1,
        eWireBody = 2,
        eOtherBody = 3,
    };
    using TopologyList = std::vector<JtkEntityPtr<JtkTopology>>;
    using UVRange = std::pair<JTParamUV, JTParamUV>;

    static int32_t Classify(int bodyType, int fallbackType);

    // Topology, one operation per level.
    bool ExportSolidBody(const IBodyData* body, TopologyList& list);
    bool ExportSheetBody(const IBodyData* body, TopologyList& list);
    bool ExportWireBody(const IBodyData* body, TopologyList& list);
    // Each entity is held from its creation until its parent takes it, so that one dropped
    // part-way goes away with everything it holds.
    bool ExportLump(const ILumpData* lump, JtkEntityPtr<JtkRegion>& region);
    bool ExportShell(const IShellData* shell, JtkEntityPtr<JtkShell>& out);
    bool ExportFace(const IFaceData* face, JtkEntityPtr<JtkFace>& out);
    bool ExportLoop(const ILoopData* loop, JtkEntityPtr<JtkLoop>& out);
    // Fills jtLoop with the loop's coedges, closing the gaps in parameter space that a loop
    // leaves where it runs through a singular point of its face.
    bool SetLoop(const ILoopData* loop, JtkLoop* jtLoop);
    // A loop of one coedge without edge or p-curve: a loop at a single point.
    bool IsVertexLoop(const ILoopData* loop) const;
    bool ExportCoEdge(const ICoEdgeData* coedge, JtkEntityPtr<JtkCoedge>& out, bool singular,
                      UVRange* uvRange);
    // An edge joins the edge lists of its vertices only once it is complete.
    bool ExportEdge(const IEdgeData* edge, JtkEntityPtr<JtkEdge>& out);
    bool ExportVertex(const IVertexData* vertex, JtkEntityPtr<JtkVertex>& out);
    bool ExportCurve(const IEdgeData* edge, JtkEntityPtr<JtkXYZCurve>& out);
    bool ProcessRenderStyle(const IFaceData* face, JtkFace*& jtFace);

    // Geometry: surfaces, p-curves, substitutes and singular points.
    bool CreateJtkNURBSSurface(const INurbsSurfaceData* surface,
                               JtkEntityPtr<JtkNURBSSurface>& out);
    bool ExportPCurve(const ICoEdgeData* coedge, JtkEntityPtr<JtkUVCurve>& out, bool singular,
                      UVRange* uvRange);
    // With singular set and a uvRange, reports the unweighted first and last control points.
    bool CreateJtkUVCurveFromPCurve(const INurbsCurveData* pcurve, JtkEntityPtr<JtkUVCurve>& out,
                                    bool singular, UVRange* uvRange);
    // The straight segment between the x, y coordinates of the coedge's end vertices.
    bool CreateJtkUVCurveByCoEdge(const ICoEdgeData* coedge, JtkEntityPtr<JtkUVCurve>& out);
    // The straight segment between the edge's end vertices.
    bool CreateJtkXYZCurveByEdge(const IEdgeData* edge, JtkEntityPtr<JtkXYZCurve>& out);
    // The number of sides of the face's parameter box that collapse to a point; with points,
    // each such side with its surface point.
    int HasSingularPoints(const IFaceData* face, std::vector<JTSingularPoint>* points) const;
    // A coedge on a new edge without vertices whose curve is the singular point at from, with
    // the straight UV segment from from to to.
    bool CreateCoedgeAtSingularPoint(const JTParamUV& from, const JTParamUV& to,
                                     const ICoEdgeData* coedge, JtkEntityPtr<JtkCoedge>& out);
    JtkEntityPtr<JtkXYZCurve> CreateXYZCurveAtSingularPoint(const JTPoint3d& point);
    JtkEntityPtr<JtkUVCurve> CreateDefaultUVCurveByPosition(const JTParamUV& from,
                                                            const JTParamUV& to);

    // The positions of the recorded ends of edge.
    bool EndPositions(const IEdgeData* edge, JTPoint3d& start, JTPoint3d& end) const;

    const IBrep* brep_;
    int32_t bodyKind_;
    std::unique_ptr<BrepTopologyCache> topology_;
    JTUtilHelper* registry_;
    JtkMaterial* bodyMaterial_;
    bool exported_ = false;
};

} // namespace ZYL
