/*
 * Builds an Open CASCADE shape from a B-rep element held as index-linked arrays, then mends and
 * checks it. BrepElementShape drives the work: ShapeMaker verifies the indices, settles the vertex
 * positions and assembles faces into shells and solids, after which the result is given its
 * missing curves, mended and validated. Faces that name the same edge or vertex index get the same
 * topological object from ShapeMaker's caches, which is what joins them into a closed shell. The
 * index check must come first, since the later steps index the arrays directly. Failures come back
 * as a null shape with a reason.
 */
#include "tools/zyl-jt/StepBrep.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace zyljt
{

namespace
{

using namespace jt::brep;

// The tolerance shapes are made with; Open CASCADE widens it where the geometry needs more.
constexpr double kTolerance = 1e-7;
// Where a B-rep names no vertices, curve ends this close share one.
constexpr double kMergeDistance = 1e-6;
// The widest tolerance the mending may give an entity (in the part's unit).
constexpr double kMaxTolerance = 1e-2;

// An index of -1 fails here, so callers for which a negative index means "none" test for that
// first.
template <typename T> bool Holds(const std::vector<T>& list, int32_t index)
{
    return index >= 0 && size_t(index) < list.size();
}

// The last index is inclusive: a range 2 to 4 needs a size of at least 5. An empty range passes,
// and the loops over ranges test for emptiness again.
bool RangeIn(const Range& range, size_t size)
{
    return range.empty() || (range.last >= range.first && size_t(range.last) < size);
}

// A full knot vector as Open CASCADE's distinct knots and multiplicities.
bool Knots(const std::vector<double>& flat, std::vector<double>& knots, std::vector<int>& mults)
{
    // Appends to knots and mults, so both must come in empty. For example 0 0 0 0 1 2 2 2 2
    // becomes knots 0, 1, 2 with multiplicities 4, 1, 4, which still add up to the nine entries.
    if (flat.empty())
        return false;
    const double span = std::fabs(flat.back() - flat.front());
    // Relative to the span but at least 1e-12: a span of 100 merges knots up to 1e-10 apart.
    const double same = 1e-12 * std::max(span, 1.0);
    for (size_t i = 0; i < flat.size(); ++i)
    {
        // The finiteness test is needed as well as the order test, because a comparison with NaN
        // is false and would let it through.
        if (!std::isfinite(flat[i]) || (i > 0 && flat[i] < flat[i - 1]))
            return false;
        // Compares with the first knot of the group rather than the previous entry, so a chain of
        // tiny steps cannot drift into one long group.
        if (!knots.empty() && flat[i] - knots.back() <= same)
            ++mults.back();
        else
        {
            knots.push_back(flat[i]);
            mults.push_back(1);
        }
    }
    return knots.size() >= 2;
}

// Checks that the array sizes agree with count and degree, which makes the direct indexing in the
// callers valid. A cubic with 4 poles needs 4 + 3 + 1 = 8 knots, and 12 coordinates in space or 8
// in (u, v).
bool CurveFits(const Curve& c, int dimension)
{
    return c.degree >= 1 && c.count >= 2 && c.count <= (1 << 24) &&
           c.knots.size() == size_t(c.count) + size_t(c.degree) + 1 &&
           c.points.size() == size_t(dimension) * size_t(c.count) &&
           (c.weights.empty() || c.weights.size() == size_t(c.count));
}

// The domain [knots[p], knots[n]] of a clamped or unclamped curve.
void Domain(const Curve& c, double& low, double& high)
{
    KnotDomain(c.knots, c.degree, c.count, low, high);
}

// Returns null for arrays that do not fit. The Open CASCADE constructor can still throw on data it
// refuses, which Curve3d catches.
Handle(Geom_BSplineCurve) MakeCurve(const Curve& c)
{
    std::vector<double> knots;
    std::vector<int> mults;
    if (!CurveFits(c, 3) || !Knots(c.knots, knots, mults))
        return nullptr;
    // Open CASCADE arrays start at 1, hence the i + 1 on the left throughout.
    TColgp_Array1OfPnt poles(1, c.count);
    TColStd_Array1OfReal weights(1, c.count);
    for (int i = 0; i < c.count; ++i)
    {
        poles(i + 1) = gp_Pnt(c.points[3 * size_t(i)], c.points[3 * size_t(i) + 1],
                              c.points[3 * size_t(i) + 2]);
        weights(i + 1) = c.weights.empty() ? 1.0 : c.weights[size_t(i)];
    }
    TColStd_Array1OfReal k(1, int(knots.size()));
    TColStd_Array1OfInteger m(1, int(knots.size()));
    for (size_t i = 0; i < knots.size(); ++i)
    {
        k(int(i) + 1) = knots[i];
        m(int(i) + 1) = mults[i];
    }
    return c.weights.empty() ? new Geom_BSplineCurve(poles, k, m, c.degree)
                             : new Geom_BSplineCurve(poles, weights, k, m, c.degree);
}

// Maps (u, v) of a surface to (u, v) of the surface a face is made on: the identity for a
// B-spline surface, an affine map for a bilinear patch made a plane.
struct UvMap
{
    double m[6] = {1, 0, 0, 0, 1, 0}; // x = m0 u + m1 v + m2, y = m3 u + m4 v + m5
    gp_Pnt2d operator()(double u, double v) const
    {
        return gp_Pnt2d(m[0] * u + m[1] * v + m[2], m[3] * u + m[4] * v + m[5]);
    }
};

// The p-curve of a coedge, turned to run its edge's way when the coedge runs against it, and
// stated on the edge's parameter range [low, high].
Handle(Geom2d_BSplineCurve)
    MakePcurve(const Curve& c, bool reverse, double low, double high, const UvMap& map)
{
    // Written as !(high > low) so that a NaN bound is refused too.
    if (!CurveFits(c, 2) || !(high > low))
        return nullptr;
    std::vector<double> flat = c.knots;
    std::vector<gp_Pnt2d> points;
    std::vector<double> weights;
    for (int i = 0; i < c.count; ++i)
    {
        // Mapping the control points maps the whole curve exactly, with its weights unchanged,
        // because the map is affine.
        points.push_back(map(c.points[2 * size_t(i)], c.points[2 * size_t(i) + 1]));
        weights.push_back(c.weights.empty() ? 1.0 : c.weights[size_t(i)]);
    }
    if (reverse)
    {
        // Mirrors the knots within their own span: 0 0 1 3 3 has sum 3, is turned to 3 3 1 0 0 and
        // becomes 0 0 2 3 3, again rising. Points and weights have to be turned along with them.
        const double sum = flat.front() + flat.back();
        std::reverse(flat.begin(), flat.end());
        for (double& k : flat)
            k = sum - k;
        std::reverse(points.begin(), points.end());
        std::reverse(weights.begin(), weights.end());
    }
    // The curve's domain lies between these two knots, which for an unclamped curve are not the
    // first and last. They are read after the turning, so they fit the reversed curve.
    const double from = flat[size_t(c.degree)];
    const double to = flat[size_t(c.count)];
    if (!(to > from))
        return nullptr;
    // Stretches the domain onto the edge's range, so that equal parameters on edge and p-curve can
    // mean the same place. With a domain of 0 to 3 and an edge range of 10 to 16, knot 2 moves to
    // 10 + 2 * 6 / 3 = 14.
    for (double& k : flat)
        k = low + (k - from) * (high - low) / (to - from);
    std::vector<double> knots;
    std::vector<int> mults;
    if (!Knots(flat, knots, mults))
        return nullptr;
    TColgp_Array1OfPnt2d poles(1, c.count);
    TColStd_Array1OfReal w(1, c.count);
    for (int i = 0; i < c.count; ++i)
    {
        poles(i + 1) = points[size_t(i)];
        w(i + 1) = weights[size_t(i)];
    }
    TColStd_Array1OfReal k(1, int(knots.size()));
    TColStd_Array1OfInteger m(1, int(knots.size()));
    for (size_t i = 0; i < knots.size(); ++i)
    {
        k(int(i) + 1) = knots[i];
        m(int(i) + 1) = mults[i];
    }
    return c.weights.empty() ? new Geom2d_BSplineCurve(poles, k, m, c.degree)
                             : new Geom2d_BSplineCurve(poles, w, k, m, c.degree);
}

gp_Pnt SurfacePoint(const Surface& s, int i, int j)
{
    // Poles are stored with i running fastest: with uCount 3, pole (1, 2) starts at 3 * (2 * 3 +
    // 1) = 21.
    const size_t at = 3 * (size_t(j) * size_t(s.uCount) + size_t(i));
    return gp_Pnt(s.points[at], s.points[at + 1], s.points[at + 2]);
}

// A bilinear patch whose corners make a flat parallelogram, as a plane and the map of its
// (u, v) to the plane's; nothing for any other surface.
Handle(Geom_Surface) AsPlane(const Surface& s, UvMap& map)
{
    // With two poles and degree 1 both ways, the patch is fixed by its four corners. The caller
    // must have checked the array sizes.
    if (s.uDegree != 1 || s.vDegree != 1 || s.uCount != 2 || s.vCount != 2)
        return nullptr;
    // Equal weights cancel out of a rational surface, so such a patch is still plainly bilinear;
    // unequal ones would make the map to the plane non-affine.
    for (double w : s.weights)
        if (std::fabs(w - s.weights.front()) > 1e-12 * std::fabs(s.weights.front()))
            return nullptr;
    const gp_Pnt p00 = SurfacePoint(s, 0, 0), p10 = SurfacePoint(s, 1, 0),
                 p01 = SurfacePoint(s, 0, 1), p11 = SurfacePoint(s, 1, 1);
    const gp_Vec a(p00, p10), b(p00, p01);
    const gp_Vec normal = a.Crossed(b);
    const double size = std::max(a.Magnitude(), b.Magnitude());
    // The cross product grows with the square of the size, so this measures the shape and not the
    // scale: it refuses sides that are almost parallel or one of which almost vanishes.
    if (size <= 0 || normal.Magnitude() <= 1e-9 * size * size)
        return nullptr;
    // This is the twist of the patch. It is zero for a parallelogram such as (0,0), (2,0), (0,1),
    // (2,1); otherwise a single affine map could not carry (u, v) to the plane.
    const gp_Vec off(p11.XYZ() - p10.XYZ() - p01.XYZ() + p00.XYZ());
    if (off.Magnitude() > 1e-12 * size)
        return nullptr;
    // Degree 1 with two poles has four knots, and the domain lies between the middle two.
    const double u0 = s.uKnots[1], u1 = s.uKnots[2], v0 = s.vKnots[1], v1 = s.vKnots[2];
    if (!(u1 > u0) || !(v1 > v0))
        return nullptr;
    // The normal is taken from a cross b, so the plane faces the same way as the patch did and the
    // face's reversed flag keeps its meaning.
    const gp_Dir x(a), n(normal);
    const gp_Dir y = n.Crossed(x);
    // S(u, v) = p00 + (u - u0)/(u1 - u0) a + (v - v0)/(v1 - v0) b, in the plane's axes.
    const double du = u1 - u0, dv = v1 - v0;
    const double ax = a.Dot(gp_Vec(x)), ay = a.Dot(gp_Vec(y));
    const double bx = b.Dot(gp_Vec(x)), by = b.Dot(gp_Vec(y));
    // Collects the terms of S in u, in v and the constant. With u0 = 2, u1 = 4, ax = 6 and bx = 0,
    // m0 is 3 and m2 is -6, so u = 3 gives x = 3, halfway along side a.
    map.m[0] = ax / du;
    map.m[1] = bx / dv;
    map.m[2] = -ax * u0 / du - bx * v0 / dv;
    map.m[3] = ay / du;
    map.m[4] = by / dv;
    map.m[5] = -ay * u0 / du - by * v0 / dv;
    return new Geom_Plane(gp_Ax3(p00, n, x));
}

Handle(Geom_Surface) MakeSurface(const Surface& s, UvMap& map)
{
    const size_t n = size_t(s.uCount) * size_t(s.vCount);
    // Must come before AsPlane and SurfacePoint, which index the knots and points without checks
    // of their own.
    if (s.uDegree < 1 || s.vDegree < 1 || s.uCount < 2 || s.vCount < 2 || s.uCount > (1 << 16) ||
        s.vCount > (1 << 16) || s.uKnots.size() != size_t(s.uCount + s.uDegree + 1) ||
        s.vKnots.size() != size_t(s.vCount + s.vDegree + 1) || s.points.size() != 3 * n ||
        (!s.weights.empty() && s.weights.size() != n))
        return nullptr;
    map = UvMap();
    if (Handle(Geom_Surface) plane = AsPlane(s, map))
        return plane;
    // A surface that stays a B-spline keeps its own (u, v), so its p-curves must go through the
    // identity.
    map = UvMap();
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    if (!Knots(s.uKnots, uk, um) || !Knots(s.vKnots, vk, vm))
        return nullptr;
    TColgp_Array2OfPnt poles(1, s.uCount, 1, s.vCount);
    TColStd_Array2OfReal weights(1, s.uCount, 1, s.vCount);
    for (int j = 0; j < s.vCount; ++j)
        for (int i = 0; i < s.uCount; ++i)
        {
            poles(i + 1, j + 1) = SurfacePoint(s, i, j);
            weights(i + 1, j + 1) =
                s.weights.empty() ? 1.0 : s.weights[size_t(j) * size_t(s.uCount) + size_t(i)];
        }
    // Copies a vector counted from 0 into an Open CASCADE array counted from 1, for the real knots
    // and the integer multiplicities alike.
    auto array = [](const auto& values, auto& out)
    {
        for (size_t i = 0; i < values.size(); ++i)
            out(int(i) + 1) = values[i];
    };
    TColStd_Array1OfReal uKnots(1, int(uk.size())), vKnots(1, int(vk.size()));
    TColStd_Array1OfInteger uMults(1, int(um.size())), vMults(1, int(vm.size()));
    array(uk, uKnots);
    array(vk, vKnots);
    array(um, uMults);
    array(vm, vMults);
    if (s.weights.empty())
        return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, s.uDegree, s.vDegree);
    return new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults, s.uDegree,
                                   s.vDegree);
}

