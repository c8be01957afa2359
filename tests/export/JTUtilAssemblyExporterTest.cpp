/*
 * Exports small assemblies held in memory and inspects the toolkit nodes and registry entries that
 * result. Data flows bottom up: the part is registered first, the instances are exported next, and
 * the assembly exporter then gathers its children, box and length unit through the registry. Style
 * overrides take a second path, from the style cache to materials that reference an occurrence.
 * Several tests make a toolkit or host call fail on purpose and check that just the affected piece
 * is left out.
 */
#include "export/JTUtilAssemblyExporter.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilInstanceExporter.h"
#include "platform/host/FileProperties.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "session/JTUtilOutputStream.h"
#include "tests/export/StructureTestFixture.h"

using namespace ZYL;

namespace
{

// Adds the sample assembly, the styles and the export shortcut to the shared structure fixture,
// whose model and registry the helpers fill. A test calls the helpers itself, so one that needs no
// styles leaves the cache alone.
class AssemblyExporterTest : public StructureTest
{
protected:
    // An assembly "top" holding two placements of the part "bolt" (boxes 0..1, moved along x
    // by 0 and 10) and one instance whose component was never exported.
    MemoryAssembly& TwoBoltsAndAGhost()
    {
        // This box is registered with the part, and the assembly's box is later built from it:
        // 0..1 for "a" and 10..11 for "b".
        const JTBoundingBox3d box(Position(0, 0, 0), Position(1, 1, 1));
        bolt = RegisterPartNode("bolt", &box);
        MemoryAssembly& top = model.AddAssembly("top").SetLengthUnit(eUnitInch);
        model.PlaceInstance(top, "a", "bolt");
        // No node is registered for "missing", so this instance yields no child. It sits between
        // the two good ones to show that the gap does not stop the children after it.
        model.PlaceInstance(top, "ghost", "missing");
        model.PlaceInstance(top, "b", "bolt", MemoryModel::Translation(10, 0, 0));
        // Instances go before the assembly, which takes its children from what the registry holds
        // by then.
        for (const char* id : {"a", "ghost", "b"})
            JTUtilInstanceExporter(model.FindAs<IInstance>(id), registry).Export();
        return top;
    }

    JtkAssembly* ExportAssembly(MemoryAssembly& assembly, const JTUtilOutputStream* stream)
    {
        // The exporter is destroyed when this helper returns while the node is still used by the
        // test, so the node must not depend on the exporter's lifetime. A failed export is
        // recorded without stopping, and the result may be null; callers assert on it before using
        // it.
        JTUtilAssemblyExporter exporter(&assembly, registry, UTF16String("Top"), stream);
        EXPECT_TRUE(exporter.Export());
        return dynamic_cast<JtkAssembly*>(exporter.JTHierarchy());
    }

    // The materials on node carrying occurrence references, in order.
    static std::vector<JtkMaterial*> OverrideMaterials(const JtkHierarchy* node)
    {
        std::vector<JtkMaterial*> out;
        for (int i = 0; i < node->numAttribs(); ++i)
        {
            // The cast gives null for other kinds of attribute. A material without references
            // would apply to the node as a whole, so it is not counted as an override.
            auto* m = dynamic_cast<JtkMaterial*>(node->getAttrib(i));
            if (m != nullptr && m->numReferences() > 0)
                out.push_back(m);
        }
        return out;
    }

    void AddStyles()
    {
        // The tests name a style "green" as well, which is not added here and so stands for an
        // unknown one.
        registry.RenderStyleCache().AddRenderStyle(&model.AddStyle("red", Color(255, 0, 0)));
        registry.RenderStyleCache().AddRenderStyle(&model.AddStyle("blue", Color(0, 0, 255)));
    }

