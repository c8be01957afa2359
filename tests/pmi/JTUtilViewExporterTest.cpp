/*
 * Checks how one host view becomes JT model views on the nodes of the components that show it. A
 * test registers components, cameras and children maps in a shared registry, exports the view, and
 * then reads the model views back from the JT node as PMI of type 124. Registry entries must be in
 * place before the export, because the exporter finds its components, cameras and members there.
 * The cases cover the name and active flag, the camera choice and its unit conversion, which nodes
 * receive a model view, and which entities become its members.
 */
#include "pmi/JTUtilViewExporter.h"
#include "export/JTUtilCamera.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"

#include "PMITestFixture.h"

#include <array>
#include <vector>

namespace ZYL
{
namespace
{

using Triple = std::array<double, 3>;
using Direction = std::array<double, 4>;

// Holds the host model and the registry that the exporter reads. Tests prepare both and then call
// Export, which may create PMI on the registered nodes.
class JTUtilViewExporterTest : public PMITest
{
protected:
    // Registers node as the JT node of component id, in unit, showing the view "view".
    void AddComponent(const UTF8String& id, JtkEntity* node, UnitTypeEnum unit = eUnitNone)
    {
        // The host side is a part whatever the JT node is, so a test can pair the id with a part,
        // an assembly or an instance node and see how the node's kind alone matters.
        MemoryPart& component = model.AddPart(id);
        component.AddModelView("view");
        registry.AddJTEntity(id, node, false);
        // With eUnitNone no unit is registered at all, which gives tests a component of unknown
        // unit rather than one with a special unit value.
        if (unit != eUnitNone)
            registry.AddLengthUnit(id, unit);
        registry.AddViewToComponentMapping(&component);
    }
    bool Export(MemoryView& view)
    {
        // The exporter lives only for this call, so references it holds itself are released before
        // a test looks at reference counts.
        JTUtilViewExporter exporter(&view, registry);
        return exporter.Export();
    }
    static std::vector<JtkPMIModelView*> ModelViews(const JtkUnitHierarchy* node)
    {
        // A failed cast stays in the list as a null pointer, so the size still equals the number
        // of type 124 entities on the node.
        std::vector<JtkPMIModelView*> views;
        for (int i = 0; i < node->numPMI(124); ++i)
            views.push_back(dynamic_cast<JtkPMIModelView*>(node->getPMI(124, i)));
        return views;
    }
    // Builds a camera at (x, 2, 3) looking 10 units down the z axis, which agrees with the
    // direction (0, 0, -1). The x value lets a test tell which of several cameras was used. No
    // length unit is set here; tests that need conversion set it themselves.
    static JTUtilCamera Camera(const UTF8String& id, double x)
    {
        JTUtilCamera camera;
        camera.id = id;
        camera.cameraType = 1;
        camera.eye = Position(x, 2, 3);
        camera.target = Position(x, 2, -7);
        camera.direction = UnitVector(0, 0, -1);
        camera.twistAngle = -90;
        camera.viewportDiameter = 20;
        return camera;
    }

