// Objects of other libraries implement only the slots they need; everything else must answer
// the host's defaults. These minimal kinds implement nothing but the pure operations.
#include "platform/host/ICurve.h"
#include "platform/host/IExtensionGeometry.h"
#include "platform/host/IMaterialTexture.h"
#include "platform/host/IPolyLineData.h"
#include "platform/host/IRenderStyle.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

// Carries one style of its own, so the test can tell a net style set taken from Styles apart from
// one that is merely empty.
class BareExtension : public IExtensionGeometry
{
public:
    UTF8String Id() const override { return "prim"; }
    UTF16String Label() const override { return UTF16String(); }
    IdSet Styles() const override
    {
        IdSet styles;
        // The set has just been made, so skipping the uniqueness check cannot let in a duplicate.
        styles.AddWithoutUniquenessCheck("s");
        return styles;
    }
    size_t ChildCount() const override { return 0; }
    ExtensionGeometryChildId ChildIdAt(size_t) const override
    {
        // An id made from null reads as empty, which is what the test expects from a geometry
        // without children.
        return ExtensionGeometryChildId::Create(nullptr);
    }
};

// Leaves Styles to the base, unlike BareExtension, so the base's empty set is covered as well.
class BareCurve : public ICurve
{
public:
    UTF8String Id() const override { return "curve"; }
    UTF16String Label() const override { return UTF16String(); }
    size_t CurveDataCount() override { return 0; }
    ICurveData* CurveDataAt(size_t) override { return nullptr; }
    void SetTransform(const Matrix3d&) override {}
    void SetVisible(bool) override {}
};

class BareStyle : public IRenderStyle
{
public:
    UTF8String Id() const override { return "style"; }
    UTF16String Label() const override { return UTF16String(); }
};

class BareTexture : public IMaterialTexture
{
public:
    UTF8String Id() const override { return "texture"; }
    UTF16String Label() const override { return UTF16String(); }
};

// Supplies two points, (0, 0, 0) and (1, 0, 0), and nothing more; the end point and the visitor
// dispatch have to come from the base class.
class BarePolyLine : public IPolyLineData
{
public:
    explicit BarePolyLine(const IBaseData* parent) : IPolyLineData(parent) {}
    DataReturnCodeEnum PointCount(unsigned& count) const override
    {
        count = 2;
        return eDataSuccess;
    }
    DataReturnCodeEnum PointAt(unsigned i, double& x, double& y, double& z) const override
    {
        // Using the index as x makes each point recognisable by the value it returns.
        x = i;
        y = 0;
        z = 0;
        return eDataSuccess;
    }
};

TEST(HostDefaultsTest, GeometriesDefaultToNoTransformNoUnitsVisibleAndUnknownTolerances)
{
    BareExtension extension;
    BareCurve curve;
    // Going through the base pointer holds both kinds to the same defaults, although one is an
    // extension and the other a curve.
    for (const IGeometry* g :
         {static_cast<const IGeometry*>(&extension), static_cast<const IGeometry*>(&curve)})
    {
        EXPECT_EQ(g->Transform(), nullptr);
        // Starts from a real unit so that a default which wrote to its out-parameter would show up
        // in the check after the three queries.
        UnitTypeEnum unit = eUnitMeter;
        EXPECT_EQ(g->LengthUnit(unit), eValueNotSpecified);
        EXPECT_EQ(g->DisplayAngleUnit(unit), eValueNotSpecified);
        EXPECT_EQ(g->DisplayLengthUnit(unit), eValueNotSpecified);
        EXPECT_EQ(unit, eUnitMeter);
        EXPECT_TRUE(g->IsVisible());
        EXPECT_TRUE(g->IsNetVisible());
        // A tolerance of -1 cannot be a real one, so callers must test for it before using the
        // number.
        EXPECT_EQ(g->LinearTolerance(), -1.0);
        EXPECT_EQ(g->AngularTolerance(), -1.0);
        EXPECT_EQ(g->ParametricTolerance(), -1.0);
        // Without an override the net styles equal the object's own: one entry for the extension,
        // none for the curve.
        EXPECT_EQ(g->NetStyles(), g->Styles());
        ExtensionDataContent content;
        EXPECT_EQ(g->ExtensionDataByTypeId("any", content), eValueNotSpecified);
        // A kind that does not declare itself thread-safe counts as not being so.
        EXPECT_FALSE(g->IsThreadSafe());
        EXPECT_TRUE(g->ChangeKey().IsEmpty());
    }
    EXPECT_EQ(extension.NetStyles().Size(), 1u);
    EXPECT_TRUE(curve.Styles().IsEmpty());
    EXPECT_EQ(curve.StylesMap(), nullptr);
    EXPECT_FALSE(curve.IsGraphicPMI_ex());
    EXPECT_TRUE(extension.ChildIdAt(0).IsEmpty());
}

TEST(HostDefaultsTest, StylesAndTexturesSpecifyNothingTheyDoNotImplement)
{
    const BareStyle style;
    Color color(1, 2, 3);
    double value = 7;
    IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontDotted;
    EXPECT_EQ(style.DiffuseColor(color), eValueNotSpecified);
    // Transparency has two overloads, chosen by the argument's type: one fills a colour, the other
    // a number. Each needs its own default, so both are called.
    EXPECT_EQ(style.Transparency(color), eValueNotSpecified);
    EXPECT_EQ(style.Transparency(value), eValueNotSpecified);
    EXPECT_EQ(style.CurveStyleFont(font), eValueNotSpecified);
    EXPECT_EQ(color, Color(1, 2, 3));
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(font, IRenderStyle::eCurveFontDotted);

    const BareTexture texture;
    double w = 1, h = 1;
    EXPECT_EQ(texture.TextureSizeForScale(w, h), eValueNotSpecified);
    EXPECT_EQ(texture.EmbeddedTextureImage(0, nullptr), eValueNotSpecified);
}

TEST(HostDefaultsTest, APolylineGetsItsCurveSideAndDispatchFromPointsAlone)
{
    const BarePolyLine parent(nullptr);
    BarePolyLine line(&parent);
    EXPECT_EQ(line.Parent(), &parent);
    double x = -1, y, z;
    // The base works this out from the points: a count of 2 makes index 1 the last, and that point
    // has x = 1. Starting x at -1 exposes a success that wrote nothing.
    EXPECT_EQ(line.EndPoint_ex(x, y, z), eDataSuccess);
    EXPECT_EQ(x, 1.0);
    UTF8String id;
    UTF16String name;
    // Points alone cannot supply an id or planarity. The test asks only that these do not report
    // success and leaves the exact code open.
    EXPECT_NE(line.DataId(id, name), eDataSuccess);
    bool flag = true;
    EXPECT_NE(line.IsPlanar_ex(flag), eDataSuccess);

    // Overriding one Visit would hide the other overloads of the base; the using-declaration keeps
    // them visible.
    struct Seen : CurveDataVisitor
    {
        using CurveDataVisitor::Visit;
        void Visit(IPolyLineData* data) override { seen = data; }
        IPolyLineData* seen = nullptr;
    } visitor;
    // The line must reach the visitor through the IPolyLineData overload, as the same object and
    // not a copy; otherwise seen stays null or differs.
    line.AcceptVisitor(&visitor);
    EXPECT_EQ(visitor.seen, &line);
}

} // namespace
} // namespace ZYL
