/*
 * Converts a part's B-rep both ways between the toolkit's tree of reference-counted objects and
 * the format's BrepElement, a set of flat arrays whose records point at each other by index.
 * toElement walks the tree with ElementBuilder, which appends records depth first and leaves out
 * geometry that cannot be stored, adding a message for it. fromElement walks the arrays with
 * TreeBuilder, which makes the objects again and gives up with null when one cannot be created. In
 * both directions edges and vertices are looked up before they are made, so neighbouring faces
 * keep sharing them.
 */
#include "platform/jtk/JtkBrepConvert.h"

#include "platform/jtk/JtkCoedge.h"
#include "platform/jtk/JtkEdge.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkFace.h"
#include "platform/jtk/JtkLoop.h"
#include "platform/jtk/JtkNURBSSurface.h"
#include "platform/jtk/JtkPoint.h"
#include "platform/jtk/JtkRegion.h"
#include "platform/jtk/JtkShell.h"
#include "platform/jtk/JtkUVCurve.h"
#include "platform/jtk/JtkVertex.h"
#include "platform/jtk/JtkWire.h"
#include "platform/jtk/JtkXYZCurve.h"
#include "platform/jtk/format/brep/BrepGeometry.h"

#include <map>

namespace
{

using jt::brep::BrepElement;
using jt::brep::Curve;
using jt::brep::Range;
using jt::brep::Surface;

// Loop kinds as getKind and setKind use them; a kind of 0 means not stated.
constexpr int kOuterLoop = 1;
constexpr int kHoleLoop = 2;
constexpr int kAgainstEdge = -1;
constexpr int kAlongEdge = 1;

// Splits homogeneous control points (d + 1 doubles, the last the weight) into Euclidean points
// and weights; plain points (d doubles) are copied. False for a weight that is not positive.
bool Euclidean(const std::vector<double>& in, int doublesPerPoint, int d,
               std::vector<double>& points, std::vector<double>& weights)
{
    points.clear();
    weights.clear();
    if (doublesPerPoint == d)
    {
        // weights stays empty, which Homogeneous later reads as unweighted.
        points = in;
        return true;
    }
    const size_t stride = static_cast<size_t>(doublesPerPoint);
    for (size_t k = 0; k + stride <= in.size(); k += stride)
    {
        // The incoming coordinates are already multiplied by the weight, so 2, 4, 6, 2 becomes
        // point (1, 2, 3) with weight 2.
        const double w = in[k + stride - 1];
        // Written as a negation so that a NaN weight is refused too; it also keeps the division
        // below away from zero.
        if (!(w > 0.0))
            return false;
        for (size_t a = 0; a + 1 < stride; ++a)
            points.push_back(in[k + a] / w);
        weights.push_back(w);
    }
    return true;
}

// The toolkit's form of Euclidean points and optional weights: homogeneous when weighted.
std::vector<double> Homogeneous(const std::vector<double>& points,
                                const std::vector<double>& weights, int d)
{
    if (weights.empty())
        return points;
    // The inverse of Euclidean: point (1, 2, 3) with weight 2 gives 2, 4, 6, 2.
    std::vector<double> out;
    out.reserve(weights.size() * static_cast<size_t>(d + 1));
    for (size_t i = 0; i < weights.size(); ++i)
    {
        for (size_t a = 0; a < static_cast<size_t>(d); ++a)
            out.push_back(points[i * static_cast<size_t>(d) + a] * weights[i]);
        out.push_back(weights[i]);
    }
    return out;
}

// True when the first degree + 1 knots are equal and the last degree + 1 are equal, compared
// exactly. For degree 2, the knots 0 0 0 1 1 1 pass and 0 0 1 2 2 2 do not.
bool Clamped(const std::vector<double>& knots, int degree)
{
    const size_t p = static_cast<size_t>(degree);
    if (knots.size() < 2 * (p + 1))
        return false;
    for (size_t k = 1; k <= p; ++k)
        if (knots[k] != knots[0] || knots[knots.size() - 1 - k] != knots.back())
            return false;
    return true;
}

// A toolkit NURBS curve as the format's curve of dimension d; false when it is incomplete or
// cannot be stored (knots not clamped, weights not positive).
bool ToCurve(const JtkNURBSCurve& c, int d, Curve& out)
{
    out = Curve{};
    out.degree = c.getDegree();
    out.count = c.getNumControlPoints();
    out.knots = c.getKnots();
    const size_t expected =
        static_cast<size_t>(out.count) * static_cast<size_t>(c.getDoublesPerPoint());
    // Degree and count are tested first because the later conversions to size_t and the knot loop
    // in Clamped need them positive. A cubic with 4 points, for example, must have 8 knots, and 16
    // doubles when it is a weighted curve in space.
    if (out.degree < 1 || out.count < out.degree + 1 ||
        out.knots.size() != static_cast<size_t>(out.count + out.degree + 1) ||
        c.getControlPoints().size() != expected || !Clamped(out.knots, out.degree))
        return false;
    return Euclidean(c.getControlPoints(), c.getDoublesPerPoint(), d, out.points, out.weights);
}

// The surface counterpart of ToCurve, with both directions checked. A weighted 4 by 3 grid, for
// example, needs 12 * 4 = 48 doubles.
bool ToSurface(const JtkNURBSSurface& s, Surface& out)
{
    out = Surface{};
    out.uDegree = s.getUDegree();
    out.vDegree = s.getVDegree();
    out.uCount = s.getNumUControlPoints();
    out.vCount = s.getNumVControlPoints();
    out.uKnots = s.getUKnots();
    out.vKnots = s.getVKnots();
    const size_t grid = static_cast<size_t>(out.uCount) * static_cast<size_t>(out.vCount);
    if (out.uDegree < 1 || out.vDegree < 1 || out.uCount < out.uDegree + 1 ||
        out.vCount < out.vDegree + 1 ||
        out.uKnots.size() != static_cast<size_t>(out.uCount + out.uDegree + 1) ||
        out.vKnots.size() != static_cast<size_t>(out.vCount + out.vDegree + 1) ||
        s.getControlPoints().size() != grid * static_cast<size_t>(s.getDoublesPerPoint()) ||
        !Clamped(out.uKnots, out.uDegree) || !Clamped(out.vKnots, out.vDegree))
        return false;
    return Euclidean(s.getControlPoints(), s.getDoublesPerPoint(), 3, out.points, out.weights);
}

// Appends toolkit topology to a BrepElement. A parent notes the size of the child array, adds its
// children, and turns the two sizes into a range; this works because one parent's children are
// finished before the next parent's begin. A tag equals the record's index in its array. Call
// region and wire as often as needed, then finish once.
class ElementBuilder
{
public:
    ElementBuilder(BrepElement& e, std::vector<std::string>& messages) : e_(e), messages_(messages)
    {
    }

