#include "platform/jtk/format/brep/BrepSummary.h"

#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/JtFileInfo.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace jt
{
namespace brep
{

namespace
{

// Samples per direction for the box of a surface and along a curve.
constexpr int kBoxSamples = 16;
// A control net is flat when no point is farther from the plane of the net's widest triangle
// than this share of the net's size.
constexpr double kFlatness = 1e-9;

bool Flat(const Surface& s)
{
    const size_t n = s.points.size() / 3;
    auto at = [&s](size_t i) {
        return Point3{s.points[3 * i], s.points[3 * i + 1], s.points[3 * i + 2]};
    };
    if (n < 3)
        return true;
    // The plane through the first point and the two others that span the most area.
    const Point3 o = at(0);
    double best = 0.0;
    Point3 normal{0, 0, 0};
    double scale = 0.0;
    for (size_t i = 1; i < n; ++i)
    {
        const Point3 a = at(i);
        scale = std::max(scale, std::hypot(a[0] - o[0], a[1] - o[1], a[2] - o[2]));
        for (size_t j = i + 1; j < n; ++j)
        {
            const Point3 b = at(j);
            const double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
            const double v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
            const Point3 c{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
            const double area = std::hypot(c[0], c[1], c[2]);
            if (area > best)
            {
                best = area;
                normal = {c[0] / area, c[1] / area, c[2] / area};
            }
        }
    }
    if (best == 0.0)
        return true; // every point on one line
    for (size_t i = 1; i < n; ++i)
    {
        const Point3 a = at(i);
        const double d =
            (a[0] - o[0]) * normal[0] + (a[1] - o[1]) * normal[1] + (a[2] - o[2]) * normal[2];
        if (std::fabs(d) > kFlatness * scale)
            return false;
    }
    return true;
}

struct Box
{
    Point3 low{0, 0, 0};
    Point3 high{0, 0, 0};
    bool any = false;
    void add(const Point3& p)
    {
        for (size_t a = 0; a < 3; ++a)
        {
            low[a] = any ? std::min(low[a], p[a]) : p[a];
            high[a] = any ? std::max(high[a], p[a]) : p[a];
        }
        any = true;
    }
    double diagonal() const
    {
        return any ? std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) : 0.0;
    }
};

} // namespace

BrepSummary SummariseBrep(const BrepElement& e, const std::vector<Point3>& lod0)
{
    BrepSummary s;
    s.regions = e.regions.size();
    s.shells = e.shells.size();
    s.faces = e.faces.size();
    s.loops = e.loops.size();
    s.edges = e.edges.size();
    s.vertices = e.vertices.size();
    std::vector<bool> onFace(e.surfaces.size(), false);
    for (const Face& f : e.faces)
        if (f.surface >= 0)
            onFace[static_cast<size_t>(f.surface)] = true;
    std::vector<Surface> faceSurfaces;
    Box box;
    for (const Face& f : e.faces)
    {
        if (f.surface < 0)
            continue;
        const Surface& surface = e.surfaces[static_cast<size_t>(f.surface)];
        ++s.surfaceKinds[Flat(surface) ? "plane" : surface.rational() ? "rational NURBS" : "NURBS"];
        const std::array<double, 4> d = SurfaceDomain(surface);
        for (int i = 0; i <= kBoxSamples; ++i)
            for (int j = 0; j <= kBoxSamples; ++j)
                box.add(EvaluateSurface(surface, d[0] + (d[1] - d[0]) * i / kBoxSamples,
                                        d[2] + (d[3] - d[2]) * j / kBoxSamples));
    }
    for (size_t i = 0; i < e.surfaces.size(); ++i)
        if (onFace[i])
            faceSurfaces.push_back(e.surfaces[i]);
    for (const Edge& edge : e.edges)
    {
        if (edge.curve < 0)
            continue;
        const Curve& c = e.xyzCurves[static_cast<size_t>(edge.curve)];
        const std::array<double, 2> d = CurveDomain(c);
        for (int k = 0; k <= kBoxSamples; ++k)
            box.add(EvaluateCurve(c, 3, d[0] + (d[1] - d[0]) * k / kBoxSamples));
    }
    s.size = box.diagonal();
    if (!lod0.empty() && !faceSurfaces.empty())
    {
        const SurfaceDistance nearest(faceSurfaces);
        double worst = 0.0;
        for (const Point3& p : lod0)
            worst = std::max(worst, nearest.distance(p));
        s.maxTessellationDistance = worst;
    }
    return s;
}

void AddBrepSummaries(const JtDocument& doc, JtFileInfo& info, ReadNotes& notes)
{
    std::unordered_map<int32_t, size_t> index;
    for (size_t i = 0; i < info.nodes.size(); ++i)
        index.emplace(info.nodes[i].id, i);
    for (InfoNode& part : info.nodes)
    {
        if (part.kind != InfoNodeKind::Part)
            continue;
        BrepElement element;
        std::string note;
        const bool read = doc.readBrep(part.id, element, note);
        if (!note.empty())
            notes.push_back(note);
        if (!read)
            continue;
        // The part's LOD-0 shapes: those below it that sit at LOD 0.
        std::vector<Point3> lod0;
        std::vector<int32_t> stack = part.children;
        std::unordered_set<int32_t> seen;
        while (!stack.empty())
        {
            const int32_t id = stack.back();
            stack.pop_back();
            const auto it = index.find(id);
            if (it == index.end() || !seen.insert(id).second)
                continue;
            const InfoNode& n = info.nodes[it->second];
            if (n.kind == InfoNodeKind::Part || n.kind == InfoNodeKind::Instance)
                continue; // another part's geometry
            stack.insert(stack.end(), n.children.begin(), n.children.end());
            if (n.kind != InfoNodeKind::Shape || n.lod != 0)
                continue;
            const LsgNode* shape = doc.graph().node(id);
            ShapeLod lod;
            std::string error;
            if (shape == nullptr || !doc.readShape(*shape, lod, error) || !lod.hasGeometry)
                continue;
            for (const ShapeSet& set : lod.shape.sets)
                for (size_t k = 0; k + 2 < set.vertices.size(); k += 3)
                    lod0.push_back({set.vertices[k], set.vertices[k + 1], set.vertices[k + 2]});
        }
        part.brep = SummariseBrep(element, lod0);
    }
}

} // namespace brep
} // namespace jt
