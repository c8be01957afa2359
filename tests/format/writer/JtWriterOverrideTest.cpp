// Occurrence overrides in the file: a final material on the instance node of the one occurrence,
// with that occurrence's chain written on its own where a node on the way is shared.
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "tests/format/writer/JtFileWalk.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

constexpr uint32_t kInstanceNode = 0x10dd102a;
constexpr uint32_t kMetaDataNode = 0xce357245;
constexpr uint32_t kMaterialAttribute = 0x10dd1030;

jt::Node Instance(const std::string& name, int target, double x)
{
    jt::Node n;
    n.kind = jt::Node::Kind::Instance;
    n.name = name;
    n.target = target;
    jt::Matrix4 m = jt::kIdentity;
    m[12] = x;
    n.transform = m;
    return n;
}

jt::Node Assembly(const std::string& name, std::vector<int> children)
{
    jt::Node n;
    n.kind = jt::Node::Kind::Assembly;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// Top places the sub-assembly Bracket twice (left 1, right 2); Bracket places the part Bolt
// twice (pin 4, nut 5). Materials: 0 grey on the bolt's shape, 1 red, 2 blue.
jt::JtScene BracketScene()
{
    jt::JtScene s;
    s.materials.resize(3);
    s.materials[0].diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    s.materials[1].diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    s.materials[2].diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
    s.nodes.push_back(Assembly("Top", {1, 2}));
    s.nodes.push_back(Instance("left", 3, 0));
    s.nodes.push_back(Instance("right", 3, 100));
    s.nodes.push_back(Assembly("Bracket", {4, 5}));
    s.nodes.push_back(Instance("pin", 6, 1));
    s.nodes.push_back(Instance("nut", 6, 2));
    jt::Node bolt;
    bolt.name = "Bolt";
    jt::Shape triangle;
    triangle.kind = jt::Shape::Kind::PolygonSet;
    triangle.material = 0;
    triangle.sets.push_back({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, 3, {}});
    bolt.lods.push_back({triangle});
    s.nodes.push_back(bolt);
    s.root = 0;
    return s;
}

std::vector<uint8_t> Write(const jt::JtScene& scene, std::vector<std::string>& messages)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(jt::WriteJt(scene, {}, out, messages));
    return out;
}

jt::JtScene Read(const std::vector<uint8_t>& bytes)
{
    jt::JtScene scene;
    std::vector<std::string> messages;
    EXPECT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages));
    return scene;
}

// The assembly placed by top's child i.
const jt::Node& PlacedBy(const jt::JtScene& s, const jt::Node& top, size_t i)
{
    const jt::Node& instance = s.nodes[static_cast<size_t>(top.children.at(i))];
    return s.nodes[static_cast<size_t>(
        instance.kind == jt::Node::Kind::Instance ? instance.target : top.children.at(i))];
}

TEST(JtWriterOverride, AnOccurrenceBelowASharedAssemblyGetsAChainOfItsOwn)
{
    jt::JtScene scene = BracketScene();
    scene.nodes[0].overrides.push_back({1, {2, 4}}); // Top -> right -> pin: red
    std::vector<std::string> messages;
    const std::vector<uint8_t> bytes = Write(scene, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();

    const jtwalk::File f = jtwalk::Walk(bytes);
    // Top, Bracket, and Bracket written again for the right-hand occurrence; its pin instance
    // is new, its nut instance is the one Bracket lists.
    EXPECT_EQ(f.graphOf(kMetaDataNode).size(), 3u);
    EXPECT_EQ(f.graphOf(kInstanceNode).size(), 5u);
    const auto materials = f.graphOf(kMaterialAttribute);
    ASSERT_EQ(materials.size(), 2u);
    const jtwalk::Element* red = nullptr;
    for (const jtwalk::Element* m : materials)
    {
        if (jtwalk::F32(m->data, 27 + 4) == 0.0f) // diffuse green channel
            red = m;
        else
            EXPECT_EQ(m->data.at(4), 0) << "the bolt's own material is not final";
    }
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->data.at(4), 0x01) << "state flags: final";
    int carriers = 0;
    for (const jtwalk::Element* n : f.graphOf(kInstanceNode))
    {
        const int32_t attributes = jtwalk::I32(n->data, 8);
        for (int32_t a = 0; a < attributes; ++a)
            carriers += jtwalk::I32(n->data, 12 + 4 * static_cast<size_t>(a)) == red->id();
    }
    EXPECT_EQ(carriers, 1);

    // Read back: the right-hand Bracket carries the override on its pin, the left one none.
    const jt::JtScene back = Read(bytes);
    const jt::Node& top = back.nodes[static_cast<size_t>(back.root)];
    ASSERT_EQ(top.children.size(), 2u);
    const jt::Node& left = PlacedBy(back, top, 0);
    const jt::Node& right = PlacedBy(back, top, 1);
    EXPECT_EQ(left.name, "Bracket");
    EXPECT_EQ(right.name, "Bracket");
    EXPECT_TRUE(left.overrides.empty());
    ASSERT_EQ(right.overrides.size(), 1u);
    const jt::OccurrenceRef& ref = right.overrides[0];
    ASSERT_EQ(ref.path.size(), 1u);
    EXPECT_EQ(ref.path[0], right.children.at(0));
    EXPECT_EQ(back.materials.at(static_cast<size_t>(ref.material)).diffuse,
              (jt::Rgba{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(back.nodes[static_cast<size_t>(ref.path[0])].materials.empty());
    // The bolt is still one part, placed four times.
    EXPECT_EQ(std::count_if(back.nodes.begin(), back.nodes.end(),
                            [](const jt::Node& n) { return n.kind == jt::Node::Kind::Part; }),
              1);
}

TEST(JtWriterOverride, LowerOverridesSurviveTheCopyAndBrokenPathsAreDropped)
{
    jt::JtScene scene = BracketScene();
    scene.nodes[3].overrides.push_back({2, {5}});       // Bracket -> nut: blue, in both brackets
    scene.nodes[0].overrides.push_back({1, {0, 2, 4}}); // Top (named too) -> right -> pin: red
    scene.nodes[0].overrides.push_back({1, {4}});       // pin is not Top's child
    scene.nodes[0].overrides.push_back({1, {2, 4, 6}}); // on below the part
    scene.nodes[0].overrides.push_back({7, {1}});       // no such material
    std::vector<std::string> messages;
    const std::vector<uint8_t> bytes = Write(scene, messages);
    EXPECT_EQ(messages.size(), 3u);

    const jt::JtScene back = Read(bytes);
    const jt::Node& top = back.nodes[static_cast<size_t>(back.root)];
    ASSERT_EQ(top.children.size(), 2u);
    const jt::Node& left = PlacedBy(back, top, 0);
    const jt::Node& right = PlacedBy(back, top, 1);
    ASSERT_EQ(left.overrides.size(), 1u);
    EXPECT_EQ(left.overrides[0].path, (std::vector<int>{left.children.at(1)}));
    EXPECT_EQ(back.materials.at(static_cast<size_t>(left.overrides[0].material)).diffuse[2], 1.0f);
    ASSERT_EQ(right.overrides.size(), 2u);
    // Of the two, the red one sits on the pin and the blue one on the shared nut.
    for (const jt::OccurrenceRef& ref : right.overrides)
    {
        const float blue = back.materials.at(static_cast<size_t>(ref.material)).diffuse[2];
        EXPECT_EQ(ref.path, (std::vector<int>{right.children.at(blue == 1.0f ? 1 : 0)}));
    }
}

} // namespace
