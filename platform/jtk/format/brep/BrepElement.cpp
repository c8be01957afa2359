/*
 * Converts knot vectors between their full clamped form and the shortened forms a file stores, and
 * gives the end points of p-curves that follow a side of a rectangle. A full vector here has
 * degree + 1 equal knots at each end and count + degree + 1 knots in total. Decoding checks counts
 * but not the order of the values, which is left to the caller.
 */
#include "platform/jtk/format/brep/BrepElement.h"

namespace jt
{
namespace brep
{

// Degree 2 with 5 control points needs 8 knots: 6 at the ends and 2 interior, so 2 spans and the
// result 0 0 0 0.5 0.5 1 1 1.
bool TrivialKnots(int32_t degree, int32_t count, std::vector<double>& knots)
{
    knots.clear();
    if (degree < 1 || count < degree + 1)
        return false;
    const int64_t ends = int64_t(degree) + 1;
    const int64_t interior = int64_t(count) + degree + 1 - 2 * ends;
    // Interior knots in pairs exist only below degree 3.
    if (interior != 0 && (interior % 2 != 0 || degree >= 3))
        return false;
    const int64_t spans = interior / 2 + 1;
    knots.reserve(static_cast<size_t>(interior + 2 * ends));
    knots.insert(knots.end(), static_cast<size_t>(ends), 0.0);
    for (int64_t k = 1; k < spans; ++k)
    {
        const double t = double(k) / double(spans);
        knots.push_back(t);
        knots.push_back(t);
    }
    knots.insert(knots.end(), static_cast<size_t>(ends), 1.0);
    return true;
}

// The comparison is exact, so a vector that differs by rounding alone counts as not trivial.
bool IsTrivialKnots(int32_t degree, int32_t count, const std::vector<double>& knots)
{
    std::vector<double> trivial;
    return TrivialKnots(degree, count, trivial) && trivial == knots;
}

bool DecodeKnots(int form, int32_t degree, int32_t count, const std::vector<double>& values,
                 size_t& at, std::vector<double>& knots, std::string& why)
{
    knots.clear();
    if (degree < 1 || count < degree + 1)
    {
        why = "degree " + std::to_string(degree) + " with " + std::to_string(count) +
              " control points";
        return false;
    }
    // Forms 0 and 1 store one knot of each interior pair, 2 and 3 store each interior knot; 1 and
    // 3 also store the two end values, 0 and 2 imply 0 and 1. Form 1, degree 2, count 7 with
    // values 0 1 2 3 gives 0 0 0 1 1 2 2 3 3 3.
    const size_t ends = static_cast<size_t>(degree) + 1;
    const size_t interior = static_cast<size_t>(count) - static_cast<size_t>(degree) - 1;
    const bool paired = form == 0 || form == 1;
    const bool storedEnds = form == 1 || form == 3;
    if (paired && interior % 2 != 0)
    {
        why = "knot form " + std::to_string(form) + " pairs an odd number (" +
              std::to_string(interior) + ") of interior knots";
        return false;
    }
    const size_t stored = (paired ? interior / 2 : interior) + (storedEnds ? 2 : 0);
    // Comparing with the difference avoids overflow of at + stored; on failure at has not moved.
    if (at > values.size() || stored > values.size() - at)
    {
        why = "knot values run short (" + std::to_string(stored) + " more needed, " +
              std::to_string(values.size() - std::min(at, values.size())) + " left)";
        return false;
    }
    const double* v = values.data() + at;
    at += stored;
    const double low = storedEnds ? v[0] : 0.0;
    const double high = storedEnds ? v[stored - 1] : 1.0;
    const double* inner = storedEnds ? v + 1 : v;
    const size_t innerCount = storedEnds ? stored - 2 : stored;
    knots.reserve(2 * ends + interior);
    knots.insert(knots.end(), ends, low);
    for (size_t k = 0; k < innerCount; ++k)
    {
        knots.push_back(inner[k]);
        if (paired)
            knots.push_back(inner[k]);
    }
    knots.insert(knots.end(), ends, high);
    return true;
}

// Appends to out, so the values of several entities can be gathered in one list. knots must be
// clamped and not empty.
void EncodeKnotsForm3(int32_t degree, const std::vector<double>& knots, std::vector<double>& out)
{
    const size_t ends = static_cast<size_t>(degree) + 1;
    out.push_back(knots.front());
    for (size_t k = ends; k + ends < knots.size(); ++k)
        out.push_back(knots[k]);
    out.push_back(knots.back());
}

std::array<double, 4> TrivialSidePoints(int32_t side, double u0, double u1, double v0, double v1)
{
    switch (side)
    {
    case kBottom:
        return {u0, v0, u1, v0};
    case kRight:
        return {u1, v0, u1, v1};
    case kTop:
        return {u1, v1, u0, v1};
    default:
        return {u0, v1, u0, v0};
    }
}

} // namespace brep
} // namespace jt
