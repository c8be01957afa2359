// The two conversions between toolkit entities and the file layer's scene description, proven
// on their own (no JT bytes involved): entities -> scene -> entities -> scene must give the
// same scene, and the scene must say what the entities said.
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkSceneExport.h"
#include "platform/jtk/JtkSceneImport.h"

#include "JtkSceneFixtures.h"
#include "JtkTestFixture.h"

namespace
{

using namespace jtk_fixtures;
using F = JtkEntityFactory;

using JtkSceneConversionTest = JtkTest;

// A failed export is recorded but does not stop the caller, because ASSERT macros cannot be used
// in a function that returns a value. Callers then work on whatever the scene holds.
jt::JtScene exported(const JtkHierarchy* root)
{
    jt::JtScene scene;
    std::vector<std::string> messages;
    EXPECT_TRUE(JtkSceneExport::build(root, scene, messages));
    return scene;
}

// Imports scene and exports the result again.
std::string throughEntities(const jt::JtScene& scene)
{
    std::vector<std::string> messages;
    // build returns an unreferenced root, so the pointer takes the first reference and frees the
    // imported graph when the function returns.
    JtkEntityPtr<JtkHierarchy> root(JtkSceneImport::build(scene, messages));
    EXPECT_TRUE(root) << (messages.empty() ? "" : messages.back());
    if (!root)
        return "";
    return describe(exported(root.get()));
}

TEST_F(JtkSceneConversionTest, AnAssemblyPlacingOnePartTwiceHoldsThePartOnce)
{
    JtkEntityPtr<JtkAssembly> root(assemblyWithTwoInstances());
    const jt::JtScene scene = exported(root.get());
    // The part is placed twice but stored once: the nodes are the assembly, the part and an
    // instance that refers to the part.
    ASSERT_EQ(scene.nodes.size(), 3u);
    const jt::Node& top = scene.nodes[static_cast<size_t>(scene.root)];
    EXPECT_EQ(top.kind, jt::Node::Kind::Assembly);
    ASSERT_EQ(top.children.size(), 2u);
    // Children, targets and the root are signed indices into scene.nodes, hence the casts.
    const jt::Node& part = scene.nodes[static_cast<size_t>(top.children[0])];
    const jt::Node& instance = scene.nodes[static_cast<size_t>(top.children[1])];
    EXPECT_EQ(part.kind, jt::Node::Kind::Part);
    EXPECT_EQ(part.name, "bolt");
    EXPECT_EQ(part.units, 2);
    ASSERT_TRUE(part.transform);
    EXPECT_EQ((*part.transform)[12], 10);
    EXPECT_EQ(instance.kind, jt::Node::Kind::Instance);
    // The instance targets the same node index that the assembly lists as its first child, so the
    // two share one part.
    EXPECT_EQ(instance.target, top.children[0]);
    ASSERT_TRUE(instance.transform);
    EXPECT_EQ((*instance.transform)[13], 20); // its own placement, not the part's
    EXPECT_EQ((*instance.transform)[12], 0);
    ASSERT_EQ(part.lods.size(), 3u);
    EXPECT_EQ(part.lods[1][0].kind, jt::Shape::Kind::TriStripSet);
    EXPECT_EQ(part.lods[0][0].kind, jt::Shape::Kind::PolygonSet);
    EXPECT_EQ(jt::SetCount(part.lods[0][0]), 4u);
    // One material and one texture, shared by the three LODs.
    ASSERT_EQ(scene.materials.size(), 1u);
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_EQ(scene.materials[0].name, "red steel");
    EXPECT_EQ(scene.materials[0].shininess, 32);
    EXPECT_EQ(scene.textures[0].pixels.size(), 12u);
    EXPECT_EQ(scene.textures[0].scale[0], 2);
    // Shapes refer to materials and textures by index. With one of each in the scene, the last LOD
    // must use index 0 for both.
    EXPECT_EQ(part.lods[2][0].material, 0);
    EXPECT_EQ(part.lods[2][0].texture, 0);
    ASSERT_EQ(part.properties.size(), 4u);
    EXPECT_EQ(part.properties[3].kind, jt::Property::Kind::Date);
    EXPECT_EQ(part.properties[3].date.month, 2); // months stay 0-11 in the scene
}

TEST_F(JtkSceneConversionTest, ScenesSurviveTheWayThroughEntities)
{
    JtkEntityPtr<JtkAssembly> assembly(assemblyWithTwoInstances());
    JtkEntityPtr<JtkPart> part(texturedPart("single"));
    JtkEntityPtr<JtkPart> wires(wirePart());
    // A braced list in a range-for needs a single element type, so the three pointers are cast to
    // their common base.
    for (const JtkHierarchy* root : {static_cast<const JtkHierarchy*>(assembly.get()),
                                     static_cast<const JtkHierarchy*>(part.get()),
                                     static_cast<const JtkHierarchy*>(wires.get())})
    {
        SCOPED_TRACE(root->getName().utf8());
        const std::string before = describe(exported(root));
        // The right side was described before any import, the left after scene, entities and scene
        // again. A difference means that one of the two conversions lost or changed something.
        EXPECT_EQ(throughEntities(exported(root)), before);
    }
}

TEST_F(JtkSceneConversionTest, ImportedEntitiesSayWhatTheSceneSaid)
{
    JtkEntityPtr<JtkAssembly> original(assemblyWithTwoInstances());
    std::vector<std::string> messages;
    JtkEntityPtr<JtkHierarchy> root(JtkSceneImport::build(exported(original.get()), messages));
    // The dynamic_casts check the concrete class that the import chose, since build returns only
    // the base type.
    auto* assembly = dynamic_cast<JtkAssembly*>(root.get());
    ASSERT_NE(assembly, nullptr);
    ASSERT_EQ(assembly->numChildren(), 2);
    auto* part = dynamic_cast<JtkPart*>(assembly->getChild(0));
    auto* instance = dynamic_cast<JtkInstance*>(assembly->getChild(1));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(instance, nullptr);
    // Pointer equality: the instance must refer to the very part in the tree, not to an equal
    // copy.
    EXPECT_EQ(instance->getOriginal(), part);
    EXPECT_EQ(part->getParent(), assembly);
    EXPECT_EQ(part->getTransform()->elements()[12], 10);
    EXPECT_EQ(instance->getTransform()->elements()[13], 20);
    EXPECT_EQ(part->numPolyLODs(), 3);

    JtkShape* strip = nullptr;
    // LOD 1, shape 0, which is the strip set in this fixture. The pointer starts as null so that a
    // call that delivers nothing is noticed.
    part->getPolyShape(1, 0, strip);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->typeID(), 21);
    JtkMaterial* material = nullptr;
    ASSERT_NE(strip->getMaterial(material), 0);
    float* rgba = nullptr;
    // The colour arrives in a buffer that the caller owns and has to return through deleteMemory.
    material->getDiffuseColor(rgba);
    EXPECT_EQ(rgba[0], 0.9f);
    F::deleteMemory(rgba);
    JtkTexImage* image = nullptr;
    strip->getTexImage(image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName().utf8(), "checker");
    int u, v;
    image->getWrapModes(u, v);
    // Packs both modes into one check: 12 means u is 1 and v is 2, and swapped values would give
    // 21.
    EXPECT_EQ(u * 10 + v, 12);