    // Borrowed pointer to the part node, null until TwoBoltsAndAGhost has run.
    JtkPart* bolt = nullptr;
};

TEST_F(AssemblyExporterTest, ChildrenAreTheExportedInstancesAndTheBoxTheirUnion)
{
    MemoryAssembly& top = TwoBoltsAndAGhost();
    JTUtilOutputStream stream(UTF16String("out.jt"));
    FileProperties properties("top");
    properties.SetTitle(UTF16String("Machine"));
    top.SetFileProperties(properties);

    JtkAssembly* node = ExportAssembly(top, &stream);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(registry.FindEntity("top"), node);
    EXPECT_EQ(node->getName().utf8(), "Top");
    EXPECT_EQ(node->getUnits(), 8); // inches
    ASSERT_EQ(node->numChildren(), 2);
    // "a" was placed without a matrix, so the part itself is the child. "b" is shifted and needs
    // an instance node around the same part to carry its placement.
    EXPECT_EQ(node->getChild(0), bolt);
    auto* second = dynamic_cast<JtkInstance*>(node->getChild(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getOriginal(), bolt);

    JTBoundingBox3d box;
    ASSERT_TRUE(registry.FindBoundingBox("top", box));
    EXPECT_EQ(box.Min(), Position(0, 0, 0));
    // The union of x 0..1 and the copy shifted to 10..11 runs from 0 to 11; y and z are the same
    // for both.
    EXPECT_EQ(box.Max(), Position(11, 1, 1));
    // Starts at a value other than the expected one, so a lookup that reports success without
    // writing would be noticed.
    UnitTypeEnum unit = eUnitNone;
    ASSERT_TRUE(registry.FindLengthUnit("top", unit));
    EXPECT_EQ(unit, eUnitInch);

    // Other properties may be written too, and their order is left open; one matching pair is
    // enough.
    bool titled = false;
    for (int i = 0; i < node->numProperties(); ++i)
        titled = titled || (node->getProperty(i)->getKey().utf8() == "Title" &&
                            node->getProperty(i)->getText().utf8() == "Machine");
    EXPECT_TRUE(titled);
}

TEST_F(AssemblyExporterTest, WithoutAStreamNoPropertiesAreWrittenAndNonNodesAreNotChildren)
{
    MemoryAssembly& top = TwoBoltsAndAGhost();
    FileProperties properties("top");
    properties.SetTitle(UTF16String("Machine"));
    top.SetFileProperties(properties);
    // The mesh can be found in the registry just like a node, but it has no place in the
    // hierarchy. The child count must therefore stay at 2 even though the lookup succeeds.
    registry.AddJTEntity("mesh", JtkEntityFactory::createPolygonSet(1, 0, 0), false);
    top.AddChild("mesh");

    JtkAssembly* node = ExportAssembly(top, nullptr);
    ASSERT_NE(node, nullptr);
    // The title is set on the host object, so a count of zero comes from the null stream and not
    // from a lack of data.
    EXPECT_EQ(node->numProperties(), 0);
    EXPECT_EQ(node->numChildren(), 2);
}

TEST_F(AssemblyExporterTest, EachUsableOverrideBecomesAMaterialNamingTheOccurrencePath)
{
    AddStyles();
    MemoryAssembly& top = TwoBoltsAndAGhost();
    // Of these six overrides the first, second and last give a material, in that order, which is
    // what the indexes 0 to 2 below rely on.
    top.AddPropertyOverride(MakeIdSet({"b"}), MakeIdSet({"red", "blue"}));
    top.AddPropertyOverride(MakeIdSet({"b"}), MakeIdSet({"blue"}));
    top.AddPropertyOverride(MakeIdSet({}), MakeIdSet({"red"}));      // no path
    top.AddPropertyOverride(MakeIdSet({"a"}), MakeIdSet({}));        // no style
    top.AddPropertyOverride(MakeIdSet({"a"}), MakeIdSet({"green"})); // unknown style
    top.AddPropertyOverride(MakeIdSet({"nowhere"}), MakeIdSet({"red"}));

    JtkAssembly* node = ExportAssembly(top, nullptr);
    ASSERT_NE(node, nullptr);
    const std::vector<JtkMaterial*> materials = OverrideMaterials(node);
    ASSERT_EQ(materials.size(), 3u);
    // Counting calls as well as results shows that no material was made for a skipped override and
    // then dropped.
    EXPECT_EQ(JtkTesting::createCalls("createMaterial"), 3);

    // The first style of the first override only; a new material per override.
    ASSERT_TRUE(materials[0]->diffuse().has_value());
    // Components run red, green, blue, so index 0 is full for "red" and index 2 for "blue".
    EXPECT_FLOAT_EQ((*materials[0]->diffuse())[0], 1.0f);
    EXPECT_FLOAT_EQ((*materials[0]->diffuse())[2], 0.0f);
    EXPECT_FLOAT_EQ((*materials[1]->diffuse())[2], 1.0f);
    EXPECT_NE(materials[0], materials[1]);
    // The cached material must stay out of this: an occurrence reference added to it would affect
    // the other users of that style.
    EXPECT_NE(materials[0], registry.RenderStyleCache().GetMaterial("red"));

    const JtkEntityList* path = materials[0]->getReference(0)->getPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->numEntities(), 1);
    EXPECT_EQ(path->getEntity(0), registry.FindEntity("b"));
    // A path that names nothing exported still gets its material, with an empty path.
    const JtkEntityList* unresolved = materials[2]->getReference(0)->getPath();
    ASSERT_NE(unresolved, nullptr);
    EXPECT_EQ(unresolved->numEntities(), 0);
}

TEST_F(AssemblyExporterTest, OnlyTheFirstStyleDecidesAndAPathIsResolvedOnlyForAUsableOverride)
{
    // An unknown first style skips the override even when a later style is known; overrides
    // without a path or without styles resolve no path at all.
    AddStyles();
    MemoryAssembly& top = TwoBoltsAndAGhost();
    top.AddPropertyOverride(MakeIdSet({"a"}), MakeIdSet({"green", "red"}));
    top.AddPropertyOverride(MakeIdSet({}), MakeIdSet({"red"}));
    top.AddPropertyOverride(MakeIdSet({"a"}), MakeIdSet({}));
    // Building the sample may already have made lists, so the test compares against the count at
    // this point.
    const int lists = JtkTesting::createCalls("createEntityList");
    JtkAssembly* node = ExportAssembly(top, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(OverrideMaterials(node).empty());
    // The one new list belongs to the override with "green": its path is resolved before the style
    // turns out to be unknown. The other two stop earlier, having no path or no style.
    EXPECT_EQ(JtkTesting::createCalls("createEntityList"), lists + 1);
}

TEST_F(AssemblyExporterTest, AnOverrideWithoutAPathFromTheToolkitIsSkipped)
{
    // A material referencing no path would colour the whole assembly.
    AddStyles();
    MemoryAssembly& top = TwoBoltsAndAGhost();
    top.AddPropertyOverride(MakeIdSet({"a"}), MakeIdSet({"red"}));
    top.AddPropertyOverride(MakeIdSet({"b"}), MakeIdSet({"blue"}));
    // The first list succeeds and serves "a"; the second fails, so "b" gets no path and its
    // material must not reach the node.
    JtkTesting::failCreate("createEntityList", 2);
    JtkAssembly* node = ExportAssembly(top, nullptr);
    ASSERT_NE(node, nullptr);
    const std::vector<JtkMaterial*> materials = OverrideMaterials(node);
    ASSERT_EQ(materials.size(), 1u);
    ASSERT_NE(materials[0]->getReference(0)->getPath(), nullptr);
    EXPECT_EQ(materials[0]->getReference(0)->getPath()->getEntity(0), registry.FindEntity("a"));
    // OverrideMaterials passes over materials without references, so the full attribute list is
    // walked here to find any reference that was left with a null path.
    for (int i = 0; i < node->numAttribs(); ++i)
    {
        auto* m = dynamic_cast<JtkMaterial*>(node->getAttrib(i));
        for (int r = 0; m != nullptr && r < m->numReferences(); ++r)
            EXPECT_NE(m->getReference(r)->getPath(), nullptr);
    }
}

TEST_F(AssemblyExporterTest, AnAssemblyExportedAgainKeepsItsFirstNode)
{
    MemoryAssembly& top = TwoBoltsAndAGhost();
    const size_t live = JtkTesting::liveEntities(JtkEntity::kAssembly);
    JtkAssembly* first = ExportAssembly(top, nullptr);
    JTUtilAssemblyExporter again(&top, registry, UTF16String("Again"), nullptr);
    // The repeated export still reports success. The live count, taken before the first export,
    // may grow by one in total, so no second node stays behind.
    EXPECT_TRUE(again.Export());
    EXPECT_EQ(registry.FindEntity("top"), first);
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kAssembly), live + 1);
}

