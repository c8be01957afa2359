/*
 * Checks the arrays that carry PMI graphics from host meshes and curves to the toolkit. Polygon
 * and polyline data are filled from host objects, merged by appending, coloured from a style and
 * then applied to a note, whose recorded calls are compared. Callout graphics combine both kinds
 * and add a frame when a plane transform is given. Offsets, groups, colours and styles must stay
 * in step through each of these operations, so most tests compare whole arrays.
 */
#include "appearance/JTUtilPMIStyle.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/HostTesting.h"
#include "platform/host/Transf.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/host/memory/MemoryPolyLineData.h"
#include "pmi/JTUtilPMICalloutGraphics.h"

#include "PMITestFixture.h"

#include <climits>
#include <cmath>

namespace ZYL
{
namespace
{

using Ints = std::vector<int>;
using Floats = std::vector<float>;
using Doubles = std::vector<double>;
using Styles = std::vector<JtkPMIPolylineStyle>;

// The helpers return data objects by value, so a test can change one result without affecting
// another.
class JTUtilPMIGraphicDataTest : public PMITest
{
protected:
    // A PMI style from a host style.
    JTUtilPMIStyle StyleOf(const MemoryRenderStyle& style)
    {
        JTUtilPMIStyle pmiStyle;
        pmiStyle.SetFrom(&style);
        return pmiStyle;
    }
    JTUtilPMIPolylineData LinesOf(const std::vector<double>& xyz)
    {
        JTUtilPMIPolylineData data;
        data.SetFromCurve(&model.AddPolylineCurve("", xyz));
        return data;
    }
    JTUtilPMIPolygonData FacesOf(MemoryPolygonMesh& mesh)
    {
        JTUtilPMIPolygonData data;
        data.SetFromMesh(&mesh);
        return data;
    }
    JtkPMINote* Note()
    {
        // The cast depends on type 112 being created as a note, so the two must change together.
        return static_cast<JtkPMINote*>(JtkEntityFactory::createPMI(112, part.get()));
    }