// Builds the shape of one element from the top down, making edges and vertices at their first use
// and keeping them by index. It is meant for a single Make, as the caches stay filled afterwards.
// Make gives back the shape before mending, and needCurves_ then tells the caller whether edges
// still lack a 3-D curve.
class ShapeMaker
{
public:
    explicit ShapeMaker(const BrepElement& e)
        : e_(e), edges_(e.edges.size()), vertices_(e.vertices.size())
    {
    }

    // The element's shape before mending, or null with why.
    TopoDS_Shape Make(BrepShapeCounts& counts, std::string& why)
    {
        // Vertex positions have to be known before the first face, because EdgeOf makes vertices
        // from them.
        if (!Consistent(why))
            return TopoDS_Shape();
        VertexPoints();
        TopoDS_Compound compound;
        builder_.MakeCompound(compound);
        size_t parts = 0;
        TopoDS_Shape last;
        for (const Region& region : e_.regions)
        {
            std::vector<TopoDS_Shell> shells;
            // A region becomes one solid if its non-empty shells are all closed: an outer shell
            // and a cavity give a solid of two shells. If one of them is open, the shells are
            // added singly instead.
            bool closed = !region.shells.empty();
            for (int32_t s = region.shells.first; !region.shells.empty() && s <= region.shells.last;
                 ++s)
            {
                TopoDS_Shell shell;
                builder_.MakeShell(shell);
                const Shell& source = e_.shells[size_t(s)];
                size_t faces = 0;
                for (int32_t f = source.faces.first;
                     !source.faces.empty() && f <= source.faces.last; ++f)
                {
                    TopoDS_Face face = MakeFace(e_.faces[size_t(f)], why);
                    if (face.IsNull())
                        return TopoDS_Shape();
                    builder_.Add(shell, face);
                    ++faces;
                }
                // A shell without faces is left out and does not affect whether the region counts
                // as closed.
                if (faces == 0)
                    continue;
                // This total is what BrepElementShape compares with the face count after mending.
                counts.faces += faces;
                // The test looks for free edges, so it depends on neighbouring faces holding the
                // same edge object, which EdgeOf's cache provides.
                shell.Closed(BRep_Tool::IsClosed(shell));
                closed = closed && shell.Closed();
                shells.push_back(shell);
            }
            if (shells.empty())
                continue;
            if (closed)
            {
                TopoDS_Solid solid;
                builder_.MakeSolid(solid);
                for (const TopoDS_Shell& shell : shells)
                    builder_.Add(solid, shell);
                ++counts.solids;
                builder_.Add(compound, solid);
                last = solid;
                ++parts;
                continue;
            }
            for (const TopoDS_Shell& shell : shells)
            {
                ++counts.shells;
                builder_.Add(compound, shell);
                last = shell;
                ++parts;
            }
        }
        if (parts == 0)
        {
            why = "the B-rep holds no face";
            return TopoDS_Shape();
        }
        // A single solid or shell is returned bare; the compound is used for two or more parts.
        return parts == 1 ? last : TopoDS_Shape(compound);
    }

private:
    // Every index of the element names an entity of it.
    bool Consistent(std::string& why)
    {
        // Negative vertex and curve indices of an edge pass, meaning it has none. Array sizes and
        // the point index of a vertex are left to the places that use them.
        bool ok = true;
        for (const Region& r : e_.regions)
            ok = ok && RangeIn(r.shells, e_.shells.size());
        for (const Shell& s : e_.shells)
            ok = ok && RangeIn(s.faces, e_.faces.size());
        for (const Face& f : e_.faces)
            ok = ok && RangeIn(f.loops, e_.loops.size()) && Holds(e_.surfaces, f.surface);
        for (const Loop& l : e_.loops)
            ok = ok && RangeIn(l.coedges, e_.coedges.size());
        for (const Coedge& c : e_.coedges)
            ok = ok && Holds(e_.edges, c.edge) && Holds(e_.uvCurves, c.uvCurve);
        for (const Edge& d : e_.edges)
            ok = ok && (d.startVertex < 0 || Holds(e_.vertices, d.startVertex)) &&
                 (d.endVertex < 0 || Holds(e_.vertices, d.endVertex)) &&
                 (d.curve < 0 || Holds(e_.xyzCurves, d.curve));
        if (!ok)
            why = "the B-rep names entities it does not hold";
        return ok;
    }

