// A polygon set LOD element in a whole 9.5 / 10.0 file, read into the scene. The writer lays
// polygons out as triangles, so the file is the writer's polyline file with its shape element
// retyped: in both generations the polygon set element shares the polyline element's layout.
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtObjectTypes.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "tests/support/FuzzSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jt
{
namespace
{

std::vector<uint8_t> GuidBytes(const Guid& g)
{
    ByteWriter w;
    w.guid(g);
    return w.take();
}

JtScene Outlines()
{
    Shape lines;
    lines.kind = Shape::Kind::LineStripSet;
    lines.normalBinding = 1; // the import takes meshes with normals
    lines.sets.resize(2);
    lines.sets[0].vertices = {0, 0, 0, 4, 0, 0, 4, 3, 0, 0, 3, 0}; // a quad
    lines.sets[1].vertices = {5, 0, 1, 7, 0, 1, 6, 2, 1};          // a triangle
    for (ShapeSet& set : lines.sets)
        for (size_t v = 0; v < set.vertices.size() / 3; ++v)
            set.normals.insert(set.normals.end(), {0, 0, 1});
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "outlines";
    part.lods = {{lines}};
    JtScene scene;
    scene.nodes.push_back(part);
    scene.root = 0;
    return scene;
}

TEST(PolygonSetFile, NewerFilesReadPolygonSetLodsIntoTheScene)
{
    const std::vector<uint8_t> polyline = GuidBytes(types::kPolylineSetShapeLOD);
    const std::vector<uint8_t> polygon = GuidBytes(types::kPolygonSetShapeLOD);
    for (int version : {21, 23}) // 9.5, 10.0
    {
        WriteOptions options;
        options.version = version;
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        ASSERT_TRUE(WriteJt(Outlines(), options, bytes, messages)) << version;
        // The scene graph is compressed; the shape segment is not, and holds the one element.
        auto at = std::search(bytes.begin(), bytes.end(), polyline.begin(), polyline.end());
        ASSERT_NE(at, bytes.end()) << version;
        ASSERT_EQ(std::search(at + 1, bytes.end(), polyline.begin(), polyline.end()), bytes.end());
        std::copy(polygon.begin(), polygon.end(), at);
        // A seed of the whole-file fuzz targets: the element is stored plain.
        CheckFuzzSeed("jt", version == 21 ? "newer_v9.5_polygons.jt" : "newer_v10.0_polygons.jt",
                      bytes);

        JtScene back;
        std::vector<std::string> notes;
        ASSERT_TRUE(ReadJt(bytes.data(), bytes.size(), back, notes))
            << version << ": " << (notes.empty() ? "" : notes.back());
        const Node* part = nullptr;
        for (const Node& n : back.nodes)
            if (n.kind == Node::Kind::Part && !n.lods.empty())
                part = &n;
        ASSERT_NE(part, nullptr) << version;
        ASSERT_EQ(part->lods[0].size(), 1u) << version;
        const Shape& shape = part->lods[0][0];
        EXPECT_EQ(shape.kind, Shape::Kind::PolygonSet) << version;
        ASSERT_EQ(shape.sets.size(), 2u) << version;
        EXPECT_EQ(shape.sets[0].vertices, Outlines().nodes[0].lods[0][0].sets[0].vertices);
        EXPECT_EQ(shape.sets[1].vertices, Outlines().nodes[0].lods[0][0].sets[1].vertices);
        EXPECT_EQ(shape.normalBinding, 1);
        EXPECT_EQ(shape.sets[1].normals, Outlines().nodes[0].lods[0][0].sets[1].normals);

        // What `zyl-jt info` counts: the quad's two triangles and the triangle, 7 vertices.
        JtFileInfo info;
        ASSERT_TRUE(ReadJtFileInfo(bytes.data(), bytes.size(), info, notes)) << version;
        ASSERT_EQ(info.lods.size(), 1u);
        EXPECT_EQ(info.lods[0].counts.triangles, 3u) << version;
        EXPECT_EQ(info.lods[0].counts.vertices, 7u) << version;
    }
}

} // namespace
} // namespace jt