    void region(const std::vector<const JtkShell*>& shells)
    {
        jt::brep::Region r;
        r.tag = static_cast<int32_t>(e_.regions.size());
        const int32_t first = static_cast<int32_t>(e_.shells.size());
        for (const JtkShell* s : shells)
            shell(*s);
        r.shells = range(first, e_.shells.size());
        e_.regions.push_back(r);
    }

    void wire(const JtkWire& w)
    {
        for (int i = 0; i < w.numCurves(); ++i)
        {
            const JtkEntity* c = w.getCurve(i);
            Curve curve;
            // The type is tested before the cast because c is only known as a JtkEntity here.
            if (c == nullptr || c->typeID() != JtkEntity::kXYZCurve ||
                !ToCurve(*static_cast<const JtkXYZCurve*>(c), 3, curve))
            {
                note("a wire curve that is not a storable NURBS curve is left out");
                continue;
            }
            // No coedge will name this edge, and TreeBuilder::build recognises a wire by exactly
            // that. Each curve gets its own edge, so a wire of three curves reads back as three
            // wires.
            jt::brep::Edge edge;
            edge.curve = static_cast<int32_t>(e_.xyzCurves.size());
            edge.tag = static_cast<int32_t>(e_.edges.size());
            e_.xyzCurves.push_back(std::move(curve));
            e_.edges.push_back(edge);
        }
    }

    void finish()
    {
        // Tags were dealt out from 0, so each array's size is the next unused tag. Loops receive
        // no tag in this class, and the slot between faces and coedges stays 0.
        const auto n = [](size_t v) { return static_cast<int32_t>(v); };
        e_.tagCounters = {n(e_.regions.size()), n(e_.shells.size()), n(e_.faces.size()),   0,
                          n(e_.coedges.size()), n(e_.edges.size()),  n(e_.vertices.size())};
    }

private:
    // Ranges include their last index: first 4 and end 7 give 4 to 6. With nothing added since
    // first, the default Range is returned.
    static Range range(int32_t first, size_t end)
    {
        Range r;
        if (static_cast<size_t>(first) < end)
        {
            r.first = first;
            r.last = static_cast<int32_t>(end) - 1;
        }
        return r;
    }

