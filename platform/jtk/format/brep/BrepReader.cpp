/*
 * Reads the B-rep element of a segment into a BrepElement, checking it as it goes. ReadBrepSegment
 * takes off the element header and hands the body to ReadBrepObjectData, which reads counts,
 * topology, surfaces, p-curves, edge curves, points and tag counters in file order. Counts come
 * from the file, so lists are sized only once the data have confirmed them or the memory budget
 * has been charged. Links between lists are checked when all lists are present, and trivial
 * p-curves get their points last, because they depend on those links. A failure is recorded in the
 * FieldReader and passed up as false.
 */
#include "platform/jtk/format/brep/BrepReader.h"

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

// Degrees above this are no modeller's output and would only make evaluation slow.
constexpr int32_t kMaxDegree = 64;
// The kinds counted by the header, in file order.
const char* const kTopologyNames[7] = {"region", "shell", "face",  "loop",
                                       "coedge", "edge",  "vertex"};
// Indexed like the four geometry counts of the header, for messages about a bad count.
const char* const kGeometryNames[4] = {"surface", "p-curve", "edge curve", "point"};

// One Int32 packet of exactly count values.
bool ReadVector(FieldReader& in, ReadBudget& budget, Int32Predictor predictor, size_t count,
                std::vector<int32_t>& out, const std::string& field)
{
    // A packet carries its own length. Comparing it with the header's count lets later loops index
    // the columns without further checks.
    if (!ReadInt32Cdp(in, predictor, budget, out, field.c_str()))
        return false;
    if (out.size() != count)
        return in.fail(field + ": " + std::to_string(out.size()) + " values where " +
                       std::to_string(count) + " are counted");
    return true;
}

// count parallel vectors, one per predictor, each of count values.
template <size_t N>
bool ReadColumns(FieldReader& in, ReadBudget& budget, const std::array<Int32Predictor, N>& kinds,
                 size_t count, const char* const (&names)[N], std::vector<int32_t> (&out)[N])
{
    // The packets follow one another in the order of kinds and names; the shared N makes the
    // compiler reject arrays of different length.
    for (size_t k = 0; k < N; ++k)
    {
        if (!ReadVector(in, budget, kinds[k], count, out[k], names[k]))
            return false;
    }
    return true;
}

// The number of values is not checked here; each caller compares it with what it expects.
bool ReadDoubles(FieldReader& in, ReadBudget& budget, std::vector<double>& out, const char* field)
{
    return ReadFloat64Cdp(in, budget, out, field);
}

// The entities that store their knots, and in which form, as listed: (entity, form) pairs. The
// list's length is not yet proven, so nothing is sized by the count here.
using KnotMembers = std::vector<std::pair<int32_t, int>>;

// Reads which entities store their knots: a number of flags, the flags, then one member list for
// each form whose flag is set. An entity in no list has a trivial knot vector.
bool ReadKnotForms(FieldReader& in, ReadBudget& budget, size_t count, KnotMembers& members,
                   const std::string& list)
{
    const int32_t flags = in.i32("knot form flag count");
    if (!in.ok())
        return false;
    if (flags < 0 || flags > kKnotForms)
        return in.fail(list + ": knot form flag count " + std::to_string(flags) + " (0 to " +
                       std::to_string(kKnotForms) + " expected)");
    // Flags the file leaves out count as 0: with a flag count of 2, forms 2 and 3 have no member
    // list.
    int32_t exists[kKnotForms] = {0, 0, 0, 0};
    for (int32_t k = 0; k < flags; ++k)
        exists[k] = in.i32("knot form flag");
    // One check covers the whole run of flag reads, before any flag is acted upon.
    if (!in.ok())
        return false;
    members.clear();
    for (int k = 0; k < kKnotForms; ++k)
    {
        if (exists[k] == 0)
            continue;
        std::vector<int32_t> listed;
        const std::string field = list + " knot form " + std::to_string(k) + " members";
        if (!ReadInt32Cdp(in, kAscendingPredictor, budget, listed, field.c_str()))
            return false;
        // The pairs take memory beyond the packet's own values, so they are charged before they
        // are added.
        if (!budget.charge(listed.size(), sizeof(KnotMembers::value_type)))
            return in.fail(field + ": exceeds the memory limit of the read");
        for (int32_t m : listed)
        {
            // FormsOf uses these numbers as indices without checking them again.
            if (m < 0 || static_cast<size_t>(m) >= count)
                return in.fail(field + ": entity " + std::to_string(m) + " of " +
                               std::to_string(count));
            members.emplace_back(m, k);
        }
    }
    return true;
}

// The form of each of the n entities (-1: trivial, not stored), once n is proven by the
// entities' own vectors.
bool FormsOf(FieldReader& in, const KnotMembers& members, size_t n, std::vector<int>& forms,
             const std::string& list)
{
    forms.assign(n, -1);
    for (const auto& [entity, form] : members)
    {
        // An entity has one form. A second entry, in the same list or another, would leave open
        // how many knot values belong to it.
        if (forms[static_cast<size_t>(entity)] >= 0)
            return in.fail(list + " knot forms: entity " + std::to_string(entity) +
                           " listed twice");
        forms[static_cast<size_t>(entity)] = form;
    }
    return true;
}