TEST_F(AssemblyExporterTest, AnOverrideTheHostCannotGiveIsSkippedNotRepeated)
{
    AddStyles();
    MemoryAssembly& top = TwoBoltsAndAGhost();
    top.AddPropertyOverride(MakeIdSet({"a"}), MakeIdSet({"red"}));
    top.AddPropertyOverride(MakeIdSet({"b"}), MakeIdSet({"blue"}));
    HostSwitchboard::ForceNotSpecified("IAssembly::PropertyOverrideAt", "top", 1);

    JtkAssembly* node = ExportAssembly(top, nullptr);
    ASSERT_NE(node, nullptr);
    // Two materials would mean that the failed read was answered with values kept from another
    // override.
    EXPECT_EQ(OverrideMaterials(node).size(), 1u);
}

TEST_F(AssemblyExporterTest, WorkFeaturesGoUnderTheAssemblyWhichFilesNoChildrenMap)
{
    MemoryAssembly& top = TwoBoltsAndAGhost();
    // The point is registered as a host object and not as a toolkit entity; the export has to
    // create the PMI entity itself. It is filed under the assembly's PMI, so the child count does
    // not change.
    registry.AddObject("point", &model.AddWorkPoint("point", Position(1, 2, 3)));
    top.AddChild("point");

    JtkAssembly* node = ExportAssembly(top, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->numChildren(), 2);
    ASSERT_EQ(node->numPMI(JtkEntity::kPMIReferencePoint), 1);
    EXPECT_NE(dynamic_cast<JtkPMIReferencePoint*>(node->getPMI(JtkEntity::kPMIReferencePoint, 0)),
              nullptr);
    JTUtilComponentChildrenMap children;
    EXPECT_FALSE(registry.QueryComponentChildrenMap("top", children));
}

TEST_F(AssemblyExporterTest, NoAssemblyNodeMeansNothingIsRegistered)
{
    MemoryAssembly& top = TwoBoltsAndAGhost();
    JtkTesting::failCreate("createAssembly");
    // Built directly, because ExportAssembly expects the export to succeed.
    JTUtilAssemblyExporter exporter(&top, registry, UTF16String("Top"), nullptr);
    EXPECT_FALSE(exporter.Export());
    EXPECT_EQ(registry.FindEntity("top"), nullptr);
    JTBoundingBox3d box;
    // Node and box are looked up separately, so both are checked: a failed export must not leave a
    // box behind for an assembly that has no node.
    EXPECT_FALSE(registry.FindBoundingBox("top", box));
}

} // namespace