    void note(const std::string& text)
    {
        // Each text is kept once, however many entities cause it.
        for (const std::string& m : messages_)
            if (m == text)
                return;
        messages_.push_back(text);
    }

    // The shell is stored even when all its faces are left out; HasFaces later decides whether its
    // region is rebuilt.
    void shell(const JtkShell& s)
    {
        jt::brep::Shell out;
        out.tag = static_cast<int32_t>(e_.shells.size());
        const int32_t first = static_cast<int32_t>(e_.faces.size());
        for (int i = 0; i < s.numFaces(); ++i)
        {
            const JtkTopology* f = s.getFace(i);
            if (f != nullptr && f->typeID() == JtkEntity::kFace)
                face(*static_cast<const JtkFace*>(f));
        }
        out.faces = range(first, e_.faces.size());
        e_.shells.push_back(out);
    }

    void face(const JtkFace& f)
    {
        // The surface is checked before anything is appended, so a face left out leaves no loops,
        // coedges or edges behind in the arrays.
        Surface surface;
        if (f.getSurface() == nullptr || !ToSurface(*f.getSurface(), surface))
        {
            note("a face without a storable NURBS surface (complete, clamped, positive weights) "
                 "is left out");
            return;
        }
        jt::brep::Face out;
        out.tag = static_cast<int32_t>(e_.faces.size());
        out.reversed = f.getReversed() != 0;
        out.surface = static_cast<int32_t>(e_.surfaces.size());
        e_.surfaces.push_back(std::move(surface));
        const int32_t first = static_cast<int32_t>(e_.loops.size());
        for (int i = 0; i < f.numLoops(); ++i)
        {
            const JtkLoop* l = f.getLoop(i);
            jt::brep::Loop loop;
            // A loop of no stated kind is the outer one when it comes first.
            loop.antiHole = l->getKind() == kOuterLoop || (l->getKind() == 0 && i == 0);
            // Edge and vertex records made on the way go to other arrays, so the coedges of this
            // loop stay contiguous.
            const int32_t firstCoedge = static_cast<int32_t>(e_.coedges.size());
            for (int k = 0; k < l->numCoedges(); ++k)
                coedge(*l->getCoedge(k));
            loop.coedges = range(firstCoedge, e_.coedges.size());
            e_.loops.push_back(loop);
        }
        out.loops = range(first, e_.loops.size());
        e_.faces.push_back(out);
    }

    // A coedge is stored even without an edge or a p-curve, so the loop keeps its full sequence of
    // coedges.
    void coedge(const JtkCoedge& c)
    {
        jt::brep::Coedge out;
        out.tag = static_cast<int32_t>(e_.coedges.size());
        // Any sense other than -1 counts as along the edge, so a 0 comes back from TreeBuilder as
        // 1.
        out.reversed = c.getSense() == kAgainstEdge;
        out.edge = c.getEdge() != nullptr ? edge(*c.getEdge()) : -1;
        Curve pcurve;
        if (c.getUVCurve() != nullptr && ToCurve(*c.getUVCurve(), 2, pcurve))
        {
            out.uvCurve = static_cast<int32_t>(e_.uvCurves.size());
            e_.uvCurves.push_back(std::move(pcurve));
        }
        else if (c.getUVCurve() != nullptr)
            note("a p-curve that is not a storable NURBS curve is left out");
        e_.coedges.push_back(out);
    }

    int32_t edge(const JtkEdge& edge)
    {
        // Identity is the object's address: the coedges of two faces that meet at one JtkEdge get
        // the same index, which records that the faces are joined.
        const auto known = edges_.find(&edge);
        if (known != edges_.end())
            return known->second;
        jt::brep::Edge out;
        out.tag = static_cast<int32_t>(e_.edges.size());
        Curve curve;
        if (edge.getCurve() != nullptr && ToCurve(*edge.getCurve(), 3, curve))
        {
            out.curve = static_cast<int32_t>(e_.xyzCurves.size());
            e_.xyzCurves.push_back(std::move(curve));
        }
        else if (edge.getCurve() != nullptr)
            note("an edge curve that is not a storable NURBS curve is left out");
        out.startVertex = vertex(edge.getStartVertex());
        out.endVertex = vertex(edge.getEndVertex());
        const int32_t index = static_cast<int32_t>(e_.edges.size());
        e_.edges.push_back(out);
        edges_[&edge] = index;
        return index;
    }