    MemoryModel model;
};

TEST_F(JTUtilPMIGraphicDataTest, MeshOfTwoTrianglesGivesOneTriangleGroupInWhite)
{
    MemoryPolygonMesh& mesh =
        model.AddMesh("m", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.1}, {{0, 1, 2}, {2, 1, 3}});
    JTUtilPMIPolygonData data = FacesOf(mesh);
    EXPECT_EQ(data.vertices, (Floats{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.1f}));
    // Offsets start with 0 and close each face with its end, so n faces give n + 1 entries. A
    // group is a pair: the number of offsets reached at its end, then its kind. {3, 0} is thus one
    // group that uses three offsets, of the triangle kind.
    EXPECT_EQ(data.faceOffsets, (Ints{0, 3, 6}));
    EXPECT_EQ(data.groups, (Ints{3, 0}));
    EXPECT_EQ(data.indices, (Ints{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(data.colors, Floats(12, 1.0f));

    // A mesh without polygons replaces the contents with nothing.
    data.SetFromMesh(&model.AddMesh("empty", {0, 0, 0}, {}));
    EXPECT_TRUE(data.vertices.empty());
    EXPECT_TRUE(data.faceOffsets.empty());
    EXPECT_TRUE(data.colors.empty());
}

// A mesh made only of triangles gets kind 0 whatever its face type says: type 2 gives kind 1 for
// the quad but 0 for the triangle. Otherwise the kind is looked up from the face type, and both 1
// and 7 end up as 0.
TEST_F(JTUtilPMIGraphicDataTest, GroupKindFollowsTheFaceKindOnlyWhenNotAllTriangles)
{
    struct Case
    {
        int faceType;
        bool quad;
        int kind;
    };
    const Case cases[] = {
        {0, true, 3}, {1, true, 0},  {2, true, 1},  {3, true, 2},
        {7, true, 0}, {0, false, 0}, {2, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.faceType);
        MemoryPolygonMesh& mesh = model.AddMesh("", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {});
        if (c.quad)
            mesh.AddPolygon({0, 1, 2, 3});
        else
            mesh.AddPolygon({0, 1, 2});
        mesh.SetFaceType(static_cast<PolygonMeshFaceTypeEnum>(c.faceType));
        EXPECT_EQ(FacesOf(mesh).groups, (Ints{2, c.kind}));
    }
}

TEST_F(JTUtilPMIGraphicDataTest, UnusablePolygonsAreLeftOutAlone)
{
    // Polygon 0 has too few indices, polygon 2 names vertex 9 of a mesh with four, and polygon 4
    // is withheld by the switch below. Only 1 and 3 survive, and the offsets are built from the
    // survivors, without gaps.
    MemoryPolygonMesh& mesh = model.AddMesh("m", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
                                            {{0, 1}, {0, 1, 2}, {1, 3, 9}, {0, 2, 3}, {1, 2, 3}});
    HostSwitchboard::ForceNotSpecified("IPolygonMesh::PolygonAt", "m", 4);
    JTUtilPMIPolygonData data = FacesOf(mesh);
    // The two-index polygon does not count against the all-triangles test; the polygon naming
    // vertex 9 and the one the mesh cannot give are dropped.
    EXPECT_EQ(data.faceOffsets, (Ints{0, 3, 6}));
    EXPECT_EQ(data.indices, (Ints{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(data.groups, (Ints{3, 0}));
}

TEST_F(JTUtilPMIGraphicDataTest, AppendedPolygonsAreRenumberedAfterTheFirst)
{
    MemoryPolygonMesh& quad =
        model.AddMesh("", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2, 3}});
    MemoryPolygonMesh& two = model.AddMesh("", {5, 0, 0, 6, 0, 0, 5, 1, 0}, {{0, 1, 2}, {2, 1, 0}});
    JTUtilPMIPolygonData data;
    data.Append(FacesOf(quad)); // an empty object becomes a copy
    EXPECT_EQ(data.groups, (Ints{2, 3}));
    data.Append(FacesOf(two));
    // The first mesh has 4 vertices, so the second one's indices move up by 4: {2, 1, 0} becomes
    // 6, 5, 4.
    EXPECT_EQ(data.indices, (Ints{0, 1, 2, 3, 4, 5, 6, 6, 5, 4}));
    // The appended offsets 3 and 6 move up by the 4 indices already present, and their leading 0
    // is dropped because the previous end serves as the start.
    EXPECT_EQ(data.faceOffsets, (Ints{0, 4, 7, 10}));
    // Group ends count offsets over the whole object, so the second group ends at 4, not at its
    // own 3.
    EXPECT_EQ(data.groups, (Ints{2, 3, 4, 0}));
    EXPECT_EQ(data.vertices.size(), 21u);
    EXPECT_EQ(data.colors.size(), 21u);
}

TEST_F(JTUtilPMIGraphicDataTest, PolygonsTakeOnlyTheStyleColour)
{
    MemoryPolygonMesh& mesh = model.AddMesh("", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    JTUtilPMIPolygonData data = FacesOf(mesh);
    data.ApplyStyle(
        StyleOf(model.AddStyle("dashes").SetCurveStyleFont(IRenderStyle::eCurveFontDashed)));
    EXPECT_EQ(data.colors, Floats(9, 1.0f)); // no colour, no change
    // Components are divided by 255, so 51 becomes 0.2. The alpha of 128 has no place in the three
    // floats per vertex.
    data.ApplyStyle(StyleOf(model.AddStyle("red", Color(255, 0, 51, 128))));
    EXPECT_EQ(data.colors, (Floats{1, 0, 0.2f, 1, 0, 0.2f, 1, 0, 0.2f}));

    JTUtilPMIPolygonData empty;
    empty.ApplyStyle(StyleOf(model.AddStyle("blue", Color(0, 0, 255))));
    // Colours are written per vertex, so a style cannot bring colours into an object that has no
    // vertices.
    EXPECT_TRUE(empty.colors.empty());
}

TEST_F(JTUtilPMIGraphicDataTest, PolygonArraysReachTheToolkitAsTheyAre)
{
    MemoryPolygonMesh& mesh =
        model.AddMesh("", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2, 3}});
    JTUtilPMIPolygonData data = FacesOf(mesh);
    JtkPMINote* note = Note();
    data.ApplyTo(note);
    ASSERT_EQ(note->visualPolygonData().size(), 1u);
    const JtkPMIVisualEntity::PolygonData& got = note->visualPolygonData()[0];
    EXPECT_EQ(got.dimension, 3);
    EXPECT_EQ(got.numFaceOffsets, 2);
    EXPECT_EQ(got.numGroupNumbers, 2);
    // Counts vertices, not coordinates: the array behind it holds 12 floats.
    EXPECT_EQ(got.numVertices, 4);
    EXPECT_EQ(got.groups, (Ints{2, 3}));
    EXPECT_EQ(got.faceOffsets, (Ints{0, 4}));
    EXPECT_EQ(got.indices, (Ints{0, 1, 2, 3}));
    EXPECT_FALSE(got.normalsPerVertex);
    EXPECT_TRUE(got.colorsPerVertex);
    EXPECT_FALSE(got.textured);
    EXPECT_EQ(got.vertices, data.vertices);
    EXPECT_FALSE(got.hasNormals);
    EXPECT_EQ(got.colors, data.colors);
    EXPECT_FALSE(got.hasTextureCoords);

    JTUtilPMIPolygonData().ApplyTo(note); // nothing to draw: no call
    data.ApplyTo(nullptr);
    // Still one record: neither the empty data nor the null target led to another call.
    EXPECT_EQ(note->visualPolygonData().size(), 1u);
}

TEST_F(JTUtilPMIGraphicDataTest, CurvePiecesBecomeOnePolylineEach)
{
    const double root[3] = {1, 2, 3};
    const double direction[3] = {0, 0, 2};
    MemoryCurve& curve =
        model.AddCurve("c").AddPolyline({0, 0, 0, 1, 0, 0}).AddStraight(root, direction);
    curve.AddPolyline({5, 5, 5, 6, 6, 6, 7, 7, 7});
    // Index 2 is the polyline just added; it lies last, so the pieces before it show that a null
    // piece does not spoil the rest.
    HostSwitchboard::ForceNotSpecified("ICurve::CurveDataAt", "c", 2); // a null piece
    JTUtilPMIPolylineData data;
    data.SetFromCurve(&curve);
    // The straight piece runs from its root to root plus direction, unnormalised: (1, 2, 3) + (0,
    // 0, 2) = (1, 2, 5).
    EXPECT_EQ(data.points, (Doubles{0, 0, 0, 1, 0, 0, 1, 2, 3, 1, 2, 5}));
    EXPECT_EQ(data.offsets, (Ints{0, 2, 4}));
    // Each polyline is a group of its own, ending at offset counts 2 and 3, both of kind 0.
    EXPECT_EQ(data.groups, (Ints{2, 0, 3, 0}));
    EXPECT_TRUE(data.colors.empty());
    EXPECT_TRUE(data.styles.empty());
}

TEST_F(JTUtilPMIGraphicDataTest, PiecesWhoseQueriesFailAddNothing)
{
    const double root[3] = {1, 2, 3};
    const double direction[3] = {0, 0, 2};
    struct Case
    {
        const char* query;
        long index;
        Doubles points;
    };
    const Case cases[] = {
        {"IStraightData::RootPoint", HostSwitchboard::kAnyIndex, {0, 0, 0, 1, 0, 0}},
        {"IStraightData::Direction", HostSwitchboard::kAnyIndex, {0, 0, 0, 1, 0, 0}},
        {"IPolyLineData::PointCount", HostSwitchboard::kAnyIndex, {1, 2, 3, 1, 2, 5}},
        // A point the polyline cannot give is left out of it.
        {"IPolyLineData::PointAt", 0, {1, 0, 0, 1, 2, 3, 1, 2, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        // Clears the failure forced in the previous round, which would otherwise still be in force
        // for this one.
        ZYL::testing::ResetHostStandIn();
        MemoryCurve& curve =
            model.AddCurve("").AddPolyline({0, 0, 0, 1, 0, 0}).AddStraight(root, direction);
        HostSwitchboard::ForceFailure(c.query, curve.Id(), c.index);
        JTUtilPMIPolylineData data;
        data.SetFromCurve(&curve);
        EXPECT_EQ(data.points, c.points);
        // Six coordinates mean that one piece dropped out, leaving a single polyline with two
        // offsets. Nine mean that both pieces remain and the first merely lost a point, so there
        // are three offsets.
        EXPECT_EQ(data.offsets.size(), c.points.size() == 6 ? 2u : 3u);
    }
}

TEST_F(JTUtilPMIGraphicDataTest, AppendingPolylinesShiftsOffsetsAndGroups)
{
    JTUtilPMIPolylineData data = LinesOf({0, 0, 0, 1, 0, 0});
    data.Append(LinesOf({0, 1, 0, 1, 1, 0, 2, 1, 0}));
    // The second line has three points, so its end moves from 3 to 2 + 3 = 5, and its group end
    // from 2 to 3.
    EXPECT_EQ(data.offsets, (Ints{0, 2, 5}));
    EXPECT_EQ(data.groups, (Ints{2, 0, 3, 0}));
    EXPECT_EQ(data.points.size(), 15u);

    JTUtilPMIPolylineData empty;
    data.Append(empty); // nothing to append
    EXPECT_EQ(data.offsets, (Ints{0, 2, 5}));
}

// Host data claiming more than the toolkit's int counts can number.
class MeshClaimingTooManyVertices : public MemoryPolygonMesh
{
public:
    using MemoryPolygonMesh::MemoryPolygonMesh;
    unsigned long VertexCount() const override { return 1ul << 40; }
};

class PolylineClaimingTooManyPoints : public MemoryPolyLineData
{
public:
    using MemoryPolyLineData::MemoryPolyLineData;
    DataReturnCodeEnum PointCount(unsigned& count) const override
    {
        // The smallest count whose coordinates no longer fit an int: 715827883 * 3 = 2147483649,
        // just above INT_MAX at 2147483647.
        count = INT_MAX / 3 + 1u;
        return eDataSuccess;
    }
};

// A refusal raises the assert hook once and leaves existing contents as they were. The hook's
// count is never reset here, so the expected values run from 1 to 4 and the steps depend on their
// order.
TEST_F(JTUtilPMIGraphicDataTest, CountsTheToolkitCannotNumberAreRefusedWithTheHook)
{
    MeshClaimingTooManyVertices mesh("huge");
    mesh.SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}).AddPolygon({0, 1, 2});
    EXPECT_FALSE(FacesOf(mesh).IsComplete());
    EXPECT_EQ(testing::AssertCallCount(), 1u);

    PolylineClaimingTooManyPoints piece({0, 0, 0, 1, 0, 0});
    JTUtilPMIPolylineData lines;
    // Visits the piece directly, without a curve around it, so the oversized count reaches the
    // check unchanged.
    lines.Visit(&piece);
    EXPECT_TRUE(lines.points.empty());
    EXPECT_TRUE(lines.offsets.empty());
    EXPECT_EQ(testing::AssertCallCount(), 2u);

    // Appending after data whose offsets already run near the limit would overflow them.
    JTUtilPMIPolylineData near = LinesOf({0, 0, 0, 1, 0, 0});
    // Set by hand, since real data of that size could not be built in a test. Adding the two
    // points of the next line would give INT_MAX + 1.
    near.offsets.back() = INT_MAX - 1;
    near.Append(LinesOf({0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(near.offsets, (Ints{0, INT_MAX - 1}));
    EXPECT_EQ(near.points.size(), 6u);
    EXPECT_EQ(testing::AssertCallCount(), 3u);

    MemoryPolygonMesh& triangle = model.AddMesh("t", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    JTUtilPMIPolygonData faces = FacesOf(triangle);
    faces.faceOffsets.back() = INT_MAX - 1;
    // The same limit for polygons: INT_MAX - 1 plus three indices does not fit, so neither offsets
    // nor indices change.
    faces.Append(FacesOf(triangle));
    EXPECT_EQ(faces.faceOffsets, (Ints{0, INT_MAX - 1}));
    EXPECT_EQ(faces.indices, (Ints{0, 1, 2}));
    EXPECT_EQ(testing::AssertCallCount(), 4u);
}

// The mapping is not one to one: fonts 1 and 2 share a style, as do 3 and 9. Fonts 0, 5, 10 and 11
// have no counterpart and leave the style array empty, while the colour is still applied.
TEST_F(JTUtilPMIGraphicDataTest, StyledPolylinesGetColoursAndLineStylesFromTheTable)
{
    struct Case
    {
        int font;
        bool hasStyle;
        int style;
    };
    const Case cases[] = {
        {0, false, 0}, {1, true, 1}, {2, true, 1}, {3, true, 3}, {4, true, 4},   {5, false, 0},
        {6, true, 2},  {7, true, 6}, {8, true, 7}, {9, true, 3}, {10, false, 0}, {11, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.font);
        JTUtilPMIPolylineData data = LinesOf({0, 0, 0, 1, 0, 0});
        data.Append(LinesOf({0, 1, 0, 1, 1, 0}));
        MemoryRenderStyle& style = model.AddStyle("", Color(0, 255, 0, 51));
        style.SetCurveStyleFont(static_cast<IRenderStyle::CurveStyleFontTypeEnum>(c.font));
        data.ApplyStyle(StyleOf(style));
        // Colours are stored per polyline, not per point, and keep their alpha: 51 / 255 = 0.2.
        EXPECT_EQ(data.colors, (Doubles{0, 1, 0, 0.2, 0, 1, 0, 0.2}));
        EXPECT_EQ(data.styles, c.hasStyle ? Styles(2, JtkPMIPolylineStyle(c.style)) : Styles());
    }
}

TEST_F(JTUtilPMIGraphicDataTest, StylingReplacesEarlierColoursAndAppendingPadsWithDefaults)
{
    JTUtilPMIPolylineData data = LinesOf({0, 0, 0, 1, 0, 0});
    MemoryRenderStyle& red = model.AddStyle("red", Color(255, 0, 0));
    red.SetCurveStyleFont(IRenderStyle::eCurveFontDotted);
    data.ApplyStyle(StyleOf(red));
    // Once one side has colours or styles, the other needs an entry per polyline too, or the
    // arrays would no longer line up. The gap is filled with opaque white and solid.
    data.Append(LinesOf({0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(data.colors, (Doubles{1, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(data.styles, (Styles{JtkPMIPolylineDotted, JtkPMIPolylineSolid}));

    // An unstyled object taking styled polylines pads its own first.
    JTUtilPMIPolylineData plain = LinesOf({5, 0, 0, 6, 0, 0});
    plain.Append(data);
    EXPECT_EQ(plain.colors, (Doubles{1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(plain.styles.size(), 3u);

    // Styling again empties what was there, here down to nothing.
    plain.ApplyStyle(StyleOf(model.AddStyle("nothing")));
    EXPECT_TRUE(plain.colors.empty());
    EXPECT_TRUE(plain.styles.empty());
}

TEST_F(JTUtilPMIGraphicDataTest, PolylineArraysReachTheToolkitWithAbsentPartsAsNull)
{
    JTUtilPMIPolylineData data = LinesOf({0, 0, 0, 1, 0, 0, 1, 1, 0});
    JtkPMINote* note = Note();
    // Applied once before styling and once after, so the same points are seen with the optional
    // arrays absent and then present.
    data.ApplyTo(note);
    MemoryRenderStyle& style = model.AddStyle("s", Color(0, 0, 255));
    style.SetCurveStyleFont(IRenderStyle::eCurveFontHidden);
    data.ApplyStyle(StyleOf(style));
    data.ApplyTo(note);
    ASSERT_EQ(note->visualPolylines().size(), 2u);
    const JtkPMIVisualEntity::Polylines& plain = note->visualPolylines()[0];
    EXPECT_EQ(plain.dimension, 3);
    EXPECT_EQ(plain.numOffsets, 2);
    EXPECT_EQ(plain.numGroupNumbers, 2);
    EXPECT_EQ(plain.offsets, (Ints{0, 3}));
    EXPECT_EQ(plain.groups, (Ints{2, 0}));
    EXPECT_EQ(plain.points, data.points);
    EXPECT_FALSE(plain.hasAuxiliary);
    EXPECT_FALSE(plain.hasStyles);
    // The component count is passed as 4 even when there is no colour array to go with it.
    EXPECT_EQ(plain.colorComponents, 4);
    EXPECT_FALSE(plain.hasColors);
    const JtkPMIVisualEntity::Polylines& styled = note->visualPolylines()[1];
    EXPECT_FALSE(styled.hasAuxiliary);
    EXPECT_EQ(styled.styles, (Styles{JtkPMIPolylineHidden}));
    EXPECT_EQ(styled.colors, (Doubles{0, 0, 1, 1}));

    JTUtilPMIPolylineData().ApplyTo(note);
    EXPECT_EQ(note->visualPolylines().size(), 2u);
}

TEST_F(JTUtilPMIGraphicDataTest, CalloutGraphicsSortByKindAndAreEmptyWithoutDrawableData)
{
    JTUtilPMICalloutGraphics graphics;
    EXPECT_TRUE(graphics.IsEmpty());
    JTUtilPMIPolygonData noFaces =
        FacesOf(model.AddMesh("", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1}}));
    // Whether there is something to draw is judged by indices, not vertices, so a mesh whose
    // polygons were all dropped counts as empty.
    graphics.Add(&noFaces); // vertices but no indices: still nothing to draw
    EXPECT_TRUE(graphics.IsEmpty());
    graphics.Add(nullptr);

    JTUtilPMIPolylineData lines = LinesOf({0, 0, 0, 1, 0, 0});
    // Add sorts by the actual kind of the data: lines land in the polylines member here, and below
    // the triangle leaves that member empty.
    graphics.Add(&lines);
    EXPECT_FALSE(graphics.IsEmpty());
    EXPECT_EQ(graphics.polylines.offsets, (Ints{0, 2}));

    JTUtilPMICalloutGraphics faces;
    JTUtilPMIPolygonData triangle =
        FacesOf(model.AddMesh("", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}}));
    faces.Add(&triangle);
    EXPECT_FALSE(faces.IsEmpty());
    EXPECT_TRUE(faces.polylines.points.empty());
}

TEST_F(JTUtilPMIGraphicDataTest, VisualFrameSitsAtTheLowestCornerOnTheAnnotationPlane)
{
    // The plane x = 10 with plane axes u = model y and v = model z; its normal is model x.
    const Transf frame =
        Transf::CoordinateTransf(Position(10, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
    JTUtilPMICalloutGraphics graphics;
    // Every point lies 2 above the plane (plane-local w = 2).
    JTUtilPMIPolylineData lines = LinesOf({12, 3, 4, 12, 5, 1});
    JTUtilPMIPolygonData faces =
        FacesOf(model.AddMesh("", {12, 2, 6, 12, 4, 6, 12, 4, 7}, {{0, 1, 2}}));
    // Both kinds count towards the box. The lowest u, 2, comes from the triangle and the lowest v,
    // 1, from the line, so the corner is not a point of either.
    graphics.Add(&lines);
    graphics.Add(&faces);
    JtkPMINote* note = Note();
    // The box is measured in plane coordinates and its corner is carried back to model space. Its
    // w of 2 is kept, so the frame sits at the height of the graphics, at x = 12, and not on the
    // plane at x = 10.
    graphics.ApplyTo(note, &frame);
    ASSERT_EQ(note->visualFrames().size(), 1u);
    const JtkPMIVisualEntity::Frame& got = note->visualFrames()[0];
    // Plane box minimum (u 2, v 1, w 2) is model (12, 2, 1); x and y points one unit along u, v.
    const double expected[9] = {12, 2, 1, 12, 3, 1, 12, 2, 2};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    EXPECT_EQ(note->visualPolylines().size(), 1u);
    EXPECT_EQ(note->visualPolygonData().size(), 1u);

    // Without a frame, or with nothing to measure, no frame is set.
    JtkPMINote* unframed = Note();
    // The transform is optional and affects only the frame; the polylines still reach the note
    // without it.
    graphics.ApplyTo(unframed, nullptr);
    EXPECT_TRUE(unframed->visualFrames().empty());
    EXPECT_EQ(unframed->visualPolylines().size(), 1u);
    JtkPMINote* bare = Note();
    JTUtilPMICalloutGraphics().ApplyTo(bare, &frame);
    EXPECT_TRUE(bare->visualFrames().empty());
    // A null target must be accepted even when there are graphics and a frame to apply.
    graphics.ApplyTo(nullptr, &frame);
}

} // namespace
} // namespace ZYL