// The knots of one entity from its form and the list's values.
bool BuildKnots(FieldReader& in, int form, int32_t degree, int32_t count,
                const std::vector<double>& values, size_t& at, std::vector<double>& knots,
                const std::string& what)
{
    // A trivial vector uses no values and leaves at alone, a stored one moves at past its own.
    // Entities must therefore be built in list order, or each would take another's knots.
    std::string why;
    const bool built = form < 0 ? TrivialKnots(degree, count, knots)
                                : DecodeKnots(form, degree, count, values, at, knots, why);
    if (!built)
        return in.fail(what + ": " +
                       (form < 0 ? "no stored knots, and degree " + std::to_string(degree) +
                                       " with " + std::to_string(count) +
                                       " control points has no trivial knot vector"
                                 : why));
    // The span search relies on knots that never decrease. The negated comparison also refuses
    // NaN, for which a plain less-than test would be false.
    for (size_t k = 1; k < knots.size(); ++k)
    {
        if (!(knots[k] >= knots[k - 1]) || !std::isfinite(knots[k]))
            return in.fail(what + ": knots decrease or are not finite at knot " +
                           std::to_string(k));
    }
    // The loop starts at knot 1, so an infinite first knot has to be caught here.
    if (!std::isfinite(knots.front()))
        return in.fail(what + ": the first knot is not finite");
    return true;
}

// The weights block of an entity list: the count over the rational entities' points, the
// positions (in that rational-only sequence) whose weight is not 1, and those weights.
bool ReadWeights(FieldReader& in, ReadBudget& budget, uint64_t rationalPoints,
                 std::vector<double>& weights, const std::string& list)
{
    // Non-rational entities have no place in this numbering. With two rational surfaces of 4 and 9
    // points the count is 13, and position 5 is point 1 of the second.
    const int32_t count = in.i32("weight count");
    if (!in.ok())
        return false;
    // The count is redundant: it must equal the total worked out from the entities' own vectors,
    // which also limits the allocation below.
    if (count < 0 || uint64_t(count) != rationalPoints)
        return in.fail(list + ": weight count " + std::to_string(count) + " where the rational " +
                       "entities have " + std::to_string(rationalPoints) + " control points");
    std::vector<int32_t> positions;
    const std::string field = list + " weight positions";
    // Both packets are read even when the count is 0; a position listed then fails the range
    // check.
    if (!ReadInt32Cdp(in, kAscendingPredictor, budget, positions, field.c_str()))
        return false;
    std::vector<double> values;
    if (!ReadDoubles(in, budget, values, "weights"))
        return false;
    if (values.size() != positions.size())
        return in.fail(list + ": " + std::to_string(values.size()) + " weights for " +
                       std::to_string(positions.size()) + " positions");
    if (!budget.charge(uint64_t(count), 8))
        return in.fail(list + ": weights exceed the memory limit of the read");
    // Weights not listed are 1. If a position appears twice, the later value stands.
    weights.assign(static_cast<size_t>(count), 1.0);
    for (size_t k = 0; k < positions.size(); ++k)
    {
        if (positions[k] < 0 || positions[k] >= count)
            return in.fail(field + ": position " + std::to_string(positions[k]) + " of " +
                           std::to_string(count));
        weights[static_cast<size_t>(positions[k])] = values[k];
    }
    return true;
}

// A clamped vector needs at least degree + 1 control points. Passing this check also means that
// the count is positive, so callers may convert it to an unsigned type.
bool CheckDegree(FieldReader& in, int32_t degree, int64_t count, const std::string& what)
{
    if (degree < 1 || degree > kMaxDegree || count < int64_t(degree) + 1)
        return in.fail(what + ": degree " + std::to_string(degree) + " with " +
                       std::to_string(count) + " control points");
    return true;
}

std::string Entity(const char* kind, size_t i)
{
    return std::string(kind) + " " + std::to_string(i);
}

