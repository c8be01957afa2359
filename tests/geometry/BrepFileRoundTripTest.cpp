// Bodies through the library's B-rep exporter, then the toolkit's exporter into a JT file with a
// JT B-rep segment, then the toolkit's importer: the part's B-rep comes back with the same
// topology (regions, shells, faces, loops and their kinds, coedges with their senses, edges and
// vertices shared as before, wires) and the same geometry (every surface, p-curve, edge curve and
// wire curve evaluates to the same points within 1e-9 of its size; vertices sit where they were).
#include "geometry/JTUtilBodyExporter.h"

#include "BrepFixtures.h"
#include "platform/host/memory/MemoryBrepShapes.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/host/memory/NurbsMath.h"
#include "platform/jtk/JtkBrep.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkPart.h"

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace ZYL
{
namespace
{

// Homogeneous toolkit control points as the host's cartesian form with weights.
void Cartesian(const std::vector<double>& in, int stride, int d, std::vector<double>& points,
               std::vector<double>& weights)
{
    // One double more than the dimension means each point ends with its weight. For d = 2 and
    // stride 3 the values (2, 4, 2) become the point (1, 2, 0) with weight 2.
    const bool rational = stride == d + 1;
    for (size_t k = 0; k + static_cast<size_t>(stride) <= in.size();
         k += static_cast<size_t>(stride))
    {
        const double w = rational ? in[k + static_cast<size_t>(d)] : 1.0;
        // Points always get three coordinates, with zeros beyond d, so p-curves in u, v go through
        // the same evaluation and distance code as curves in space.
        for (int a = 0; a < 3; ++a)
            points.push_back(a < d ? in[k + static_cast<size_t>(a)] / w : 0.0);
        // Without weights in the input the list stays empty, which marks the form as non-rational.
        if (rational)
            weights.push_back(w);
    }
}

// d is the number of coordinates the curve lives in: 2 for p-curves, 3 for edge and wire curves.
// It decides whether a third double per point is a weight or z.
NurbsCurveForm CurveForm(const JtkNURBSCurve& c, int d)
{
    NurbsCurveForm f;
    f.degree = c.getDegree();
    f.knots = c.getKnots();
    Cartesian(c.getControlPoints(), c.getDoublesPerPoint(), d, f.points, f.weights);
    return f;
}

NurbsSurfaceForm SurfaceForm(const JtkNURBSSurface& s)
{
    NurbsSurfaceForm f;
    f.uDegree = s.getUDegree();
    f.vDegree = s.getVDegree();
    f.uCount = s.getNumUControlPoints();
    f.vCount = s.getNumVControlPoints();
    f.uKnots = s.getUKnots();
    f.vKnots = s.getVKnots();
    Cartesian(s.getControlPoints(), s.getDoublesPerPoint(), 3, f.points, f.weights);
    return f;
}

// Diagonal of the box around the points, but at least 1, so that tolerances scaled by it do not
// shrink towards zero for small shapes. A single point gives 1.
double Size(const std::vector<double>& points)
{
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (size_t k = 0; k + 2 < points.size(); k += 3)
        for (size_t a = 0; a < 3; ++a)
        {
            low[a] = std::min(low[a], points[k + a]);
            high[a] = std::max(high[a], points[k + a]);
        }
    return std::max(1.0, std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]));
}

double Gap(const double a[3], const double b[3])
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Two missing curves count as equal, and one missing curve is a failure. The ASSERTs leave only
// this helper, so the test goes on to the next curve.
void ExpectSameCurve(const JtkNURBSCurve* a, const JtkNURBSCurve* b, int d, const std::string& what)
{
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (a == nullptr)
        return;
    const NurbsCurveForm fa = CurveForm(*a, d), fb = CurveForm(*b, d);
    ASSERT_TRUE(fa.IsValid() && fb.IsValid()) << what;
    // The parameter ranges must agree first, because both curves are then evaluated at the same t,
    // taken from the range of a.
    EXPECT_NEAR(fa.Start(), fb.Start(), 1e-12) << what;
    EXPECT_NEAR(fa.End(), fb.End(), 1e-12) << what;
    const double size = Size(fa.points);
    // Seventeen samples, both ends included.
    for (int k = 0; k <= 16; ++k)
    {
        const double t = fa.Start() + (fa.End() - fa.Start()) * k / 16.0;
        double pa[3], pb[3];
        ASSERT_TRUE(NurbsMath::CurvePoint(fa, t, pa, nullptr));
        ASSERT_TRUE(NurbsMath::CurvePoint(fb, t, pb, nullptr));
        EXPECT_LE(Gap(pa, pb), 1e-9 * size) << what << " at " << t;
    }
}