    // Each vertex at the end of the first edge curve that meets it, with a tolerance that
    // takes in the other curve ends there; the stored point where no curve meets it.
    void VertexPoints()
    {
        std::vector<std::vector<gp_Pnt>> ends(e_.vertices.size());
        for (const Edge& d : e_.edges)
        {
            if (d.curve < 0 || d.startVertex < 0 || d.endVertex < 0 ||
                !CurveFits(e_.xyzCurves[size_t(d.curve)], 3))
                continue;
            // The distance from the start of the array is the edge's index, the key Curve3d stores
            // by. Curves made here are reused later by EdgeOf.
            Handle(Geom_BSplineCurve) curve = Curve3d(&d - e_.edges.data());
            if (curve.IsNull())
                continue;
            ends[size_t(d.startVertex)].push_back(curve->Value(curve->FirstParameter()));
            ends[size_t(d.endVertex)].push_back(curve->Value(curve->LastParameter()));
        }
        points_.resize(e_.vertices.size());
        tolerances_.assign(e_.vertices.size(), kTolerance);
        for (size_t v = 0; v < e_.vertices.size(); ++v)
        {
            if (!ends[v].empty())
            {
                points_[v] = ends[v].front();
                // The 1.01 leaves a little slack: with a second curve end 2e-5 from the first, the
                // tolerance becomes 2.02e-5, so both ends lie within the vertex.
                for (const gp_Pnt& p : ends[v])
                    tolerances_[v] = std::max(tolerances_[v], 1.01 * p.Distance(points_[v]));
                continue;
            }
            const int32_t point = e_.vertices[v].point;
            if (Holds(e_.points, point))
            {
                const auto& p = e_.points[size_t(point)];
                points_[v] = gp_Pnt(p[0], p[1], p[2]);
            }
        }
    }