    // The two escaped bytes are a single UTF-8 character, so the comparison also covers text
    // outside ASCII. It compares contents, as the imported property is a different object.
    JtkEntityPtr<JtkProperty> author(F::createProperty("Author", JtkString("Ann \xC3\x85"), 1, 1));
    EXPECT_TRUE(*part->getProperty(0) == *author);
    EXPECT_EQ(part->getProperty(3)->trailing(), (std::array<int, 3>{1, 1, 0}));
}

// Makes a part node whose transform is the identity with x in element 12, so tests can tell
// placements apart by one number.
jt::Node partNode(const char* name, double x)
{
    jt::Node n;
    n.kind = jt::Node::Kind::Part;
    n.name = name;
    n.transform = jt::kIdentity;
    (*n.transform)[12] = x;
    return n;
}

// Makes an instance node of the node at index target. Its offset goes into element 13, not 12, so
// a value taken from the part's own transform cannot be mistaken for it.
jt::Node instanceNode(int target, double y)
{
    jt::Node n;
    n.kind = jt::Node::Kind::Instance;
    n.target = target;
    n.transform = jt::kIdentity;
    (*n.transform)[13] = y;
    return n;
}

// The file layer gives every placement as an instance node, as JT files hold them.
TEST_F(JtkSceneConversionTest, TheFirstPlacementBecomesTheNodeItselfLaterOnesInstances)
{
    jt::JtScene scene;
    jt::Node top;
    top.kind = jt::Node::Kind::Assembly;
    top.name = "top";
    top.children = {1, 2, 3};
    // Nodes 1 and 2 target the part at index 4. Node 3 targets node 1, itself an instance, so the
    // chain 3, 1, 4 has to be followed to the part.
    scene.nodes = {top, instanceNode(4, 1), instanceNode(4, 2), instanceNode(1, 3),
                   partNode("p", 7)};
    scene.root = 0;
    std::vector<std::string> messages;
    JtkEntityPtr<JtkHierarchy> root(JtkSceneImport::build(scene, messages));
    auto* assembly = dynamic_cast<JtkAssembly*>(root.get());
    ASSERT_NE(assembly, nullptr);
    ASSERT_EQ(assembly->numChildren(), 3);
    auto* part = dynamic_cast<JtkPart*>(assembly->getChild(0));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getTransform()->elements()[13], 1); // the instance's transform replaced 7
    EXPECT_EQ(part->getTransform()->elements()[12], 0);
    for (int i = 1; i < 3; ++i)
    {
        auto* instance = dynamic_cast<JtkInstance*>(assembly->getChild(i));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getOriginal(), part);
        // Child 1 has 2 and child 2 has 3, each from its own node. The last one does not add the
        // offset of the instance it goes through, which would give 3 + 1 = 4.
        EXPECT_EQ(instance->getTransform()->elements()[13], i + 1); // an instance of an instance
    }
}

