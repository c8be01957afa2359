// The exact geometry of CAD parts stated through the host's B-rep interfaces: the topology of
// blocks, cylinders, spheres and cones as Open CASCADE has it, less the degenerate edges at
// poles and apexes; every p-curve on its surface running from its coedge's start vertex to its
// end vertex; every face's surface normal pointing out of the solid, and its outer loop running
// counter-clockwise in (u, v); and the library's B-rep exporter taking every face.
#include "tests/cad/CadTestSupport.h"
#include "tests/support/StartedToolkitTest.h"
#include "tests/support/TempFolder.h"

#include "export/JTUtilHelper.h"
#include "geometry/JTUtilBodyExporter.h"
#include "platform/host/INurbsCurveData.h"
#include "platform/host/ISurfaceData.h"
#include "platform/jtk/JtkRegion.h"
#include "platform/jtk/JtkShell.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>

#include <set>

namespace
{

using namespace cadtest;

struct Point
{
    // Kept as three doubles in this order: the surface evaluation below writes a whole point
    // through the address of x.
    double x, y, z;
};

// Checks with EXPECT because ASSERT can't be used in a function that returns a value. If the call
// fails, the test is marked as failed and goes on with whatever point is there.
Point VertexAt(ZYL::IVertexData* vertex)
{
    Point p{0, 0, 0};
    EXPECT_EQ(vertex->Position(p.x, p.y, p.z), 0);
    return p;
}

double Distance(const Point& a, const Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The point of the p-curve at fraction f of its range, in (u, v).
std::array<double, 2> PcurveAt(const ZYL::INurbsCurveData& pcurve, double f)
{
    // Fraction 0 is the start of the curve's own range and 1 its end, whatever that range is; a
    // range from 2 to 6 gives 3 at f = 0.25.
    ZYL::Interval range;
    EXPECT_EQ(pcurve.ParameterRange(range), 0);
    double a = 0, b = 0;
    range.StartPt(a);
    range.EndPt(b);
    // The evaluation gets room for three coordinates, but a curve in the parameter plane only has
    // a meaning for the first two.
    double p[3] = {0, 0, 0};
    EXPECT_EQ(pcurve.Evaluate_ex(a + f * (b - a), p), 0);
    return {p[0], p[1]};
}

// Edges and vertices are sets because the walk meets them repeatedly: neighbouring faces share an
// edge, and a seam is used twice by one face. Edges are told apart by address, vertices by tag, so
// the host has to return the same edge object to each of its coedges.
struct Counts
{
    size_t lumps = 0, shells = 0, faces = 0, loops = 0;
    std::set<ZYL::IEdgeData*> edges;
    std::set<uint32_t> vertices;
};

// Walks the body through the host interfaces and checks every face's geometry against its
// topology; inside is a point inside the (convex) solid.
void CheckBody(const ZYL::IBodyData& body, const Point& inside, double size, Counts& counts)
{
    int lumps = 0;
    EXPECT_EQ(body.LumpCount(lumps), 0);
    for (int l = 0; l < lumps; ++l)
    {
        ZYL::ILumpData* lump = nullptr;
        EXPECT_EQ(body.LumpAt(l, lump), 0);
        ++counts.lumps;
        int shells = 0;
        lump->ShellCount(shells);
        for (int s = 0; s < shells; ++s)
        {
            ZYL::IShellData* shell = nullptr;
            lump->ShellAt(s, shell);
            ++counts.shells;
            int faces = 0;
            shell->FaceCount(faces);
            for (int f = 0; f < faces; ++f)
            {
                ZYL::IFaceData* face = nullptr;
                shell->FaceAt(f, face);
                ++counts.faces;
                ZYL::ISurfaceData* surface = nullptr;
                // A failing ASSERT leaves only this function; the caller continues and compares
                // the counts gathered up to that point.
                ASSERT_EQ(face->Surface(surface), 0);
                int loops = 0;
                face->LoopCount(loops);
                for (int k = 0; k < loops; ++k)
                {
                    ZYL::ILoopData* loop = nullptr;
                    face->LoopAt(k, loop);
                    ++counts.loops;
                    bool outer = false;
                    loop->IsOuter(outer);
                    int coedges = 0;
                    loop->CoEdgeCount(coedges);
                    double area = 0; // twice the signed area of the loop in (u, v)
                    std::array<double, 2> previous{};
                    bool first = true;
                    std::array<double, 2> start{};
                    for (int c = 0; c < coedges; ++c)
                    {
                        SCOPED_TRACE("face " + std::to_string(f) + " coedge " + std::to_string(c));
                        ZYL::ICoEdgeData* coedge = nullptr;
                        loop->CoEdgeAt(c, coedge);
                        ZYL::IEdgeData* edge = nullptr;
                        ASSERT_EQ(coedge->Edge(edge), 0);
                        counts.edges.insert(edge);
                        ZYL::IVertexData* from = nullptr;
                        ZYL::IVertexData* to = nullptr;
                        ASSERT_EQ(edge->StartVertex(from), 0);
                        ASSERT_EQ(edge->EndVertex(to), 0);
                        // Start and end vertex belong to the edge, while the p-curve runs in the
                        // direction of the coedge. Without the swap each reversed coedge would be
                        // compared with its vertices the wrong way round.
                        if (coedge->IsReversed())
                            std::swap(from, to);
                        counts.vertices.insert(from->Tag());
                        counts.vertices.insert(to->Tag());
                        ZYL::INurbsCurveData* pcurve = nullptr;
                        ASSERT_EQ(coedge->PCurve(pcurve), 0);
                        ASSERT_NE(pcurve, nullptr);
                        // Nine samples at 0, 1/8 and so on up to 1. The two ends are compared with
                        // the vertices, the middle one tests the normal, and all of them feed the
                        // area.
                        for (int n = 0; n <= 8; ++n)
                        {
                            const std::array<double, 2> uv = PcurveAt(*pcurve, n / 8.0);
                            Point p{0, 0, 0};
                            double du[3], dv[3];
                            ASSERT_EQ(surface->Evaluate(uv.data(), &p.x, du, dv), 0);
                            // The tolerance grows with the solid: a size of 10 allows a distance
                            // of 1e-5.
                            if (n == 0)
                            {
                                EXPECT_LT(Distance(p, VertexAt(from)), 1e-6 * size);
                            }
                            if (n == 8)
                            {
                                EXPECT_LT(Distance(p, VertexAt(to)), 1e-6 * size);
                            }
                            // The cross product of the two derivatives is the surface normal. In a
                            // convex solid the vector from an inner point to any boundary point
                            // has a positive product with the outward normal. The middle sample is
                            // used because the ends can be a pole or an apex, where a derivative
                            // vanishes and the normal would be zero.
                            if (n == 4)
                            {
                                // Out of the material: away from the point inside.
                                const double normal[3] = {du[1] * dv[2] - du[2] * dv[1],
                                                          du[2] * dv[0] - du[0] * dv[2],
                                                          du[0] * dv[1] - du[1] * dv[0]};
                                const double out = normal[0] * (p.x - inside.x) +
                                                   normal[1] * (p.y - inside.y) +
                                                   normal[2] * (p.z - inside.z);
                                EXPECT_GT(out, 0.0);
                            }
                            // The shoelace sum: a unit square run counter-clockwise from the
                            // origin gives 0 + 1 + 1 + 0 = 2, twice its area. The previous point
                            // is carried over from one coedge to the next, so gaps between their
                            // p-curves are bridged by straight lines.
                            if (first)
                                start = uv;
                            else
                                area += previous[0] * uv[1] - uv[0] * previous[1];
                            previous = uv;
                            first = false;
                        }
                    }
                    // Closes the polygon back to its first point. On the sphere the degenerate
                    // pole edges are left out, so this line and the one between the two seam
                    // p-curves stand in for them along the top and bottom of the (u, v) rectangle.
                    area += previous[0] * start[1] - start[0] * previous[1];
                    // The direction is only required of outer loops; for an inner loop the area is
                    // computed but not judged.
                    if (outer)
                    {
                        EXPECT_GT(area, 0.0) << "face " << f << " loop " << k;
                    }
                }
            }
        }
    }
}

class CadBrep : public StartedToolkitTest
{
};

TEST_F(CadBrep, SolidsComeAsHostBodiesWithTheirTopologyAndGeometry)
{
    TempFolder temp;
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
        // Distinct counts as the sets give them. The cylinder has two circles and one seam, which
        // makes 3 edges, with the seam counted once although the side uses it twice; its 2
        // vertices are where the seam meets the circles.
        size_t faces, edges, vertices;
        Point inside;
        double size;
    } kCases[] = {
        // OCCT's block has faces reversed on its surfaces, so both orientations are met.
        {"block", BRepPrimAPI_MakeBox(gp_Pnt(-1, -2, -3), 2, 4, 6).Shape(), 6, 12, 8, {0, 0, 0}, 6},
        // A side with a seam edge and two discs.
        {"cylinder", BRepPrimAPI_MakeCylinder(5, 10).Shape(), 3, 3, 2, {0, 0, 5}, 10},
        // One face, a seam and two poles, whose degenerate edges are left out.
        {"sphere", BRepPrimAPI_MakeSphere(4).Shape(), 1, 1, 2, {0, 0, 0}, 8},
        // A side closing at its apex and a base disc.
        {"cone", BRepPrimAPI_MakeCone(3, 0, 6).Shape(), 2, 2, 2, {0, 0, 1}, 6},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        size_t reversed = 0;
        for (TopExp_Explorer f(c.shape, TopAbs_FACE); f.More(); f.Next())
            reversed += f.Current().Orientation() == TopAbs_REVERSED ? 1 : 0;
        // Makes sure that the premise of this case holds: without a reversed face the block would
        // not test how the normals of such faces are turned outwards.
        if (std::string(c.name) == "block")
        {
            ASSERT_GT(reversed, 0u);
        }
        const std::string path = temp.file(std::string(c.name) + ".brep");
        // The shape goes through a file because the reader works from a path, so the whole way
        // from reading to the host model is covered.
        ASSERT_TRUE(BRepTools::Write(c.shape, path.c_str()));
        zyljt::CadScene scene;
        std::string error;
        zyljt::CadReadOptions options;
        options.lods = 1;
        ASSERT_TRUE(zyljt::ReadCadFile(path, options, scene, error)) << error;
        zyljt::CadHostModel model;
        zyljt::BuildCadHostModel(scene, model);
        // The id is made by the model builder from the part's and the body's index; each case has
        // a single part with a single body.
        auto* brep = model.host.model.FindAs<ZYL::MemoryBrep>(ZYL::UTF8String("part_0_body0"));
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->BodyType(), 2);
        ASSERT_NE(brep->BodyData(), nullptr);
        Counts counts;
        CheckBody(*brep->BodyData(), c.inside, c.size, counts);
        EXPECT_EQ(counts.lumps, 1u);
        EXPECT_EQ(counts.shells, 1u);
        EXPECT_EQ(counts.faces, c.faces);
        EXPECT_EQ(counts.edges.size(), c.edges);
        EXPECT_EQ(counts.vertices.size(), c.vertices);

        // The library's B-rep exporter takes every face.
        ZYL::JTUtilHelper registry;
        // The exporter is a temporary object. Its result is left in the registry under the body's
        // id, which is why the registry is created first and asked afterwards.
        ZYL::JTUtilBodyExporter(registry, brep).Export();
        std::vector<JtkEntityPtr<JtkEntity>> regions;
        ASSERT_TRUE(registry.FindJTEntityList(brep->Id(), regions));
        ASSERT_EQ(regions.size(), 1u);
        // The registry hands out entities by their base type, so the cast also checks that a
        // region was stored for the body.
        auto* region = dynamic_cast<JtkRegion*>(regions.front().get());
        ASSERT_NE(region, nullptr);
        ASSERT_EQ(region->numShells(), 1);
        EXPECT_EQ(size_t(region->getShell(0)->numFaces()), c.faces);
    }
}