    // Declared before the registry and so destroyed after it. The registry is given addresses of
    // objects that belong to this model.
    MemoryModel model;
    JTUtilHelper registry;
};

// Both a view without components and a null view make Export return false, and neither may reach
// the creation of PMI.
TEST_F(JTUtilViewExporterTest, ViewShownByNoComponentMakesNothing)
{
    MemoryView& view = model.AddView("lonely");
    EXPECT_FALSE(Export(view));
    JTUtilViewExporter none(nullptr, registry);
    EXPECT_FALSE(none.Export());
    EXPECT_EQ(JtkTesting::createCalls("createPMI"), 0);
}

TEST_F(JTUtilViewExporterTest, ModelViewTakesNameActiveFlagAndTheFirstKnownCamera)
{
    AddComponent("part", part.get());
    registry.AddCamera("second", Camera("second", 1));
    registry.AddCamera("third", Camera("third", 100));
    MemoryView& view = model.AddView("view");
    // "unknown" is not registered and is passed over, so "second" supplies the values. Had "third"
    // been taken, the eye would be at x = 100 instead of 1.
    view.SetLabel(u"Top").SetActive(true).AddCamera("unknown").AddCamera("second").AddCamera(
        "third");
    EXPECT_TRUE(Export(view));

    const std::vector<JtkPMIModelView*> views = ModelViews(part.get());
    ASSERT_EQ(views.size(), 1u);
    JtkPMIModelView* modelView = views[0];
    ASSERT_NE(modelView, nullptr);
    EXPECT_EQ(modelView->getName(), JtkString("Top"));
    EXPECT_EQ(modelView->getBActive(), 1);
    EXPECT_EQ(modelView->getCameraType(), 1);
    EXPECT_EQ(modelView->getEyePosition(), (Triple{1, 2, 3}));
    EXPECT_EQ(modelView->getTargetPoint(), (Triple{1, 2, -7}));
    // The twist angle travels as the fourth number, after the three direction components.
    EXPECT_EQ(modelView->getEyeDirection(), (Direction{0, 0, -1, -90}));
    EXPECT_EQ(modelView->getViewportDiameter(), 20.0);
    EXPECT_EQ(modelView->numMembers(), 0); // no children map
    // The node keeps the model view; the exporter's own reference is gone.
    EXPECT_EQ(JtkTesting::refCount(modelView), 1);
}

// A missing camera does not fail the export. The model view is still made, inactive because the
// view was not set active, and its camera attributes stay unset instead of receiving zeros.
TEST_F(JTUtilViewExporterTest, ViewWithoutKnownCameraGetsNoCameraValues)
{
    AddComponent("part", part.get());
    MemoryView& view = model.AddView("view");
    view.AddCamera("unknown");
    EXPECT_TRUE(Export(view));
    const std::vector<JtkPMIModelView*> views = ModelViews(part.get());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->getBActive(), 0);
    EXPECT_FALSE(views[0]->getCameraType().has_value());
    EXPECT_FALSE(views[0]->getEyePosition().has_value());
    EXPECT_FALSE(views[0]->getViewportDiameter().has_value());
}

// A diameter of -1 is not written, while the other lengths are still converted: centimetres to
// millimetres is a factor of 10, so the eye (1, 2, 3) becomes (10, 20, 30). Camera type 0 is a
// real value and must be written, not mistaken for unset.
TEST_F(JTUtilViewExporterTest, CameraWithoutDiameterLeavesTheViewportAlone)
{
    AddComponent("part", part.get(), eUnitMillimeter);
    JTUtilCamera camera = Camera("cam", 1);
    camera.cameraType = 0;
    camera.viewportDiameter = -1;
    camera.lengthUnit = eUnitCentimeter;
    registry.AddCamera("cam", camera);
    MemoryView& view = model.AddView("view");
    view.AddCamera("cam");
    EXPECT_TRUE(Export(view));

    // The at call throws when no model view was made, so the test fails there instead of reading
    // past the end of the vector.
    const JtkPMIModelView* modelView = ModelViews(part.get()).at(0);
    EXPECT_EQ(modelView->getCameraType(), 0);
    EXPECT_EQ(modelView->getEyePosition(), (Triple{10, 20, 30}));
    EXPECT_FALSE(modelView->getViewportDiameter().has_value());
}

// One unit pair with the factor expected between them. The name becomes the suffix of the test
// name, so it must be unique and hold only characters that GoogleTest accepts.
struct ScaleCase
{
    const char* name;
    UnitTypeEnum cameraUnit;
    UnitTypeEnum componentUnit;
    double scale;
};

class JTUtilViewCameraScaleTest : public JTUtilViewExporterTest,
                                  public ::testing::WithParamInterface<ScaleCase>
{
};

// Eye, target and viewport diameter must share one factor, or the picture would be distorted. For
// inch to millimetre the eye's z goes from 3 to 76.2 and the diameter from 20 to 508.
TEST_P(JTUtilViewCameraScaleTest, LengthsGoFromTheCameraUnitIntoTheComponentUnit)
{
    const ScaleCase& c = GetParam();
    AddComponent("part", part.get(), c.componentUnit);
    JTUtilCamera camera = Camera("cam", 1);
    camera.lengthUnit = c.cameraUnit;
    registry.AddCamera("cam", camera);
    MemoryView& view = model.AddView("view");
    view.AddCamera("cam");
    EXPECT_TRUE(Export(view));

    const JtkPMIModelView* modelView = ModelViews(part.get()).at(0);
    const Triple eye = *modelView->getEyePosition();
    const Triple target = *modelView->getTargetPoint();
    // Compared with a tolerance because factors such as 0.1 have no exact binary form.
    EXPECT_NEAR(eye[0], 1 * c.scale, 1e-12);
    EXPECT_NEAR(eye[2], 3 * c.scale, 1e-12);
    EXPECT_NEAR(target[2], -7 * c.scale, 1e-12);
    EXPECT_NEAR(*modelView->getViewportDiameter(), 20 * c.scale, 1e-12);
    // Directions and angles have no unit.
    EXPECT_EQ(modelView->getEyeDirection(), (Direction{0, 0, -1, -90}));
}

// If either side has no unit, nothing can be converted and the lengths pass through with factor 1.
// The last two cases cover one missing side each.
INSTANTIATE_TEST_SUITE_P(
    Cases, JTUtilViewCameraScaleTest,
    ::testing::Values(ScaleCase{"MillimetreToCentimetre", eUnitMillimeter, eUnitCentimeter, 0.1},
                      ScaleCase{"InchToMillimetre", eUnitInch, eUnitMillimeter, 25.4},
                      ScaleCase{"CameraWithoutUnit", eUnitNone, eUnitMillimeter, 1},
                      ScaleCase{"ComponentWithoutUnit", eUnitMeter, eUnitNone, 1}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// Four components show the view, but only two model views are made. The instance is registered yet
// gets none, and "unexported" has no JT node to attach one to.
TEST_F(JTUtilViewExporterTest, EveryPartAndAssemblyShowingTheViewGetsOneModelView)
{
    JtkEntityPtr<JtkAssembly> assembly = JtkEntityFactory::createAssembly("asm", 0, -1);
    JtkEntityPtr<JtkInstance> instance = JtkEntityFactory::createInstance(part.get(), -1);
    AddComponent("part", part.get());
    AddComponent("asm", assembly.get());
    AddComponent("inst", instance.get());
    model.AddPart("unexported").AddModelView("view");
    registry.AddViewToComponentMapping(model.FindAs<MemoryPart>("unexported"));

    // The view object is added after the components were mapped, so the link between them rests on
    // the id "view" alone.
    EXPECT_TRUE(Export(model.AddView("view")));
    EXPECT_EQ(ModelViews(part.get()).size(), 1u);
    EXPECT_EQ(ModelViews(assembly.get()).size(), 1u);
    EXPECT_EQ(JtkTesting::createCalls("createPMI"), 2);
}

TEST_F(JTUtilViewExporterTest, ComponentsGetTheirModelViewsInAscendingIdOrder)
{
    // Registered "zeta" first, "alpha" second: alpha's model view is made first all the same
    // (PMI ids count up in the order of making).
    JtkEntityPtr<JtkPart> alpha = JtkEntityFactory::createPart("alpha", 0, -1);
    AddComponent("zeta", part.get());
    AddComponent("alpha", alpha.get());
    EXPECT_TRUE(Export(model.AddView("view")));
    // Both sizes are asserted first because the comparison below indexes the first element of each
    // list.
    ASSERT_EQ(ModelViews(alpha.get()).size(), 1u);
    ASSERT_EQ(ModelViews(part.get()).size(), 1u);
    EXPECT_LT(ModelViews(alpha.get())[0]->getId(), ModelViews(part.get())[0]->getId());
}

// With no display entries on the view, the map's visible flag decides, and it is true for both
// entities. That leaves the kind of entity as the only reason for a difference.
TEST_F(JTUtilViewExporterTest, OnlyVisualEntitiesBecomeMembers)
{
    // An earlier model view of the part is a PMI entity in the children map, listed visible;
    // it is not a visual entity and so no member.
    AddComponent("part", part.get());
    JtkPMIEntity* earlier = JtkEntityFactory::createPMI(124, part.get());
    JtkPMIEntity* note = JtkEntityFactory::createPMI(112, part.get());
    ASSERT_TRUE(earlier && note);
    JTUtilComponentChildrenMap children;
    JTUtilComponentChildrenMap::Entry entry;
    entry.visible = true;
    children.Add(JTUtilComponentChildrenMap::Key(earlier->getCadType(), earlier->getId()), entry);
    children.Add(JTUtilComponentChildrenMap::Key(note->getCadType(), note->getId()), entry);
    registry.AddComponentChildrenMap("part", children);
    EXPECT_TRUE(Export(model.AddView("view")));
    const std::vector<JtkPMIModelView*> views = ModelViews(part.get());
    // The part now carries the earlier model view and the new one. The new one was made last and
    // is found at index 1.
    ASSERT_EQ(views.size(), 2u);
    ASSERT_EQ(views[1]->numMembers(), 1);
    EXPECT_EQ(views[1]->getMember(0)->id, note->getId());
}

// Sets the map's flags against the view's display entries. The last entry for an occurrence path
// overrides the map's flag, and entities that end up visible become members and are also switched
// on in the JT data.
TEST_F(JTUtilViewExporterTest, MembersAreTheEntitiesTheViewShows)
{
    AddComponent("part", part.get());
    auto* hiddenNote =
        dynamic_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(112, part.get()));
    auto* shownNote = dynamic_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(112, part.get()));
    auto* hiddenPoint =
        dynamic_cast<JtkPMIReferenceGeometry*>(JtkEntityFactory::createPMI(130, part.get()));
    auto* unmapped = dynamic_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(100, part.get()));
    ASSERT_TRUE(hiddenNote && shownNote && hiddenPoint && unmapped);
    // These starting states are the opposite of what the view asks for, except on the unmapped
    // note, which must not be touched. Blanked 1 means hidden, while visibility 1 means shown, so
    // the two kinds of entity use opposite senses.
    hiddenNote->setBlanked(1);
    shownNote->setBlanked(0);
    hiddenPoint->setVisibility(0);
    unmapped->setBlanked(1);