// Works in two passes. The first checks each surface's attributes and adds up the control points;
// the second cuts the shared coordinate, weight and knot lists into pieces, surface by surface.
// The packets in between can only be judged with the totals of the first pass.
bool ReadSurfaces(FieldReader& in, ReadBudget& budget, size_t n, std::vector<Surface>& out)
{
    KnotMembers uMembers;
    KnotMembers vMembers;
    if (!ReadKnotForms(in, budget, n, uMembers, "surface U") ||
        !ReadKnotForms(in, budget, n, vMembers, "surface V"))
        return false;
    static const char* const names[7] = {"surface types",          "surface U degrees",
                                         "surface V degrees",      "surface U point counts",
                                         "surface V point counts", "surface dimensionality",
                                         "surface hints"};
    // Columns 0 to 6 hold type, U degree, V degree, U count, V count, dimensionality and hint, as
    // in names.
    std::vector<int32_t> col[7];
    const std::array<Int32Predictor, 7> kinds = {
        kAttributePredictor, kAttributePredictor, kAttributePredictor, kAttributePredictor,
        kAttributePredictor, kAttributePredictor, kAttributePredictor};
    std::vector<int> uForms;
    std::vector<int> vForms;
    // ReadColumns must come first: it proves that n entities exist before FormsOf allocates n
    // entries for each direction.
    if (!ReadColumns(in, budget, kinds, n, names, col) ||
        !FormsOf(in, uMembers, n, uForms, "surface U") ||
        !FormsOf(in, vMembers, n, vForms, "surface V"))
        return false;
    uint64_t points = 0;
    uint64_t rationalPoints = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const std::string what = Entity("surface", i);
        if (col[0][i] != kNurbsType)
            return in.fail(what + ": surface type " + std::to_string(col[0][i]) +
                           " (only NURBS, 1, is defined)");
        if (!CheckDegree(in, col[1][i], col[3][i], what + " in U") ||
            !CheckDegree(in, col[2][i], col[4][i], what + " in V"))
            return false;
        if (col[5][i] != kSurfaceDimension && col[5][i] != kSurfaceDimension + 1)
            return in.fail(what + ": dimensionality " + std::to_string(col[5][i]));
        // In 64 bits the product of two int32 counts cannot overflow.
        const uint64_t grid = uint64_t(col[3][i]) * uint64_t(col[4][i]);
        points += grid;
        if (col[5][i] == kSurfaceDimension + 1)
            rationalPoints += grid;
        // Tested inside the loop, so the sum stays small enough not to wrap and an absurd count is
        // refused before the coordinates are read.
        if (points > in.remaining())
            return in.fail(what + ": more control points than the element has bytes");
    }
    std::vector<double> weights;
    std::vector<double> coordinates;
    std::vector<double> uValues;
    std::vector<double> vValues;
    if (!ReadWeights(in, budget, rationalPoints, weights, "surface") ||
        !ReadDoubles(in, budget, coordinates, "surface control points") ||
        !ReadDoubles(in, budget, uValues, "surface U knots") ||
        !ReadDoubles(in, budget, vValues, "surface V knots"))
        return false;
    // Three values per point for rational surfaces too, since their weights are stored apart.
    if (coordinates.size() != 3 * points)
        return in.fail("surface control points: " + std::to_string(coordinates.size()) +
                       " values for " + std::to_string(points) + " points");
    if (!budget.charge(n, sizeof(Surface)))
        return in.fail("surfaces exceed the memory limit of the read");
    out.resize(n);
    // Cursors into the shared lists, in points, weights and knot values; they move forward as the
    // surfaces take their parts.
    size_t pointAt = 0;
    size_t weightAt = 0;
    size_t uAt = 0;
    size_t vAt = 0;
    for (size_t i = 0; i < n; ++i)
    {
        Surface& s = out[i];
        const std::string what = Entity("surface", i);
        s.uDegree = col[1][i];
        s.vDegree = col[2][i];
        s.uCount = col[3][i];
        s.vCount = col[4][i];
        s.hint = col[6][i];
        if (!BuildKnots(in, uForms[i], s.uDegree, s.uCount, uValues, uAt, s.uKnots,
                        what + " U knots") ||
            !BuildKnots(in, vForms[i], s.vDegree, s.vCount, vValues, vAt, s.vKnots,
                        what + " V knots"))
            return false;
        // After a 2 x 2 surface, a 3 x 3 one starts at point 4 and takes coordinates 12 to 38.
        const size_t grid = static_cast<size_t>(s.uCount) * static_cast<size_t>(s.vCount);
        s.points.assign(coordinates.begin() + static_cast<std::ptrdiff_t>(3 * pointAt),
                        coordinates.begin() + static_cast<std::ptrdiff_t>(3 * (pointAt + grid)));
        pointAt += grid;
        // weightAt moves for rational surfaces only, matching the numbering ReadWeights uses.
        if (col[5][i] == kSurfaceDimension + 1)
        {
            s.weights.assign(weights.begin() + static_cast<std::ptrdiff_t>(weightAt),
                             weights.begin() + static_cast<std::ptrdiff_t>(weightAt + grid));
            weightAt += grid;
        }
    }
    // Knot totals are not known beforehand, so values left over are the sign that forms and values
    // disagree. Coordinates and weights were already compared with their totals.
    if (uAt != uValues.size() || vAt != vValues.size())
        return in.fail("surface knots: " + std::to_string(uValues.size() - uAt) + " U and " +
                       std::to_string(vValues.size() - vAt) + " V values left over");
    return true;
}

// How a trivial p-curve is placed: on a side of its face's domain, or of a box inside it.
struct TrivialPlacement
{
    int32_t side = -1;
    bool inBox = false;
    std::array<double, 4> box{0, 0, 0, 0}; // umin, vmin, umax, vmax
};

// Trivial p-curves as listed: (p-curve, placement) pairs.
using TrivialList = std::vector<std::pair<int32_t, TrivialPlacement>>;

