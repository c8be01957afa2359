/*
 * Checks what callers of the in-memory model see when HostSwitchboard overrides one of its
 * queries. The fixture fills one model with named objects; each test arms a switch with a query
 * name, an object id and sometimes an index, then makes the ordinary call on the object. The
 * switches are static state that outlives a test, so they are reset both before the model is built
 * and after the test ends.
 */
#include "platform/host/GeneralException.h"
#include "platform/host/IStraightData.h"
#include "platform/host/memory/MemoryModel.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

// The switchboard reaches the queries of the in-memory objects, narrowed to one object and
// one index, and never writes an out-parameter when it fires.
class MemorySwitchboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostSwitchboard::Reset();
        model_.AddStyle("red", Color(255, 0, 0));
        model_.AddStyle("blue", Color(0, 0, 255));
        // Two triangles over the same three points, wound in opposite directions, give the mesh
        // indices 0 and 1, so one can be refused while the other still answers.
        model_.AddMesh("mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 1}});
        const double root[3] = {0, 0, 0};
        const double direction[3] = {1, 0, 0};
        // Piece 0 is the straight and piece 1 the polyline; the curve test relies on this order.
        model_.AddCurve("leader").AddStraight(root, direction).AddPolyline({0, 0, 0, 1, 1, 1});
        model_.AddPart("part").SetLengthUnit(eUnitMillimeter);
    }
    void TearDown() override { HostSwitchboard::Reset(); }

    MemoryModel model_;
};

TEST_F(MemorySwitchboardTest, ANamedQueryOfOneObjectAnswersNotSpecified)
{
    HostSwitchboard::ForceNotSpecified("IRenderStyle::DiffuseColor", "red");
    Color color(1, 2, 3);
    EXPECT_EQ(model_.FindAs<IRenderStyle>("red")->DiffuseColor(color), eValueNotSpecified);
    // The colour still holds its starting value, not the red of the style, so a refused query has
    // written nothing.
    EXPECT_EQ(color, Color(1, 2, 3));
    EXPECT_EQ(model_.FindAs<IRenderStyle>("blue")->DiffuseColor(color), eValueSpecified);

    HostSwitchboard::ForceNotSpecified("IUnit::LengthUnit", "part");
    UnitTypeEnum unit = eUnitNone;
    EXPECT_EQ(model_.FindAs<IPart>("part")->LengthUnit(unit), eValueNotSpecified);
    EXPECT_EQ(unit, eUnitNone);
    // A third answer, neither 0 nor 1, is also "not specified" to a careful caller.
    HostSwitchboard::Force("IRenderStyle::DiffuseColor", 2, "blue");
    EXPECT_EQ(model_.FindAs<IRenderStyle>("blue")->DiffuseColor(color), 2);
}

TEST_F(MemorySwitchboardTest, OnePolygonCanBeRefusedOrMadeToThrow)
{
    const IPolygonMesh* mesh = model_.FindAs<IPolygonMesh>("mesh");
    HostSwitchboard::ForceNotSpecified("IPolygonMesh::PolygonAt", "mesh", 0);
    const IPolygon* polygon = nullptr;
    EXPECT_EQ(mesh->PolygonAt(0, polygon), eValueNotSpecified);
    EXPECT_EQ(polygon, nullptr);
    EXPECT_EQ(mesh->PolygonAt(1, polygon), eValueSpecified);
    // Polygon queries answer only 0 or 1, whatever a test forces.
    HostSwitchboard::Force("IPolygonMesh::PolygonAt", 2, "mesh", 1);
    // The forced 2 comes back as not specified here, whereas the render style above passes its
    // forced 2 through.
    EXPECT_EQ(mesh->PolygonAt(1, polygon), eValueNotSpecified);

    // This switch has the same query, object and index as the one forcing 2; being the later one,
    // it wins and the call throws.
    HostSwitchboard::ForceThrow("IPolygonMesh::PolygonAt", "Invalid polygon index.", "mesh", 1);
    EXPECT_THROW(mesh->PolygonAt(1, polygon), GeneralException);
}

TEST_F(MemorySwitchboardTest, CurveDataQueriesFailAndPiecesGoMissing)
{
    MemoryCurve* curve = model_.FindAs<MemoryCurve>("leader");
    HostSwitchboard::ForceFailure("IStraightData::RootPoint", "leader");
    IStraightData* straight = dynamic_cast<IStraightData*>(curve->CurveDataAt(0));
    ASSERT_NE(straight, nullptr);
    double x = 5, y = 5, z = 5;
    EXPECT_EQ(straight->RootPoint(x, y, z), eDataFailure);
    EXPECT_EQ(x, 5.0);
    // Only RootPoint was switched, so the same piece still gives its direction (1, 0, 0) and x
    // changes from 5 to 1.
    EXPECT_EQ(straight->Direction(x, y, z), eDataSuccess);
    EXPECT_EQ(x, 1.0);

    HostSwitchboard::ForceNotSpecified("ICurve::CurveDataAt", "leader", 1);
    EXPECT_EQ(curve->CurveDataAt(1), nullptr);
    EXPECT_NE(curve->CurveDataAt(0), nullptr);
    // A missing piece does not lower the count: it stays 2 while index 1 reads as null, so a loop
    // over the count must check each pointer.
    EXPECT_EQ(curve->CurveDataCount(), 2u);
}

TEST_F(MemorySwitchboardTest, ExtensionDataIsAnsweredByTypeIdUnlessSwitchedOff)
{
    MemoryExtensionGeometry& shape = model_.AddExtensionGeometry("prim");
    shape.SetExtensionData(ExtensionDataContent("type-a", nullptr));
    ExtensionDataContent content;
    EXPECT_EQ(shape.ExtensionDataByTypeId("type-a", content), eValueSpecified);
    EXPECT_EQ(content.TypeId(), UTF8String("type-a"));
    ExtensionDataContent untouched;
    EXPECT_EQ(shape.ExtensionDataByTypeId("type-b", untouched), eValueNotSpecified);
    EXPECT_TRUE(untouched.TypeId().IsEmpty());
    // The shape does hold type-a, so only the switch can make the next query answer not specified.
    HostSwitchboard::ForceNotSpecified("IObject::ExtensionDataByTypeId", "prim");
    EXPECT_EQ(shape.ExtensionDataByTypeId("type-a", untouched), eValueNotSpecified);
    EXPECT_TRUE(untouched.TypeId().IsEmpty());
}

} // namespace
} // namespace ZYL
