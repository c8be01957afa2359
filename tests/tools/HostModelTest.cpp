// The host model of a scene with colours per vertex: every triangle gets the colour style of
// the mean of its corners, styles shared by all triangles (and meshes) of one colour, the style
// sets in the order their colours are first met.
#include "tools/zyl-jt/HostModel.h"
#include "platform/host/IPolygonMesh.h"
#include "platform/host/IdSetSet.h"

#include <gtest/gtest.h>

namespace
{

TEST(HostModel, ColoursPerVertexBecomeOneSharedStylePerColourOfATriangle)
{
    zyljt::MeshScene scene;
    for (int m = 0; m < 2; ++m)
    {
        zyljt::SceneMesh mesh;
        // Corners red (vertices 0, 1, 2, 6), grey (3, 4) and blue at half alpha (5); the
        // triangles' means below.
        mesh.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0, -1, 0, 0, 0, -1, 0};
        const std::array<float, 4> red = {1, 0, 0, 1}, grey = {0.502f, 0.502f, 0.502f, 1},
                                   blue = {0, 0, 1, 0.5f};
        for (const auto& c : {red, red, red, grey, grey, blue, red})
            mesh.colors.insert(mesh.colors.end(), c.begin(), c.end());
        mesh.indices = {0, 1, 2, 0, 3, 4, 0, 2, 1, 0, 5, 5, 4, 3, 0, 6, 1, 2};
        scene.meshes.push_back(std::move(mesh));
        scene.root.meshes.push_back(unsigned(m));
    }
    zyljt::HostModel model;
    zyljt::BuildHostModel(scene, ZYL::eUnitMillimeter, model);
    ASSERT_FALSE(model.rootId.IsEmpty());
    // The means in bytes: triangles 0, 2 and 5 red; 1 and 4 (red and two greys) red
    // (1 + 0.502 + 0.502) / 3 -> 170, green and blue 0.502 * 2 / 3 -> 85; 3 (red and two blues)
    // red 1 / 3 -> 85, blue 2 / 3 -> 170, alpha (1 + 0.5 + 0.5) / 3 -> 170.
    const std::vector<std::string> expectedSets = {"color_ff0000ff", "color_aa5555ff",
                                                   "color_5500aaaa"};
    const std::vector<unsigned> expectedIndex = {0, 1, 0, 2, 1, 0};
    for (int m = 0; m < 2; ++m)
    {
        SCOPED_TRACE(m);
        const auto* mesh =
            model.model.FindAs<ZYL::IPolygonMesh>(ZYL::UTF8String("mesh_" + std::to_string(m)));
        ASSERT_NE(mesh, nullptr);
        ZYL::IdSetSet sets;
        ASSERT_EQ(mesh->PolygonStyles(sets), ZYL::eValueSpecified);
        ASSERT_EQ(sets.Size(), expectedSets.size());
        for (size_t s = 0; s < sets.Size(); ++s)
        {
            ASSERT_EQ(sets[s].Size(), 1u);
            EXPECT_EQ(sets[s][0].str(), expectedSets[s]);
        }
        for (unsigned t = 0; t < expectedIndex.size(); ++t)
        {
            unsigned index = 99;
            ASSERT_EQ(mesh->PolygonStyleIndex(int(t), index), ZYL::eValueSpecified);
            EXPECT_EQ(index, expectedIndex[t]) << "triangle " << t;
        }
    }
    // One style object per colour, shared by both meshes.
    for (const std::string& id : expectedSets)
        EXPECT_NE(model.model.Find(ZYL::UTF8String(id)), nullptr) << id;
}

} // namespace