    Handle(Geom_BSplineCurve) Curve3d(ptrdiff_t edge)
    {
        // A null result is stored as well, so a curve that failed once is not tried again.
        auto found = curves_.find(edge);
        if (found != curves_.end())
            return found->second;
        Handle(Geom_BSplineCurve) curve;
        const Edge& d = e_.edges[size_t(edge)];
        if (d.curve >= 0)
        {
            try
            {
                curve = MakeCurve(e_.xyzCurves[size_t(d.curve)]);
            }
            catch (const Standard_Failure&)
            {
                curve.Nullify();
            }
        }
        curves_.emplace(edge, curve);
        return curve;
    }

    // The vertex made at point for edges that name none: one per point, within
    // kMergeDistance (found in a grid of cells that size).
    TopoDS_Vertex VertexAt(const gp_Pnt& point)
    {
        // floor rather than truncation, so that the cells on both sides of zero have equal width.
        const auto cell = [](double x)
        { return static_cast<long long>(std::floor(x / kMergeDistance)); };
        const std::array<long long, 3> at = {cell(point.X()), cell(point.Y()), cell(point.Z())};
        // Two points within one cell's width can lie in neighbouring cells: 0.9e-6 and 1.1e-6 are
        // 0.2e-6 apart but fall in cells 0 and 1. Hence the search of the 27 cells around the
        // point.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz)
                {
                    auto found = placed_.find({at[0] + dx, at[1] + dy, at[2] + dz});
                    if (found == placed_.end())
                        continue;
                    for (const TopoDS_Vertex& v : found->second)
                        if (BRep_Tool::Pnt(v).Distance(point) <= kMergeDistance)
                            return v;
                }
        TopoDS_Vertex v;
        // The vertex stays where the first point was, and its tolerance covers the later points
        // merged into it.
        builder_.MakeVertex(v, point, kMergeDistance);
        placed_[at].push_back(v);
        return v;
    }

