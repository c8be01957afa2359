/*
 * Checks how host layers reach the toolkit: a layer's object ids are mapped first, and an entity
 * registered later under such an id, with the flag set, goes on the JT layer. Mapping and
 * registration meet in the registry, so their order decides the outcome in many of the tests.
 * Results are read back through the toolkit's layer manager, and in the last test through the
 * scene built for writing.
 */
#include "export/JTUtilHelper.h"

#include "RegistryTestFixture.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkSceneExport.h"

#include <climits>

namespace ZYL
{
namespace
{

using EntityList = std::vector<JtkEntityPtr<JtkEntity>>;

// A PMI entity of a chosen kind (reference axis 131, model view 124, ...), as far as layers
// look at it: its place in the type tree.
class PMIEntityOfType : public JtkRefCounted
{
public:
    explicit PMIEntityOfType(TypeID type) : type_(type) {}
    TypeID typeID() const override { return type_; }

private:
    TypeID type_;
};

// Pairs an in-memory model with the registry under test. Map plays the host's part by adding a
// layer and handing it over, while Layer and IsOn look at the toolkit's side.
class JTUtilHelperLayerTest : public RegistryTest
{
protected:
    // The JT layer with id, or null when the toolkit has none.
    static JtkLayer* Layer(int id)
    {
        JtkLayer* layer = nullptr;
        JtkLayerManager* manager = JtkLayerManager::existing();
        // findLayer reports a hit with 1 and fills its output; a missing manager is treated like a
        // missing layer, so IsOn is simply false in both cases.
        if (manager == nullptr || manager->findLayer(id, layer) != 1)
            return nullptr;
        return layer;
    }
    static bool IsOn(int layerId, const JtkEntity* entity)
    {
        const JtkLayer* layer = Layer(layerId);
        return layer != nullptr && layer->contains(entity);
    }
    JtkPart* NewPart() { return JtkEntityFactory::createPart(JtkString("p")); }
    void Map(const char* layerName, int layerId, std::initializer_list<UTF8String> objects)
    {
        registry.MapObjectsToLayer(&model.AddLayer(layerName, layerId).AddObjects(objects));
    }

