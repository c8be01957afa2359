/*
 * Walks the cached topology of one body from the top down and builds the matching toolkit entities
 * from the bottom up, so a parent takes a child only once that child is complete. The constructor
 * classifies the body and fills the cache to suit; Export then picks the walk for that kind and
 * hands the finished regions or wires to the registry. Edges and vertices go through the tag
 * tables of the cache, which is how faces built one after another come to share them. Each step
 * reports failure by returning false, and the nearest loop that can do without the item drops it.
 */
#include "geometry/JTUtilBodyExporter.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilHelper.h"
#include "geometry/BrepTopologyCache.h"
#include "geometry/JTUtilCurveExporter.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IBrep.h"
#include "platform/host/INurbsSurfaceData.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"

namespace ZYL
{
namespace
{

// Loop kinds and coedge senses as the toolkit takes them.
constexpr int kOuterLoop = 1;
// Only the sign of the sense differs between the two directions; the two loop kinds are plain
// codes for setKind.
constexpr int kInnerLoop = 2;
constexpr int kAlongEdge = 1;
constexpr int kAgainstEdge = -1;
// A face whose normal runs along its surface's normal.
constexpr int kFaceAlongSurface = 0;

// An item that could not be exported is left out; the rest goes on.
void Dropped()
{
    // Called for its effect alone: the answer is ignored, so an assertion setting does not change
    // what is exported.
    AssertOption::IsAssertEnabled();
}

} // namespace

// A null brep or a brep without body data leaves the cache empty and the material null, and Export
// then registers nothing. The kind has to be known before the cache is filled, because it decides
// which of the two fill operations runs.
JTUtilBodyExporter::JTUtilBodyExporter(JTUtilHelper& registry, const IBrep* brep)
    : brep_(brep), bodyKind_(eSolidBody), topology_(std::make_unique<BrepTopologyCache>()),
      registry_(&registry), bodyMaterial_(nullptr)
{
    if (brep_ == nullptr)
        return;
    bodyKind_ = Classify(brep_->BodyType(), brep_->FallbackBodyType());
    const IBodyData* body = brep_->BodyData();
    if (body == nullptr)
        return;
    // This choice must agree with the switch in Export: FillWire supplies the edge list that
    // ExportWireBody walks, and FillSolidOrSheet the lumps that the other two walk. A body of the
    // remaining kind is read here as a solid, as Export treats it.
    if (bodyKind_ == eWireBody)
        topology_->FillWire(body);
    else
        topology_->FillSolidOrSheet(body);
    // Looked up once for the whole body; ProcessRenderStyle falls back to it for each face without
    // a material of its own.
    bodyMaterial_ = registry_->RenderStyleCache().GetMaterial(brep_->Styles());
}

// Defined here because the header only declares BrepTopologyCache, and unique_ptr needs the
// complete type to delete it.
JTUtilBodyExporter::~JTUtilBodyExporter() = default;

// The two codes use different numberings, so they must not be swapped: a body type of 4 is a
// sheet, while a fallback type of 4 is a wire. The fallback counts only for body types 0 and 1;
// for example (1, 3) gives a sheet, and (5, 3) gives a wire without looking at the 3.
int32_t JTUtilBodyExporter::Classify(int bodyType, int fallbackType)
{
    switch (bodyType)
    {
    case 0:
    case 1:
        switch (fallbackType)
        {
        case 2:
            return eSolidBody;
        case 3:
            return eSheetBody;
        case 4:
            return eWireBody;
        default:
            return eOtherBody;
        }
    case 2:
        return eSolidBody;
    case 3:
    case 4:
        return eSheetBody;
    case 5:
    case 6:
        return eWireBody;
    default:
        return eOtherBody;
    }
}

bool JTUtilBodyExporter::Export()
{
    // A second run would reuse the edges and vertices of the first in new faces.
    if (exported_)
        return true;
    // Set before the checks below, so a call that finds no body also uses up the one run.
    exported_ = true;
    if (brep_ == nullptr)
        return true;
    const IBodyData* body = brep_->BodyData();
    if (body == nullptr)
        return true;

    // Holds a reference on each finished region or wire until the registry has been given the
    // list.
    TopologyList list;
    switch (bodyKind_)
    {
    case eSheetBody:
        ExportSheetBody(body, list);
        break;
    case eWireBody:
        ExportWireBody(body, list);
        break;
    default:
        ExportSolidBody(body, list);
        break;
    }
    // Leaving before the registry calls keeps the id free of an empty list and of a box without
    // geometry.
    if (list.empty())
        return true;
    const UTF8String id = brep_->Id();
    registry_->AddJTEntityList(id, list, true);
    // The box grows only from vertex positions, so a body without vertices, such as one made of
    // closed wire edges alone, can leave it invalid.
    if (topology_->Box().IsValid())
        registry_->AddBoundingBox(id, topology_->Box());
    return true;
}

// The result tells only whether there was a body; dropped lumps show up as missing entries in
// list.
bool JTUtilBodyExporter::ExportSolidBody(const IBodyData* body, TopologyList& list)
{
    if (body == nullptr)
        return false;
    for (const ILumpData* lump : topology_->Lumps(body))
    {
        JtkEntityPtr<JtkRegion> region;
        if (ExportLump(lump, region) && region)
            list.emplace_back(region.get());
        else
            Dropped();
    }
    return true;
}

// The lump level is flattened: a lump with two shells yields two regions here, where
// ExportSolidBody would yield one region holding both.
bool JTUtilBodyExporter::ExportSheetBody(const IBodyData* body, TopologyList& list)
{
    if (body == nullptr)
        return false;
    for (const ILumpData* lump : topology_->Lumps(body))
    {
        for (const IShellData* shell : topology_->Shells(lump))
        {
            JtkEntityPtr<JtkShell> jtShell;
            if (!ExportShell(shell, jtShell) || !jtShell)
            {
                Dropped();
                continue;
            }
            // Made after the shell succeeded, so a failed shell does not leave an empty region in
            // the list.
            const JtkEntityPtr<JtkRegion> region(JtkEntityFactory::createRegion(-1));
            if (!region)
            {
                Dropped();
                continue;
            }
            region->addShell(jtShell.get());
            list.emplace_back(region.get());
        }
    }
    return true;
}

// Uses the edge curves alone: no toolkit edge or vertex is made, and the tag tables stay
// untouched.
bool JTUtilBodyExporter::ExportWireBody(const IBodyData* body, TopologyList& list)
{
    if (body == nullptr)
        return false;
    for (const IEdgeData* edge : topology_->WireEdges(body))
    {
        JtkEntityPtr<JtkXYZCurve> curve;
        if (!ExportCurve(edge, curve) || !curve)
        {
            Dropped();
            continue;
        }
        const JtkEntityPtr<JtkWire> wire(JtkEntityFactory::createWire(-1));
        if (!wire)
        {
            Dropped();
            continue;
        }
        wire->addCurve(curve.get());
        list.emplace_back(wire.get());
    }
    return true;
}

// Fails only for a null lump or when the region cannot be created. A failed shell is dropped
// inside, so the caller still gets the region with the remaining shells.
bool JTUtilBodyExporter::ExportLump(const ILumpData* lump, JtkEntityPtr<JtkRegion>& region)
{
    if (lump == nullptr)
        return false;
    const JtkEntityPtr<JtkRegion> made(JtkEntityFactory::createRegion(-1));
    if (!made)
        return false;
    for (const IShellData* shell : topology_->Shells(lump))
    {
        JtkEntityPtr<JtkShell> jtShell;
        if (ExportShell(shell, jtShell) && jtShell)
            made->addShell(jtShell.get());
        else
            Dropped();
    }
    // Assigned last, so region keeps its earlier value on failure; the other operations that build
    // into a local holder follow the same pattern.
    region = made;
    return true;
}

// Like ExportLump one level down: a face that fails costs the shell that face and nothing more.
bool JTUtilBodyExporter::ExportShell(const IShellData* shell, JtkEntityPtr<JtkShell>& out)
{
    if (shell == nullptr)
        return false;
    const JtkEntityPtr<JtkShell> made(JtkEntityFactory::createShell(-1));
    if (!made)
        return false;
    for (const IFaceData* face : topology_->Faces(shell))
    {
        JtkEntityPtr<JtkFace> jtFace;
        if (ExportFace(face, jtFace) && jtFace)
            made->addFace(jtFace.get());
        else
            Dropped();
    }
    out = made;
    return true;
}

// The checks that need no new entities come first. A failure of the surface conversion, which runs
// after the loops, drops the whole face with its loops, but the edges and vertices made on the way
// stay in the cache for neighbouring faces.
bool JTUtilBodyExporter::ExportFace(const IFaceData* face, JtkEntityPtr<JtkFace>& out)
{
    if (face == nullptr)
        return false;
    ISurfaceData* surface = nullptr;
    if (!IsSuccess(face->Surface(surface)))
        return false;
    // Only NURBS surfaces have a toolkit form; faces on other surfaces are left out.
    auto nurbs = dynamic_cast<const INurbsSurfaceData*>(surface);
    // Also covers a null surface, since dynamic_cast of a null pointer gives null.
    if (nurbs == nullptr)
        return false;
    const JtkEntityPtr<JtkFace> made(JtkEntityFactory::createFace(-1));
    if (!made)
        return false;
    for (const ILoopData* loop : topology_->Loops(face))
    {
        // Such a loop has no curve to trim with, so it is skipped without being reported as
        // dropped.
        if (IsVertexLoop(loop))
            continue;
        JtkEntityPtr<JtkLoop> jtLoop;
        if (ExportLoop(loop, jtLoop) && jtLoop)
            made->addLoop(jtLoop.get());
        else
            Dropped();
    }
    JtkEntityPtr<JtkNURBSSurface> jtSurface;
    if (!CreateJtkNURBSSurface(nurbs, jtSurface))
        return false;
    made->setSurface(jtSurface.get());
    made->setReversed(kFaceAlongSurface);
    // ProcessRenderStyle takes its face pointer by reference and so needs a named variable; the
    // temporary from get() would not bind.
    JtkFace* styled = made.get();
    ProcessRenderStyle(face, styled);
    out = made;
    return true;
}

// All or nothing: a loop whose coedges or kind cannot be had is refused, and ExportFace goes on
// with the other loops.
bool JTUtilBodyExporter::ExportLoop(const ILoopData* loop, JtkEntityPtr<JtkLoop>& out)
{
    if (loop == nullptr)
        return false;
    const JtkEntityPtr<JtkLoop> made(JtkEntityFactory::createLoop(-1));
    if (!made || !SetLoop(loop, made.get()))
        return false;
    bool outer = false;
    if (!IsSuccess(loop->IsOuter(outer)))
        return false;
    made->setKind(outer ? kOuterLoop : kInnerLoop);
    out = made;
    return true;
}

// Collects the coedges in host order first and adds them to jtLoop at the end, so a coedge that
// fails to export leaves jtLoop untouched. Each entry remembers its start and end in parameter
// space, which are compared only on faces with singular points.
bool JTUtilBodyExporter::SetLoop(const ILoopData* loop, JtkLoop* jtLoop)
{
    struct Entry
    {
        JtkEntityPtr<JtkCoedge> coedge;
        JTParamUV start;
        JTParamUV end;
    };
    if (loop == nullptr || jtLoop == nullptr)
        return false;
    std::vector<JTSingularPoint> points;
    const bool singular = HasSingularPoints(topology_->FaceOf(loop), &points) > 0;
    const double tolerance = MathUtil::kPARAMTOLERANCE;

    const std::vector<const ICoEdgeData*>& coedges = topology_->CoEdges(loop);
    std::vector<Entry> entries;
    for (size_t k = 0; k < coedges.size(); ++k)
    {
        JtkEntityPtr<JtkCoedge> jtCoedge;
        UVRange range;
        // One coedge that cannot be exported fails the loop, because the rest would no longer
        // bound an area.
        if (!ExportCoEdge(coedges[k], jtCoedge, singular, &range) || !jtCoedge)
            return false;
        if (entries.empty() || !singular)
        {
            entries.push_back({jtCoedge, range.first, range.second});
            continue;
        }
        // On a face with singular points the loop may jump in parameter space where it passes
        // a collapsed side: bridge the gap with a coedge at the singular point.
        const JTParamUV from = entries.back().end;
        // Example with the side v = 0 collapsed: coedges run (0, 1) to (6.28, 1), (6.28, 1) to
        // (6.28, 0) and (0, 0) to (0, 1). The third starts at (0, 0) while the second ended at
        // (6.28, 0), so a coedge from (6.28, 0) to (0, 0) goes in between and the loop ends up
        // with four.
        if (!JTParamUV::IsEqual(from, range.first, tolerance))
        {
            JtkEntityPtr<JtkCoedge> closing;
            if (!CreateCoedgeAtSingularPoint(from, range.first, coedges[k], closing))
            {
                Dropped();
                continue;
            }
            entries.push_back({closing, from, range.first});
        }
        entries.push_back({jtCoedge, range.first, range.second});
        // The last coedge must also meet the first, a gap the comparison with the previous entry
        // cannot see. In the example above it ends at (0, 1), where the first began, so nothing is
        // added.
        if (k + 1 == coedges.size() &&
            !JTParamUV::IsEqual(range.second, entries.front().start, tolerance))
        {
            JtkEntityPtr<JtkCoedge> closing;
            if (CreateCoedgeAtSingularPoint(range.second, entries.front().start, coedges[k],
                                            closing))
                entries.push_back({closing, range.second, entries.front().start});
        }
    }
    for (const Entry& entry : entries)
        jtLoop->addCoedge(entry.coedge.get());
    return true;
}

// Because of this test, a single coedge without a p-curve never reaches the straight UV
// substitute; that is used only in loops of several coedges.
bool JTUtilBodyExporter::IsVertexLoop(const ILoopData* loop) const
{
    const std::vector<const ICoEdgeData*>& coedges = topology_->CoEdges(loop);
    if (coedges.size() != 1)
        return false;
    IEdgeData* edge = nullptr;
    if (!IsSuccess(coedges.front()->Edge(edge)) || edge == nullptr)
        return true;
    INurbsCurveData* pcurve = nullptr;
    return !IsSuccess(coedges.front()->PCurve(pcurve)) || pcurve == nullptr;
}

// Builds the edge before the UV curve. If the UV curve then fails, the coedge goes away but the
// edge stays recorded under its tag, and the coedge of a neighbouring face can still take it.
bool JTUtilBodyExporter::ExportCoEdge(const ICoEdgeData* coedge, JtkEntityPtr<JtkCoedge>& out,
                                      bool singular, UVRange* uvRange)
{
    if (coedge == nullptr)
        return false;
    const JtkEntityPtr<JtkCoedge> made(JtkEntityFactory::createCoedge(-1));
    if (!made)
        return false;
    IEdgeData* edge = nullptr;
    if (!IsSuccess(coedge->Edge(edge)) || edge == nullptr)
        return false;
    JtkEntityPtr<JtkEdge> jtEdge;
    if (!ExportEdge(edge, jtEdge) || !jtEdge)
        return false;
    made->setEdge(jtEdge.get());
    made->setSense(coedge->IsReversed() ? kAgainstEdge : kAlongEdge);
    JtkEntityPtr<JtkUVCurve> uvCurve;
    if (!ExportPCurve(coedge, uvCurve, singular, uvRange) || !uvCurve)
        return false;
    made->setUVCurve(uvCurve.get());
    out = made;
    return true;
}

// Vertices come first, then the curve, then the registration under the tag, so FindEdge can return
// only complete edges. A closed edge whose ends have the same tag gets one vertex twice, since the
// second ExportVertex finds what the first recorded.
bool JTUtilBodyExporter::ExportEdge(const IEdgeData* edge, JtkEntityPtr<JtkEdge>& out)
{
    if (edge == nullptr)
        return false;
    // Neighbouring faces reach the same edge through their own coedges: one JT edge per tag.
    const uint32_t tag = edge->Tag();
    if (JtkEdge* exported = topology_->FindEdge(tag))
    {
        out = exported;
        return true;
    }
    const JtkEntityPtr<JtkEdge> made(JtkEntityFactory::createEdge(-1));
    if (!made)
        return false;
    IVertexData* start = nullptr;
    IVertexData* end = nullptr;
    JtkEntityPtr<JtkVertex> jtStart;
    JtkEntityPtr<JtkVertex> jtEnd;
    if (!IsSuccess(edge->StartVertex(start)) || !ExportVertex(start, jtStart))
        return false;
    made->setStartVertex(jtStart.get());
    if (!IsSuccess(edge->EndVertex(end)) || !ExportVertex(end, jtEnd))
        return false;
    made->setEndVertex(jtEnd.get());
    JtkEntityPtr<JtkXYZCurve> curve;
    if (!ExportCurve(edge, curve) || !curve)
        return false;
    made->setCurve(curve.get());
    // Only a complete edge is named by its vertices: one that failed above goes away unlisted.
    jtStart->addEdge(made.get());
    jtEnd->addEdge(made.get());
    topology_->AddEdge(tag, made.get());
    out = made;
    return true;
}

// The vertex is recorded only once it has its point, so a failed one is tried afresh when the next
// edge asks for the same tag.
bool JTUtilBodyExporter::ExportVertex(const IVertexData* vertex, JtkEntityPtr<JtkVertex>& out)
{
    if (vertex == nullptr)
        return false;
    const uint32_t tag = vertex->Tag();
    if (JtkVertex* exported = topology_->FindVertex(tag))
    {
        out = exported;
        return true;
    }
    const JtkEntityPtr<JtkVertex> made(JtkEntityFactory::createVertex(-1));
    if (!made)
        return false;
    JTPoint3d position;
    if (!IsSuccess(vertex->Position(position.x, position.y, position.z)))
        return false;
    const JtkEntityPtr<JtkPoint> point(JtkEntityFactory::createPoint());
    if (!point)
        return false;
    point->setCoordinates(position.x, position.y, position.z);
    made->setPoint(point.get());
    topology_->AddVertex(tag, made.get(), position);
    out = made;
    return true;
}

bool JTUtilBodyExporter::ExportCurve(const IEdgeData* edge, JtkEntityPtr<JtkXYZCurve>& out)
{
    if (edge == nullptr)
        return false;
    ICurveData* curve = nullptr;
    // Without a curve from the host there is no substitute either; the straight segment serves
    // only curves that JTUtilCurveExporter cannot convert.
    if (!IsSuccess(edge->Curve(curve)))
        return false;
    JtkXYZCurve* made = nullptr;
    if (JTUtilCurveExporter(curve).ExportXYZCurve(made))
    {
        out = made;
        // The converted curve follows the host curve, so it is turned round where the edge runs
        // against it. The substitute below is built from the edge's start to its end and needs no
        // turning.
        if (edge->IsReversed())
            out->reverse();
        return true;
    }
    return CreateJtkXYZCurveByEdge(edge, out);
}

// Tries the face's own styles, found in the brep's map by the face's data id, then the body's
// material. With neither, the face is left without material, which is not a failure.
bool JTUtilBodyExporter::ProcessRenderStyle(const IFaceData* face, JtkFace*& jtFace)
{
    if (face == nullptr || jtFace == nullptr)
        return false;
    JtkMaterial* material = nullptr;
    UTF8String dataId;
    UTF16String name;
    const SubEntityStylesMap* styles = brep_ != nullptr ? brep_->StylesMap() : nullptr;
    if (styles != nullptr && IsSuccess(face->DataId(dataId, name)))
    {
        auto found = styles->find(dataId);
        // An entry without styles counts as no entry, so the face still gets the body's material.
        if (found != styles->end() && found->second.Size() > 0)
            material = registry_->RenderStyleCache().GetMaterial(found->second);
    }
    if (material == nullptr)
        material = bodyMaterial_;
    if (material != nullptr)
        jtFace->setMaterial(material);
    return true;
}

} // namespace ZYL