    // Makes the vertex at its first use and returns the same one afterwards, so that edges naming
    // this index are joined. VertexPoints must have run.
    TopoDS_Vertex Vertex(int32_t index)
    {
        TopoDS_Vertex& v = vertices_[size_t(index)];
        if (v.IsNull())
            builder_.MakeVertex(v, points_[size_t(index)], tolerances_[size_t(index)]);
        return v;
    }

    struct MadeEdge
    {
        TopoDS_Edge edge;
        // The parameter range of the edge, to which MakePcurve fits the p-curves of the faces that
        // use it.
        double low = 0, high = 1;
    };

    // Whether a curve's control points all lie at one point: the curve of an edge at a pole or
    // an apex.
    static bool AtOnePoint(const Handle(Geom_BSplineCurve) & curve)
    {
        // No curve counts as one point, so in EdgeOf an edge with neither vertices nor curve is
        // taken as a pole or apex.
        if (curve.IsNull())
            return true;
        const gp_Pnt first = curve->Pole(1);
        for (int i = 2; i <= curve->NbPoles(); ++i)
            if (curve->Pole(i).Distance(first) > kTolerance)
                return false;
        return true;
    }

    // Orientation marks the vertex at low as the start and the one at high as the end. A ring
    // passes the same vertex twice, and there orientation alone tells the two ends apart.
    void SetVertices(MadeEdge& made, const TopoDS_Vertex& start, const TopoDS_Vertex& end,
                     double startTolerance, double endTolerance)
    {
        const TopoDS_Vertex first = TopoDS::Vertex(start.Oriented(TopAbs_FORWARD));
        const TopoDS_Vertex last = TopoDS::Vertex(end.Oriented(TopAbs_REVERSED));
        builder_.Add(made.edge, first);
        builder_.Add(made.edge, last);
        builder_.Range(made.edge, made.low, made.high);
        builder_.UpdateVertex(first, made.low, made.edge, startTolerance);
        builder_.UpdateVertex(last, made.high, made.edge, endTolerance);
    }