TEST_F(JtkSceneConversionTest, ANodePlacedDirectlyTwiceGetsAnInstanceWithItsOwnTransform)
{
    jt::JtScene scene;
    jt::Node top;
    top.kind = jt::Node::Kind::Assembly;
    // The same part index is listed twice with no instance node, so the import has to make the
    // instance for the second placement itself and give it the part's offset of 5.
    top.children = {1, 1};
    top.overrides = {{0, {1}}}; // names the part itself, not its second placement
    scene.nodes = {top, partNode("p", 5)};
    // One default material is enough to make the override's index 0 valid.
    scene.materials.resize(1);
    scene.root = 0;
    std::vector<std::string> messages;
    JtkEntityPtr<JtkHierarchy> root(JtkSceneImport::build(scene, messages));
    auto* assembly = dynamic_cast<JtkAssembly*>(root.get());
    ASSERT_NE(assembly, nullptr);
    auto* instance = dynamic_cast<JtkInstance*>(assembly->getChild(1));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getOriginal(), assembly->getChild(0));
    EXPECT_EQ(instance->getTransform()->elements()[12], 5);
    auto* material = dynamic_cast<JtkMaterial*>(assembly->getAttrib(0));
    ASSERT_NE(material, nullptr);
    // Node index 1 now stands for two entities, and the path must lead to the first placement, the
    // part.
    EXPECT_EQ(material->getReference(0)->getPath()->getEntity(0), assembly->getChild(0));
}

TEST_F(JtkSceneConversionTest, ASinglePartSceneImportsAsAPart)
{
    jt::JtScene scene;
    scene.nodes = {partNode("only", 0)};
    scene.root = 0;
    std::vector<std::string> messages;
    JtkEntityPtr<JtkHierarchy> root(JtkSceneImport::build(scene, messages));
    // No assembly is wrapped around a lone part; the root is the part itself.
    ASSERT_NE(dynamic_cast<JtkPart*>(root.get()), nullptr);
    EXPECT_EQ(root->getName().utf8(), "only");
    EXPECT_EQ(root->refCount(), 1); // handed over unreferenced; this test holds the one
}