TEST_F(CadBrep, FacesWithTheirOwnColoursGetTheirStylesAndLayersHoldTheirParts)
{
    TempFolder temp;
    StepModel step;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    TDF_Label part = step.Part(block, "block");
    step.Color(part, 1, 0, 0);
    // One face gets blue over the red of the part. Which of the six it is doesn't matter, as only
    // the number of styled faces and the colour are checked.
    step.ColorFace(part, TopExp_Explorer(block, TopAbs_FACE).Current(), 0, 0, 1);
    step.Layer(part, "frame");
    const std::string path = temp.file("block.step");
    ASSERT_TRUE(step.Write(path));

    zyljt::CadScene scene;
    std::string error;
    ASSERT_TRUE(zyljt::ReadCadFile(path, zyljt::CadReadOptions(), scene, error)) << error;
    zyljt::CadHostModel model;
    zyljt::BuildCadHostModel(scene, model);
    auto* brep = model.host.model.FindAs<ZYL::MemoryBrep>(ZYL::UTF8String("part_0_body0"));
    ASSERT_NE(brep, nullptr);
    ASSERT_NE(brep->StylesMap(), nullptr);
    ASSERT_EQ(brep->StylesMap()->size(), 1u); // the one blue face
    // The map was just checked to have one entry, so its first one can be read directly. The value
    // lists style ids, and the first is the face's own.
    const ZYL::UTF8String blue = brep->StylesMap()->begin()->second[0];
    auto* style = model.host.model.FindAs<ZYL::IRenderStyle>(blue);
    ASSERT_NE(style, nullptr);
    // The same id leads to both the render style in the model and the entry in the colour table;
    // the two have to stay in step.
    const ZYL::ParasolidBridgeEntityColor* color = model.host.colors.Find(blue);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->Blue(), 1.0);
    EXPECT_EQ(color->Red(), 0.0);
    ASSERT_EQ(brep->Styles().Size(), 1u); // the body's red
    // The part's red sits on the body as its general style and is kept apart from the map of
    // single faces.
    EXPECT_EQ(model.host.colors.Find(brep->Styles()[0])->Red(), 1.0);

    auto* layer = model.host.model.FindAs<ZYL::MemoryLayer>(ZYL::UTF8String("layer_0"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Label(), ZYL::UTF16String("frame"));
    ASSERT_EQ(layer->ObjectIds().Size(), 1u);
    // The layer lists the id of the part, not that of its body, "part_0_body0".
    EXPECT_EQ(layer->ObjectIds()[0], ZYL::UTF8String("part_0"));
}

} // namespace