    int32_t vertex(const JtkVertex* v)
    {
        if (v == nullptr)
            return -1;
        const auto known = vertices_.find(v);
        if (known != vertices_.end())
            return known->second;
        jt::brep::Vertex out;
        out.tag = static_cast<int32_t>(e_.vertices.size());
        if (const JtkPoint* p = v->getPoint())
        {
            out.point = static_cast<int32_t>(e_.points.size());
            // Points are stored in single precision. When the edge has a curve,
            // TreeBuilder::vertex takes the position from the curve instead, which keeps double
            // precision.
            e_.points.push_back({{static_cast<float>(p->x()), static_cast<float>(p->y()),
                                  static_cast<float>(p->z())}});
        }
        const int32_t index = static_cast<int32_t>(e_.vertices.size());
        e_.vertices.push_back(out);
        vertices_[v] = index;
        return index;
    }

    BrepElement& e_;
    std::vector<std::string>& messages_;
    // Toolkit objects already stored, with their indexes; the keys are addresses, so the source
    // B-rep must stay alive while the builder is in use.
    std::map<const JtkEdge*, int32_t> edges_;
    std::map<const JtkVertex*, int32_t> vertices_;
};

// False for the region that toElement makes up to carry lone wires, so that build does not turn it
// into a toolkit region.
bool HasFaces(const BrepElement& e, const jt::brep::Region& r)
{
    for (int32_t s = r.shells.first; !r.shells.empty() && s <= r.shells.last; ++s)
        if (!e.shells[static_cast<size_t>(s)].faces.empty())
            return true;
    return false;
}

// Rebuilds toolkit objects from a BrepElement. edges_ and vertices_ run parallel to the element's
// arrays and are filled on first use. Indexes are followed as they stand, so those that are not
// negative must lie inside their arrays. A failed creation is passed up as null through each level
// until build itself returns null.
class TreeBuilder
{
public:
    TreeBuilder(const BrepElement& e, std::vector<std::string>& messages)
        : e_(e), messages_(messages), edges_(e.edges.size()), vertices_(e.vertices.size()),
          used_(e.edges.size(), false)
    {
    }

    JtkEntityPtr<JtkBrep> build()
    {
        JtkEntityPtr<JtkBrep> brep(JtkEntityFactory::createBrep(-1));
        if (!brep)
            return {};
        for (const jt::brep::Region& r : e_.regions)
        {
            if (!HasFaces(e_, r))
                continue;
            JtkEntityPtr<JtkRegion> region(JtkEntityFactory::createRegion(-1));
            if (!region)
                return {};
            for (int32_t s = r.shells.first; !r.shells.empty() && s <= r.shells.last; ++s)
            {
                JtkEntityPtr<JtkShell> shell = this->shell(e_.shells[static_cast<size_t>(s)]);
                if (!shell)
                    return {};
                region->addShell(shell.get());
            }
            brep->addRegion(region.get());
        }
        // Wires have no record of their own in the element: an edge that has a curve but no coedge
        // is taken for one. The marks must be complete before the loop over the edges starts.
        for (size_t i = 0; i < e_.coedges.size(); ++i)
            if (e_.coedges[i].edge >= 0)
                used_[static_cast<size_t>(e_.coedges[i].edge)] = true;
        for (size_t i = 0; i < e_.edges.size(); ++i)
        {
            if (used_[i] || e_.edges[i].curve < 0)
                continue;
            JtkEntityPtr<JtkWire> wire(JtkEntityFactory::createWire(-1));
            JtkEntityPtr<JtkXYZCurve> curve =
                xyzCurve(e_.xyzCurves[static_cast<size_t>(e_.edges[i].curve)]);
            if (!wire || !curve)
                return {};
            wire->addCurve(curve.get());
            brep->addWire(wire.get());
        }
        return brep;
    }

private:
    JtkEntityPtr<JtkShell> shell(const jt::brep::Shell& s)
    {
        JtkEntityPtr<JtkShell> out(JtkEntityFactory::createShell(-1));
        if (!out)
            return {};
        for (int32_t f = s.faces.first; !s.faces.empty() && f <= s.faces.last; ++f)
        {
            JtkEntityPtr<JtkFace> face = this->face(e_.faces[static_cast<size_t>(f)]);
            if (!face)
                return {};
            out->addFace(face.get());
        }
        return out;
    }