// Curve data of a list of curves of dimension d (2 or 3). listed names the p-curves stored
// without points; placements gives every curve's placement (side -1: stored fully).
bool ReadCurves(FieldReader& in, ReadBudget& budget, size_t n, int32_t d, const TrivialList& listed,
                std::vector<TrivialPlacement>& placements, std::vector<Curve>& out,
                const char* kind)
{
    // Follows the two passes of ReadSurfaces, with one difference: a trivial p-curve has its
    // attributes and knots in the file but takes no part in the control point and weight lists.
    const std::string list = kind;
    KnotMembers members;
    if (!ReadKnotForms(in, budget, n, members, list))
        return false;
    const std::string typeName = list + " types";
    const std::string degreeName = list + " degrees";
    const std::string countName = list + " point counts";
    const std::string dimensionName = list + " dimensionality";
    const std::string hintName = list + " hints";
    // These pointers refer to the strings above, which must stay alive until ReadColumns returns.
    const char* const names[5] = {typeName.c_str(), degreeName.c_str(), countName.c_str(),
                                  dimensionName.c_str(), hintName.c_str()};
    std::vector<int32_t> col[5];
    const std::array<Int32Predictor, 5> kinds = {kAttributePredictor, kAttributePredictor,
                                                 kAttributePredictor, kAttributePredictor,
                                                 kAttributePredictor};
    std::vector<int> forms;
    if (!ReadColumns(in, budget, kinds, n, names, col) || !FormsOf(in, members, n, forms, list))
        return false;
    if (!budget.charge(n, sizeof(TrivialPlacement)))
        return in.fail(list + ": exceeds the memory limit of the read");
    // The curve numbers in listed were checked against the same n when they were read, so they can
    // index placements directly.
    placements.assign(n, TrivialPlacement{});
    for (const auto& [curve, placement] : listed)
    {
        TrivialPlacement& slot = placements[static_cast<size_t>(curve)];
        // The three kinds of trivial list are merged into listed, so this also catches a p-curve
        // named by two of them.
        if (slot.side >= 0)
            return in.fail("trivial p-curves: p-curve " + std::to_string(curve) + " listed twice");
        slot = placement;
    }
    uint64_t points = 0;
    uint64_t rationalPoints = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const bool trivial = placements[i].side >= 0;
        const std::string what = Entity(kind, i);
        if (col[0][i] != kNurbsType)
            return in.fail(what + ": curve type " + std::to_string(col[0][i]) +
                           " (only NURBS, 1, is defined)");
        if (!CheckDegree(in, col[1][i], col[2][i], what))
            return false;
        if (col[3][i] != d && col[3][i] != d + 1)
            return in.fail(what + ": dimensionality " + std::to_string(col[3][i]));
        if (trivial)
        {
            // A side of the domain is a straight line: two points.
            if (col[1][i] != 1 || col[2][i] != 2)
                return in.fail(what + ": a trivial p-curve of degree " + std::to_string(col[1][i]) +
                               " with " + std::to_string(col[2][i]) +
                               " control points (a two-point line expected)");
            // Leaves the curve out of both totals, even if its dimensionality says rational;
            // ResolveTrivialCurves clears its weights.
            continue;
        }
        points += uint64_t(col[2][i]);
        if (col[3][i] == d + 1)
            rationalPoints += uint64_t(col[2][i]);
        // As for surfaces, refuses impossible counts early and keeps the sum from wrapping.
        if (points > in.remaining())
            return in.fail(what + ": more control points than the element has bytes");
    }
    std::vector<double> weights;
    std::vector<double> coordinates;
    std::vector<double> knotValues;
    if (!ReadWeights(in, budget, rationalPoints, weights, list) ||
        !ReadDoubles(in, budget, coordinates, "curve control points") ||
        !ReadDoubles(in, budget, knotValues, "curve knots"))
        return false;
    // d values per point: 2 for p-curves, 3 for edge curves.
    if (coordinates.size() != uint64_t(d) * points)
        return in.fail(list + " control points: " + std::to_string(coordinates.size()) +
                       " values for " + std::to_string(points) + " points");
    if (!budget.charge(n, sizeof(Curve)))
        return in.fail(list + ": curves exceed the memory limit of the read");
    out.resize(n);
    size_t pointAt = 0;
    size_t weightAt = 0;
    size_t knotAt = 0;
    const size_t dim = static_cast<size_t>(d);
    for (size_t i = 0; i < n; ++i)
    {
        Curve& c = out[i];
        c.degree = col[1][i];
        c.count = col[2][i];
        c.hint = col[4][i];
        // Must come before the trivial case is skipped: a trivial p-curve may still store its
        // knots, and knotAt has to move past them for the curves that follow.
        if (!BuildKnots(in, forms[i], c.degree, c.count, knotValues, knotAt, c.knots,
                        Entity(kind, i) + " knots"))
            return false;
        // Its points stay empty until ResolveTrivialCurves fills them, so the curve cannot be
        // evaluated before that.
        if (placements[i].side >= 0)
            continue;
        const size_t count = static_cast<size_t>(c.count);
        c.points.assign(coordinates.begin() + static_cast<std::ptrdiff_t>(dim * pointAt),
                        coordinates.begin() + static_cast<std::ptrdiff_t>(dim * (pointAt + count)));
        pointAt += count;
        if (col[3][i] == d + 1)
        {
            c.weights.assign(weights.begin() + static_cast<std::ptrdiff_t>(weightAt),
                             weights.begin() + static_cast<std::ptrdiff_t>(weightAt + count));
            weightAt += count;
        }
    }
    // Values left over mean that the forms and the knot list do not describe the same curves.
    if (knotAt != knotValues.size())
        return in.fail(list + " knots: " + std::to_string(knotValues.size() - knotAt) +
                       " values left over");
    return true;
}

// curves is the header's p-curve count. An index listed twice passes here and is refused in
// ReadCurves.
bool ReadTrivialIndices(FieldReader& in, ReadBudget& budget, size_t curves,
                        std::vector<int32_t>& out, const char* field)
{
    if (!ReadInt32Cdp(in, kAttributePredictor, budget, out, field))
        return false;
    for (int32_t i : out)
    {
        if (i < 0 || static_cast<size_t>(i) >= curves)
            return in.fail(std::string(field) + ": p-curve " + std::to_string(i) + " of " +
                           std::to_string(curves));
    }
    return true;
}

// Charges entry by entry, because the number of p-curves listed is not limited by the p-curve
// count until duplicates are refused.
bool Place(FieldReader& in, ReadBudget& budget, TrivialList& listed, int32_t curve,
           const TrivialPlacement& p)
{
    if (!budget.charge(1, sizeof(TrivialList::value_type)))
        return in.fail("trivial p-curves exceed the memory limit of the read");
    listed.emplace_back(curve, p);
    return true;
}