// Unlike curves, a surface may not be missing on either side. Both are sampled on one 9 by 9 grid
// of parameters, borders included.
void ExpectSameSurface(const JtkNURBSSurface* a, const JtkNURBSSurface* b, const std::string& what)
{
    ASSERT_TRUE(a != nullptr && b != nullptr) << what;
    const NurbsSurfaceForm fa = SurfaceForm(*a), fb = SurfaceForm(*b);
    ASSERT_TRUE(fa.IsValid() && fb.IsValid()) << what;
    const double size = Size(fa.points);
    // The valid range of a B-spline runs from the knot at index degree to the knot at index count.
    // With degree 1, two control points and knots 0, 0, 1, 1 these are the knots at 1 and 2, so u
    // goes from 0 to 1.
    const double u0 = fa.uKnots[static_cast<size_t>(fa.uDegree)];
    const double u1 = fa.uKnots[static_cast<size_t>(fa.uCount)];
    const double v0 = fa.vKnots[static_cast<size_t>(fa.vDegree)];
    const double v1 = fa.vKnots[static_cast<size_t>(fa.vCount)];
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
        {
            const double u = u0 + (u1 - u0) * i / 8.0, v = v0 + (v1 - v0) * j / 8.0;
            double pa[3], pb[3];
            ASSERT_TRUE(NurbsMath::SurfacePoint(fa, u, v, pa, nullptr, nullptr));
            ASSERT_TRUE(NurbsMath::SurfacePoint(fb, u, v, pb, nullptr, nullptr));
            EXPECT_LE(Gap(pa, pb), 1e-9 * size) << what << " at " << u << ", " << v;
        }
}

// The topology of brep as text, edges and vertices numbered in the order first met, and the
// geometry of both trees compared in the same walk.
class Walk
{
public:
    // Goes through the shells inside regions first, then those held by the B-rep directly, then
    // the wires. The numbering and the lists below are never reset, so each B-rep needs a Walk of
    // its own.
    std::string topology(const JtkBrep& brep)
    {
        std::ostringstream out;
        for (int r = 0; r < brep.numRegions(); ++r)
        {
            out << "region(";
            const JtkRegion* region = brep.getRegion(r);
            for (int s = 0; s < region->numShells(); ++s)
                shell(*region->getShell(s), out);
            out << ")";
        }
        for (int s = 0; s < brep.numShells(); ++s)
            shell(*brep.getShell(s), out);
        for (int w = 0; w < brep.numWires(); ++w)
            out << "wire(" << brep.getWire(w)->numCurves() << ")";
        return out.str();
    }

    // Filled in walk order, so when two walks give the same text, equal indices name matching
    // entities and their geometry can be compared pairwise. The pointers are borrowed and last
    // only as long as the B-rep. Faces and coedges are added at each visit, edges and vertices
    // only when first met.
    std::vector<const JtkFace*> faces;
    std::vector<const JtkCoedge*> coedges;
    std::vector<const JtkEdge*> edges;
    std::vector<const JtkVertex*> vertices;

private:
    void shell(const JtkShell& s, std::ostringstream& out)
    {
        out << "shell(";
        for (int f = 0; f < s.numFaces(); ++f)
        {
            const auto* face = static_cast<const JtkFace*>(s.getFace(f));
            faces.push_back(face);
            // The sign records the reversed flag, so a face that comes back flipped changes the
            // text even if its surface is the same.
            out << "face" << (face->getReversed() ? "-" : "+") << "(";
            for (int l = 0; l < face->numLoops(); ++l)
            {
                const JtkLoop* loop = face->getLoop(l);
                out << "loop" << loop->getKind() << "(";
                for (int c = 0; c < loop->numCoedges(); ++c)
                {
                    const JtkCoedge* coedge = loop->getCoedge(c);
                    coedges.push_back(coedge);
                    // Writes the sense, the edge number and whether a p-curve is present. Two
                    // coedges on one edge show the same number, for example +e0[v0,v1]uv and later
                    // -e0uv.
                    out << (coedge->getSense() > 0 ? "+" : "-") << "e" << edge(coedge->getEdge())
                        << (coedge->getUVCurve() ? "uv " : " ");
                }
                out << ")";
            }
            out << ")";
        }
        out << ")";
    }

