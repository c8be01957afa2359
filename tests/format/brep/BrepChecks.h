// Consistency measures of a decoded B-rep, stated from the geometry itself (not from how the
// reader built it): how often each edge is used, how far consecutive coedges of a loop are
// apart in model space, how far each p-curve, mapped through its face's surface, lands from its
// coedge's ends, and the Euler-Poincare sum of each shell.
#pragma once

#include "platform/jtk/format/brep/BrepElement.h"
#include "platform/jtk/format/brep/BrepGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brep_checks
{

using jt::brep::BrepElement;
using jt::brep::Point3;

inline double Distance(const Point3& a, const Point3& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The model-space start and end of coedge c, from its edge's curve and its sense.
inline std::pair<Point3, Point3> CoedgeEnds(const BrepElement& e, size_t c)
{
    const jt::brep::Coedge& coedge = e.coedges[c];
    const jt::brep::Curve& curve =
        e.xyzCurves[static_cast<size_t>(e.edges[static_cast<size_t>(coedge.edge)].curve)];
    const std::array<double, 2> d = jt::brep::CurveDomain(curve);
    Point3 a = jt::brep::EvaluateCurve(curve, 3, d[0]);
    Point3 b = jt::brep::EvaluateCurve(curve, 3, d[1]);
    if (coedge.reversed)
        std::swap(a, b);
    return {a, b};
}

struct Report
{
    size_t edgesUsedOnce = 0;
    size_t edgesUsedTwice = 0;
    size_t edgesUsedMore = 0;
    size_t edgesUnused = 0;
    double loopGap = 0.0;    // largest model-space gap between consecutive coedges of a loop
    double pcurveGap = 0.0;  // largest gap between a p-curve end on its surface and its coedge end
    std::vector<long> euler; // per shell: V - E + 2F - L
};

inline Report Measure(const BrepElement& e, double mergeTolerance)
{
    Report r;
    std::vector<int> uses(e.edges.size(), 0);
    for (const auto& c : e.coedges)
        ++uses[static_cast<size_t>(c.edge)];
    for (int u : uses)
    {
        r.edgesUnused += u == 0;
        r.edgesUsedOnce += u == 1;
        r.edgesUsedTwice += u == 2;
        r.edgesUsedMore += u > 2;
    }
    for (const auto& shell : e.shells)
    {
        long faces = 0, loops = 0;
        std::vector<int32_t> edges;
        std::vector<Point3> vertices;
        auto addVertex = [&](const Point3& p)
        {
            for (const Point3& q : vertices)
                if (Distance(p, q) <= mergeTolerance)
                    return;
            vertices.push_back(p);
        };
        for (int32_t f = shell.faces.first; !shell.faces.empty() && f <= shell.faces.last; ++f)
        {
            ++faces;
            const auto& face = e.faces[static_cast<size_t>(f)];
            const jt::brep::Surface& surface = e.surfaces[static_cast<size_t>(face.surface)];
            for (int32_t l = face.loops.first; !face.loops.empty() && l <= face.loops.last; ++l)
            {
                ++loops;
                const auto& range = e.loops[static_cast<size_t>(l)].coedges;
                for (int32_t c = range.first; !range.empty() && c <= range.last; ++c)
                {
                    const auto ends = CoedgeEnds(e, static_cast<size_t>(c));
                    const int32_t next = c == range.last ? range.first : c + 1;
                    const auto following = CoedgeEnds(e, static_cast<size_t>(next));
                    r.loopGap = std::max(r.loopGap, Distance(ends.second, following.first));
                    addVertex(ends.first);
                    addVertex(ends.second);
                    edges.push_back(e.coedges[static_cast<size_t>(c)].edge);
                    const auto& pcurve =
                        e.uvCurves[static_cast<size_t>(e.coedges[static_cast<size_t>(c)].uvCurve)];
                    const std::array<double, 2> d = jt::brep::CurveDomain(pcurve);
                    const Point3 uv0 = jt::brep::EvaluateCurve(pcurve, 2, d[0]);
                    const Point3 uv1 = jt::brep::EvaluateCurve(pcurve, 2, d[1]);
                    const Point3 s0 = jt::brep::EvaluateSurface(surface, uv0[0], uv0[1]);
                    const Point3 s1 = jt::brep::EvaluateSurface(surface, uv1[0], uv1[1]);
                    r.pcurveGap = std::max(
                        {r.pcurveGap, Distance(s0, ends.first), Distance(s1, ends.second)});
                }
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        r.euler.push_back(static_cast<long>(vertices.size()) - static_cast<long>(edges.size()) +
                          2 * faces - loops);
    }
    return r;
}

} // namespace brep_checks