    JTUtilComponentChildrenMap children;
    // Enters an entity under its type and id. The host id forms the occurrence path, which is what
    // the view's display entries are matched against.
    auto add = [&children](JtkPMIEntity* entity, bool visible, const char* hostId)
    {
        JTUtilComponentChildrenMap::Entry entry;
        entry.visible = visible;
        entry.occurrencePath = MakeIdSet({hostId});
        children.Add(JTUtilComponentChildrenMap::Key(entity->getCadType(), entity->getId()), entry);
    };
    add(hiddenNote, false, "n1");
    add(shownNote, true, "n2");
    add(hiddenPoint, true, "w1");
    registry.AddComponentChildrenMap("part", children);

    MemoryView& view = model.AddView("view");
    view.AddDisplayEntry(MakeIdSet({"n1"}), true)  // shows the hidden note
        .AddDisplayEntry(MakeIdSet({"n2"}), true)  // replaced by the next entry
        .AddDisplayEntry(MakeIdSet({"n2"}), false) // hides the shown note
        .AddDisplayEntry(MakeIdSet({"w1"}), true)  // the point keeps the map's flag
        .AddDisplayEntry(MakeIdSet({"none"}), true);
    EXPECT_TRUE(Export(view));

    const JtkPMIModelView* modelView = ModelViews(part.get()).at(0);
    // The hidden note and the point are members. The shown note drops out through its later entry,
    // and the unmapped note has no map entry by which it could be found.
    ASSERT_EQ(modelView->numMembers(), 2);
    const JtkPMIModelView::Member* first = modelView->getMember(0);
    EXPECT_EQ(first->id, hiddenNote->getId());
    EXPECT_EQ(first->cadType, 112);
    EXPECT_EQ(first->name, JtkString(""));
    EXPECT_EQ(first->spare, -1);
    EXPECT_EQ(modelView->getMember(1)->id, hiddenPoint->getId());
    EXPECT_EQ(modelView->getMember(1)->cadType, 130);