// Gathers three ways of naming trivial p-curves: whole loops around the surface domain, whole
// loops around a box, and single curves with a side code. The three flags stand together in front;
// a block is present when its flag is not 0.
bool ReadTrivialCurves(FieldReader& in, ReadBudget& budget, size_t curves, TrivialList& listed)
{
    const int32_t domainLoops = in.i32("trivial domain loops flag");
    const int32_t boxLoops = in.i32("trivial box loops flag");
    const int32_t sides = in.i32("trivial p-curves flag");
    if (!in.ok())
        return false;
    listed.clear();
    std::vector<int32_t> indices;
    if (domainLoops != 0)
    {
        if (!ReadTrivialIndices(in, budget, curves, indices, "trivial domain loop p-curves"))
            return false;
        // A loop has exactly one p-curve per side, so the total must divide by four.
        if (indices.size() % 4 != 0)
            return in.fail("trivial domain loop p-curves: " + std::to_string(indices.size()) +
                           " indices, not four per loop");
        for (size_t k = 0; k < indices.size(); ++k)
        {
            TrivialPlacement p;
            // The position within the loop gives the side: indices 7, 8, 9, 10 run along bottom,
            // right, top and left.
            p.side = static_cast<int32_t>(k % 4);
            if (!Place(in, budget, listed, indices[k], p))
                return false;
        }
    }
    if (boxLoops != 0)
    {
        std::vector<double> corners;
        if (!ReadTrivialIndices(in, budget, curves, indices, "trivial box loop p-curves") ||
            !ReadDoubles(in, budget, corners, "trivial box loop corners"))
            return false;
        // A box loop has four p-curves and four corner values, so the two lists are equally long.
        if (indices.size() % 4 != 0 || corners.size() != indices.size())
            return in.fail("trivial box loops: " + std::to_string(indices.size()) +
                           " p-curves and " + std::to_string(corners.size()) +
                           " corner values (four of each per loop expected)");
        for (size_t k = 0; k < indices.size(); ++k)
        {
            TrivialPlacement p;
            p.side = static_cast<int32_t>(k % 4);
            p.inBox = true;
            // The first corner value of this curve's loop: k = 6 belongs to the second loop and
            // gives 4, so corner values 4 to 7 are used.
            const size_t loop = k / 4 * 4;
            p.box = {corners[loop], corners[loop + 1], corners[loop + 2], corners[loop + 3]};
            if (!Place(in, budget, listed, indices[k], p))
                return false;
        }
    }
    if (sides != 0)
    {
        std::vector<int32_t> codes;
        if (!ReadTrivialIndices(in, budget, curves, indices, "trivial p-curves") ||
            !ReadInt32Cdp(in, kAttributePredictor, budget, codes, "trivial p-curve sides"))
            return false;
        if (codes.size() != indices.size())
            return in.fail("trivial p-curves: " + std::to_string(indices.size()) +
                           " p-curves and " + std::to_string(codes.size()) + " side codes");
        for (size_t k = 0; k < indices.size(); ++k)
        {
            // TrivialSidePoints takes an unknown code for the left side, so a bad one has to be
            // stopped here.
            if (codes[k] < kBottom || codes[k] > kLeft)
                return in.fail("trivial p-curve sides: side code " + std::to_string(codes[k]));
            TrivialPlacement p;
            p.side = codes[k];
            if (!Place(in, budget, listed, indices[k], p))
                return false;
        }
    }
    return true;
}

// Accepts -1..-1 as empty, otherwise an ordered range inside the list. A half-empty one such as
// -1..3 is refused, since Range::empty looks at first alone.
bool CheckRange(FieldReader& in, const Range& r, size_t size, const std::string& what)
{
    if (r.first == -1 && r.last == -1)
        return true;
    if (r.first < 0 || r.last < r.first || static_cast<size_t>(r.last) >= size)
        return in.fail(what + ": range " + std::to_string(r.first) + ".." + std::to_string(r.last) +
                       " of " + std::to_string(size));
    return true;
}

// Accepts -1 as no reference, so users of an index still have to test for it.
bool CheckIndex(FieldReader& in, int32_t i, size_t size, const std::string& what)
{
    if (i < -1 || (i >= 0 && static_cast<size_t>(i) >= size))
        return in.fail(what + " " + std::to_string(i) + " of " + std::to_string(size));
    return true;
}

