// BrepElement: the content of a JT B-rep segment (segment type 2), and the layout rules its reader
// and writer share.
//
// The element holds one body's topology as flat lists, each entity naming its children by a
// range of indices into the next list down:
//
//   region -> shells -> faces -> loops -> coedges ;  coedge -> edge ;  edge -> vertices
//
// and its geometry as four lists the topology refers to by index: NURBS surfaces (faces), 2-D
// NURBS curves in a face's parameter space (coedges), 3-D NURBS curves (edges) and points
// (vertices). Ranges are inclusive and 0-based; an empty range is first = last = -1.
//
// On disk every integer vector is an Int32 compressed packet with a fixed predictor per field
// (the tables below), every double vector a Float64 compressed packet. Knot vectors that follow
// one of two uniform patterns are not stored at all; the others are stored in one of four forms
// that leave out the end knots or the second knot of each equal pair. Control points are
// Euclidean; the weights of rational entities that differ from 1 are listed apart. A p-curve
// that runs along one side of its face's parameter domain (or of a box inside it) may be
// "trivial": it keeps its degree and counts but none of its control points, which follow from
// the surface. The reader rebuilds every such curve, so a decoded element holds explicit
// geometry only.
#pragma once

#include "platform/jtk/format/codec/Int32Predictor.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jt
{
namespace brep
{

// Element versions: 4 has no CAD tags; 5 may end with a block of them.
constexpr int32_t kVersionWithoutCadTags = 4;
constexpr int32_t kVersionWithCadTags = 5;
// The element's object base type.
constexpr uint8_t kObjectBaseType = 9;
// The only entity type the format knows for surfaces and curves.
constexpr int32_t kNurbsType = 1;
// Dimensionality field values: points stored plainly, or rational (one weight more).
constexpr int32_t kSurfaceDimension = 3;
constexpr int32_t kUvDimension = 2;
constexpr int32_t kXyzDimension = 3;
// The four stored knot forms (see DecodeKnots).
constexpr int kKnotForms = 4;
// Side codes of a trivial p-curve: which side of the domain (or box) it runs along.
enum TrivialSide : int32_t
{
    kBottom = 0,
    kRight = 1,
    kTop = 2,
    kLeft = 3
};

// Predictors of the topology vectors, field by field in file order.
constexpr std::array<Int32Predictor, 3> kRegionPredictors = {
    Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1};
constexpr std::array<Int32Predictor, 4> kShellPredictors = {
    Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Xor1};
constexpr std::array<Int32Predictor, 5> kFacePredictors = {
    Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1,
    Int32Predictor::Xor1};
constexpr std::array<Int32Predictor, 4> kLoopPredictors = {
    Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Xor1};
constexpr std::array<Int32Predictor, 4> kCoedgePredictors = {
    Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Xor1};
constexpr std::array<Int32Predictor, 4> kEdgePredictors = {
    Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1, Int32Predictor::Lag1};
constexpr std::array<Int32Predictor, 2> kVertexPredictors = {Int32Predictor::Lag1,
                                                             Int32Predictor::Lag1};
// Per-entity geometry fields (types, degrees, counts, dimensionality, hints, trivial curve
// lists) use Lag1; index lists that only grow (knot form members, weight positions) Stride1.
constexpr Int32Predictor kAttributePredictor = Int32Predictor::Lag1;
constexpr Int32Predictor kAscendingPredictor = Int32Predictor::Stride1;

struct Range
{
    int32_t first = -1;
    int32_t last = -1;
    bool empty() const { return first < 0; }
    int32_t size() const { return empty() ? 0 : last - first + 1; }
};

struct Region
{
    Range shells;
    int32_t tag = 0;
};

struct Shell
{
    Range faces;
    int32_t tag = 0;
    bool antiHole = true; // an outer shell
};

struct Face
{
    Range loops;
    int32_t surface = -1;
    int32_t tag = 0;
    bool reversed = false; // the material normal is -(dS/du x dS/dv)
};

struct Loop
{
    Range coedges;
    int32_t tag = 0;
    bool antiHole = true; // the outer loop of its face; false for a hole
};

struct Coedge
{
    int32_t edge = -1;
    int32_t uvCurve = -1;
    int32_t tag = 0;
    bool reversed = false; // runs against its edge's curve
};

struct Edge
{
    int32_t startVertex = -1;
    int32_t endVertex = -1;
    int32_t curve = -1;
    int32_t tag = 0;
};

struct Vertex
{
    int32_t point = -1;
    int32_t tag = 0;
};

// A NURBS surface; control point (i, j) at 3 * (j * uCount + i). weights is empty for a
// non-rational surface, uCount * vCount values otherwise.
struct Surface
{
    int32_t uDegree = 1;
    int32_t vDegree = 1;
    int32_t uCount = 2;
    int32_t vCount = 2;
    int32_t hint = 0; // the per-entity "reserved" value: the kind the producer made it from
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    std::vector<double> points;
    std::vector<double> weights;
    bool rational() const { return !weights.empty(); }
};

// A NURBS curve of dimension 2 (p-curve) or 3 (edge curve), dimension doubles per point.
struct Curve
{
    int32_t degree = 1;
    int32_t count = 2;
    int32_t hint = 0;
    std::vector<double> knots;
    std::vector<double> points;
    std::vector<double> weights;
    // A p-curve stored without points (on reading: rebuilt from the surface; on writing: set
    // to write it so, when it is a two-point line along the named side). -1 when stored fully.
    int32_t trivialSide = -1;
    bool rational() const { return !weights.empty(); }
};

struct BrepElement
{
    int32_t version = kVersionWithoutCadTags;
    // The two reserved header values (a corner below every control point and a small length).
    std::array<double, 3> reservedCorner{0.0, 0.0, 0.0};
    double reservedLength = 0.0;

    std::vector<Region> regions;
    std::vector<Shell> shells;
    std::vector<Face> faces;
    std::vector<Loop> loops;
    std::vector<Coedge> coedges;
    std::vector<Edge> edges;
    std::vector<Vertex> vertices;

    std::vector<Surface> surfaces;
    std::vector<Curve> uvCurves;
    std::vector<Curve> xyzCurves;
    std::vector<std::array<float, 3>> points;

    // The next free tag per kind: region, shell, face, loop, coedge, edge, vertex.
    std::array<int32_t, 7> tagCounters{0, 0, 0, 0, 0, 0, 0};
    bool hadCadTags = false; // a version 5 element carried CAD tags (read past, not kept)
};

// The parameter domain of a clamped knot vector of a curve or surface direction of degree p
// with n control points: [knots[p], knots[n]].
inline void KnotDomain(const std::vector<double>& knots, int32_t degree, int32_t count, double& low,
                       double& high)
{
    low = knots[static_cast<size_t>(degree)];
    high = knots[static_cast<size_t>(count)];
}

// The knot vector of an entity that stores none (degree p, n control points): 2(p+1) knots
// give one span on [0, 1]; otherwise the interior knots come in equal pairs at 1/s, 2/s, ...
// Returns false when neither pattern can give n + p + 1 knots.
bool TrivialKnots(int32_t degree, int32_t count, std::vector<double>& knots);
// True when knots are exactly what TrivialKnots gives for the entity (so it need not be
// stored).
bool IsTrivialKnots(int32_t degree, int32_t count, const std::vector<double>& knots);

// Rebuilds the knot vector of an entity (degree p, n control points) stored in form (0..3) from
// values, starting at at and moving at past the values used. Returns false (with why) when
// values run short or the form cannot give n + p + 1 knots.
bool DecodeKnots(int form, int32_t degree, int32_t count, const std::vector<double>& values,
                 size_t& at, std::vector<double>& knots, std::string& why);
// The values form 3 stores for knots (both ends once, every interior knot): the form a writer
// can use for any clamped vector.
void EncodeKnotsForm3(int32_t degree, const std::vector<double>& knots, std::vector<double>& out);

// The start and end (u, v) of a trivial p-curve on side of the rectangle [u0, u1] x [v0, v1]:
// the sides run bottom, right, top, left, counter-clockwise.
std::array<double, 4> TrivialSidePoints(int32_t side, double u0, double u1, double v0, double v1);

} // namespace brep
} // namespace jt
