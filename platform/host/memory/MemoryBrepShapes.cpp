#include "platform/host/memory/MemoryBrepShapes.h"

#include "platform/host/memory/MemoryNurbsCurveData.h"
#include "platform/host/memory/MemoryNurbsSurfaceData.h"
#include "platform/host/memory/MemoryStraightData.h"

#include <array>
#include <map>
#include <memory>
#include <utility>

namespace ZYL
{
namespace
{

using Point = std::array<double, 3>;
using UV = std::array<double, 2>;

constexpr double kHalfRootTwo = 0.70710678118654752;

Point PositionOf(const MemoryVertexData* vertex)
{
    Point p{0, 0, 0};
    vertex->Position(p[0], p[1], p[2]);
    return p;
}

std::unique_ptr<INurbsCurveData> UVSegment(const UV& a, const UV& b)
{
    const double from[3] = {a[0], a[1], 0.0};
    const double to[3] = {b[0], b[1], 0.0};
    return std::make_unique<MemoryNurbsCurveData>(MemoryNurbsCurveData::Segment(from, to));
}

std::unique_ptr<ICurveData> StraightBetween(const Point& a, const Point& b)
{
    const double direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::make_unique<MemoryStraightData>(a.data(), direction);
}

// Straight edges between vertex pairs, made once per pair, so that neighbouring faces share
// them.
class StraightEdges
{
public:
    explicit StraightEdges(MemoryBodyData& body) : body_(body) {}

