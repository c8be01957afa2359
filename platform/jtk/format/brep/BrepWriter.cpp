#include "platform/jtk/format/brep/BrepWriter.h"

#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/codec/Float64Cdp.h"
#include "platform/jtk/format/codec/Int32Cdp.h"

#include <algorithm>
#include <cmath>

namespace jt
{
namespace brep
{

namespace
{

constexpr double kReservedLengthPerDiagonal = 4e-8;

std::string Entity(const char* kind, size_t i)
{
    return std::string(kind) + " " + std::to_string(i);
}

bool CheckRange(const Range& r, size_t size, const std::string& what, std::string& why)
{
    if ((r.first == -1 && r.last == -1) ||
        (r.first >= 0 && r.last >= r.first && static_cast<size_t>(r.last) < size))
        return true;
    why = what + ": range " + std::to_string(r.first) + ".." + std::to_string(r.last) + " of " +
          std::to_string(size);
    return false;
}

bool CheckIndex(int32_t i, size_t size, const std::string& what, std::string& why)
{
    if (i == -1 || (i >= 0 && static_cast<size_t>(i) < size))
        return true;
    why = what + " " + std::to_string(i) + " of " + std::to_string(size);
    return false;
}

// A knot vector the format can carry: n + p + 1 finite, non-decreasing knots whose ends are
// (p + 1)-fold.
bool CheckKnots(const std::vector<double>& knots, int32_t degree, int32_t count,
                const std::string& what, std::string& why)
{
    if (degree < 1 || count < degree + 1)
    {
        why = what + ": degree " + std::to_string(degree) + " with " + std::to_string(count) +
              " control points";
        return false;
    }
    const size_t p = static_cast<size_t>(degree);
    if (knots.size() != static_cast<size_t>(count) + p + 1)
    {
        why = what + ": " + std::to_string(knots.size()) + " knots for " + std::to_string(count) +
              " control points of degree " + std::to_string(degree);
        return false;
    }
    for (size_t k = 0; k < knots.size(); ++k)
    {
        if (!std::isfinite(knots[k]) || (k > 0 && knots[k] < knots[k - 1]))
        {
            why = what + ": knot " + std::to_string(k) + " is not finite or decreases";
            return false;
        }
    }
    for (size_t k = 1; k <= p; ++k)
    {
        if (knots[k] != knots[0] || knots[knots.size() - 1 - k] != knots.back())
        {
            why = what + ": the knot vector is not clamped (its end knots are not " +
                  std::to_string(p + 1) + "-fold)";
            return false;
        }
    }
    return true;
}

bool CheckPoints(size_t values, size_t weights, uint64_t count, size_t dimension,
                 const std::string& what, std::string& why)
{
    if (values != count * dimension || (weights != 0 && weights != count))
    {
        why = what + ": " + std::to_string(values) + " coordinates and " + std::to_string(weights) +
              " weights for " + std::to_string(count) + " points";
        return false;
    }
    return true;
}

bool StoredTrivially(const Curve& c)
{
    return c.trivialSide >= kBottom && c.trivialSide <= kLeft;
}

void WriteColumns(ByteWriter& w, const Int32Predictor* predictors,
                  const std::vector<std::vector<int32_t>>& columns)
{
    for (size_t k = 0; k < columns.size(); ++k)
        WriteInt32Cdp(w, predictors[k], columns[k]);
}

// The knot list of a set of entities: which store knots (form 3), then (later) their values.
struct KnotList
{
    std::vector<int32_t> members;
    std::vector<double> values;
    void add(int32_t index, int32_t degree, int32_t count, const std::vector<double>& knots)
    {
        if (IsTrivialKnots(degree, count, knots))
            return;
        members.push_back(index);
        EncodeKnotsForm3(degree, knots, values);
    }
    void writeForms(ByteWriter& w) const
    {
        w.i32(kKnotForms);
        for (int k = 0; k < kKnotForms; ++k)
            w.i32(k == 3 && !members.empty() ? 1 : 0);
        if (!members.empty())
            WriteInt32Cdp(w, kAscendingPredictor, members);
    }
};

// The weights block over the rational entities' points: the positions whose weight is not 1.
void WriteWeights(ByteWriter& w, const std::vector<const std::vector<double>*>& rational)
{
    int32_t count = 0;
    std::vector<int32_t> positions;
    std::vector<double> values;
    for (const std::vector<double>* weights : rational)
    {
        for (double weight : *weights)
        {
            if (weight != 1.0)
            {
                positions.push_back(count);
                values.push_back(weight);
            }
            ++count;
        }
    }
    w.i32(count);
    WriteInt32Cdp(w, kAscendingPredictor, positions);
    WriteFloat64Cdp(w, values);
}

void WriteSurfaces(ByteWriter& w, const std::vector<Surface>& surfaces)
{
    KnotList u;
    KnotList v;
    std::vector<std::vector<int32_t>> columns(7);
    std::vector<const std::vector<double>*> rational;
    std::vector<double> points;
    for (size_t i = 0; i < surfaces.size(); ++i)
    {
        const Surface& s = surfaces[i];
        u.add(static_cast<int32_t>(i), s.uDegree, s.uCount, s.uKnots);
        v.add(static_cast<int32_t>(i), s.vDegree, s.vCount, s.vKnots);
        columns[0].push_back(kNurbsType);
        columns[1].push_back(s.uDegree);
        columns[2].push_back(s.vDegree);
        columns[3].push_back(s.uCount);
        columns[4].push_back(s.vCount);
        columns[5].push_back(s.rational() ? kSurfaceDimension + 1 : kSurfaceDimension);
        columns[6].push_back(s.hint);
        if (s.rational())
            rational.push_back(&s.weights);
        points.insert(points.end(), s.points.begin(), s.points.end());
    }
    u.writeForms(w);
    v.writeForms(w);
    const Int32Predictor predictors[7] = {
        kAttributePredictor, kAttributePredictor, kAttributePredictor, kAttributePredictor,
        kAttributePredictor, kAttributePredictor, kAttributePredictor};
    WriteColumns(w, predictors, columns);
    WriteWeights(w, rational);
    WriteFloat64Cdp(w, points);
    WriteFloat64Cdp(w, u.values);
    WriteFloat64Cdp(w, v.values);
}

void WriteCurves(ByteWriter& w, const std::vector<Curve>& curves, int32_t dimension,
                 bool allowTrivial)
{
    KnotList knots;
    std::vector<std::vector<int32_t>> columns(5);
    std::vector<const std::vector<double>*> rational;
    std::vector<double> points;
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const Curve& c = curves[i];
        const bool trivial = allowTrivial && StoredTrivially(c);
        knots.add(static_cast<int32_t>(i), c.degree, c.count, c.knots);
        columns[0].push_back(kNurbsType);
        columns[1].push_back(c.degree);
        columns[2].push_back(c.count);
        columns[3].push_back(c.rational() && !trivial ? dimension + 1 : dimension);
        columns[4].push_back(c.hint);
        if (trivial)
            continue;
        if (c.rational())
            rational.push_back(&c.weights);
        points.insert(points.end(), c.points.begin(), c.points.end());
    }
    knots.writeForms(w);
    const Int32Predictor predictors[5] = {kAttributePredictor, kAttributePredictor,
                                          kAttributePredictor, kAttributePredictor,
                                          kAttributePredictor};
    WriteColumns(w, predictors, columns);
    WriteWeights(w, rational);
    WriteFloat64Cdp(w, points);
    WriteFloat64Cdp(w, knots.values);
}

void WriteUvCurves(ByteWriter& w, const std::vector<Curve>& curves)
{
    std::vector<int32_t> indices;
    std::vector<int32_t> sides;
    for (size_t i = 0; i < curves.size(); ++i)
    {
        if (StoredTrivially(curves[i]))
        {
            indices.push_back(static_cast<int32_t>(i));
            sides.push_back(curves[i].trivialSide);
        }
    }
    w.i32(0); // no trivial domain loops
    w.i32(0); // no trivial box loops
    w.i32(indices.empty() ? 0 : 1);
    if (!indices.empty())
    {
        WriteInt32Cdp(w, kAttributePredictor, indices);
        WriteInt32Cdp(w, kAttributePredictor, sides);
    }
    WriteCurves(w, curves, kUvDimension, true);
}

} // namespace

bool CanWriteBrep(const BrepElement& e, std::string& why)
{
    for (size_t i = 0; i < e.regions.size(); ++i)
        if (!CheckRange(e.regions[i].shells, e.shells.size(), Entity("region", i) + " shells", why))
            return false;
    for (size_t i = 0; i < e.shells.size(); ++i)
        if (!CheckRange(e.shells[i].faces, e.faces.size(), Entity("shell", i) + " faces", why))
            return false;
    for (size_t i = 0; i < e.faces.size(); ++i)
        if (!CheckRange(e.faces[i].loops, e.loops.size(), Entity("face", i) + " loops", why) ||
            !CheckIndex(e.faces[i].surface, e.surfaces.size(), Entity("face", i) + ": surface",
                        why))
            return false;
    for (size_t i = 0; i < e.loops.size(); ++i)
        if (!CheckRange(e.loops[i].coedges, e.coedges.size(), Entity("loop", i) + " coedges", why))
            return false;
    for (size_t i = 0; i < e.coedges.size(); ++i)
        if (!CheckIndex(e.coedges[i].edge, e.edges.size(), Entity("coedge", i) + ": edge", why) ||
            !CheckIndex(e.coedges[i].uvCurve, e.uvCurves.size(), Entity("coedge", i) + ": p-curve",
                        why))
            return false;
    for (size_t i = 0; i < e.edges.size(); ++i)
        if (!CheckIndex(e.edges[i].startVertex, e.vertices.size(), Entity("edge", i) + ": vertex",
                        why) ||
            !CheckIndex(e.edges[i].endVertex, e.vertices.size(), Entity("edge", i) + ": vertex",
                        why) ||
            !CheckIndex(e.edges[i].curve, e.xyzCurves.size(), Entity("edge", i) + ": curve", why))
            return false;
    for (size_t i = 0; i < e.vertices.size(); ++i)
        if (!CheckIndex(e.vertices[i].point, e.points.size(), Entity("vertex", i) + ": point", why))
            return false;
    if (e.regions.empty() &&
        !(e.shells.empty() && e.faces.empty() && e.loops.empty() && e.coedges.empty() &&
          e.edges.empty() && e.vertices.empty() && e.surfaces.empty() && e.uvCurves.empty() &&
          e.xyzCurves.empty() && e.points.empty()))
    {
        why = "entities without a region cannot be stored";
        return false;
    }
    for (size_t i = 0; i < e.surfaces.size(); ++i)
    {
        const Surface& s = e.surfaces[i];
        const std::string what = Entity("surface", i);
        if (!CheckKnots(s.uKnots, s.uDegree, s.uCount, what + " in U", why) ||
            !CheckKnots(s.vKnots, s.vDegree, s.vCount, what + " in V", why) ||
            !CheckPoints(s.points.size(), s.weights.size(), uint64_t(s.uCount) * uint64_t(s.vCount),
                         3, what, why))
            return false;
    }
    for (int list = 0; list < 2; ++list)
    {
        const std::vector<Curve>& curves = list == 0 ? e.uvCurves : e.xyzCurves;
        const size_t dimension = list == 0 ? 2 : 3;
        for (size_t i = 0; i < curves.size(); ++i)
        {
            const Curve& c = curves[i];
            const std::string what = Entity(list == 0 ? "p-curve" : "edge curve", i);
            if (!CheckKnots(c.knots, c.degree, c.count, what, why))
                return false;
            if (list == 0 && StoredTrivially(c) && (c.degree != 1 || c.count != 2))
            {
                why = what + ": only a two-point line can be stored as a side of its domain";
                return false;
            }
            if (!(list == 0 && StoredTrivially(c)) &&
                !CheckPoints(c.points.size(), c.weights.size(), uint64_t(c.count), dimension, what,
                             why))
                return false;
        }
    }
    return true;
}

void WriteBrepObjectData(const BrepElement& e, ByteWriter& w)
{
    w.i32(kVersionWithoutCadTags);
    w.u32(0);
    const size_t topology[7] = {e.regions.size(), e.shells.size(), e.faces.size(),   e.loops.size(),
                                e.coedges.size(), e.edges.size(),  e.vertices.size()};
    for (size_t n : topology)
        w.i32(static_cast<int32_t>(n));
    w.i32(static_cast<int32_t>(e.surfaces.size()));
    w.i32(static_cast<int32_t>(e.uvCurves.size()));
    w.i32(static_cast<int32_t>(e.xyzCurves.size()));
    w.i32(static_cast<int32_t>(e.points.size()));
    for (double c : e.reservedCorner)
        w.f64(c);
    w.f64(e.reservedLength);
    if (e.regions.empty())
        return;

    std::vector<std::vector<int32_t>> c;
    auto reset = [&c](size_t n) { c.assign(n, {}); };
    reset(3);
    for (const Region& r : e.regions)
    {
        c[0].push_back(r.shells.first);
        c[1].push_back(r.shells.last);
        c[2].push_back(r.tag);
    }
    WriteColumns(w, kRegionPredictors.data(), c);
    if (!e.shells.empty())
    {
        reset(4);
        for (const Shell& s : e.shells)
        {
            c[0].push_back(s.faces.first);
            c[1].push_back(s.faces.last);
            c[2].push_back(s.tag);
            c[3].push_back(s.antiHole ? 1 : 0);
        }
        WriteColumns(w, kShellPredictors.data(), c);
    }
    if (!e.faces.empty())
    {
        reset(5);
        for (const Face& f : e.faces)
        {
            c[0].push_back(f.loops.first);
            c[1].push_back(f.loops.last);
            c[2].push_back(f.surface);
            c[3].push_back(f.tag);
            c[4].push_back(f.reversed ? 1 : 0);
        }
        WriteColumns(w, kFacePredictors.data(), c);
    }
    if (!e.loops.empty())
    {
        reset(4);
        for (const Loop& l : e.loops)
        {
            c[0].push_back(l.coedges.first);
            c[1].push_back(l.coedges.last);
            c[2].push_back(l.tag);
            c[3].push_back(l.antiHole ? 1 : 0);
        }
        WriteColumns(w, kLoopPredictors.data(), c);
    }
    if (!e.coedges.empty())
    {
        reset(4);
        for (const Coedge& k : e.coedges)
        {
            c[0].push_back(k.edge);
            c[1].push_back(k.uvCurve);
            c[2].push_back(k.tag);
            c[3].push_back(k.reversed ? 1 : 0);
        }
        WriteColumns(w, kCoedgePredictors.data(), c);
    }
    if (!e.edges.empty())
    {
        reset(4);
        for (const Edge& k : e.edges)
        {
            c[0].push_back(k.startVertex);
            c[1].push_back(k.endVertex);
            c[2].push_back(k.curve);
            c[3].push_back(k.tag);
        }
        WriteColumns(w, kEdgePredictors.data(), c);
    }
    if (!e.vertices.empty())
    {
        reset(2);
        for (const Vertex& v : e.vertices)
        {
            c[0].push_back(v.point);
            c[1].push_back(v.tag);
        }
        WriteColumns(w, kVertexPredictors.data(), c);
    }
    if (!e.surfaces.empty())
        WriteSurfaces(w, e.surfaces);
    if (!e.uvCurves.empty())
        WriteUvCurves(w, e.uvCurves);
    if (!e.xyzCurves.empty())
        WriteCurves(w, e.xyzCurves, kXyzDimension, false);
    for (const auto& p : e.points)
        for (float v : p)
            w.f32(v);
    for (int32_t t : e.tagCounters)
        w.i32(t);
}

std::vector<uint8_t> WriteBrepElement(const BrepElement& e, JtGeneration generation)
{
    ByteWriter w;
    const size_t start = w.beginElement(types::kJTBRep, kObjectBaseType);
    if (generation != JtGeneration::V8)
        w.i32(0); // object ID: no meaning outside the scene graph
    WriteBrepObjectData(e, w);
    w.endElement(start);
    return w.take();
}

void SetReservedHeader(BrepElement& e)
{
    std::array<double, 3> low{0.0, 0.0, 0.0};
    std::array<double, 3> high{0.0, 0.0, 0.0};
    bool any = false;
    for (const Surface& s : e.surfaces)
    {
        for (size_t k = 0; k + 2 < s.points.size(); k += 3)
        {
            for (size_t a = 0; a < 3; ++a)
            {
                const double v = s.points[k + a];
                low[a] = any ? std::min(low[a], v) : v;
                high[a] = any ? std::max(high[a], v) : v;
            }
            any = true;
        }
    }
    const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                                      (high[1] - low[1]) * (high[1] - low[1]) +
                                      (high[2] - low[2]) * (high[2] - low[2]));
    e.reservedLength = kReservedLengthPerDiagonal * diagonal;
    for (size_t a = 0; a < 3; ++a)
        e.reservedCorner[a] = low[a] - e.reservedLength / 2;
}

} // namespace brep
} // namespace jt
