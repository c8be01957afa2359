// What DropUnusableTriangles keeps of a mesh: every usable triangle, in its order and winding,
// and the count of the others by reason, in meshes small and large (judged in pieces).
#include "tools/zyl-jt/MeshScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(MeshScene, DroppingUnusableTrianglesKeepsTheRestInOrderAndCountsTheOthers)
{
    for (size_t triangles : {size_t(7), size_t(300001)})
    {
        SCOPED_TRACE(triangles);
        // Vertex 3t, 3t + 1, 3t + 2 for triangle t; every 1000th (from the 5th) has a corner at
        // infinity, every 777th (from the 3rd, where not already so) three corners on a line.
        zyljt::MeshScene scene;
        zyljt::SceneMesh mesh;
        std::vector<uint32_t> expected;
        size_t notFinite = 0, degenerate = 0;
        for (size_t t = 0; t < triangles; ++t)
        {
            const float x = float(t % 1000), y = float(t / 1000);
            float corners[9] = {x, y, 0, x + 1, y, 0, x, y + 1, 0};
            if (t % 1000 == 5)
            {
                corners[4] = std::numeric_limits<float>::infinity();
                ++notFinite;
            }
            else if (t % 777 == 3)
            {
                corners[6] = x + 2;
                corners[7] = y;
                ++degenerate;
            }
            else
                expected.insert(expected.end(),
                                {uint32_t(3 * t + 2), uint32_t(3 * t), uint32_t(3 * t + 1)});
            mesh.positions.insert(mesh.positions.end(), corners, corners + 9);
            mesh.indices.insert(mesh.indices.end(),
                                {uint32_t(3 * t + 2), uint32_t(3 * t), uint32_t(3 * t + 1)});
        }
        scene.meshes.push_back(std::move(mesh));
        zyljt::DropUnusableTriangles(scene);
        EXPECT_EQ(scene.dropped.notFinite, notFinite);
        EXPECT_EQ(scene.dropped.degenerate, degenerate);
        EXPECT_EQ(scene.dropped.Total(), notFinite + degenerate);
        EXPECT_GT(notFinite + degenerate, 0u);
        EXPECT_TRUE(scene.meshes[0].indices == expected);
    }
}

} // namespace