    // The first visit gives the number with its vertices in brackets, later visits the number
    // alone. An edge that was shared before the file but came back as two copies would get a
    // second number, and the texts would differ.
    std::string edge(const JtkEdge* e)
    {
        if (e == nullptr)
            return "none";
        const auto known = edgeIds_.find(e);
        if (known != edgeIds_.end())
            return std::to_string(known->second);
        // The size is read before the insertion, so numbering starts at 0 and has no gaps.
        const int id = static_cast<int>(edgeIds_.size());
        edgeIds_[e] = id;
        edges.push_back(e);
        return std::to_string(id) + "[" + vertex(e->getStartVertex()) + "," +
               vertex(e->getEndVertex()) + "]";
    }

    // A closed edge that starts and ends at one vertex shows the same number twice, as in [v0,v0].
    // A missing vertex shows as a dash.
    std::string vertex(const JtkVertex* v)
    {
        if (v == nullptr)
            return "-";
        const auto known = vertexIds_.find(v);
        if (known != vertexIds_.end())
            return "v" + std::to_string(known->second);
        const int id = static_cast<int>(vertexIds_.size());
        vertexIds_[v] = id;
        vertices.push_back(v);
        return "v" + std::to_string(id);
    }

    // Keyed by address and not by position, so two separate vertices at the same point keep
    // different numbers. That is how lost sharing becomes visible.
    std::map<const JtkEdge*, int> edgeIds_;
    std::map<const JtkVertex*, int> vertexIds_;
};

struct Body
{
    const char* name;
    std::function<void(MemoryModel&)> build; // adds the bodies, with ids "a", "b", ...
    // One character per body id; the test exports each in turn, so "ab" puts two bodies into one
    // B-rep. It must list just the ids that build adds.
    const char* ids;
};

const Body kBodies[] = {
    {"box",
     [](MemoryModel& m)
     {
         const double min[3] = {-1, 0, 2}, max[3] = {3, 2.5, 7};
         MemoryBrepShapes::Block(m.AddBrep("a"), min, max);
     },
     "a"},
    {"cylinder", [](MemoryModel& m) { MemoryBrepShapes::Cylinder(m.AddBrep("a"), 1.5, 4); }, "a"},
    {"sphere with poles", [](MemoryModel& m) { MemoryBrepShapes::Sphere(m.AddBrep("a"), 2); }, "a"},
    {"cone with a singular apex",
     [](MemoryModel& m) { MemoryBrepShapes::Cone(m.AddBrep("a"), 1, 3); }, "a"},
    {"trimmed face with a hole",
     [](MemoryModel& m) { MemoryBrepShapes::FaceWithHole(m.AddBrep("a"), 4, 1, 5); }, "a"},
    {"several shells and regions",
     [](MemoryModel& m)
     {
         MemoryBrepShapes::TwoSheets(m.AddBrep("a"));
         const double min[3] = {5, 5, 5}, max[3] = {6, 7, 8};
         MemoryBrepShapes::Block(m.AddBrep("b"), min, max);
     },
     "ab"},
    {"wire body",
     [](MemoryModel& m) {
         MemoryBrepShapes::Wire(m.AddBrep("a"), {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2});
     },
     "a"},
};

// Takes only the parameter interface, because GeometryTest already brings the gtest base class and
// TestWithParam would add a second one.
class BrepFileRoundTripTest : public GeometryTest, public ::testing::WithParamInterface<Body>
{
};