    JtkEntityPtr<JtkFace> face(const jt::brep::Face& f)
    {
        JtkEntityPtr<JtkFace> out(JtkEntityFactory::createFace(-1));
        if (!out)
            return {};
        out->setReversed(f.reversed ? 1 : 0);
        if (f.surface >= 0)
        {
            const Surface& s = e_.surfaces[static_cast<size_t>(f.surface)];
            JtkEntityPtr<JtkNURBSSurface> surface(
                JtkEntityFactory::createNURBSSurface(s.uDegree, s.vDegree, s.uCount, s.vCount));
            if (!surface)
                return {};
            surface->setKnots(s.uKnots.data(), static_cast<int>(s.uKnots.size()), s.vKnots.data(),
                              static_cast<int>(s.vKnots.size()));
            // The temporary vector lives until this statement ends, and the count per point must
            // match it: 4 with weights, 3 without.
            surface->setControlPoints(Homogeneous(s.points, s.weights, 3).data(),
                                      s.rational() ? 4 : 3);
            out->setSurface(surface.get());
        }
        for (int32_t l = f.loops.first; !f.loops.empty() && l <= f.loops.last; ++l)
        {
            const jt::brep::Loop& loop = e_.loops[static_cast<size_t>(l)];
            JtkEntityPtr<JtkLoop> made(JtkEntityFactory::createLoop(-1));
            if (!made)
                return {};
            // Kinds come back as 1 or 2 only, even where the source loop did not state one.
            made->setKind(loop.antiHole ? kOuterLoop : kHoleLoop);
            for (int32_t c = loop.coedges.first; !loop.coedges.empty() && c <= loop.coedges.last;
                 ++c)
            {
                JtkEntityPtr<JtkCoedge> coedge = this->coedge(e_.coedges[static_cast<size_t>(c)]);
                if (!coedge)
                    return {};
                made->addCoedge(coedge.get());
            }
            out->addLoop(made.get());
        }
        return out;
    }

    JtkEntityPtr<JtkCoedge> coedge(const jt::brep::Coedge& c)
    {
        JtkEntityPtr<JtkCoedge> out(JtkEntityFactory::createCoedge(-1));
        if (!out)
            return {};
        out->setSense(c.reversed ? kAgainstEdge : kAlongEdge);
        if (c.edge >= 0)
        {
            // A plain pointer is enough here, because edges_ holds a reference for as long as the
            // builder exists.
            JtkEdge* edge = this->edge(c.edge);
            if (edge == nullptr)
                return {};
            out->setEdge(edge);
        }
        if (c.uvCurve >= 0)
        {
            const Curve& curve = e_.uvCurves[static_cast<size_t>(c.uvCurve)];
            JtkEntityPtr<JtkUVCurve> uv(JtkEntityFactory::createUVCurve(curve.degree, curve.count));
            if (!uv)
                return {};
            uv->setKnots(curve.knots.data(), static_cast<int>(curve.knots.size()));
            uv->setControlPoints(Homogeneous(curve.points, curve.weights, 2).data(),
                                 curve.rational() ? 3 : 2);
            out->setUVCurve(uv.get());
        }
        return out;
    }

    JtkEntityPtr<JtkXYZCurve> xyzCurve(const Curve& curve)
    {
        JtkEntityPtr<JtkXYZCurve> out(JtkEntityFactory::createXYZCurve(curve.degree, curve.count));
        if (!out)
            return {};
        out->setKnots(curve.knots.data(), static_cast<int>(curve.knots.size()));
        out->setControlPoints(Homogeneous(curve.points, curve.weights, 3).data(),
                              curve.rational() ? 4 : 3);
        return out;
    }

