/*
 * Checks a polygon that one side fills through setters and another reads, and a texture vertex set
 * that hands out indices. Create fixes the vertex count; the setters take a count with an array,
 * and the array getters for vertices and normals answer null unless the list covers every vertex.
 * The vector getters return what was given, even when it is too short. A polygon is given back
 * with Release, which the factory counts.
 */
#include "platform/host/EditablePolygon.h"
#include "platform/host/TextureVertexSet2D.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(EditablePolygonTest, KeepsWhatItsMakerGaveAndReadsBackOnlyCompleteLists)
{
    EditablePolygon* polygon = PolygonFactory::Create(3);
    const uint32_t vertices[3] = {4, 5, 6};
    const uint32_t textureSet = 0;
    const uint32_t texture[3] = {7, 8, 9};
    polygon->SetVertexIndices(3, vertices);
    // A list the maker has not got comes as a count with a null array.
    polygon->SetNormalIndices(3, nullptr);
    polygon->SetTextureVertexIndices(1, 1, &textureSet, 3, texture);

    EXPECT_EQ(polygon->VertexCount(), 3u);
    ASSERT_NE(polygon->VertexIndices(), nullptr);
    EXPECT_EQ(polygon->VertexIndices()[2], 6u);
    EXPECT_EQ(polygon->NormalIndices(), nullptr);
    // The stated count of 3 is kept although no array came with it, so the count alone does not
    // prove that a list exists.
    EXPECT_EQ(polygon->NormalIndexCountGiven(), 3u);
    EXPECT_EQ(polygon->TextureSetCount(), 1u);
    EXPECT_EQ(polygon->TextureListsPerSetGiven(), 1u);
    EXPECT_EQ(polygon->TextureSetIndexAt(0), 0u);
    EXPECT_EQ(polygon->TextureIndexList(0), (std::vector<uint32_t>{7, 8, 9}));
    ASSERT_NE(polygon->TextureVertexIndices(0), nullptr);
    // There is only set 0, so position 1 reads as null. TextureSetIndexAt is stricter and throws
    // when its position is out of range.
    EXPECT_EQ(polygon->TextureVertexIndices(1), nullptr);

    // A list shorter than the polygon reads as absent rather than past its end.
    const uint32_t two[2] = {1, 2};
    polygon->SetNormalIndices(2, two);
    EXPECT_EQ(polygon->NormalIndices(), nullptr);
    EXPECT_EQ(polygon->NormalIndexList().size(), 2u);

    // The counter belongs to the factory and may already include polygons of other tests, so the
    // check compares against its value just before the release.
    const unsigned long released = PolygonFactory::ReleasedCount();
    polygon->Release();
    EXPECT_EQ(PolygonFactory::ReleasedCount(), released + 1);
    // A negative count becomes zero vertices; the result is still a real polygon that has to be
    // released.
    EditablePolygon* empty = PolygonFactory::Create(-4);
    EXPECT_EQ(empty->VertexCount(), 0u);
    empty->Release();
}

TEST(EditablePolygonTest, ListsOfAnyLengthReadBackAsGivenAfterBeingSetAgain)
{
    // Triangles keep their lists in the polygon, longer polygons elsewhere: both read the
    // same, and a list set again replaces the one before whatever its length.
    EditablePolygon* polygon = PolygonFactory::Create(5);
    const uint32_t five[5] = {10, 11, 12, 13, 14};
    const uint32_t three[3] = {7, 8, 9};
    polygon->SetVertexIndices(5, five);
    polygon->SetNormalIndices(3, three); // too short for five vertices
    ASSERT_NE(polygon->VertexIndices(), nullptr);
    EXPECT_EQ(polygon->VertexIndexList(), (std::vector<uint32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(polygon->VertexIndices()[4], 14u);
    EXPECT_EQ(polygon->NormalIndices(), nullptr);
    EXPECT_EQ(polygon->NormalIndexList(), (std::vector<uint32_t>{7, 8, 9}));
    polygon->SetNormalIndices(5, five);
    ASSERT_NE(polygon->NormalIndices(), nullptr);
    EXPECT_EQ(polygon->NormalIndices()[3], 13u);
    // Three indices cannot cover five vertices, so the array getter goes back to null. The vector
    // must hold exactly 7, 8, 9, with nothing left over from the longer list.
    polygon->SetVertexIndices(3, three);
    EXPECT_EQ(polygon->VertexIndices(), nullptr);
    EXPECT_EQ(polygon->VertexIndexList(), (std::vector<uint32_t>{7, 8, 9}));
    // A null array drops the previous list but still records its count of 5.
    polygon->SetVertexIndices(5, nullptr);
    EXPECT_EQ(polygon->VertexIndices(), nullptr);
    EXPECT_TRUE(polygon->VertexIndexList().empty());
    EXPECT_EQ(polygon->VertexIndexCountGiven(), 5u);
    EXPECT_EQ(polygon->TextureSetCount(), 0u);
    EXPECT_THROW(polygon->TextureSetIndexAt(0), std::out_of_range);
    polygon->Release();

    EditablePolygon* triangle = PolygonFactory::Create(3);
    triangle->SetVertexIndices(3, three);
    // Only the first three of the five values are taken, because the count and not the array
    // length decides: 10, 11, 12.
    triangle->SetNormalIndices(3, five);
    EXPECT_EQ(triangle->VertexIndexList(), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(triangle->NormalIndexList(), (std::vector<uint32_t>{10, 11, 12}));
    // A count of zero clears the vertex list even though the array is not null, and must leave the
    // normals beside it untouched.
    triangle->SetVertexIndices(0, three);
    EXPECT_EQ(triangle->VertexIndices(), nullptr);
    ASSERT_NE(triangle->NormalIndices(), nullptr);
    EXPECT_EQ(triangle->NormalIndices()[2], 12u);
    triangle->Release();
}

TEST(TextureVertexSet2DTest, AppendsInOrderAndReusesEqualVerticesOnlyWhenAsked)
{
    TextureVertexSet2D set;
    EXPECT_EQ(set.AddVertex(MeshTextureVertex2D(0.5, 0.25), false), 0u);
    EXPECT_EQ(set.AddVertex(MeshTextureVertex2D(0.5, 0.25), false), 1u);
    // With reuse on, the search returns the first equal vertex, 0 and not 1, and adds nothing. The
    // next vertex has no equal, so it is appended as index 2.
    EXPECT_EQ(set.AddVertex(MeshTextureVertex2D(0.5, 0.25), true), 0u);
    EXPECT_EQ(set.AddVertex(MeshTextureVertex2D(1.0, 0.0), true), 2u);
    EXPECT_EQ(set.VertexCount(), 3u);
    EXPECT_EQ(set.VertexAt(2), MeshTextureVertex2D(1.0, 0.0));
    EXPECT_THROW(set.VertexAt(3), std::out_of_range);
}

} // namespace
} // namespace ZYL