    // The edge of index, made at its first use; an edge without a 3-D curve takes the range
    // of the first p-curve given for it (its curve is made from the p-curves afterwards). An
    // edge without vertices is an edge at a pole or apex (made degenerate, at neighbour, the
    // vertex its loop reaches it by) or a ring (given a vertex at its curve's start).
    MadeEdge* EdgeOf(int32_t index, const Curve& firstPcurve, int32_t neighbour)
    {
        // The returned pointer points into edges_, which is sized once in the constructor, so it
        // stays valid while more edges are made. On a later use firstPcurve and neighbour are
        // ignored: the range set at first use holds.
        MadeEdge& made = edges_[size_t(index)];
        if (!made.edge.IsNull())
            return &made;
        const Edge& d = e_.edges[size_t(index)];
        Handle(Geom_BSplineCurve) curve = Curve3d(index);
        // An edge that names a curve which could not be made is a failure, not an edge without a
        // curve.
        if (d.curve >= 0 && curve.IsNull())
            return nullptr;
        // One missing vertex is enough: an edge that names just one end is treated as naming none.
        const bool vertexless = d.startVertex < 0 || d.endVertex < 0;
        if (vertexless && AtOnePoint(curve))
        {
            // Some position is needed, from the neighbour or from the collapsed curve. This also
            // guarantees that curve is not null where its first pole is read below.
            if ((neighbour < 0 && curve.IsNull()) || !CurveFits(firstPcurve, 2))
                return nullptr;
            Domain(firstPcurve, made.low, made.high);
            builder_.MakeEdge(made.edge);
            builder_.Degenerated(made.edge, Standard_True);
            // The loop's vertex there, or (where the loop has none) the vertex at that point.
            const TopoDS_Vertex v = neighbour >= 0 ? Vertex(neighbour) : VertexAt(curve->Pole(1));
            const double tolerance =
                neighbour >= 0 ? tolerances_[size_t(neighbour)] : BRep_Tool::Tolerance(v);
            SetVertices(made, v, v, tolerance, tolerance);
            return &made;
        }
        if (!curve.IsNull())
        {
            made.low = curve->FirstParameter();
            made.high = curve->LastParameter();
            builder_.MakeEdge(made.edge, curve, kTolerance);
        }
        else
        {
            if (!CurveFits(firstPcurve, 2))
                return nullptr;
            Domain(firstPcurve, made.low, made.high);
            builder_.MakeEdge(made.edge);
            // Tells BrepElementShape to have a 3-D curve built from the p-curves once the shape is
            // whole.
            needCurves_ = true;
        }
        // The curve cannot be null here, since a vertexless edge without one went the degenerate
        // way above. On a ring both ends coincide and VertexAt returns one vertex for the two.
        if (vertexless)
        {
            // A ring, or an edge of a B-rep that keeps no vertices: vertices at its curve's
            // ends, shared with the other edges that end there.
            const gp_Pnt a = curve->Value(made.low), b = curve->Value(made.high);
            const TopoDS_Vertex start = VertexAt(a);
            const TopoDS_Vertex end = VertexAt(b);
            SetVertices(made, start, end, BRep_Tool::Tolerance(start), BRep_Tool::Tolerance(end));
            return &made;
        }
        SetVertices(made, Vertex(d.startVertex), Vertex(d.endVertex),
                    tolerances_[size_t(d.startVertex)], tolerances_[size_t(d.endVertex)]);
        return &made;
    }

