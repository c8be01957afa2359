// CadScene: the tool's plain picture of a CAD model (STEP, IGES, BREP), between the reader that
// Open CASCADE runs in a child process and the host objects that the library exports. It holds
// no Open CASCADE type, so that it can cross the pipe from the child and be checked there like
// any outside bytes.
//
// A model is a product structure of parts and assemblies: every part has its tessellations
// (one mesh per level of detail, finest first) and its exact geometry as B-rep bodies; every
// assembly places parts and assemblies with transforms (column-major 4x4, as MeshScene).
// Colours are indices into CadScene::colors; -1 is no colour.
//
// B-rep bodies are stated as the host's B-rep interfaces want them: every surface and curve in
// NURBS form with full (clamped) knot vectors, every face oriented so that its surface normal
// points out of the material, each coedge's p-curve running the way the coedge runs (u and v
// in x and y), and the loops of a face running with the material on their left in (u, v).
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zyljt
{

struct CadNurbsCurve
{
    int32_t degree = 1;
    std::vector<double> knots;   // control points + degree + 1
    std::vector<double> points;  // x, y, z per control point (p-curves: u, v, 0)
    std::vector<double> weights; // one per control point, or empty (not rational)
};

struct CadNurbsSurface
{
    int32_t uDegree = 1;
    int32_t vDegree = 1;
    int32_t uCount = 0;
    int32_t vCount = 0;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    std::vector<double> points;  // x, y, z per control point, u fastest
    std::vector<double> weights; // one per control point, or empty
};

struct CadCoedge
{
    int32_t edge = -1; // index into CadBody::edges
    bool reversed = false;
    bool hasPcurve = false;
    CadNurbsCurve pcurve;
};

struct CadLoop
{
    bool outer = true;
    std::vector<CadCoedge> coedges;
};

struct CadFace
{
    CadNurbsSurface surface;
    std::vector<CadLoop> loops;
    int32_t color = -1;
};

struct CadShell
{
    std::vector<CadFace> faces;
};

struct CadLump
{
    std::vector<CadShell> shells;
};

struct CadEdge
{
    int32_t start = -1; // index into CadBody::vertices (three doubles each), or -1
    int32_t end = -1;
    bool hasCurve = false;
    CadNurbsCurve curve;
};

struct CadBody
{
    bool sheet = false; // a sheet body (faces bounding no volume); otherwise a solid
    std::vector<CadLump> lumps;
    std::vector<CadEdge> edges;
    std::vector<double> vertices; // x, y, z per vertex
};

// One level of detail of a part: triangles with a colour each.
struct CadMesh
{
    std::vector<float> positions;        // x, y, z per vertex
    std::vector<float> normals;          // x, y, z per vertex
    std::vector<uint32_t> indices;       // three per triangle
    std::vector<int32_t> triangleColors; // one per triangle

    size_t TriangleCount() const { return indices.size() / 3; }
};

struct CadPart
{
    std::string name;
    int32_t color = -1;
    std::vector<CadMesh> lods; // finest first
    std::vector<CadBody> bodies;
    std::vector<int32_t> layers; // indices into CadScene::layers
};

struct CadComponentRef
{
    bool assembly = false;
    int32_t index = -1; // into CadScene::parts or CadScene::assemblies
};

struct CadInstance
{
    std::string name;
    Matrix16 transform = kIdentity16;
    CadComponentRef component;
    int32_t color = -1; // a colour of this placement that overrides the part's
};

struct CadAssembly
{
    std::string name;
    std::vector<CadInstance> children;
    std::vector<int32_t> layers;
};

struct CadScene
{
    std::vector<std::array<float, 4>> colors; // r, g, b, a as fractions
    std::vector<std::string> layers;
    std::vector<CadPart> parts;
    std::vector<CadAssembly> assemblies;
    CadComponentRef root;
    double millimetresPerUnit = 1.0; // the unit of every coordinate
    std::vector<std::string> warnings;
};

// What the reader does with the shapes.
struct CadReadOptions
{
    int lods = 3;         // levels of detail, each coarser than the one before
    double chordal = 0.0; // LOD 0's chordal tolerance in model units; 0: from the model's size
    double angleDeg = 20; // LOD 0's angular tolerance in degrees
    bool brep = true;     // state the exact geometry as B-rep bodies
};

// Placed triangles of LOD 0 below the component (each part once per placement).
size_t PlacedCadTriangles(const CadScene& scene, const CadComponentRef& component);

} // namespace zyljt