    // The edge between a and b, and whether it runs from b to a.
    MemoryEdgeData& Between(MemoryVertexData* a, MemoryVertexData* b, bool& reversed)
    {
        auto found = edges_.find({b, a});
        if (found != edges_.end())
        {
            reversed = true;
            return *found->second;
        }
        reversed = false;
        MemoryEdgeData*& edge = edges_[{a, b}];
        if (edge == nullptr)
            edge = &body_.AddEdge(a, b, StraightBetween(PositionOf(a), PositionOf(b)));
        return *edge;
    }

private:
    MemoryBodyData& body_;
    std::map<std::pair<MemoryVertexData*, MemoryVertexData*>, MemoryEdgeData*> edges_;
};

// A loop through ring (closed back to its first vertex); with uvs, each coedge gets the
// straight p-curve between the UVs of its ends.
void AddPolygonLoop(StraightEdges& edges, MemoryFaceData& face,
                    const std::vector<MemoryVertexData*>& ring, bool outer,
                    const std::vector<UV>* uvs)
{
    MemoryLoopData& loop = face.AddLoop(outer);
    for (size_t k = 0; k < ring.size(); ++k)
    {
        const size_t next = (k + 1) % ring.size();
        bool reversed = false;
        MemoryEdgeData& edge = edges.Between(ring[k], ring[next], reversed);
        loop.AddCoEdge(&edge, reversed, uvs ? UVSegment((*uvs)[k], (*uvs)[next]) : nullptr);
    }
}

// The planar face through the corners c0, c1, c2, c3 (counter-clockwise seen from outside):
// u runs from c0 to c1, v from c0 to c3, so the normal points outwards.
MemoryFaceData& AddQuadFace(MemoryShellData& shell, StraightEdges& edges,
                            const std::array<MemoryVertexData*, 4>& corners, bool withPCurves)
{
    const Point c0 = PositionOf(corners[0]);
    const Point c1 = PositionOf(corners[1]);
    const Point c2 = PositionOf(corners[2]);
    const Point c3 = PositionOf(corners[3]);
    MemoryFaceData& face = shell.AddFace(std::make_unique<MemoryNurbsSurfaceData>(
        MemoryNurbsSurfaceData::Bilinear(c0.data(), c1.data(), c3.data(), c2.data())));
    const std::vector<UV> uvs{UV{0, 0}, UV{1, 0}, UV{1, 1}, UV{0, 1}};
    AddPolygonLoop(edges, face, {corners.begin(), corners.end()}, true,
                   withPCurves ? &uvs : nullptr);
    return face;
}

// The curve with every control point moved by map (an affine map keeps the NURBS form).
template <class Map> NurbsCurveForm Mapped(NurbsCurveForm curve, Map map)
{
    for (size_t i = 0; i + 2 < curve.points.size(); i += 3)
    {
        const Point p = map(Point{curve.points[i], curve.points[i + 1], curve.points[i + 2]});
        for (size_t k = 0; k < 3; ++k)
            curve.points[i + k] = p[k];
    }
    return curve;
}

// The surface swept by the profile (rho, z, weight per point) turned about the z axis: u runs
// around from +x counter-clockwise, v along the profile.
NurbsSurfaceForm Revolution(const std::vector<std::array<double, 3>>& profile,
                            const std::vector<double>& vKnots, int vDegree)
{
    const double origin[3] = {0, 0, 0};
    const double x[3] = {1, 0, 0};
    const double y[3] = {0, 1, 0};
    const NurbsCurveForm circle = MemoryBrepShapes::Circle(origin, x, y, 1.0);
    NurbsSurfaceForm form;
    form.uDegree = circle.degree;
    form.vDegree = vDegree;
    form.uCount = circle.Count();
    form.vCount = static_cast<int>(profile.size());
    form.uKnots = circle.knots;
    form.vKnots = vKnots;
    for (const auto& [rho, z, w] : profile)
    {
        for (int i = 0; i < circle.Count(); ++i)
        {
            const size_t k = static_cast<size_t>(i);
            form.points.insert(form.points.end(),
                               {rho * circle.points[3 * k], rho * circle.points[3 * k + 1], z});
            form.weights.push_back(w * circle.weights[k]);
        }
    }
    return form;
}

// A disc face in the plane z, bounded by the circle edge; up tells whether its normal is +z.
// Its surface is the square around the disc, so the circle's p-curve is the circle mapped into
// that square's parameters.
void AddDiscFace(MemoryShellData& shell, MemoryEdgeData& circleEdge, const NurbsCurveForm& circle,
                 double radius, double z, bool up)
{
    const double r = radius;
    const double a[3] = {-r, -r, z};
    const double bx[3] = {r, -r, z};
    const double by[3] = {-r, r, z};
    const double c[3] = {r, r, z};
    // Up: u along x, v along y. Down: u along y, v along x, so that du x dv is -z.
    NurbsSurfaceForm surface = up ? MemoryNurbsSurfaceData::Bilinear(a, bx, by, c)
                                  : MemoryNurbsSurfaceData::Bilinear(a, by, bx, c);
    MemoryFaceData& face =
        shell.AddFace(std::make_unique<MemoryNurbsSurfaceData>(std::move(surface)));
    NurbsCurveForm pcurve = Mapped(circle,
                                   [&](const Point& p)
                                   {
                                       const double u = (p[0] + r) / (2 * r);
                                       const double v = (p[1] + r) / (2 * r);
                                       return up ? Point{u, v, 0} : Point{v, u, 0};
                                   });
    // Seen from outside, the boundary runs counter-clockwise: with the circle for the top,
    // against it for the bottom.
    if (!up)
        pcurve = MemoryBrepShapes::Reversed(pcurve);
    face.AddLoop(true).AddCoEdge(&circleEdge, !up,
                                 std::make_unique<MemoryNurbsCurveData>(std::move(pcurve)));
}

NurbsCurveForm CircleAt(double radius, double z)
{
    const double center[3] = {0, 0, z};
    const double x[3] = {1, 0, 0};
    const double y[3] = {0, 1, 0};
    return MemoryBrepShapes::Circle(center, x, y, radius);
}

} // namespace

NurbsCurveForm MemoryBrepShapes::Circle(const double center[3], const double xAxis[3],
                                        const double yAxis[3], double radius)
{
    // The square around the circle: corners carry the weight 1 / sqrt(2).
    static const double kCos[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    static const double kSin[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    NurbsCurveForm form;
    form.degree = 2;
    form.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    for (int i = 0; i < 9; ++i)
    {
        for (int k = 0; k < 3; ++k)
            form.points.push_back(center[k] + radius * (kCos[i] * xAxis[k] + kSin[i] * yAxis[k]));
        form.weights.push_back(i % 2 == 0 ? 1.0 : kHalfRootTwo);
    }
    return form;
}

NurbsCurveForm MemoryBrepShapes::Reversed(const NurbsCurveForm& curve)
{
    NurbsCurveForm reversed = curve;
    const size_t n = curve.points.size() / 3;
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k)
            reversed.points[3 * i + k] = curve.points[3 * (n - 1 - i) + k];
    for (size_t i = 0; i < curve.weights.size(); ++i)
        reversed.weights[i] = curve.weights[curve.weights.size() - 1 - i];
    if (!curve.knots.empty())
    {
        const double sum = curve.knots.front() + curve.knots.back();
        for (size_t i = 0; i < curve.knots.size(); ++i)
            reversed.knots[i] = sum - curve.knots[curve.knots.size() - 1 - i];
    }
    return reversed;
}

MemoryBrep& MemoryBrepShapes::Block(MemoryBrep& brep, const double min[3], const double max[3])
{
    MemoryBodyData& body = brep.Body();
    std::array<MemoryVertexData*, 8> v{};
    for (int k = 0; k < 8; ++k)
        v[static_cast<size_t>(k)] = &body.AddVertex(
            (k & 1) ? max[0] : min[0], (k & 2) ? max[1] : min[1], (k & 4) ? max[2] : min[2]);
    // Corner bits: 1 x, 2 y, 4 z. Each face counter-clockwise seen from outside.
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    MemoryShellData& shell = body.AddLump().AddShell();
    StraightEdges edges(body);
    for (const auto& f : kFaces)
        AddQuadFace(shell, edges, {v[f[0]], v[f[1]], v[f[2]], v[f[3]]}, true);
    brep.SetBodyType(2);
    return brep;
}

MemoryBrep& MemoryBrepShapes::Cylinder(MemoryBrep& brep, double radius, double height)
{
    MemoryBodyData& body = brep.Body();
    MemoryVertexData& bottom = body.AddVertex(radius, 0, 0);
    MemoryVertexData& top = body.AddVertex(radius, 0, height);
    const NurbsCurveForm bottomCircle = CircleAt(radius, 0);
    const NurbsCurveForm topCircle = CircleAt(radius, height);
    MemoryEdgeData& bottomEdge =
        body.AddEdge(&bottom, &bottom, std::make_unique<MemoryNurbsCurveData>(bottomCircle));
    MemoryEdgeData& topEdge =
        body.AddEdge(&top, &top, std::make_unique<MemoryNurbsCurveData>(topCircle));
    MemoryEdgeData& seam =
        body.AddEdge(&bottom, &top, StraightBetween(PositionOf(&bottom), PositionOf(&top)));

    MemoryShellData& shell = body.AddLump().AddShell();
    MemoryFaceData& side = shell.AddFace(std::make_unique<MemoryNurbsSurfaceData>(
        Revolution({{radius, 0, 1}, {radius, height, 1}}, {0, 0, 1, 1}, 1)));
    MemoryLoopData& loop = side.AddLoop(true);
    loop.AddCoEdge(&bottomEdge, false, UVSegment({0, 0}, {1, 0}));
    loop.AddCoEdge(&seam, false, UVSegment({1, 0}, {1, 1}));
    loop.AddCoEdge(&topEdge, true, UVSegment({1, 1}, {0, 1}));
    loop.AddCoEdge(&seam, true, UVSegment({0, 1}, {0, 0}));
    AddDiscFace(shell, bottomEdge, bottomCircle, radius, 0, false);
    AddDiscFace(shell, topEdge, topCircle, radius, height, true);
    brep.SetBodyType(2);
    return brep;
}

MemoryBrep& MemoryBrepShapes::Cone(MemoryBrep& brep, double radius, double height)
{
    MemoryBodyData& body = brep.Body();
    MemoryVertexData& base = body.AddVertex(radius, 0, 0);
    MemoryVertexData& apex = body.AddVertex(0, 0, height);
    const NurbsCurveForm baseCircle = CircleAt(radius, 0);
    MemoryEdgeData& baseEdge =
        body.AddEdge(&base, &base, std::make_unique<MemoryNurbsCurveData>(baseCircle));
    MemoryEdgeData& seam =
        body.AddEdge(&base, &apex, StraightBetween(PositionOf(&base), PositionOf(&apex)));

    MemoryShellData& shell = body.AddLump().AddShell();
    MemoryFaceData& side = shell.AddFace(std::make_unique<MemoryNurbsSurfaceData>(
        Revolution({{radius, 0, 1}, {0, height, 1}}, {0, 0, 1, 1}, 1)));
    MemoryLoopData& loop = side.AddLoop(true);
    loop.AddCoEdge(&baseEdge, false, UVSegment({0, 0}, {1, 0}));
    loop.AddCoEdge(&seam, false, UVSegment({1, 0}, {1, 1}));
    // From (1, 1) the loop goes on at (0, 1): the same point, the apex, on the collapsed side.
    loop.AddCoEdge(&seam, true, UVSegment({0, 1}, {0, 0}));
    side.AddLoop(false).AddCoEdge(nullptr, false);
    AddDiscFace(shell, baseEdge, baseCircle, radius, 0, false);
    brep.SetBodyType(2);
    return brep;
}

MemoryBrep& MemoryBrepShapes::Sphere(MemoryBrep& brep, double radius)
{
    const double r = radius;
    // The meridian from the south to the north pole: a rational quadratic half circle.
    NurbsSurfaceForm form =
        Revolution({{0, -r, 1}, {r, -r, kHalfRootTwo}, {r, 0, 1}, {r, r, kHalfRootTwo}, {0, r, 1}},
                   {0, 0, 0, 0.5, 0.5, 1, 1, 1}, 2);
    brep.Body().AddLump().AddShell().AddFace(
        std::make_unique<MemoryNurbsSurfaceData>(std::move(form)));
    brep.SetBodyType(2);
    return brep;
}

MemoryBrep& MemoryBrepShapes::TwoSheets(MemoryBrep& brep)
{
    MemoryBodyData& body = brep.Body();
    MemoryLumpData& lump = body.AddLump();
    StraightEdges edges(body);
    for (const Point& offset : {Point{0, 0, 0}, Point{2, 0, 1}})
    {
        std::array<MemoryVertexData*, 4> corners{};
        static const double kSquare[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (size_t k = 0; k < 4; ++k)
            corners[k] =
                &body.AddVertex(offset[0] + kSquare[k][0], offset[1] + kSquare[k][1], offset[2]);
        AddQuadFace(lump.AddShell(), edges, corners, true);
    }
    brep.SetBodyType(3);
    return brep;
}

MemoryBrep& MemoryBrepShapes::Wire(MemoryBrep& brep, const std::vector<double>& xyz)
{
    MemoryBodyData& body = brep.Body();
    std::vector<MemoryVertexData*> vertices;
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        vertices.push_back(&body.AddVertex(xyz[i], xyz[i + 1], xyz[i + 2]));
    for (size_t k = 0; k + 1 < vertices.size(); ++k)
    {
        const Point a = PositionOf(vertices[k]);
        const Point b = PositionOf(vertices[k + 1]);
        std::unique_ptr<ICurveData> curve =
            k + 2 < vertices.size() ? std::make_unique<MemoryNurbsCurveData>(
                                          MemoryNurbsCurveData::Segment(a.data(), b.data()))
                                    : StraightBetween(a, b);
        body.AddWireEdge(body.AddEdge(vertices[k], vertices[k + 1], std::move(curve)));
    }
    brep.SetBodyType(5);
    return brep;
}

MemoryBrep& MemoryBrepShapes::FaceWithHole(MemoryBrep& brep, double outer, double inner, double z)
{
    MemoryBodyData& body = brep.Body();
    auto square = [&](double h)
    {
        return std::vector<MemoryVertexData*>{&body.AddVertex(-h, -h, z), &body.AddVertex(h, -h, z),
                                              &body.AddVertex(h, h, z), &body.AddVertex(-h, h, z)};
    };
    const std::vector<MemoryVertexData*> rim = square(outer);
    std::vector<MemoryVertexData*> hole = square(inner);
    // The hole's boundary runs clockwise seen from above, keeping the face on its left.
    std::swap(hole[1], hole[3]);
    const Point a = PositionOf(rim[0]);
    const Point bx = PositionOf(rim[1]);
    const Point by = PositionOf(rim[3]);
    const Point c = PositionOf(rim[2]);
    MemoryFaceData& face =
        body.AddLump().AddShell().AddFace(std::make_unique<MemoryNurbsSurfaceData>(
            MemoryNurbsSurfaceData::Bilinear(a.data(), bx.data(), by.data(), c.data())));
    StraightEdges edges(body);
    AddPolygonLoop(edges, face, rim, true, nullptr);
    AddPolygonLoop(edges, face, hole, false, nullptr);
    brep.SetBodyType(3);
    return brep;
}

} // namespace ZYL
