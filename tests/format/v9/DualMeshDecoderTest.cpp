#include "platform/jtk/format/v9/DualMeshDecoder.h"
#include "tests/format/v9/ElementWriter.h"

#include <gtest/gtest.h>

namespace jt
{
namespace v9
{
namespace
{

// One closed component holding a single polygon of n corners and its cover: every mesh vertex
// is a face of degree 2 (the polygon and its cover), and the cover's corners all follow from
// the polygon's, so only the polygon's faces need degree symbols. masks gives one mask per
// corner.
void AddPolygonComponent(TopologyStreams& s, int n, const std::vector<int32_t>& masks)
{
    // The first corner has no known neighbour; the others see the faces of degree 2 already
    // made, which is below the regular degree of a triangle (6) or a quad (4).
    const int firstContext = n == 3 ? 1 : n == 4 ? 4 : n == 5 ? 6 : 7;
    const int laterContext = n == 3 ? 0 : n == 4 ? 3 : n == 5 ? 6 : 7;
    s.faceDegrees[firstContext].push_back(2);
    for (int k = 1; k < n; ++k)
        s.faceDegrees[laterContext].push_back(2);
    s.vertexValences.insert(s.vertexValences.end(), {n, n});
    s.vertexGroups.insert(s.vertexGroups.end(), {0, -1});
    s.vertexFlags.insert(s.vertexFlags.end(), {0, 1});
    for (int32_t m : masks)
        s.faceAttributeMasks[0].push_back(m);
}

TopologyStreams OneTriangle(const std::vector<int32_t>& masks = {1, 1, 1})
{
    TopologyStreams s;
    AddPolygonComponent(s, 3, masks);
    return s;
}

TEST(DualMeshDecoder, OneTriangleClosedByItsCover)
{
    DualMesh mesh;
    std::string error;
    ASSERT_TRUE(DecodeDualMesh(OneTriangle(), mesh, error)) << error;
    EXPECT_EQ(mesh.faceCount, 3);
    EXPECT_EQ(mesh.attributeCount, 3);
    EXPECT_EQ(mesh.keptPolygons, 1);
    EXPECT_EQ(mesh.coverPolygons, 1);
    EXPECT_EQ(mesh.cornerCoordinates, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.cornerRecords, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.triangleGroups, (std::vector<int32_t>{0}));
}

TEST(DualMeshDecoder, ComponentsFollowEachOther)
{
    TopologyStreams s = OneTriangle();
    AddPolygonComponent(s, 3, {1, 1, 1});
    s.vertexGroups[2] = 7;
    DualMesh mesh;
    std::string error;
    ASSERT_TRUE(DecodeDualMesh(s, mesh, error)) << error;
    EXPECT_EQ(mesh.faceCount, 6);
    EXPECT_EQ(mesh.cornerCoordinates, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mesh.cornerRecords, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mesh.triangleGroups, (std::vector<int32_t>{0, 7}));
}

// The degree context depends on the polygon's valence; a wrong context would read the symbols
// of another array and run dry.
TEST(DualMeshDecoder, PolygonsOfMoreCornersAreFanned)
{
    for (int n : {4, 5, 6, 9})
    {
        TopologyStreams s;
        AddPolygonComponent(s, n, std::vector<int32_t>(static_cast<size_t>(n), 1));
        DualMesh mesh;
        std::string error;
        ASSERT_TRUE(DecodeDualMesh(s, mesh, error)) << n << ": " << error;
        EXPECT_EQ(mesh.keptPolygons, 1);
        ASSERT_EQ(mesh.triangleCount(), static_cast<size_t>(n - 2));
        for (int t = 0; t < n - 2; ++t)
        {
            EXPECT_EQ(mesh.cornerCoordinates[3 * t], 0);
            EXPECT_EQ(mesh.cornerCoordinates[3 * t + 1], t + 1);
            EXPECT_EQ(mesh.cornerCoordinates[3 * t + 2], t + 2);
        }
    }
}

// Each face holds the triangle in slot 0 and the cover in slot 1; the mask bits say which of
// them start a wedge with a record of its own.
TEST(DualMeshDecoder, MasksSelectTheCornerRecords)
{
    struct Case
    {
        std::vector<int32_t> masks;
        std::vector<int32_t> records;
        int32_t attributes;
    };
    const std::vector<Case> cases = {
        {{1, 1, 1}, {0, 1, 2}, 3},    // one record per vertex
        {{3, 3, 3}, {0, 2, 4}, 6},    // triangle and cover apart: first of each pair
        {{2, 2, 2}, {0, 1, 2}, 3},    // slot 0 before the first set bit: the last record
        {{0, 0, 0}, {-1, -1, -1}, 0}, // no records
        {{1, 0, 3}, {0, -1, 1}, 3},
    };
    for (const Case& c : cases)
    {
        DualMesh mesh;
        std::string error;
        ASSERT_TRUE(DecodeDualMesh(OneTriangle(c.masks), mesh, error)) << error;
        EXPECT_EQ(mesh.cornerRecords, c.records);
        EXPECT_EQ(mesh.attributeCount, c.attributes);
    }
}

TEST(DualMeshDecoder, CoverFacesDropOnEitherMark)
{
    TopologyStreams byGroup = OneTriangle();
    byGroup.vertexFlags = {0, 0};
    TopologyStreams byFlag = OneTriangle();
    byFlag.vertexGroups = {0, 5};
    for (const TopologyStreams& s : {byGroup, byFlag})
    {
        DualMesh mesh;
        std::string error;
        ASSERT_TRUE(DecodeDualMesh(s, mesh, error)) << error;
        EXPECT_EQ(mesh.triangleCount(), 1u);
        EXPECT_EQ(mesh.coverPolygons, 1);
    }
}

TEST(DualMeshDecoder, SlotSearchesDrawFromAWorkLimit)
{
    DualMesh mesh;
    std::string error;
    EXPECT_TRUE(DecodeDualMesh(testing::SeparateTriangles(50), mesh, error, 2000)) << error;
    EXPECT_FALSE(DecodeDualMesh(testing::SeparateTriangles(50), mesh, error, 200));
    EXPECT_NE(error.find("work limit"), std::string::npos) << error;
}

TEST(DualMeshDecoder, RefusesStreamsThatDoNotAddUp)
{
    struct Case
    {
        const char* what;
        void (*mutate)(TopologyStreams&);
    };
    const std::vector<Case> cases = {
        {"extra degree", [](TopologyStreams& s) { s.faceDegrees[0].push_back(2); }},
        {"extra degree in an unused context", [](TopologyStreams& s) { s.faceDegrees[5] = {3}; }},
        {"missing degree", [](TopologyStreams& s) { s.faceDegrees[0].pop_back(); }},
        {"extra valence", [](TopologyStreams& s) { s.vertexValences.push_back(3); }},
        {"missing cover", [](TopologyStreams& s) { s.vertexValences.pop_back(); }},
        {"extra group", [](TopologyStreams& s) { s.vertexGroups.push_back(0); }},
        {"extra flag", [](TopologyStreams& s) { s.vertexFlags.push_back(0); }},
        {"extra mask", [](TopologyStreams& s) { s.faceAttributeMasks[0].push_back(1); }},
        {"extra context-7 high bits", [](TopologyStreams& s) { s.mask7Bits30To59 = {0}; }},
        {"extra high-degree word", [](TopologyStreams& s) { s.highDegreeMasks = {1}; }},
        {"extra split symbol", [](TopologyStreams& s) { s.splitFaceSymbols = {1}; }},
        {"mask wider than the face", [](TopologyStreams& s) { s.faceAttributeMasks[0][0] = 7; }},
        {"zero valence", [](TopologyStreams& s) { s.vertexValences[0] = 0; }},
        {"negative degree", [](TopologyStreams& s) { s.faceDegrees[1][0] = -2; }},
        {"huge degree", [](TopologyStreams& s) { s.faceDegrees[1][0] = 1 << 30; }},
        {"huge valence", [](TopologyStreams& s) { s.vertexValences[1] = 1 << 30; }},
        {"split with an empty queue",
         [](TopologyStreams& s)
         {
             s.faceDegrees[1][0] = 0;
             s.splitFaceSymbols = {1};
             s.splitFacePositions = {0};
         }},
        {"split without symbols", [](TopologyStreams& s) { s.faceDegrees[0][0] = 0; }},
        {"split past the queue",
         [](TopologyStreams& s)
         {
             s.faceDegrees[0][0] = 0;
             s.splitFaceSymbols = {5};
             s.splitFacePositions = {0};
         }},
        {"split into a slot the face lacks",
         [](TopologyStreams& s)
         {
             s.faceDegrees[0][0] = 0;
             s.splitFaceSymbols = {1};
             s.splitFacePositions = {9};
         }},
    };
    for (const Case& c : cases)
    {
        TopologyStreams s = OneTriangle();
        c.mutate(s);
        DualMesh mesh;
        std::string error;
        EXPECT_FALSE(DecodeDualMesh(s, mesh, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
} // namespace v9
} // namespace jt
