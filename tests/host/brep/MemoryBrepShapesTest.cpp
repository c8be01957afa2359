// The in-memory B-rep bodies: topology as the builders state it, shared and stable data
// objects, and geometry that agrees with itself (each p-curve, mapped through its face's
// surface, starts and ends at the coedge's vertices).
#include "platform/host/memory/MemoryBrepShapes.h"
#include "platform/host/HostStandInTesting.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/MathUtil.h"
#include "platform/host/ObjectVisitor.h"
#include "platform/host/memory/MemoryModel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace ZYL
{
namespace
{

// Keeps a coedge together with its face, because a p-curve's points are parameters of that face's
// surface and mean nothing without it. Both pointers are borrowed from the body and must not
// outlive it.
struct CoEdgeUse
{
    const ICoEdgeData* coedge;
    const IFaceData* face;
};

// Every coedge of the body with its face, walking the host queries.
std::vector<CoEdgeUse> AllCoEdges(const IBodyData& body)
{
    // The nested walk keeps the coedges of one face together and starts with the first face that
    // has any, so front().face is that face. An edge shared by two faces shows up twice, once
    // through each coedge.
    std::vector<CoEdgeUse> uses;
    // Counts start at zero here and below, so a count query that leaves its parameter alone adds
    // no iterations.
    int lumps = 0;
    body.LumpCount(lumps);
    for (int l = 0; l < lumps; ++l)
    {
        ILumpData* lump = nullptr;
        body.LumpAt(l, lump);
        int shells = 0;
        lump->ShellCount(shells);
        for (int s = 0; s < shells; ++s)
        {
            IShellData* shell = nullptr;
            lump->ShellAt(s, shell);
            int faces = 0;
            shell->FaceCount(faces);
            for (int f = 0; f < faces; ++f)
            {
                IFaceData* face = nullptr;
                shell->FaceAt(f, face);
                int loops = 0;
                face->LoopCount(loops);
                for (int k = 0; k < loops; ++k)
                {
                    ILoopData* loop = nullptr;
                    face->LoopAt(k, loop);
                    int coedges = 0;
                    loop->CoEdgeCount(coedges);
                    for (int c = 0; c < coedges; ++c)
                    {
                        ICoEdgeData* coedge = nullptr;
                        loop->CoEdgeAt(c, coedge);
                        uses.push_back({coedge, face});
                    }
                }
            }
        }
    }
    return uses;
}

// The first face of the first shell of the first lump.
const IFaceData* FirstFace(const IBodyData& body)
{
    ILumpData* lump = nullptr;
    IShellData* shell = nullptr;
    IFaceData* face = nullptr;
    // The order matters: each call uses the pointer filled by the one before, and the short
    // circuit stops at the first failure.
    if (body.LumpAt(0, lump) != eDataSuccess || lump->ShellAt(0, shell) != eDataSuccess ||
        shell->FaceAt(0, face) != eDataSuccess)
        return nullptr;
    return face;
}

Position PositionOf(const IVertexData* vertex)
{
    Position p;
    EXPECT_EQ(vertex->Position(p.x, p.y, p.z), eDataSuccess);
    return p;
}

Position SurfaceAt(const IFaceData* face, double u, double v)
{
    ISurfaceData* surface = nullptr;
    EXPECT_EQ(face->Surface(surface), eDataSuccess);
    const double uv[2] = {u, v};
    double p[3] = {0, 0, 0};
    // Null for the two derivative outputs asks for the position alone.
    EXPECT_EQ(surface->Evaluate(uv, p, nullptr, nullptr), eDataSuccess);
    return Position(p[0], p[1], p[2]);
}

void ExpectNear(const Position& a, const Position& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// For each coedge with an edge and a p-curve: the surface at the p-curve's ends is the
// coedge's start and end vertex. In a closed body each edge tag is used by exactly two
// coedges of opposite directions (twice by one face, for a seam).
void ExpectConsistent(const IBodyData& body, bool closed = true)
{
    // Collects, for each edge tag, the direction flag of every coedge that uses it, to be checked
    // after the walk.
    std::map<uint32_t, std::vector<bool>> usesByTag;
    for (const CoEdgeUse& use : AllCoEdges(body))
    {
        IEdgeData* edge = nullptr;
        // A coedge without an edge has no vertices to compare with, so it is left out of both
        // checks.
        if (use.coedge->Edge(edge) != eDataSuccess)
            continue;
        IEdgeData* again = nullptr;
        use.coedge->Edge(again);
        EXPECT_EQ(edge, again); // one object per entity
        // Recorded before the p-curve is looked at, so that coedges without one still count as
        // uses of their edge.
        usesByTag[edge->Tag()].push_back(use.coedge->IsReversed());
        INurbsCurveData* pcurve = nullptr;
        ASSERT_EQ(use.coedge->PCurve(pcurve), eDataSuccess);
        // Having no p-curve is a successful answer with a null pointer, not an error.
        if (pcurve == nullptr)
            continue;
        IVertexData* start = nullptr;
        IVertexData* end = nullptr;
        ASSERT_EQ(edge->StartVertex(start), eDataSuccess);
        ASSERT_EQ(edge->EndVertex(end), eDataSuccess);
        // The edge names its vertices in its own direction, while the p-curve runs in the
        // coedge's. For an edge from A to B, a reversed coedge must start at B and end at A.
        if (use.coedge->IsReversed())
            std::swap(start, end);
        // The point query fills three values; the first two are the surface parameters u and v.
        double uv[3];
        ASSERT_EQ(pcurve->StartPoint_ex(uv[0], uv[1], uv[2]), eDataSuccess);
        ExpectNear(SurfaceAt(use.face, uv[0], uv[1]), PositionOf(start), "start");
        ASSERT_EQ(pcurve->EndPoint_ex(uv[0], uv[1], uv[2]), eDataSuccess);
        ExpectNear(SurfaceAt(use.face, uv[0], uv[1]), PositionOf(end), "end");
    }
    for (const auto& [tag, senses] : usesByTag)
    {
        // An open body has boundary edges with a single use, so the pairing rule does not hold for
        // it.
        if (!closed)
            continue;
        // The assertion also protects the next line, which reads two entries.
        ASSERT_EQ(senses.size(), 2u) << "edge tag " << tag;
        EXPECT_NE(senses[0], senses[1]) << "edge tag " << tag;
    }
}

class MemoryBrepShapesTest : public ::testing::Test
{
protected:
    // The switches are set through static calls rather than on the model, so resetting them here
    // keeps a failure forced in one test from reaching the next.
    void TearDown() override { testing::ResetHostStandIn(); }
    // Holds the bodies that the tests use by reference.
    MemoryModel model;
};

TEST_F(MemoryBrepShapesTest, BlockHasSixFacesTwelveSharedEdgesAndEightVertices)
{
    const double min[3] = {0, 0, 0};
    const double max[3] = {1, 2, 3};
    MemoryBrep& brep = MemoryBrepShapes::Block(model.AddBrep("block"), min, max);
    EXPECT_EQ(brep.BodyType(), 2);
    const IBodyData& body = *brep.BodyData();
    // Six faces with four coedges each make 24 uses, and two uses per edge leave 12 edges.
    EXPECT_EQ(AllCoEdges(body).size(), 24u);
    EXPECT_EQ(brep.Body().AllEdgeCount(), 12u);
    EXPECT_EQ(brep.Body().VertexCount(), 8u);
    ExpectConsistent(body);
}

TEST_F(MemoryBrepShapesTest, RoundBodiesAgreeWithTheirSurfacesAndSeams)
{
    ExpectConsistent(*MemoryBrepShapes::Cylinder(model.AddBrep("cylinder"), 2, 5).BodyData());
    ExpectConsistent(*MemoryBrepShapes::Cone(model.AddBrep("cone"), 2, 5).BodyData());
    // The sheets are open, so only the geometry is compared and edges may be used once.
    ExpectConsistent(*MemoryBrepShapes::TwoSheets(model.AddBrep("sheets")).BodyData(), false);
}

TEST_F(MemoryBrepShapesTest, ConeApexAndSpherePolesAreDegenerateSides)
{
    MemoryBrep& cone = MemoryBrepShapes::Cone(model.AddBrep("cone"), 2, 5);
    // The walk begins with the first face that has coedges, which the checks below treat as the
    // conical one.
    const IFaceData* side = AllCoEdges(*cone.BodyData()).front().face;
    ISurfaceData* surface = nullptr;
    ASSERT_EQ(side->Surface(surface), eDataSuccess);
    std::vector<bool> degenerate(4);
    for (uint32_t s = 0; s < 4; ++s)
    {
        bool d = false;
        ASSERT_EQ(surface->IsSideDegenerate(s, d), eDataSuccess);
        degenerate[s] = d;
    }
    EXPECT_EQ(degenerate, (std::vector<bool>{false, false, false, true}));
    // Side 3 is the collapsed one, and the whole line v = 1 maps to the apex at height 5. The
    // value of u is therefore arbitrary.
    ExpectNear(SurfaceAt(side, 0.3, 1.0), Position(0, 0, 5), "apex");
    bool d = false;
    // Sides are numbered 0 to 3, so 4 is answered with an index error instead of a flag.
    EXPECT_EQ(surface->IsSideDegenerate(4, d), eDataInvalidIndex);

    // A sphere: every point at the radius, both poles collapsed, no vertices at all.
    MemoryBrep& sphere = MemoryBrepShapes::Sphere(model.AddBrep("sphere"), 3);
    EXPECT_EQ(sphere.Body().VertexCount(), 0u);
    // The face is reached through lump and shell, which needs no coedge.
    const IFaceData* face = FirstFace(*sphere.BodyData());
    ASSERT_NE(face, nullptr);
    // The samples include both ends of v, so the collapsed poles are held to the radius as well.
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.9})
        for (double v : {0.0, 0.2, 0.5, 0.77, 1.0})
        {
            const Position p = SurfaceAt(face, u, v);
            EXPECT_NEAR(MathUtil::VectorLength(p.x, p.y, p.z), 3.0, 1e-12) << u << " " << v;
        }
    ExpectNear(SurfaceAt(face, 0.4, 1.0), Position(0, 0, 3), "north pole");
    ASSERT_EQ(face->Surface(surface), eDataSuccess);
    for (uint32_t s = 0; s < 4; ++s)
    {
        ASSERT_EQ(surface->IsSideDegenerate(s, d), eDataSuccess);
        // Sides 2 and 3 are the poles; sides 0 and 1 keep their length.
        EXPECT_EQ(d, s >= 2) << "side " << s;
    }
}

TEST_F(MemoryBrepShapesTest, SurfaceDerivativesMatchDifferenceQuotients)
{
    MemoryBrep& sphere = MemoryBrepShapes::Sphere(model.AddBrep("sphere"), 2);
    const IFaceData* face = FirstFace(*sphere.BodyData());
    ISurfaceData* surface = nullptr;
    ASSERT_EQ(face->Surface(surface), eDataSuccess);
    // A forward quotient is off by an amount that shrinks with the step, hence a tolerance of 1e-3
    // and not one near rounding error.
    const double h = 1e-6;
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0.1, 0.3}, {0.6, 0.7}})
    {
        const double uv[2] = {u, v};
        double p[3];
        double du[3];
        double dv[3];
        ASSERT_EQ(surface->Evaluate(uv, p, du, dv), eDataSuccess);
        const Position pu = SurfaceAt(face, u + h, v);
        const Position pv = SurfaceAt(face, u, v + h);
        // Moving along u turns about the z axis, so x and y carry the change; for v the z
        // component is compared.
        EXPECT_NEAR(du[0], (pu.x - p[0]) / h, 1e-3);
        EXPECT_NEAR(du[1], (pu.y - p[1]) / h, 1e-3);
        EXPECT_NEAR(dv[2], (pv.z - p[2]) / h, 1e-3);
    }
}