// Checks each range and index of the topology against the length of the list it points into, so
// that later walks can index directly. It does not ask whether an entity is used, or used by one
// parent only. For an empty target list, just an empty range or -1 passes.
bool CheckLinks(FieldReader& in, const BrepElement& e)
{
    for (size_t i = 0; i < e.regions.size(); ++i)
        if (!CheckRange(in, e.regions[i].shells, e.shells.size(), Entity("region", i) + " shells"))
            return false;
    for (size_t i = 0; i < e.shells.size(); ++i)
        if (!CheckRange(in, e.shells[i].faces, e.faces.size(), Entity("shell", i) + " faces"))
            return false;
    for (size_t i = 0; i < e.faces.size(); ++i)
    {
        if (!CheckRange(in, e.faces[i].loops, e.loops.size(), Entity("face", i) + " loops") ||
            !CheckIndex(in, e.faces[i].surface, e.surfaces.size(), Entity("face", i) + ": surface"))
            return false;
    }
    for (size_t i = 0; i < e.loops.size(); ++i)
        if (!CheckRange(in, e.loops[i].coedges, e.coedges.size(), Entity("loop", i) + " coedges"))
            return false;
    for (size_t i = 0; i < e.coedges.size(); ++i)
    {
        const std::string what = Entity("coedge", i);
        if (!CheckIndex(in, e.coedges[i].edge, e.edges.size(), what + ": edge") ||
            !CheckIndex(in, e.coedges[i].uvCurve, e.uvCurves.size(), what + ": p-curve"))
            return false;
    }
    for (size_t i = 0; i < e.edges.size(); ++i)
    {
        const std::string what = Entity("edge", i);
        if (!CheckIndex(in, e.edges[i].startVertex, e.vertices.size(), what + ": start vertex") ||
            !CheckIndex(in, e.edges[i].endVertex, e.vertices.size(), what + ": end vertex") ||
            !CheckIndex(in, e.edges[i].curve, e.xyzCurves.size(), what + ": curve"))
            return false;
    }
    for (size_t i = 0; i < e.vertices.size(); ++i)
        if (!CheckIndex(in, e.vertices[i].point, e.points.size(), Entity("vertex", i) + ": point"))
            return false;
    return true;
}

// Gives each trivial p-curve its two points, on its face's surface domain (or box).
bool ResolveTrivialCurves(FieldReader& in, BrepElement& e,
                          const std::vector<TrivialPlacement>& placements)
{
    // A p-curve does not name its surface, so the way down from face to loop to coedge is walked
    // once to find it. CheckLinks must have passed, because the walk indexes without checks.
    std::vector<int32_t> surfaceOf(e.uvCurves.size(), -1);
    for (const Face& face : e.faces)
    {
        for (int32_t l = face.loops.first; !face.loops.empty() && l <= face.loops.last; ++l)
        {
            const Range& coedges = e.loops[static_cast<size_t>(l)].coedges;
            for (int32_t c = coedges.first; !coedges.empty() && c <= coedges.last; ++c)
            {
                const int32_t curve = e.coedges[static_cast<size_t>(c)].uvCurve;
                // The first face with a surface wins; a face whose surface is -1 leaves the entry
                // open for a later one.
                if (curve >= 0 && surfaceOf[static_cast<size_t>(curve)] < 0)
                    surfaceOf[static_cast<size_t>(curve)] = face.surface;
            }
        }
    }
    for (size_t i = 0; i < placements.size(); ++i)
    {
        const TrivialPlacement& p = placements[i];
        if (p.side < 0)
            continue;
        Curve& curve = e.uvCurves[i];
        double u0 = p.box[0];
        double v0 = p.box[1];
        double u1 = p.box[2];
        double v1 = p.box[3];
        // A curve on a box brings its own limits and needs no face; the others take the full
        // domain of their surface.
        if (!p.inBox)
        {
            const int32_t s = surfaceOf[i];
            if (s < 0)
                return in.fail(Entity("p-curve", i) +
                               ": trivial, but no coedge of a face with a surface uses it");
            const Surface& surface = e.surfaces[static_cast<size_t>(s)];
            KnotDomain(surface.uKnots, surface.uDegree, surface.uCount, u0, u1);
            KnotDomain(surface.vKnots, surface.vDegree, surface.vCount, v0, v1);
        }
        // On the domain u 0 to 2, v 0 to 1, the right side runs from (2, 0) to (2, 1).
        const std::array<double, 4> ends = TrivialSidePoints(p.side, u0, u1, v0, v1);
        curve.points.assign(ends.begin(), ends.end());
        // The result is a plain straight line with unit weights, whatever dimensionality the file
        // gave.
        curve.weights.clear();
        // Curve can record a side but not a box, so a box curve becomes an ordinary line with
        // explicit points.
        curve.trivialSide = p.inBox ? -1 : p.side;
    }
    return true;
}

// Charges the budget before resizing, so a refused list costs no memory.
template <typename T>
bool Allocate(FieldReader& in, ReadBudget& budget, std::vector<T>& v, size_t n, const char* kind)
{
    if (!budget.charge(n, sizeof(T)))
        return in.fail(std::string(kind) + " list exceeds the memory limit of the read");
    v.resize(n);
    return true;
}

// Takes the pair as stored; CheckLinks judges it once the length of the child list is known.
Range MakeRange(int32_t first, int32_t last)
{
    Range r;
    r.first = first;
    r.last = last;
    return r;
}