    EXPECT_EQ(hiddenNote->getBlanked(), 0);
    EXPECT_EQ(hiddenPoint->visibility(), 1);
    // Entities the view does not show keep their state.
    EXPECT_EQ(shownNote->blankedLog(), std::vector<int>{0});
    EXPECT_EQ(unmapped->blankedLog(), std::vector<int>{1});
}

TEST_F(JTUtilViewExporterTest, UnreadableDisplayEntryLeavesTheMapsFlag)
{
    AddComponent("part", part.get());
    auto* note = dynamic_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(112, part.get()));
    ASSERT_NE(note, nullptr);
    JTUtilComponentChildrenMap children;
    JTUtilComponentChildrenMap::Entry entry;
    entry.visible = true;
    entry.occurrencePath = MakeIdSet({"n1"});
    children.Add(JTUtilComponentChildrenMap::Key(112, note->getId()), entry);
    registry.AddComponentChildrenMap("part", children);

    MemoryView& view = model.AddView("view");
    view.AddDisplayEntry(MakeIdSet({"n1"}), false);
    // Makes reading the view's only display entry fail. Had it been read, its false would have
    // hidden the note and left no members; instead the map's true stands and the export still
    // succeeds.
    HostSwitchboard::ForceNotSpecified("IView::DisplayEntryAt", "view", 0);
    EXPECT_TRUE(Export(view));
    EXPECT_EQ(ModelViews(part.get()).at(0)->numMembers(), 1);
}

} // namespace
} // namespace ZYL