TEST_P(BrepFileRoundTripTest, SameTopologyAndGeometryAfterTheFile)
{
    const Body& body = GetParam();
    MemoryModel model;
    // Shared by the exporters of all bodies in the case; the entities of each are looked up by its
    // id afterwards.
    JTUtilHelper registry;
    body.build(model);
    JtkEntityPtr<JtkBrep> brep(JtkEntityFactory::createBrep(-1));
    for (const char* id = body.ids; *id != '\0'; ++id)
    {
        const std::string name(1, *id);
        JTUtilBodyExporter exporter(registry, model.FindAs<MemoryBrep>(UTF8String(name.c_str())));
        ASSERT_TRUE(exporter.Export());
        // Only regions and wires are attached at the top. Shells, faces and the rest are reached
        // through them, so other registered entities are passed over.
        for (JtkEntity* e : Registered(registry, name.c_str()))
        {
            if (e->isOfType(JtkEntity::kRegion))
                brep->addRegion(static_cast<JtkRegion*>(e));
            else if (e->isOfType(JtkEntity::kWire))
                brep->addWire(static_cast<JtkWire*>(e));
        }
    }
    // Stops a case in which nothing was exported, since two empty B-reps would compare equal.
    ASSERT_GT(brep->numRegions() + brep->numWires(), 0);
    JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart(JtkString("body"), 0, -1));
    part->setBrep(brep.get());

    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    unsigned char* buffer = nullptr;
    int length = 0;
    ASSERT_EQ(exporter->exportToBuffer(part.get(), buffer, length), 1);
    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    JtkEntityPtr<JtkHierarchy> back(importer->importFromMemory(buffer, length));
    // Freed right after the import and before the result is checked, so a failed import does not
    // leave the buffer behind. From here on the test uses only the imported entities.
    JtkEntityFactory::deleteMemory(buffer);
    ASSERT_TRUE(back);
    // The cast below depends on this: a single part must come back as a part and not wrapped in an
    // assembly.
    ASSERT_TRUE(back->isOfType(JtkEntity::kPart));
    // Borrowed from the imported part, so back has to stay alive until the last comparison.
    const JtkBrep* read = static_cast<JtkPart*>(back.get())->getBrep();
    ASSERT_NE(read, nullptr);

    Walk before, after;
    // A mismatch here does not end the test. The size checks that follow stop it before a shorter
    // list is indexed.
    EXPECT_EQ(after.topology(*read), before.topology(*brep));
    ASSERT_EQ(after.faces.size(), before.faces.size());
    for (size_t f = 0; f < before.faces.size(); ++f)
        ExpectSameSurface(before.faces[f]->getSurface(), after.faces[f]->getSurface(),
                          "surface of face " + std::to_string(f));
    ASSERT_EQ(after.coedges.size(), before.coedges.size());
    // Coedges without a p-curve pass only if they have none on both sides.
    for (size_t c = 0; c < before.coedges.size(); ++c)
        ExpectSameCurve(before.coedges[c]->getUVCurve(), after.coedges[c]->getUVCurve(), 2,
                        "p-curve of coedge " + std::to_string(c));
    ASSERT_EQ(after.edges.size(), before.edges.size());
    for (size_t e = 0; e < before.edges.size(); ++e)
        ExpectSameCurve(before.edges[e]->getCurve(), after.edges[e]->getCurve(), 3,
                        "curve of edge " + std::to_string(e));
    ASSERT_EQ(after.vertices.size(), before.vertices.size());
    for (size_t v = 0; v < before.vertices.size(); ++v)
    {
        // Size of a single point is 1, so vertices are held to a plain distance of 1e-9.
        const std::vector<double> a = PointOf(before.vertices[v]), b = PointOf(after.vertices[v]);
        EXPECT_LE(Gap(a.data(), b.data()), 1e-9 * Size(a)) << "vertex " << v;
    }
    ASSERT_EQ(read->numWires(), brep->numWires());
    // Compares the first curve of each wire; the number of curves per wire is already part of the
    // topology text.
    for (int w = 0; w < brep->numWires(); ++w)
        ExpectSameCurve(static_cast<const JtkXYZCurve*>(brep->getWire(w)->getCurve(0)),
                        static_cast<const JtkXYZCurve*>(read->getWire(w)->getCurve(0)), 3,
                        "wire " + std::to_string(w));
}

INSTANTIATE_TEST_SUITE_P(Bodies, BrepFileRoundTripTest, ::testing::ValuesIn(kBodies),
                         [](const ::testing::TestParamInfo<Body>& info)
                         {
                             std::string name;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "sphere with poles" becomes sphere_with_poles. The cast to
                             // unsigned char is needed because isalnum is undefined for negative
                             // values.
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
} // namespace ZYL