// Reads the seven lists from region down to vertex. A kind with count 0 has no packets at all, so
// its block must be skipped, not read as empty. Parents come before their children in the file,
// which is why links are stored unchecked here. The counts must not be negative, as they are
// converted to size_t.
bool ReadTopology(FieldReader& in, ReadBudget& budget, const int32_t (&counts)[7], BrepElement& e)
{
    const size_t n[7] = {size_t(counts[0]), size_t(counts[1]), size_t(counts[2]), size_t(counts[3]),
                         size_t(counts[4]), size_t(counts[5]), size_t(counts[6])};
    if (n[0] > 0)
    {
        static const char* const names[3] = {"region first shells", "region last shells",
                                             "region tags"};
        std::vector<int32_t> col[3];
        // The list is allocated after its columns have shown that they really hold n entries; this
        // order is the same for each kind below.
        if (!ReadColumns(in, budget, kRegionPredictors, n[0], names, col) ||
            !Allocate(in, budget, e.regions, n[0], "region"))
            return false;
        for (size_t i = 0; i < n[0]; ++i)
            e.regions[i] = Region{MakeRange(col[0][i], col[1][i]), col[2][i]};
    }
    if (n[1] > 0)
    {
        static const char* const names[4] = {"shell first faces", "shell last faces", "shell tags",
                                             "shell anti-hole flags"};
        std::vector<int32_t> col[4];
        if (!ReadColumns(in, budget, kShellPredictors, n[1], names, col) ||
            !Allocate(in, budget, e.shells, n[1], "shell"))
            return false;
        // Flags are stored as integers; a value other than 0 counts as true.
        for (size_t i = 0; i < n[1]; ++i)
            e.shells[i] = Shell{MakeRange(col[0][i], col[1][i]), col[2][i], col[3][i] != 0};
    }
    if (n[2] > 0)
    {
        static const char* const names[5] = {"face first loops", "face last loops", "face surfaces",
                                             "face tags", "face reverse-normal flags"};
        // Columns 0 and 1 form the loop range; surface, tag and reversed flag follow, the flag
        // with the Xor1 predictor of the table.
        std::vector<int32_t> col[5];
        if (!ReadColumns(in, budget, kFacePredictors, n[2], names, col) ||
            !Allocate(in, budget, e.faces, n[2], "face"))
            return false;
        for (size_t i = 0; i < n[2]; ++i)
            e.faces[i] =
                Face{MakeRange(col[0][i], col[1][i]), col[2][i], col[3][i], col[4][i] != 0};
    }
    if (n[3] > 0)
    {
        static const char* const names[4] = {"loop first coedges", "loop last coedges", "loop tags",
                                             "loop anti-hole flags"};
        std::vector<int32_t> col[4];
        if (!ReadColumns(in, budget, kLoopPredictors, n[3], names, col) ||
            !Allocate(in, budget, e.loops, n[3], "loop"))
            return false;
        for (size_t i = 0; i < n[3]; ++i)
            e.loops[i] = Loop{MakeRange(col[0][i], col[1][i]), col[2][i], col[3][i] != 0};
    }
    if (n[4] > 0)
    {
        static const char* const names[4] = {"coedge edges", "coedge p-curves", "coedge tags",
                                             "coedge reversed flags"};
        std::vector<int32_t> col[4];
        if (!ReadColumns(in, budget, kCoedgePredictors, n[4], names, col) ||
            !Allocate(in, budget, e.coedges, n[4], "coedge"))
            return false;
        // Fills the members by position, so the column order must match the order of members in
        // Coedge.
        for (size_t i = 0; i < n[4]; ++i)
            e.coedges[i] = Coedge{col[0][i], col[1][i], col[2][i], col[3][i] != 0};
    }
    if (n[5] > 0)
    {
        static const char* const names[4] = {"edge start vertices", "edge end vertices",
                                             "edge curves", "edge tags"};
        std::vector<int32_t> col[4];
        if (!ReadColumns(in, budget, kEdgePredictors, n[5], names, col) ||
            !Allocate(in, budget, e.edges, n[5], "edge"))
            return false;
        // Also by position: three of the four are indices and the last is a tag, all int32_t, so a
        // swapped member would compile without complaint.
        for (size_t i = 0; i < n[5]; ++i)
            e.edges[i] = Edge{col[0][i], col[1][i], col[2][i], col[3][i]};
    }
    if (n[6] > 0)
    {
        static const char* const names[2] = {"vertex points", "vertex tags"};
        std::vector<int32_t> col[2];
        if (!ReadColumns(in, budget, kVertexPredictors, n[6], names, col) ||
            !Allocate(in, budget, e.vertices, n[6], "vertex"))
            return false;
        for (size_t i = 0; i < n[6]; ++i)
            e.vertices[i] = Vertex{col[0][i], col[1][i]};
    }
    return true;
}

} // namespace