    // The edge of index i, made once and shared by the coedges that name it.
    JtkEdge* edge(int32_t i)
    {
        JtkEntityPtr<JtkEdge>& slot = edges_[static_cast<size_t>(i)];
        if (slot)
            return slot.get();
        const jt::brep::Edge& e = e_.edges[static_cast<size_t>(i)];
        JtkEntityPtr<JtkEdge> made(JtkEntityFactory::createEdge(-1));
        if (!made)
            return nullptr;
        // Kept beyond the setCurve call because the vertices below are placed from it.
        const Curve* curve = e.curve >= 0 ? &e_.xyzCurves[static_cast<size_t>(e.curve)] : nullptr;
        if (curve != nullptr)
        {
            JtkEntityPtr<JtkXYZCurve> c = xyzCurve(*curve);
            if (!c)
                return nullptr;
            made->setCurve(c.get());
        }
        for (int end = 0; end < 2; ++end)
        {
            const int32_t v = end == 0 ? e.startVertex : e.endVertex;
            if (v < 0)
                continue;
            JtkVertex* vertex = this->vertex(v, curve, end);
            if (vertex == nullptr)
                return nullptr;
            if (end == 0)
                made->setStartVertex(vertex);
            else
                made->setEndVertex(vertex);
            vertex->addEdge(made.get());
        }
        // Stored only when complete, so a failure half way leaves the slot empty.
        slot = made;
        return slot.get();
    }

    // Vertex i, placed at the end of curve (its start when end is 0) when there is a curve: the
    // double-precision position; else at its single-precision point.
    JtkVertex* vertex(int32_t i, const Curve* curve, int end)
    {
        JtkEntityPtr<JtkVertex>& slot = vertices_[static_cast<size_t>(i)];
        // The first edge to reach a vertex fixes its position; later edges get the same object,
        // whatever their own curves say.
        if (slot)
            return slot.get();
        JtkEntityPtr<JtkVertex> made(JtkEntityFactory::createVertex(-1));
        if (!made)
            return nullptr;
        // Stays at the origin for a vertex with neither a curve nor a point.
        std::array<double, 3> at{0.0, 0.0, 0.0};
        const int32_t p = e_.vertices[static_cast<size_t>(i)].point;
        if (curve != nullptr)
        {
            const std::array<double, 2> d = jt::brep::CurveDomain(*curve);
            at = jt::brep::EvaluateCurve(*curve, 3, end == 0 ? d[0] : d[1]);
        }
        else if (p >= 0)
        {
            const auto& q = e_.points[static_cast<size_t>(p)];
            at = {q[0], q[1], q[2]};
        }
        JtkEntityPtr<JtkPoint> point(JtkEntityFactory::createPoint(at[0], at[1], at[2]));
        if (!point)
            return nullptr;
        made->setPoint(point.get());
        slot = made;
        return slot.get();
    }

    const BrepElement& e_;
    std::vector<std::string>& messages_;
    std::vector<JtkEntityPtr<JtkEdge>> edges_;
    std::vector<JtkEntityPtr<JtkVertex>> vertices_;
    std::vector<bool> used_;
};

} // namespace

// Stores regions first, then each loose shell in a region of its own, then wires. One region of
// two shells plus one loose shell give the shell ranges 0 to 1 and 2 to 2; if both regions have
// faces, fromElement returns two regions and no loose shell. Anything element held before is
// discarded.
bool JtkBrepConvert::toElement(const JtkBrep& brep, BrepElement& element,
                               std::vector<std::string>& messages)
{
    element = BrepElement{};
    ElementBuilder builder(element, messages);
    for (int i = 0; i < brep.numRegions(); ++i)
    {
        const JtkRegion* r = brep.getRegion(i);
        std::vector<const JtkShell*> shells;
        for (int s = 0; s < r->numShells(); ++s)
            shells.push_back(r->getShell(s));
        builder.region(shells);
    }
    for (int i = 0; i < brep.numShells(); ++i)
        builder.region({brep.getShell(i)});
    for (int i = 0; i < brep.numWires(); ++i)
        builder.wire(*brep.getWire(i));
    if (element.regions.empty() && !element.edges.empty())
    {
        // Nothing is stored without a region: wires alone get one with an empty shell.
        element.shells.push_back(jt::brep::Shell{});
        // Index 0 is right because the builder adds shells only together with a region, so the
        // array was empty before. This comes ahead of finish so that its counts include the pair.
        element.regions.push_back(jt::brep::Region{{0, 0}, 0});
    }
    builder.finish();
    // False when nothing could be stored, as for an empty B-rep or one of wires alone whose curves
    // were all left out.
    return !element.regions.empty();
}

JtkEntityPtr<JtkBrep> JtkBrepConvert::fromElement(const BrepElement& element,
                                                  std::vector<std::string>& messages)
{
    TreeBuilder builder(element, messages);
    return builder.build();
}
