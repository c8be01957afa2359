// The scene the file layer hands over comes from outside bytes: whatever its indices and sizes
// say, building entities from it must neither crash nor leave entities behind.
#include "platform/jtk/JtkSceneExport.h"
#include "platform/jtk/JtkSceneImport.h"

#include "JtkTestFixture.h"

#include <random>

namespace
{

using JtkSceneRobustnessTest = JtkTest;
using F = JtkEntityFactory;

jt::JtScene randomScene(std::mt19937& rng)
{
    std::uniform_int_distribution<int> small(-2, 6);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> count(0, 4);
    jt::JtScene s;
    const int nodes = count(rng) + 1;
    for (int i = 0; i < nodes; ++i)
    {
        jt::Node n;
        n.kind = static_cast<jt::Node::Kind>(kind(rng));
        n.target = small(rng);
        for (int c = count(rng); c > 0; --c)
            n.children.push_back(small(rng));
        for (int m = count(rng) / 2; m > 0; --m)
            n.materials.push_back(small(rng));
        if (count(rng) == 0)
            n.overrides.push_back({small(rng), {small(rng), small(rng)}});
        if (n.kind == jt::Node::Kind::Part)
        {
            n.lods.resize(static_cast<size_t>(count(rng)));
            for (auto& lod : n.lods)
            {
                jt::Shape shape;
                shape.kind = static_cast<jt::Shape::Kind>(count(rng) % 4);
                shape.material = small(rng);
                shape.texture = small(rng);
                jt::ShapeSet set;
                set.vertices.resize(static_cast<size_t>(count(rng) * 2), 0.5f);
                set.colours.resize(static_cast<size_t>(count(rng) * 3), 1.0f);
                set.colourSize = count(rng);
                shape.sets.push_back(set);
                lod.push_back(shape);
            }
        }
        s.nodes.push_back(n);
    }
    s.materials.resize(static_cast<size_t>(count(rng) / 2));
    for (int t = count(rng) / 2; t > 0; --t)
    {
        jt::TextureImage image;
        image.width = small(rng);
        image.height = small(rng);
        image.channels = small(rng);
        image.pixels.resize(static_cast<size_t>(count(rng) * 3));
        s.textures.push_back(image);
    }
    s.root = small(rng);
    return s;
}

TEST_F(JtkSceneRobustnessTest, RandomScenesNeverCrashNorLeaveEntitiesBehind)
{
    std::mt19937 rng(20261222);
    const size_t live = JtkTesting::liveEntities();
    int built = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const jt::JtScene scene = randomScene(rng);
        std::vector<std::string> messages;
        JtkHierarchy* root = JtkSceneImport::build(scene, messages);
        if (root == nullptr)
        {
            EXPECT_FALSE(messages.empty());
            EXPECT_EQ(JtkTesting::liveEntities(), live) << "scene " << i;
            continue;
        }
        ++built;
        // What was built converts back without complaint.
        jt::JtScene again;
        std::vector<std::string> notes;
        EXPECT_TRUE(JtkSceneExport::build(root, again, notes)) << "scene " << i;
        root->ref();
        root->unref();
        EXPECT_EQ(JtkTesting::liveEntities(), live) << "scene " << i;
    }
    EXPECT_GT(built, 100); // the generator reaches the building code, not only the refusals
}

TEST_F(JtkSceneRobustnessTest, OverDeepNestingIsRefusedBothWays)
{
    const int depth = JtkSceneImport::kMaxDepth + 5;
    jt::JtScene scene;
    for (int i = 0; i < depth; ++i)
    {
        jt::Node n;
        n.kind = jt::Node::Kind::Assembly;
        n.children = {i + 1};
        scene.nodes.push_back(n);
    }
    scene.nodes.back().children.clear();
    scene.root = 0;
    const size_t live = JtkTesting::liveEntities();
    std::vector<std::string> messages;
    EXPECT_EQ(JtkSceneImport::build(scene, messages), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("nested deeper than"), std::string::npos);
    EXPECT_EQ(JtkTesting::liveEntities(), live);

    JtkEntityPtr<JtkAssembly> root(F::createAssembly("0", 0, -1));
    JtkAssembly* at = root.get();
    for (int i = 1; i < depth; ++i)
    {
        JtkAssembly* next = F::createAssembly("n", 0, -1);
        at->addChild(next);
        at = next;
    }
    jt::JtScene out;
    std::vector<std::string> exportMessages;
    EXPECT_FALSE(JtkSceneExport::build(root.get(), out, exportMessages));
    ASSERT_FALSE(exportMessages.empty());
    EXPECT_NE(exportMessages.back().find("nested deeper than"), std::string::npos);
}

} // namespace
