// The file-structure view: node kinds, names and transforms as the file states them, shape
// counts per LOD once per shape and once per placement, and references to other files.
#include "platform/jtk/format/JtFileInfo.h"
#include "tests/format/reader/JtTestFile.h"

#include <gtest/gtest.h>

namespace
{

// A failed read marks the test as failed with the reader's last message but does not stop it, so
// the caller may go on with a default or half-filled result.
jt::JtFileInfo info(const std::vector<uint8_t>& bytes)
{
    jt::JtFileInfo out;
    std::vector<std::string> messages;
    EXPECT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), out, messages))
        << (messages.empty() ? "" : messages.back());
    return out;
}

TEST(JtFileInfo, AssemblyAsTheFileStatesIt)
{
    jt::JtFileInfo i = info(jttest::BuildAssemblyFile());
    EXPECT_EQ(i.version, "Version 8.1 JT");
    EXPECT_EQ(i.major, 8);
    EXPECT_EQ(i.minor, 1);
    ASSERT_EQ(i.segments.size(), 2u);
    EXPECT_EQ(i.segments[0].typeName, "LSG");
    EXPECT_EQ(i.segments[1].typeName, "ShapeLOD0");
    // The segment table starts at byte 105 and holds a 4-byte count and two 28-byte entries, so
    // the first segment lies at 165.
    EXPECT_EQ(i.segments[0].offset, 105u + 4 + 2 * 28);
    EXPECT_EQ(i.materials, 1);
    // The first instance's translation is zero and is stored without any matrix values, yet it
    // still counts as a transform.
    EXPECT_EQ(i.transforms, 2);
    // The nodes are IDs 0 to 3 and 6 to 9; 4, 5 and 10 are attributes and do not count.
    ASSERT_EQ(i.nodes.size(), 8u);
    EXPECT_EQ(i.nodes[0].kind, jt::InfoNodeKind::Partition);
    const jt::InfoNode* second = i.node(3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind, jt::InfoNodeKind::Instance);
    EXPECT_EQ(second->name, "part.part;0;2:");
    ASSERT_TRUE(second->transform.has_value());
    // Element 12 is the x translation, since the last four of the sixteen values hold the
    // translation.
    EXPECT_EQ((*second->transform)[12], 20.0);
    const jt::InfoNode* shape = i.node(9);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shapeKind, "tri-strip set");
    EXPECT_EQ(shape->lod, 0);
    EXPECT_EQ(shape->counts.vertices, 12u);
    EXPECT_EQ(shape->counts.triangles, 4u);
    ASSERT_EQ(i.lods.size(), 1u);
    EXPECT_EQ(i.lods[0].shapes, 1u);
    EXPECT_EQ(i.lods[0].counts.triangles, 4u);
    // Both instances point to the same part, so one stored shape with 4 triangles is placed twice
    // and gives 8.
    EXPECT_EQ(i.lods[0].placedShapes, 2u);
    EXPECT_EQ(i.lods[0].placedTriangles, 8u);
    EXPECT_TRUE(i.references.empty());
}

TEST(JtFileInfo, PolylinesAndPointsAreCounted)
{
    jttest::Options lines;
    lines.shape = jttest::ShapeKind::Polylines;
    jt::JtFileInfo a = info(jttest::BuildPartFile(lines));
    EXPECT_EQ(a.node(4)->shapeKind, "polyline set");
    // The twelve vertices are cut into four runs of three.
    EXPECT_EQ(a.node(4)->counts.polylines, 4u);
    EXPECT_EQ(a.node(4)->counts.triangles, 0u);
    jttest::Options points;
    points.shape = jttest::ShapeKind::Points;
    jt::JtFileInfo b = info(jttest::BuildPartFile(points));
    EXPECT_EQ(b.node(4)->shapeKind, "point set");
    EXPECT_EQ(b.node(4)->counts.points, 12u);
}

TEST(JtFileInfo, ReferencesToOtherFilesAreListed)
{
    jt::JtFileInfo i = info(jttest::BuildReferringAssembly("./parts/bracket.jt"));
    EXPECT_EQ(i.references, std::vector<std::string>{"./parts/bracket.jt"});
    const jt::InfoNode* reference = i.node(6);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->kind, jt::InfoNodeKind::Partition);
    EXPECT_EQ(reference->fileName, "./parts/bracket.jt");
    EXPECT_TRUE(i.lods.empty());
}

} // namespace