TEST_F(MemoryBrepShapesTest, FaceWithHoleHasAnOuterAndAnInnerLoopWithoutPCurves)
{
    MemoryBrep& brep = MemoryBrepShapes::FaceWithHole(model.AddBrep("plate"), 4, 1, 5);
    EXPECT_EQ(brep.BodyType(), 3);
    const std::vector<CoEdgeUse> uses = AllCoEdges(*brep.BodyData());
    // The eight coedges are those of both loops together, since the walk does not tell the outer
    // loop from the hole.
    ASSERT_EQ(uses.size(), 8u);
    const IFaceData* face = uses.front().face;
    int loops = 0;
    ASSERT_EQ(face->LoopCount(loops), eDataSuccess);
    ASSERT_EQ(loops, 2);
    std::vector<bool> outer;
    for (int k = 0; k < loops; ++k)
    {
        ILoopData* loop = nullptr;
        face->LoopAt(k, loop);
        bool o = false;
        ASSERT_EQ(loop->IsOuter(o), eDataSuccess);
        outer.push_back(o);
    }
    // The outer loop comes first, and the flags tell which one bounds the hole.
    EXPECT_EQ(outer, (std::vector<bool>{true, false}));
    for (const CoEdgeUse& use : uses)
    {
        // The pointer starts at an address that is not null and is never read through. A null
        // afterwards can then only have been written by the query.
        INurbsCurveData* pcurve = reinterpret_cast<INurbsCurveData*>(&brep);
        EXPECT_EQ(use.coedge->PCurve(pcurve), eDataSuccess);
        EXPECT_EQ(pcurve, nullptr);
    }
}