TEST_F(JtkSceneConversionTest, BrokenStructureFailsWithoutLeavingEntitiesBehind)
{
    struct Case
    {
        const char* what;
        jt::JtScene scene;
        const char* message;
    };
    // Node 0 is the assembly and node 1 a part, so the children {1} make a sound scene, while the
    // 0 in {1, 0} puts the assembly inside itself.
    auto assemblyScene = [](std::vector<int> children)
    {
        jt::JtScene s;
        jt::Node top;
        top.kind = jt::Node::Kind::Assembly;
        top.children = std::move(children);
        s.nodes = {top, partNode("p", 0)};
        s.root = 0;
        return s;
    };
    Case cases[] = {
        {"no root", assemblyScene({1}), "no root node"},
        {"root out of range", assemblyScene({1}), "no root node"},
        {"inside itself", assemblyScene({1, 0}), "placed inside itself"},
    };
    // The first two cases start out sound and are spoilt here: -1 names no root, and 9 lies beyond
    // the two nodes.
    cases[0].scene.root = -1;
    cases[1].scene.root = 9;
    for (const Case& c : cases)
    {
        // Counted anew for each case. A fault may be found after some entities have been made, as
        // with the part listed before the cycle, and a failed import has to free those too.
        const size_t live = JtkTesting::liveEntities();
        std::vector<std::string> messages;
        EXPECT_EQ(JtkSceneImport::build(c.scene, messages), nullptr) << c.what;
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
        EXPECT_EQ(JtkTesting::liveEntities(), live) << c.what;
    }
}

TEST_F(JtkSceneConversionTest, BadItemsAreLeftOutAndNoted)
{
    jt::JtScene scene;
    jt::Node top;
    top.kind = jt::Node::Kind::Assembly;
    // Only the first child can be kept: 7 is beyond the three nodes, and node 2 is an instance
    // whose target 42 does not exist. That leaves numChildren at 1.
    top.children = {1, 7, 2};
    jt::Node part = partNode("p", 0);
    jt::Shape shape;
    shape.kind = jt::Shape::Kind::PolygonSet;
    // The scene has no materials, so index 5 refers to nothing. The shape is kept without a
    // material, and getMaterial then returns 0.
    shape.material = 5;
    jt::ShapeSet good;
    good.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    good.colours = {1, 0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f};
    good.colourSize = 4;
    jt::ShapeSet ragged;
    // Four floats are not a multiple of three, so this set is dropped and only the good one is
    // counted.
    ragged.vertices = {0, 0, 0, 1};
    shape.sets = {good, ragged};
    shape.texture = 0;
    // The shape is copied here, and the nodes are copied into the scene further down, so later
    // changes to the local variables would have no effect.
    part.lods = {{shape}};
    jt::TextureImage image;
    image.width = 4;
    image.height = 4;
    image.pixels = {1, 2, 3}; // far fewer than 4 x 4 x 3
    scene.textures = {image};
    scene.nodes = {top, part, instanceNode(42, 0)};
    scene.root = 0;

    std::vector<std::string> messages;
    JtkEntityPtr<JtkHierarchy> root(JtkSceneImport::build(scene, messages));
    auto* assembly = dynamic_cast<JtkAssembly*>(root.get());
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->numChildren(), 1);
    auto* p = dynamic_cast<JtkPart*>(assembly->getChild(0));
    JtkShape* s = nullptr;
    p->getPolyShape(0, 0, s);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numSets(), 1);
    // The colours came in fours and are kept in threes: each 0.5 is dropped, which turns twelve
    // values into nine.
    EXPECT_EQ(s->sets()[0].colours, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1})); // RGB kept
    JtkMaterial* m = nullptr;
    EXPECT_EQ(s->getMaterial(m), 0);
    JtkTexImage* t = nullptr;
    s->getTexImage(t);
    ASSERT_NE(t, nullptr);
    // The texture stays attached to the shape but without its image, so the width reads 0 instead
    // of 4.
    EXPECT_EQ(t->getWidth(), 0);

    // The messages are joined so that the checks do not depend on their order, and a failing check
    // prints them together.
    const std::string all = [&]
    {
        std::string joined;
        for (const std::string& m : messages)
            joined += m + "\n";
        return joined;
    }();
    EXPECT_NE(all.find("child index out of range"), std::string::npos) << all;
    EXPECT_NE(all.find("refers to no node"), std::string::npos) << all;
    EXPECT_NE(all.find("material index 5 out of range"), std::string::npos) << all;
    EXPECT_NE(all.find("do not hold whole vertices"), std::string::npos) << all;
    EXPECT_NE(all.find("pixels that do not fit"), std::string::npos) << all;
}

