/*
 * Checks double dispatch over the host object model: AcceptVisitor on an IObject must end in the
 * visit function of its concrete kind, with a pointer to the interface of that kind.
 * RecordingVisitor notes the calls for objects made by a MemoryModel, and PieceVisitor does the
 * same for the pieces of a curve. Dynamic casts from IObject are tested as a second way to tell
 * kinds apart.
 */
#include "platform/host/ObjectVisitor.h"
#include "platform/host/CurveDataVisitor.h"
#include "platform/host/IPolyLineData.h"
#include "platform/host/IStraightData.h"
#include "platform/host/memory/MemoryModel.h"

#include <gtest/gtest.h>

#include <string>

namespace ZYL
{
namespace
{

// Records which visit ran and with which object.
class RecordingVisitor : public ObjectVisitor
{
public:
    std::string visited;
    // Kept as a bare address so that one field serves all kinds. It is the address of the
    // interface passed in, which can differ from that of the whole object when a class has several
    // bases.
    const void* object = nullptr;

    void VisitPart(IPart* o) override { Record("part", o); }
    void VisitAssembly(IAssembly* o) override { Record("assembly", o); }
    void VisitInstance(IInstance* o) override { Record("instance", o); }
    void VisitLayer(ILayer* o) override { Record("layer", o); }
    void VisitPolygonMesh(IPolygonMesh* o) override { Record("mesh", o); }
    void VisitCurve(ICurve* o) override { Record("curve", o); }
    void VisitPoint(IPoint* o) override { Record("point", o); }
    void VisitSketch(ISketch* o) override { Record("sketch", o); }
    void VisitGeometricSet(IGeometricSet* o) override { Record("set", o); }
    void VisitExtensionGeometry(IExtensionGeometry* o) override { Record("extension", o); }
    void VisitLod(ILod* o) override { Record("lod", o); }
    void VisitWorkPlane(IWorkPlane* o) override { Record("plane", o); }
    void VisitWorkAxis(IWorkAxis* o) override { Record("axis", o); }
    void VisitWorkPoint(IWorkPoint* o) override { Record("workpoint", o); }
    void VisitRenderStyle(IRenderStyle* o) override { Record("style", o); }
    void VisitMaterialTexture(IMaterialTexture* o) override { Record("texture", o); }
    void VisitCamera(ICamera* o) override { Record("camera", o); }
    void VisitView(IView* o) override { Record("view", o); }

private:
    void Record(const char* kind, const void* o)
    {
        // Kinds are joined with commas instead of overwritten, so an object that triggered two
        // visits would leave a text such as "part,layer" and fail the comparison with a single
        // name.
        visited += visited.empty() ? kind : std::string(",") + kind;
        object = o;
    }
};

TEST(ObjectVisitorTest, EveryKindCallsItsOwnVisitWithItself)
{
    MemoryModel model;
    // One row of the table: the object as the visit starts from it, the interface address the
    // visitor should receive, and the name Record should store.
    struct Expectation
    {
        IObject* object;
        const void* asInterface;
        const char* visit;
    };
    // The references from these calls are used after later additions to the same model, so the
    // table relies on the model not moving an object once it has been added.
    MemoryPart& part = model.AddPart("part");
    MemoryAssembly& assembly = model.AddAssembly("assembly");
    MemoryInstance& instance = model.AddInstance("instance", "part");
    MemoryLayer& layer = model.AddLayer("layer", 3);
    MemoryPolygonMesh& mesh = model.AddMesh("mesh");
    MemoryCurve& curve = model.AddCurve("curve");
    MemoryPoint& point = model.AddPoint("point", 1, 2, 3);
    MemorySketch& sketch = model.AddSketch("sketch");
    MemoryGeometricSet& set = model.AddGeometricSet("set");
    MemoryExtensionGeometry& extension = model.AddExtensionGeometry("extension");
    MemoryLod& lod = model.AddLod("lod", "LOD");
    MemoryWorkPlane& plane = model.AddWorkPlane("plane", Position(), Vector(0, 0, 1));
    MemoryWorkAxis& axis = model.AddWorkAxis("axis", Position(), Position(1, 0, 0));
    MemoryWorkPoint& workPoint = model.AddWorkPoint("workpoint", Position());
    MemoryRenderStyle& style = model.AddStyle("style");
    MemoryMaterialTexture& texture = model.AddTexture("texture");
    MemoryCamera& camera = model.AddCamera("camera");
    MemoryView& view = model.AddView("view");
    // Each address is converted to the interface type before it becomes a const void*. Comparing
    // void pointers makes no base adjustment, so the address of the concrete object could differ
    // from the one the visitor receives.
    const Expectation cases[] = {
        {&part, static_cast<IPart*>(&part), "part"},
        {&assembly, static_cast<IAssembly*>(&assembly), "assembly"},
        {&instance, static_cast<IInstance*>(&instance), "instance"},
        {&layer, static_cast<ILayer*>(&layer), "layer"},
        {&mesh, static_cast<IPolygonMesh*>(&mesh), "mesh"},
        {&curve, static_cast<ICurve*>(&curve), "curve"},
        {&point, static_cast<IPoint*>(&point), "point"},
        {&sketch, static_cast<ISketch*>(&sketch), "sketch"},
        {&set, static_cast<IGeometricSet*>(&set), "set"},
        {&extension, static_cast<IExtensionGeometry*>(&extension), "extension"},
        {&lod, static_cast<ILod*>(&lod), "lod"},
        {&plane, static_cast<IWorkPlane*>(&plane), "plane"},
        {&axis, static_cast<IWorkAxis*>(&axis), "axis"},
        {&workPoint, static_cast<IWorkPoint*>(&workPoint), "workpoint"},
        {&style, static_cast<IRenderStyle*>(&style), "style"},
        {&texture, static_cast<IMaterialTexture*>(&texture), "texture"},
        {&camera, static_cast<ICamera*>(&camera), "camera"},
        {&view, static_cast<IView*>(&view), "view"},
    };
    for (const Expectation& c : cases)
    {
        // Each row needs a fresh visitor because visited is appended to: a shared one would read
        // "part,assembly" at the second row.
        RecordingVisitor visitor;
        c.object->AcceptVisitor(&visitor);
        EXPECT_EQ(visitor.visited, c.visit);
        EXPECT_EQ(visitor.object, c.asInterface) << c.visit;
        c.object->AcceptVisitor(nullptr); // a null visitor visits nothing
    }

    // A visitor that handles no kind passes over every object.
    ObjectVisitor silent;
    // There is no expectation here; the loop shows that the visits inherited from the base class
    // can be called for each kind in the table.
    for (const Expectation& c : cases)
        c.object->AcceptVisitor(&silent);
}

TEST(ObjectVisitorTest, KindsAreToldApartByRunTimeCastsFromIObject)
{
    MemoryModel model;
    model.AddWorkPlane("plane", Position(), Vector(0, 0, 1));
    model.AddWorkAxis("axis", Position(), Position(1, 0, 0));
    model.AddWorkPoint("point", Position());
    IObject* plane = model.Find("plane");
    IObject* axis = model.Find("axis");
    IObject* point = model.Find("point");

    // Each object is tried as its own kind and as one of the others, in a ring: the plane as an
    // axis, the axis as a point, the point as a plane.
    EXPECT_NE(dynamic_cast<IWorkPlane*>(plane), nullptr);
    EXPECT_EQ(dynamic_cast<IWorkAxis*>(plane), nullptr);
    EXPECT_NE(dynamic_cast<IWorkAxis*>(axis), nullptr);
    EXPECT_EQ(dynamic_cast<IWorkPoint*>(axis), nullptr);
    EXPECT_NE(dynamic_cast<IWorkPoint*>(point), nullptr);
    EXPECT_EQ(dynamic_cast<IWorkPlane*>(point), nullptr);
    // The side interfaces are reached through the same object.
    IGeometry* geometry = dynamic_cast<IGeometry*>(plane);
    ASSERT_NE(geometry, nullptr);
    // The route goes from IGeometry to a side interface and from there to IObject. Comparing the
    // result with plane shows that it ends at the object it started from.
    EXPECT_EQ(dynamic_cast<IObject*>(static_cast<IUnit*>(geometry)), plane);
    EXPECT_EQ(dynamic_cast<IObject*>(static_cast<IVisible*>(geometry)), plane);
}

// Counts the visits of the two kinds it handles; the other kinds keep the defaults.
class PieceVisitor : public CurveDataVisitor
{
public:
    using CurveDataVisitor::Visit;
    // Declaring Visit here would hide the base overloads for the other kinds; the using
    // declaration keeps them visible in this class.
    void Visit(IPolyLineData* data) override { polylines.push_back(data); }
    void Visit(IStraightData* data) override { straights.push_back(data); }
    std::vector<IPolyLineData*> polylines;
    std::vector<IStraightData*> straights;
};

TEST(CurveDataVisitorTest, EachPieceVisitsItsOwnKind)
{
    MemoryCurve curve("c");
    const double root[3] = {0, 0, 0};
    const double direction[3] = {1, 0, 0};
    // The null piece takes a slot of its own: the polyline is at index 0, the straight at 1 and
    // the null at 2. The loop below therefore tests each pointer before it is used.
    curve.AddPolyline({0, 0, 0, 1, 1, 1}).AddStraight(root, direction).AddPiece(nullptr);

    PieceVisitor visitor;
    for (size_t i = 0; i < curve.CurveDataCount(); ++i)
    {
        if (ICurveData* piece = curve.CurveDataAt(i))
            piece->AcceptVisitor(&visitor);
    }
    // The sizes are asserted, not just expected, because reading element 0 of an empty vector is
    // undefined.
    ASSERT_EQ(visitor.polylines.size(), 1u);
    ASSERT_EQ(visitor.straights.size(), 1u);
    EXPECT_EQ(static_cast<ICurveData*>(visitor.polylines[0]), curve.CurveDataAt(0));
    EXPECT_EQ(static_cast<ICurveData*>(visitor.straights[0]), curve.CurveDataAt(1));
    // Index 2 holds the null piece and index 3 lies past the end, and both answer null. A null
    // therefore does not mark the end of the curve, and a loop has to go by CurveDataCount.
    EXPECT_EQ(curve.CurveDataAt(2), nullptr);
    EXPECT_EQ(curve.CurveDataAt(3), nullptr);
}

} // namespace
} // namespace ZYL