// Reads the element's body in file order. On success note may still describe something that was
// ignored; on failure e can be partly filled, and ReadBrepSegment resets it.
bool ReadBrepObjectData(FieldReader& in, ReadBudget& budget, BrepElement& e, std::string& note)
{
    e = BrepElement{};
    note.clear();
    e.version = in.i32("B-rep version");
    // Read to move past it; the value is not kept.
    in.u32("B-rep reserved");
    if (!in.ok())
        return false;
    if (e.version != kVersionWithoutCadTags && e.version != kVersionWithCadTags)
        return in.fail("B-rep version " + std::to_string(e.version) + " (4 or 5 expected)");
    // Both arrays follow the order of kTopologyNames and kGeometryNames, which the code below
    // relies on by index.
    int32_t topology[7];
    int32_t geometry[4];
    for (int k = 0; k < 7; ++k)
        topology[k] = in.i32("topological entity count");
    for (int k = 0; k < 4; ++k)
        geometry[k] = in.i32("geometric entity count");
    for (double& c : e.reservedCorner)
        c = in.f64("B-rep reserved corner");
    e.reservedLength = in.f64("B-rep reserved length");
    if (!in.ok())
        return false;
    // Must precede the conversions to size_t, where -1 would become an enormous count.
    for (int k = 0; k < 7; ++k)
        if (topology[k] < 0)
            return in.fail(std::string(kTopologyNames[k]) + " count " +
                           std::to_string(topology[k]));
    for (int k = 0; k < 4; ++k)
        if (geometry[k] < 0)
            return in.fail(std::string(kGeometryNames[k]) + " count " +
                           std::to_string(geometry[k]));
    // Without a region the data blocks are absent, tag counters included, so reading goes straight
    // on to the CAD tags.
    if (topology[0] > 0)
    {
        if (!ReadTopology(in, budget, topology, e))
            return false;
        // A count of 0 means that nothing is stored for the kind, not even its knot form flags.
        if (geometry[0] > 0 && !ReadSurfaces(in, budget, size_t(geometry[0]), e.surfaces))
            return false;
        // Kept until the links are checked, because the points of trivial p-curves can be worked
        // out only then.
        std::vector<TrivialPlacement> placements;
        if (geometry[1] > 0)
        {
            TrivialList listed;
            // The trivial lists precede the curve data in the file, and ReadCurves needs them to
            // know which curves have points.
            if (!ReadTrivialCurves(in, budget, size_t(geometry[1]), listed) ||
                !ReadCurves(in, budget, size_t(geometry[1]), kUvDimension, listed, placements,
                            e.uvCurves, "p-curve"))
                return false;
        }
        // Edge curves have no trivial form: the empty list leaves each side at -1, and this result
        // is not used further.
        std::vector<TrivialPlacement> untrivial;
        if (geometry[2] > 0 && !ReadCurves(in, budget, size_t(geometry[2]), kXyzDimension, {},
                                           untrivial, e.xyzCurves, "edge curve"))
            return false;
        if (geometry[3] > 0)
        {
            // A point takes 12 bytes, three 4-byte floats; the count is tested against that before
            // the list is allocated.
            if (!in.count(geometry[3], 12, "point count") ||
                !Allocate(in, budget, e.points, size_t(geometry[3]), "point"))
                return false;
            for (auto& p : e.points)
                for (float& v : p)
                    v = in.f32("point coordinate");
        }
        for (int32_t& t : e.tagCounters)
            t = in.i32("tag counter");
        // The order matters: the indices must be known to be valid before ResolveTrivialCurves
        // follows them.
        if (!in.ok() || !CheckLinks(in, e) || !ResolveTrivialCurves(in, e, placements))
            return false;
    }
    else if (int64_t(topology[1]) + topology[2] + topology[3] + topology[4] + topology[5] +
                 topology[6] + geometry[0] + geometry[1] + geometry[2] + geometry[3] >
             0)
    {
        // The ten counts are added in 64 bits, as their sum can exceed an int32. This is a note
        // and not an error, so the element comes out empty.
        note = "entities counted without a region are not stored; ignored";
    }
    if (e.version > kVersionWithoutCadTags)
    {
        const uint32_t flag = in.u32("CAD tags flag");
        if (!in.ok())
            return false;
        // Only the value 1 announces a block. Its content is skipped by length, and hadCadTags
        // records that it was there.
        if (flag == 1)
        {
            const int32_t length = in.i32("CAD tag data length");
            if (!in.count(length, 1, "CAD tag data length") ||
                !in.skip(static_cast<size_t>(length), "CAD tag data"))
                return false;
            e.hadCadTags = true;
        }
    }
    // Extra bytes are tolerated and reported; this note replaces an earlier one.
    if (in.remaining() > 0)
        note = std::to_string(in.remaining()) + " bytes after the B-rep data left unread";
    return in.ok();
}

// On failure out is an empty element and error holds the reason. On success the element may still
// come with a note.
bool ReadBrepSegment(const SegmentData& segment, const JtHeader& header, ReadBudget& budget,
                     BrepElement& out, std::string& note, std::string& error)
{
    out = BrepElement{};
    note.clear();
    // The length field counts from the type ID on: 16 bytes of ID, 1 of base type and, except in
    // V8 files, 4 of object ID, which makes 21 or 17.
    const bool withObjectId = header.generation() != JtGeneration::V8;
    const size_t elementHeader = withObjectId ? 21 : 17;
    const std::string where = segment.describe() + (segment.inflated ? " (inflated)" : "");
    FieldReader in(segment.data, segment.size, header.littleEndian, where, segment.fileOffset);
    const int32_t length = in.i32("element length");
    const Guid type = in.guid("object type ID");
    if (!in.ok())
    {
        error = in.error();
        return false;
    }
    if (type != types::kJTBRep)
    {
        error = where + ": the B-rep segment holds an element of type " + type.toString();
        return false;
    }
    // The first test keeps the subtraction below from going negative. In the second, 16 is added
    // back because the type ID counts in length but has already been read. A length of 121 with an
    // object ID leaves a body of 100 bytes.
    if (length < static_cast<int32_t>(elementHeader) ||
        static_cast<size_t>(length) > in.remaining() + 16)
    {
        in.fail("B-rep element length " + std::to_string(length) + " does not fit the segment");
        error = in.error();
        return false;
    }
    // Base type and object ID are read just to reach the body; their values are not used.
    in.u8("object base type");
    if (withObjectId)
        in.i32("object ID");
    // Confines the body to the element's stated length, so reading cannot run on into whatever
    // follows it in the segment.
    FieldReader body = in.slice(static_cast<size_t>(length) - elementHeader, where + ", B-rep");
    if (!body.ok() || !ReadBrepObjectData(body, budget, out, note))
    {
        // The slice keeps its own error state, so the message is taken from body and not from in.
        error = body.error();
        out = BrepElement{};
        return false;
    }
    return true;
}

} // namespace brep
} // namespace jt