    // Declared before the registry and so destroyed after it, which keeps the mapped layers alive
    // for as long as the registry exists.
    MemoryModel model;
    JTUtilHelper registry;
};

TEST_F(JTUtilHelperLayerTest, HostLayerIdsMapToTheirAbsoluteValue)
{
    struct Case
    {
        int hostLayer;
        int jtLayer;
    };
    // Plain negation works for -7 and -1, but the negative of INT_MIN does not fit in an int, so
    // that case needs its own answer. It shares its JT layer with INT_MAX, just as -7 shares one
    // with 7.
    const Case cases[] = {{7, 7},
                          {-7, 7},
                          {0, 0},
                          {-1, 1},
                          {INT_MAX, INT_MAX},
                          // The one int without a positive counterpart goes to the largest.
                          {INT_MIN, INT_MAX}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostLayer);
        // A fresh id per case is needed, because an id keeps the first layer it was mapped to and
        // the first entity registered under it.
        const UTF8String id("object" + std::to_string(n++));
        Map("layer", c.hostLayer, {id});
        JtkPart* part = NewPart();
        registry.AddJTEntity(id, part, true);
        EXPECT_TRUE(IsOn(c.jtLayer, part));
    }
}

TEST_F(JTUtilHelperLayerTest, LayersSevenAndMinusSevenAreOneJTLayer)
{
    Map("plus", 7, {"a"});
    Map("minus", -7, {"b"});
    JtkPart* a = NewPart();
    JtkPart* b = NewPart();
    registry.AddJTEntity("a", a, true);
    registry.AddJTEntity("b", b, true);

    ASSERT_NE(Layer(7), nullptr);
    // The layer exists under its absolute number alone; the host's negative number finds nothing
    // in the toolkit.
    EXPECT_EQ(Layer(-7), nullptr);
    EXPECT_EQ(Layer(7)->numEntities(), 2);
    EXPECT_TRUE(IsOn(7, a));
    EXPECT_TRUE(IsOn(7, b));
}

TEST_F(JTUtilHelperLayerTest, AnObjectOnTwoLayersGoesOnTheOneMappedFirst)
{
    // Naming "a" twice in one layer does no harm, and the later mapping to layer 4 does not
    // replace the earlier one.
    Map("first", 3, {"a", "a"});
    Map("second", 4, {"a", "b"});
    JtkPart* a = NewPart();
    registry.AddJTEntity("a", a, true);
    EXPECT_TRUE(IsOn(3, a));
    EXPECT_FALSE(IsOn(4, a));
}

TEST_F(JTUtilHelperLayerTest, AssignmentHappensAtRegistrationOnlyAndOnlyWhenAskedFor)
{
    JtkPart* early = NewPart();
    registry.AddJTEntity("early", early, true);
    // The three ids cover three ways to stay off the layer: registered before the mapping,
    // registered singly with the flag off, and registered as a list with the flag off.
    Map("late", 5, {"early", "quiet", "listed"});
    // Mapping afterwards does not reach back to what is registered already.
    EXPECT_FALSE(IsOn(5, early));

    JtkPart* quiet = NewPart();
    registry.AddJTEntity("quiet", quiet, false);
    registry.AddJTEntityList("listed", EntityList{NewPart()}, false);
    // Mapping alone creates no JT layer; it appears once an entity is put on it, as happens with
    // the second part below.
    EXPECT_EQ(Layer(5), nullptr);

    // Not even a second registration with the flag puts the first entity on: only the one
    // given then goes, although it is not stored.
    JtkPart* second = NewPart();
    registry.AddJTEntity("early", second, true);
    EXPECT_EQ(registry.FindEntity("early"), early);
    EXPECT_FALSE(IsOn(5, early));
    EXPECT_TRUE(IsOn(5, second));
}

TEST_F(JTUtilHelperLayerTest, OnlyHierarchyNodesPMIAndRegionsGoOnTheLayer)
{
    Map("bodies", 2, {"body"});
    JtkPart* part = NewPart();
    JtkInstance* instance = JtkEntityFactory::createInstance(part, -1);
    JtkRegion* region = JtkEntityFactory::createRegion(-1);
    JtkShell* shell = JtkEntityFactory::createShell(-1);
    JtkWire* wire = JtkEntityFactory::createWire(-1);
    JtkPolygonSet* shape = JtkEntityFactory::createPolygonSet(0, 0, 0);
    JtkMaterial* material = JtkEntityFactory::createMaterial(1);
    auto* axis = new PMIEntityOfType(JtkEntity::kPMIReferenceAxis);
    auto* view = new PMIEntityOfType(JtkEntity::kPMIModelView);
    // Wanted and unwanted kinds are interleaved, with a null among them, so the filter has to
    // judge entries one by one and carry on after a rejected one.
    registry.AddJTEntityList(
        "body",
        EntityList{shape, region, nullptr, shell, wire, material, instance, part, axis, view},
        true);

    const JtkLayer* layer = Layer(2);
    ASSERT_NE(layer, nullptr);
    // Region, instance, part, axis and view remain, in list order. Shape, shell, wire, material
    // and the null entry are passed over.
    ASSERT_EQ(layer->numEntities(), 5);
    EXPECT_EQ(layer->getEntity(0), region);
    EXPECT_EQ(layer->getEntity(1), instance);
    EXPECT_EQ(layer->getEntity(2), part);
    EXPECT_EQ(layer->getEntity(3), axis);
    EXPECT_EQ(layer->getEntity(4), view);

    // The list was stored whole all the same.
    EntityList stored;
    ASSERT_TRUE(registry.FindJTEntityList("body", stored));
    // The ten include the null entry: filtering applies to the layer and not to what is stored.
    EXPECT_EQ(stored.size(), 10u);
}

TEST_F(JTUtilHelperLayerTest, ASecondListUnderAnIdStillGoesOnItsLayer)
{
    Map("bodies", 2, {"body"});
    JtkRegion* first = JtkEntityFactory::createRegion(-1);
    JtkRegion* second = JtkEntityFactory::createRegion(-1);
    // These lists hold topology pointers, yet they are read back below as a list of plain
    // entities.
    registry.AddJTEntityList("body", std::vector<JtkEntityPtr<JtkTopology>>{first}, true);
    registry.AddJTEntityList("body", std::vector<JtkEntityPtr<JtkTopology>>{second}, true);

    EntityList stored;
    ASSERT_TRUE(registry.FindJTEntityList("body", stored));
    // The first list stays the stored one, although the second is still put on the layer.
    EXPECT_EQ(stored.at(0).get(), first);
    EXPECT_TRUE(IsOn(2, first));
    EXPECT_TRUE(IsOn(2, second));
}

TEST_F(JTUtilHelperLayerTest, WithoutALayerManagerNothingGoesOnALayerAndTheEntityIsStored)
{
    Map("bodies", 2, {"a"});
    // The mapping is already recorded at this point; what fails is reaching the toolkit's layers
    // during registration, and that must not cost the entity its entry.
    JtkTesting::failCreate("getLayerManager");
    JtkPart* a = NewPart();
    registry.AddJTEntity("a", a, true);
    EXPECT_EQ(registry.FindEntity("a"), a);
    EXPECT_EQ(Layer(2), nullptr);

    // A layer already made is found again once the manager answers.
    JtkTesting::stopFailing("getLayerManager");
    JtkLayer* made = JtkEntityFactory::getLayerManager()->createLayer(2);
    JtkPart* b = NewPart();
    Map("more", 2, {"b"});
    registry.AddJTEntity("b", b, true);
    EXPECT_EQ(Layer(2), made);
    // Just "b" is on the layer: "a" was registered while the manager was failing and is not added
    // afterwards.
    EXPECT_EQ(made->numEntities(), 1);
    EXPECT_TRUE(made->contains(b));
}

TEST_F(JTUtilHelperLayerTest, AnEmptyOrMissingLayerRecordsNothing)
{
    // A null layer is accepted and ignored. The mapping of "a" that follows must work as if
    // neither this call nor the empty layer had come before it.
    registry.MapObjectsToLayer(nullptr);
    Map("empty", 3, {});
    Map("late", 4, {"a"});
    JtkPart* a = NewPart();
    registry.AddJTEntity("a", a, true);
    EXPECT_TRUE(IsOn(4, a));
}

// The file layer's scene description carries the layers of exported nodes; the JT 8.1 writer
// has no place for them in the file, so they stay in the toolkit.
TEST_F(JTUtilHelperLayerTest, TheSceneBuiltForWritingCarriesTheNodesLayers)
{
    Map("parts", -7, {"wheel"});
    JtkAssembly* root = JtkEntityFactory::createAssembly(JtkString("car"));
    JtkPart* wheel = NewPart();
    root->addChild(wheel);
    // The root is registered with the flag set too, but its id is on no mapped layer, so its node
    // must come out without one.
    registry.AddJTEntity("car", root, true);
    registry.AddJTEntity("wheel", wheel, true);

    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(JtkSceneExport::build(root, scene, messages));
    ASSERT_EQ(scene.layers.size(), 1u);
    // The host's -7 arrives in the scene as 7, so the conversion has taken place before the scene
    // is built.
    EXPECT_EQ(scene.layers[0].id, 7);
    int onLayer = 0;
    for (const jt::Node& node : scene.nodes)
    {
        // The loop does not rely on node order: one node must carry exactly layer 7 and be a part,
        // and the others must carry none.
        if (node.layers == std::vector<int>{7})
        {
            EXPECT_EQ(node.kind, jt::Node::Kind::Part);
            ++onLayer;
        }
        else
        {
            EXPECT_TRUE(node.layers.empty());
        }
    }
    EXPECT_EQ(onLayer, 1);
}

} // namespace
} // namespace ZYL