    // The vertex a coedge starts at (or ends at), -1 when its edge has none.
    int32_t CoedgeStart(const Coedge& c) const
    {
        // For an edge from vertex 3 to vertex 7, a reversed coedge starts at 7 and ends at 3.
        const Edge& d = e_.edges[size_t(c.edge)];
        return c.reversed ? d.endVertex : d.startVertex;
    }
    int32_t CoedgeEnd(const Coedge& c) const
    {
        const Edge& d = e_.edges[size_t(c.edge)];
        return c.reversed ? d.startVertex : d.endVertex;
    }

    // Makes the surface first, because its map is needed for the p-curves, then walks the loops
    // into wires and attaches the p-curves at the end. A null face with why filled makes the whole
    // element fail.
    TopoDS_Face MakeFace(const Face& source, std::string& why)
    {
        UvMap map;
        Handle(Geom_Surface) surface;
        try
        {
            surface = MakeSurface(e_.surfaces[size_t(source.surface)], map);
        }
        catch (const Standard_Failure&)
        {
            surface.Nullify();
        }
        if (surface.IsNull())
        {
            why = "a face's surface is not a B-spline surface Open CASCADE can make";
            return TopoDS_Face();
        }
        TopoDS_Face face;
        builder_.MakeFace(face, surface, kTolerance);
        // The p-curves of each edge on this face, by the way the wire uses the edge.
        std::map<int32_t, std::vector<std::pair<bool, Handle(Geom2d_BSplineCurve)>>> pcurves;
        for (int32_t l = source.loops.first; !source.loops.empty() && l <= source.loops.last; ++l)
        {
            const Loop& loop = e_.loops[size_t(l)];
            TopoDS_Wire wire;
            builder_.MakeWire(wire);
            for (int32_t c = loop.coedges.first; !loop.coedges.empty() && c <= loop.coedges.last;
                 ++c)
            {
                const Coedge& coedge = e_.coedges[size_t(c)];
                const Curve& uv = e_.uvCurves[size_t(coedge.uvCurve)];
                // The loop's vertex next to this coedge, for an edge that has none.
                const int32_t previous = c > loop.coedges.first ? c - 1 : loop.coedges.last;
                // The loop wraps round: in coedges 4 to 6, coedge 4 has 6 before it and 5 after
                // it. In a loop of one coedge both are the coedge itself.
                const int32_t next = c < loop.coedges.last ? c + 1 : loop.coedges.first;
                // The end of the coedge before is tried first, then the start of the one after, in
                // case the one before has no vertices either.
                int32_t neighbour = CoedgeEnd(e_.coedges[size_t(previous)]);
                if (neighbour < 0)
                    neighbour = CoedgeStart(e_.coedges[size_t(next)]);
                MadeEdge* edge = EdgeOf(coedge.edge, uv, neighbour);
                Handle(Geom2d_BSplineCurve) pcurve;
                if (edge != nullptr)
                {
                    try
                    {
                        // A p-curve follows the edge's own direction whatever way the wire uses
                        // it, so a reversed coedge's curve is turned here and the orientation is
                        // put on the edge below.
                        pcurve = MakePcurve(uv, coedge.reversed, edge->low, edge->high, map);
                    }
                    catch (const Standard_Failure&)
                    {
                        pcurve.Nullify();
                    }
                }
                // Covers both failures: no edge could be made, or its p-curve could not.
                if (pcurve.IsNull())
                {
                    why = "an edge or p-curve is not a B-spline curve Open CASCADE can make";
                    return TopoDS_Face();
                }
                builder_.Add(
                    wire, edge->edge.Oriented(coedge.reversed ? TopAbs_REVERSED : TopAbs_FORWARD));
                pcurves[coedge.edge].emplace_back(!coedge.reversed, pcurve);
            }
            builder_.Add(face, wire);
        }
        // Attached after the loops are walked, because the two p-curves of a seam have to be set
        // in one call; setting them singly would let the second replace the first.
        for (const auto& [index, uses] : pcurves)
        {
            const TopoDS_Edge& edge = edges_[size_t(index)].edge;
            // One use is an ordinary edge. Two uses must run opposite ways, as on the seam of a
            // cylinder, where the same edge bounds the face at both ends of its u range.
            if (uses.size() == 1)
                builder_.UpdateEdge(edge, uses[0].second, face, kTolerance);
            else if (uses.size() == 2 && uses[0].first != uses[1].first)
            {
                // A seam: the p-curve of the forward use first.
                const auto& forward = uses[0].first ? uses[0] : uses[1];
                const auto& backward = uses[0].first ? uses[1] : uses[0];
                builder_.UpdateEdge(edge, forward.second, backward.second, face, kTolerance);
            }
            else
            {
                why = "a face uses an edge more often than a seam does";
                return TopoDS_Face();
            }
            // Clears the flag so that the unforced BRepLib::SameParameter run in BrepElementShape
            // works on this edge instead of passing over it.
            builder_.SameParameter(edge, Standard_False);
        }
        // Turns the orientation of the face without touching the surface, so the p-curves stay
        // valid.
        return source.reversed ? TopoDS::Face(face.Reversed()) : face;
    }

public:
    // Read by BrepElementShape after Make.
    bool needCurves_ = false;

private:
    // A reference, so the element must outlive the maker.
    const BrepElement& e_;
    BRep_Builder builder_;
    std::vector<MadeEdge> edges_;
    std::vector<TopoDS_Vertex> vertices_;
    // Runs parallel to the element's vertices, as does tolerances_; VertexPoints fills both.
    std::vector<gp_Pnt> points_;
    std::vector<double> tolerances_;
    // Keyed by edge index, not by curve index, with null for an edge that has no usable curve.
    std::map<ptrdiff_t, Handle(Geom_BSplineCurve)> curves_;
    std::map<std::array<long long, 3>, std::vector<TopoDS_Vertex>> placed_;
};