TEST_F(JtkSceneConversionTest, ANodePlacedInsideItselfThroughAnInstanceIsRefused)
{
    JtkEntityPtr<JtkAssembly> top(F::createAssembly("loop", 0, -1));
    // The instance's original is the assembly that contains it, so a walk down from top arrives at
    // top again.
    top->addChild(F::createInstance(top.get(), -1));
    jt::JtScene scene;
    std::vector<std::string> messages;
    EXPECT_FALSE(JtkSceneExport::build(top.get(), scene, messages));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("\"loop\" is placed inside itself"), std::string::npos);
    // A refused export leaves no half-built nodes in the scene.
    EXPECT_TRUE(scene.nodes.empty());
}

TEST_F(JtkSceneConversionTest, LayersOverridesAndLeftOutGeometryAreCarried)
{
    JtkEntityPtr<JtkAssembly> root(assemblyWithTwoInstances());
    JtkHierarchy* part = root->getChild(0);
    JtkLayer* layer = F::getLayerManager()->createLayer(5);
    layer->setName("fasteners");
    layer->addEntity(part);
    F::getLayerManager()->createLayer(6); // holds nothing exported

    JtkMaterial* blue = F::createMaterial(1);
    JtkEntityList* path = F::createEntityList(0);
    // The path names the instance, not the part, so the colour applies to the second placement
    // alone.
    path->append(root->getChild(1));
    JtkReference reference;
    reference.setPath(path);
    blue->addReference(reference);
    root->addAttrib(blue);

    static_cast<JtkPart*>(part)->addPrimShape(F::createPrimShape("JtkPrimBox", 0, 0), 0);

    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(JtkSceneExport::build(root.get(), scene, messages));
    // Two layers exist, but layer 6 has no entity in the exported tree and is left out.
    ASSERT_EQ(scene.layers.size(), 1u);
    EXPECT_EQ(scene.layers[0].id, 5);
    EXPECT_EQ(scene.layers[0].name, "fasteners");
    const jt::Node& top = scene.nodes[static_cast<size_t>(scene.root)];
    EXPECT_EQ(scene.nodes[static_cast<size_t>(top.children[0])].layers, (std::vector<int>{5}));
    ASSERT_EQ(top.overrides.size(), 1u);
    // In the scene the path consists of node indices, here that of the instance, the assembly's
    // second child.
    EXPECT_EQ(top.overrides[0].path, (std::vector<int>{top.children[1]}));
    // A material with a reference becomes an override only. If it were listed here too, it would
    // colour the whole assembly.
    EXPECT_TRUE(top.materials.empty());
    // The primitive shape is skipped with a note, and the export still counts as successful.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "primitive shapes are not written"),
              messages.end());

    // Back in entities, the override is a material on the assembly naming the instance.
    std::vector<std::string> importMessages;
    JtkEntityPtr<JtkHierarchy> back(JtkSceneImport::build(scene, importMessages));
    auto* assembly = dynamic_cast<JtkAssembly*>(back.get());
    ASSERT_NE(assembly, nullptr);
    ASSERT_EQ(assembly->numAttribs(), 1);
    auto* material = dynamic_cast<JtkMaterial*>(assembly->getAttrib(0));
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->numReferences(), 1);
    const JtkEntityList* backPath = material->getReference(0)->getPath();
    ASSERT_EQ(backPath->numEntities(), 1);
    // The node index has been turned back into the imported instance itself, compared by address.
    EXPECT_EQ(backPath->getEntity(0), assembly->getChild(1));
}

TEST_F(JtkSceneConversionTest, ImportNeedsAStartedToolkit)
{
    JtkEntityPtr<JtkPart> part(texturedPart("p"));
    // The fixture part and its scene are made while the toolkit still runs. The scene is a
    // separate value, so it can be handed to the import after fini.
    const jt::JtScene scene = exported(part.get());
    JtkEntityFactory::fini();
    std::vector<std::string> messages;
    // The scene is sound; the import fails because the factory makes no entities after fini, and
    // it reports that through a message and a null result.
    EXPECT_EQ(JtkSceneImport::build(scene, messages), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("made no node"), std::string::npos);
}

} // namespace
