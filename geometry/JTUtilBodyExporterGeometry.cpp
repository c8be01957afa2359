// The geometry operations of the B-rep exporter: face surfaces, the UV curves of coedges (from
// their p-curves or straight substitutes), straight substitutes for edge curves, and the
// coedges that close a loop at a singular point of its face. Everything reaches the toolkit in
// NURBS form, with weights folded in when the host data are rational.
#include "geometry/BrepTopologyCache.h"
#include "geometry/JTUtilBodyExporter.h"
#include "geometry/JTUtilNurbsReader.h"
#include "platform/host/IBodyData.h"
#include "platform/host/INurbsSurfaceData.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"

namespace ZYL
{
namespace
{

// Open (non-periodic) form of a converted surface.
constexpr int kOpenSurface = 0;
// Straight segments and degenerate curves: degree 1, two control points on 0, 0, 1, 1.
constexpr int kSegmentDegree = 1;
constexpr int kSegmentPoints = 2;
const double kSegmentKnots[4] = {0.0, 0.0, 1.0, 1.0};

// Null when the toolkit refuses the segment; a refused one is not kept.
JtkEntityPtr<JtkUVCurve> MakeUVSegment(double u0, double v0, double u1, double v1)
{
    JtkEntityPtr<JtkUVCurve> curve(JtkEntityFactory::createUVCurve(kSegmentDegree, kSegmentPoints));
    if (!curve)
        return {};
    const double points[4] = {u0, v0, u1, v1};
    // The 2 is the number of doubles per point, u and v without a weight, so the four values make
    // two points.
    if (!curve->setKnots(kSegmentKnots, 4) || !curve->setControlPoints(points, 2))
        return {};
    return curve;
}

// The two points may coincide; CreateXYZCurveAtSingularPoint relies on that to get a curve that
// stays at one place.
JtkEntityPtr<JtkXYZCurve> MakeXYZSegment(const JTPoint3d& a, const JTPoint3d& b)
{
    JtkEntityPtr<JtkXYZCurve> curve(
        JtkEntityFactory::createXYZCurve(kSegmentDegree, kSegmentPoints));
    if (!curve)
        return {};
    const double points[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    // Three doubles per point here: x, y and z, again without a weight.
    if (!curve->setKnots(kSegmentKnots, 4) || !curve->setControlPoints(points, 3))
        return {};
    return curve;
}

// A null vertex is an ordinary failure here, so callers can pass recorded ends unchecked.
bool PositionOf(const IVertexData* vertex, JTPoint3d& position)
{
    return vertex != nullptr && IsSuccess(vertex->Position(position.x, position.y, position.z));
}

} // namespace

// Degrees and counts fix the size of the surface when it is created; the knots and control points
// read along with them must match. A false result makes ExportFace drop the face.
bool JTUtilBodyExporter::CreateJtkNURBSSurface(const INurbsSurfaceData* surface,
                                               JtkEntityPtr<JtkNURBSSurface>& out)
{
    JTUtilNurbsSurfaceArrays arrays;
    if (!JTUtilNurbsReader::ReadSurface(surface, arrays))
        return false;
    const JtkEntityPtr<JtkNURBSSurface> made(JtkEntityFactory::createNURBSSurface(
        arrays.uDegree, arrays.vDegree, arrays.uCount, arrays.vCount));
    if (!made)
        return false;
    // A surface whose knots or control points the toolkit refuses is no surface.
    if (!made->setKnots(arrays.uKnots.data(), static_cast<int>(arrays.uKnots.size()),
                        arrays.vKnots.data(), static_cast<int>(arrays.vKnots.size())) ||
        !made->setControlPoints(arrays.controlPoints.data(), arrays.doublesPerPoint))
        return false;
    made->setPeriodic(kOpenSurface);
    out = made;
    return true;
}

// The straight substitute is only for a coedge without a p-curve. A p-curve that exists but cannot
// be converted fails the coedge, and with it the loop, instead of being replaced by a line.
bool JTUtilBodyExporter::ExportPCurve(const ICoEdgeData* coedge, JtkEntityPtr<JtkUVCurve>& out,
                                      bool singular, UVRange* uvRange)
{
    if (coedge == nullptr)
        return false;
    INurbsCurveData* pcurve = nullptr;
    if (IsSuccess(coedge->PCurve(pcurve)) && pcurve != nullptr)
        return CreateJtkUVCurveFromPCurve(pcurve, out, singular, uvRange);
    return CreateJtkUVCurveByCoEdge(coedge, out);
}

// Converts the curve in its NURBS form, without sampling it.
bool JTUtilBodyExporter::CreateJtkUVCurveFromPCurve(const INurbsCurveData* pcurve,
                                                    JtkEntityPtr<JtkUVCurve>& out, bool singular,
                                                    UVRange* uvRange)
{
    JTUtilNurbsCurveArrays arrays;
    // The 2 asks for points in the parameter plane, so first and last below hold u and v.
    if (!JTUtilNurbsReader::ReadCurve(pcurve, 2, arrays))
        return false;
    const JtkEntityPtr<JtkUVCurve> made(
        JtkEntityFactory::createUVCurve(arrays.degree, arrays.controlPointCount));
    if (!made)
        return false;
    if (!made->setKnots(arrays.knots.data(), static_cast<int>(arrays.knots.size())) ||
        !made->setControlPoints(arrays.controlPoints.data(), arrays.doublesPerPoint))
        return false;
    // The UV range is the curve's first and last control point, not an evaluation; a curve
    // of one control point leaves the end at (0, 0).
    if (singular && uvRange != nullptr)
    {
        // SetLoop compares these values to find gaps, and does so only on faces with singular
        // points, hence the condition on singular.
        JTParamUV start{arrays.first[0], arrays.first[1]};
        JTParamUV end;
        if (arrays.hasLast)
            end = JTParamUV{arrays.last[0], arrays.last[1]};
        *uvRange = UVRange(start, end);
    }
    out = made;
    return true;
}

// Takes the ends from the cache instead of asking the host again, so an edge object without an
// entry there fails. On failure start may already have been written; use the two positions only
// when the result is true.
bool JTUtilBodyExporter::EndPositions(const IEdgeData* edge, JTPoint3d& start, JTPoint3d& end) const
{
    BrepTopologyCache::EdgeEnds ends;
    if (edge == nullptr || !topology_->EndsOf(edge, ends))
        return false;
    return PositionOf(ends.first, start) && PositionOf(ends.second, end);
}

bool JTUtilBodyExporter::CreateJtkUVCurveByCoEdge(const ICoEdgeData* coedge,
                                                  JtkEntityPtr<JtkUVCurve>& out)
{
    if (coedge == nullptr)
        return false;
    IEdgeData* edge = nullptr;
    if (!IsSuccess(coedge->Edge(edge)) || edge == nullptr)
        return false;
    JTPoint3d start;
    JTPoint3d end;
    if (!EndPositions(edge, start, end))
        return false;
    // The recorded ends follow the edge, but the UV curve must follow the coedge. With ends (0, 0,
    // 5) and (2, 1, 5), a reversed coedge gets the segment from (2, 1) to (0, 0).
    if (coedge->IsReversed())
        std::swap(start, end);
    // The model x and y stand in for u and v: right for a face in a plane of constant z whose
    // parameters are its x and y.
    JtkEntityPtr<JtkUVCurve> made = MakeUVSegment(start.x, start.y, end.x, end.y);
    if (!made)
        return false;
    out = made;
    return true;
}

// Needs both end positions, so an edge without recorded vertices gets no substitute and
// ExportCurve fails for it.
bool JTUtilBodyExporter::CreateJtkXYZCurveByEdge(const IEdgeData* edge,
                                                 JtkEntityPtr<JtkXYZCurve>& out)
{
    JTPoint3d start;
    JTPoint3d end;
    if (!EndPositions(edge, start, end))
        return false;
    JtkEntityPtr<JtkXYZCurve> made = MakeXYZSegment(start, end);
    if (!made)
        return false;
    out = made;
    return true;
}

// The count and the list can differ: a collapsed side is counted even when its point cannot be
// evaluated, and is then missing from points. SetLoop decides by the count whether to look for
// gaps.
int JTUtilBodyExporter::HasSingularPoints(const IFaceData* face,
                                          std::vector<JTSingularPoint>* points) const
{
    if (face == nullptr)
        return 0;
    ISurfaceData* surface = nullptr;
    if (!IsSuccess(face->Surface(surface)) || surface == nullptr)
        return 0;
    ParameterBox box;
    // The parameter range matters only for the points, so a caller that wants just the count does
    // not fail for lack of it; box then keeps its default state and the values read from it go
    // unused.
    if (points != nullptr && !IsSuccess(surface->ParameterRange(box)))
        return 0;
    double umin = 0.0;
    double umax = 0.0;
    double vmin = 0.0;
    double vmax = 0.0;
    box.URange().StartPt(umin);
    box.URange().EndPt(umax);
    box.VRange().StartPt(vmin);
    box.VRange().EndPt(vmax);

    struct Side
    {
        uint32_t side;
        double param;
        double uv[2];
    };
    // Each side is sampled at one of its corners, which is enough because a collapsed side has the
    // same model point along its whole length. With u from 0 to 6.28 and v from 0 to 2, side 3 is
    // sampled at (0, 2).
    const Side sides[4] = {{0, umin, {umin, vmin}},
                           {1, umax, {umax, vmin}},
                           {2, vmin, {umin, vmin}},
                           {3, vmax, {umin, vmax}}};
    int count = 0;
    for (const Side& side : sides)
    {
        bool degenerate = false;
        // A side the host cannot answer for is taken as not collapsed.
        if (!IsSuccess(surface->IsSideDegenerate(side.side, degenerate)) || !degenerate)
            continue;
        ++count;
        if (points == nullptr)
            continue;
        double p[3] = {0.0, 0.0, 0.0};
        if (IsSuccess(surface->Evaluate(side.uv, p, nullptr, nullptr)))
            points->push_back({side.side, side.param, JTPoint3d{p[0], p[1], p[2]}});
    }
    return count;
}

// Bridges a jump in parameter space that has no length in model space. The new entities are held
// locally until out takes the coedge, so an early return releases them.
bool JTUtilBodyExporter::CreateCoedgeAtSingularPoint(const JTParamUV& from, const JTParamUV& to,
                                                     const ICoEdgeData* coedge,
                                                     JtkEntityPtr<JtkCoedge>& out)
{
    if (coedge == nullptr)
        return false;
    const JtkEntityPtr<JtkCoedge> made(JtkEntityFactory::createCoedge(-1));
    const JtkEntityPtr<JtkEdge> edge(JtkEntityFactory::createEdge(-1));
    if (!made || !edge)
        return false;
    // The given coedge serves only to find the face: the cache leads from it to its loop and on to
    // the face. A coedge or loop it does not know ends in a null face and a failure.
    const IFaceData* face = topology_->FaceOf(topology_->LoopOf(coedge));
    ISurfaceData* surface = nullptr;
    if (face == nullptr || !IsSuccess(face->Surface(surface)) || surface == nullptr)
        return false;
    const double fromUV[2] = {from.u, from.v};
    const double toUV[2] = {to.u, to.v};
    double singular[3] = {0.0, 0.0, 0.0};
    double other[3] = {0.0, 0.0, 0.0};
    // Both ends must lie where the surface can be evaluated, but only the point at from shapes the
    // edge curve.
    if (!IsSuccess(surface->Evaluate(fromUV, singular, nullptr, nullptr)) ||
        !IsSuccess(surface->Evaluate(toUV, other, nullptr, nullptr)))
        return false;
    const JtkEntityPtr<JtkXYZCurve> curve =
        CreateXYZCurveAtSingularPoint(JTPoint3d{singular[0], singular[1], singular[2]});
    if (!curve)
        return false;
    // The edge is not entered in the cache: it has no host tag, and no other coedge is to share
    // it.
    edge->setCurve(curve.get());
    made->setEdge(edge.get());
    // Along the edge, the same value as for an ordinary coedge that is not reversed. The edge
    // curve stays at one point, so the direction of travel lies in the UV curve alone.
    made->setSense(1);
    // Runs from the end of the previous coedge to the start of the next, for example from (6.28,
    // 0) to (0, 0), which makes the loop continuous in parameter space.
    const JtkEntityPtr<JtkUVCurve> uvCurve = CreateDefaultUVCurveByPosition(from, to);
    if (!uvCurve)
        return false;
    made->setUVCurve(uvCurve.get());
    out = made;
    return true;
}

// Gives the edge a curve of the usual form, with two equal control points, so it needs no special
// kind of geometry.
JtkEntityPtr<JtkXYZCurve> JTUtilBodyExporter::CreateXYZCurveAtSingularPoint(const JTPoint3d& point)
{
    return MakeXYZSegment(point, point);
}

// Null when the toolkit refuses the segment, which makes the caller give up the bridging coedge.
JtkEntityPtr<JtkUVCurve> JTUtilBodyExporter::CreateDefaultUVCurveByPosition(const JTParamUV& from,
                                                                            const JTParamUV& to)
{
    return MakeUVSegment(from.u, from.v, to.u, to.v);
}

} // namespace ZYL