void Count(const TopoDS_Shape& shape, BrepShapeCounts& counts)
{
    counts = BrepShapeCounts();
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
        ++counts.solids;
    // The last argument skips shells inside a solid, so the count is of free shells, as in Make.
    for (TopExp_Explorer s(shape, TopAbs_SHELL, TopAbs_SOLID); s.More(); s.Next())
        ++counts.shells;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        ++counts.faces;
}

} // namespace

// On failure the shape is null, why holds the reason and counts is zero; on success counts
// describes the mended shape. Exceptions derived from Standard_Failure are turned into a reason
// here, so that one bad element does not throw into the caller.
TopoDS_Shape BrepElementShape(const BrepElement& element, BrepShapeCounts& counts, std::string& why)
{
    counts = BrepShapeCounts();
    try
    {
        ShapeMaker maker(element);
        // Kept apart from counts, so that the faces put in can be compared with those left after
        // mending.
        BrepShapeCounts made;
        TopoDS_Shape shape = maker.Make(made, why);
        if (shape.IsNull())
            return shape;
        // Has to precede SameParameter, which compares p-curves with the edge's 3-D curve.
        if (maker.needCurves_)
            BRepLib::BuildCurves3d(shape, kTolerance);
        BRepLib::SameParameter(shape, kTolerance, Standard_False);
        ShapeFix_Shape fix(shape);
        fix.SetPrecision(kTolerance);
        // Caps how far the mending may loosen an entity to close a gap.
        fix.SetMaxTolerance(kMaxTolerance);
        fix.Perform();
        TopoDS_Shape fixed = fix.Shape();
        for (TopExp_Explorer s(fixed, TopAbs_SOLID); s.More(); s.Next())
        {
            TopoDS_Solid solid = TopoDS::Solid(s.Current());
            GProp_GProps props;
            BRepGProp::VolumeProperties(solid, props);
            // Faces that point inward give a negative volume, and a flat solid gives zero; the
            // negated test also catches NaN.
            if (!(props.Mass() > 0))
            {
                why = "a solid of the B-rep has no volume inside it";
                return TopoDS_Shape();
            }
        }
        if (!BRepCheck_Analyzer(fixed).IsValid())
        {
            why = "Open CASCADE finds the shape made of the B-rep invalid";
            return TopoDS_Shape();
        }
        Count(fixed, counts);
        // The validity check alone would accept a shape from which mending had removed a face.
        // Going from 6 faces to 5 is therefore a failure, and the counts just taken are cleared
        // again.
        if (counts.faces != made.faces)
        {
            why = "mending the B-rep changed its faces (" + std::to_string(made.faces) + " to " +
                  std::to_string(counts.faces) + ")";
            counts = BrepShapeCounts();
            return TopoDS_Shape();
        }
        return fixed;
    }
    catch (const Standard_Failure& failure)
    {
        why = std::string("Open CASCADE failed on the B-rep: ") + failure.GetMessageString();
        counts = BrepShapeCounts();
        return TopoDS_Shape();
    }
}

} // namespace zyljt