TEST_F(MemoryBrepShapesTest, WireBodyListsItsEdgesEndToEnd)
{
    // Four points given as flat x, y, z values make three edges.
    MemoryBrep& wire =
        MemoryBrepShapes::Wire(model.AddBrep("wire"), {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    EXPECT_EQ(wire.BodyType(), 5);
    int edges = 0;
    ASSERT_EQ(wire.BodyData()->EdgeCount(edges), eDataSuccess);
    ASSERT_EQ(edges, 3);
    IVertexData* previousEnd = nullptr;
    for (int i = 0; i < edges; ++i)
    {
        IEdgeData* edge = nullptr;
        ASSERT_EQ(wire.BodyData()->EdgeAt(i, edge), eDataSuccess);
        IVertexData* start = nullptr;
        ASSERT_EQ(edge->StartVertex(start), eDataSuccess);
        if (previousEnd)
        {
            // Comparing pointers asks for more than equal positions: neighbouring edges must share
            // one vertex object. The first edge has no predecessor to compare with.
            EXPECT_EQ(start, previousEnd);
        }
        ASSERT_EQ(edge->EndVertex(previousEnd), eDataSuccess);
    }
    IEdgeData* beyond = nullptr;
    // Valid indices are 0 to 2, so the edge count itself is already out of range.
    EXPECT_EQ(wire.BodyData()->EdgeAt(3, beyond), eDataInvalidIndex);
}

TEST_F(MemoryBrepShapesTest, ABrepIsVisitedAsABrepWithItsStyles)
{
    // Overrides the slot for breps alone and records what arrives there, so a visit through
    // another slot would leave the pointer null.
    struct Visitor : ObjectVisitor
    {
        void VisitBrep(IBrep* brep) override { visited = brep; }
        IBrep* visited = nullptr;
    } visitor;
    MemoryBrep& brep = model.AddBrep("body");
    // Styles of the body and of a single face are kept apart, and each must come back from its own
    // query.
    brep.AddStyle("red").SetFaceStyles("face0", MakeIdSet({"blue"}));
    model.Find("body")->AcceptVisitor(&visitor);
    EXPECT_EQ(visitor.visited, &brep);
    EXPECT_EQ(brep.Styles(), MakeIdSet({"red"}));
    ASSERT_NE(brep.StylesMap(), nullptr);
    EXPECT_EQ(brep.StylesMap()->at("face0"), MakeIdSet({"blue"}));
    // Without face styles there is no map at all, so callers have to test for null before looking
    // up a face.
    EXPECT_EQ(model.AddBrep("plain").StylesMap(), nullptr);
}

TEST_F(MemoryBrepShapesTest, SwitchesFailOneEntityByNameAndLeaveOutParametersAlone)
{
    const double min[3] = {0, 0, 0};
    const double max[3] = {1, 1, 1};
    MemoryBrep& brep = MemoryBrepShapes::Block(model.AddBrep("block"), min, max);
    // The switch is tied to a method name and an entity id, so Surface goes on working for the
    // other faces.
    HostSwitchboard::ForceFailure("IFaceData::Surface", "face2");
    std::vector<const IFaceData*> failing;
    // Walking the body does not call Surface, so the forced failure cannot shorten the list.
    for (const CoEdgeUse& use : AllCoEdges(*brep.BodyData()))
    {
        ISurfaceData* surface = nullptr;
        if (use.face->Surface(surface) != eDataSuccess)
        {
            EXPECT_EQ(surface, nullptr);
            failing.push_back(use.face);
        }
    }
    EXPECT_EQ(failing.size(), 4u); // the four coedges of face2
    ASSERT_NE(failing.front(), FirstFace(*brep.BodyData()));

    // An index switch fails that index only.
    HostSwitchboard::ForceFailure("ILoopData::CoEdgeAt", {}, 2);
    ILoopData* loop = nullptr;
    ASSERT_EQ(FirstFace(*brep.BodyData())->LoopAt(0, loop), eDataSuccess);
    ICoEdgeData* coedge = nullptr;
    EXPECT_EQ(loop->CoEdgeAt(1, coedge), eDataSuccess);
    // Remembers the answer for index 1. The failing call for index 2 must leave it in place,
    // neither clearing it nor moving on.
    ICoEdgeData* kept = coedge;
    EXPECT_EQ(loop->CoEdgeAt(2, coedge), eDataFailure);
    EXPECT_EQ(coedge, kept);

    // BodyData returns the body itself and not a status, so the forced case shows as a null
    // pointer.
    HostSwitchboard::Force("IBrep::BodyData", 1, "block");
    EXPECT_EQ(brep.BodyData(), nullptr);
}

} // namespace
} // namespace ZYL
