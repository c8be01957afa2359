// Shapes are encoded and decoded on several threads: what comes out (the file's bytes, the
// writer's and the reader's messages, the scene read back, the file view, the error of a
// damaged file) must be what one thread gives.
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{

using jt::JtScene;
using jt::Node;
using jt::Shape;
using jt::ShapeSet;

// Restores the default thread count when a test ends.
struct Threads
{
    // The destructor goes back to the default, not to the count set before, so two of these must
    // not be nested: the end of the inner one would also lift the outer one's limit. A failed
    // ASSERT returns from the test, and the destructor still runs.
    explicit Threads(unsigned n) { jt::SetWorkerThreads(n); }
    ~Threads() { jt::SetWorkerThreads(0); }
};

// One set from x, y, z triples. With normals on, each vertex gets (0, 0, 1): the array is filled
// with zeros and then every third value, starting at index 2, is set to 1. Otherwise the normals
// stay empty.
ShapeSet Set(std::vector<float> vertices, bool normals)
{
    ShapeSet s;
    s.vertices = std::move(vertices);
    if (normals)
        s.normals.assign(s.vertices.size(), 0.0f);
    for (size_t i = 2; normals && i < s.normals.size(); i += 3)
        s.normals[i] = 1.0f;
    return s;
}

// Part p: LOD 0 a polygon set (a convex quad, a concave L, and for some parts a degenerate
// polygon the writer reports), a strip set and a polyline set; LOD 1 a point set. Sizes vary
// from part to part so that the shapes differ in length and finish out of order.
Node MakePart(int p)
{
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "part " + std::to_string(p);
    // Moves the part's geometry along x, so that no two placed parts hold the same vertices and a
    // mix-up of results between threads changes the output.
    const float x = float(p);
    Shape polygons;
    polygons.kind = Shape::Kind::PolygonSet;
    polygons.normalBinding = 1;
    // Alternates between the two materials that Assembly() creates, so the index stays below 2.
    polygons.material = p % 2;
    polygons.sets.push_back(Set({x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0}, true));
    polygons.sets.push_back(
        Set({x, 0, 0, x + 2, 0, 0, x + 2, 1, 0, x + 1, 1, 0, x + 1, 2, 0, x, 2, 0}, true));
    // True for p = 3, 10, 17, 24, 31, 38 and 45 among the 48 placed parts, which is where the
    // seven messages expected by the writing test come from.
    if (p % 7 == 3)
        polygons.sets.push_back(Set({x, 0, 0, x + 1, 0, 0, x + 2, 0, 0}, true)); // no area
    Shape strips;
    strips.kind = Shape::Kind::TriStripSet;
    std::vector<float> strip;
    // The strip has 4, 44, 84, 124 or 164 vertices depending on p % 5, and k % 2 makes it zigzag
    // between y = 0 and y = 1.
    for (int k = 0; k < 4 + 40 * (p % 5); ++k)
        strip.insert(strip.end(), {x + 0.1f * float(k), float(k % 2), 1.0f});
    strips.sets.push_back(Set(strip, false));
    Shape lines;
    lines.kind = Shape::Kind::LineStripSet;
    lines.sets.push_back(Set({x, 0, 2, x, 1, 2, x + 1, 1, 2}, false));
    Shape points;
    points.kind = Shape::Kind::PointSet;
    points.sets.push_back(Set({x, 0, 3, x, 1, 3}, false));
    // Three shapes in LOD 0 and one in LOD 1. The reading test counts on these four shapes and two
    // LODs per part.
    part.lods = {{polygons, strips, lines}, {points}};
    return part;
}

// An assembly placing 48 parts twice each, and one more part that nothing places (its
// degenerate polygon must not be reported: it is not written).
JtScene Assembly()
{
    JtScene scene;
    scene.materials.resize(2);
    scene.materials[1].diffuse = {0.2f, 0.4f, 0.6f, 1.0f};
    Node root;
    root.kind = Node::Kind::Assembly;
    root.name = "assembly";
    // The root is copied into the scene here, so later children must be added through
    // scene.nodes[0]; changes to the local root would be lost. Indexing afresh also avoids a
    // reference that goes stale when the vector grows.
    scene.nodes.push_back(root);
    for (int p = 0; p < 48; ++p)
    {
        // Taken before the push, so it is the index the part is about to get: part p sits at 1 + 3
        // * p, followed by its two instances.
        const int part = int(scene.nodes.size());
        scene.nodes.push_back(MakePart(p));
        for (int k = 0; k < 2; ++k)
        {
            Node instance;
            instance.kind = Node::Kind::Instance;
            instance.target = part;
            jt::Matrix4 m = jt::kIdentity;
            // k = 0 leaves the identity and k = 1 puts 5 into element 13, so the two placements of
            // a part differ.
            m[13] = 5.0 * k;
            instance.transform = m;
            // The size before the push is the index of the instance added on the next line.
            // Swapping the two lines would make the child index one too high.
            scene.nodes[0].children.push_back(int(scene.nodes.size()));
            scene.nodes.push_back(instance);
        }
    }
    // 3 % 7 == 3, so this part carries a degenerate polygon as well. No child list or instance
    // target names its index.
    Node stray = MakePart(3);
    stray.name = "unplaced";
    scene.nodes.push_back(stray);
    scene.root = 0;
    return scene;
}

// Builds the scene afresh and writes it with the given thread limit, which ends with this call. It
// uses EXPECT_TRUE because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Write(unsigned threads, std::vector<std::string>& messages)
{
    Threads limit(threads);
    std::vector<uint8_t> out;
    EXPECT_TRUE(jt::WriteJt(Assembly(), jt::WriteOptions{}, out, messages));
    return out;
}

TEST(WorkerThreads, WritingGivesTheSameBytesAndMessagesOnAnyNumberOfThreads)
{
    std::vector<std::string> one;
    const std::vector<uint8_t> single = Write(1, one);
    // Without this check, runs that all gave an empty image would compare equal below.
    ASSERT_FALSE(single.empty());
    // Seven of the placed parts carry a degenerate polygon; the unplaced one is not written.
    ASSERT_EQ(one.size(), 7u);
    for (const std::string& m : one)
        EXPECT_EQ(m.find("unplaced"), std::string::npos) << m;
    for (unsigned threads : {2u, 5u, 16u})
    {
        std::vector<std::string> many;
        EXPECT_EQ(Write(threads, many), single) << threads << " threads";
        EXPECT_EQ(many, one) << threads << " threads";
    }
}

// A wavy sheet of 2 * n * n triangles with a normal, a colour and a texture coordinate per
// vertex: large enough that the newer versions' writer builds its tables and encodes its
// packets side by side.
Node Sheet(int n)
{
    // Sheet(90) gives 16200 triangles, each a set of its own with three vertices, so neighbouring
    // triangles repeat their common corners.
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "sheet";
    Shape sheet;
    sheet.kind = Shape::Kind::PolygonSet;
    sheet.normalBinding = 1;
    sheet.colourBinding = 1;
    sheet.textureBinding = 1;
    // Appends one grid corner. All its values depend only on c, r and n, so triangles that meet at
    // a corner hold exactly equal data there.
    auto corner = [&](ShapeSet& set, int c, int r)
    {
        // The height is one of eleven steps from 0 to 3. For c = 1, r = 2 the remainder is 13 % 11
        // = 2, so z is 0.6.
        const float x = float(c), y = float(r), z = 0.3f * float((c * 7 + r * 3) % 11);
        set.vertices.insert(set.vertices.end(), {x, y, z});
        set.normals.insert(set.normals.end(), {0.0f, 0.6f, 0.8f});
        set.colours.insert(set.colours.end(), {float(c % 3) / 2, float(r % 5) / 4, 0.5f});
        set.texCoords.insert(set.texCoords.end(), {x / float(n), y / float(n)});
    };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            // Splits the grid cell along the diagonal from (c, r) to (c + 1, r + 1); both
            // triangles turn the same way.
            ShapeSet a, b;
            corner(a, c, r);
            corner(a, c + 1, r);
            corner(a, c + 1, r + 1);
            corner(b, c, r);
            corner(b, c + 1, r + 1);
            corner(b, c, r + 1);
            sheet.sets.push_back(std::move(a));
            sheet.sets.push_back(std::move(b));
        }
    part.lods = {{sheet}};
    return part;
}

TEST(WorkerThreads, NewerVersionsGiveTheSameBytesOnAnyNumberOfThreads)
{
    JtScene scene = Assembly();
    scene.nodes.push_back(Sheet(90));
    // Here the node has already been added, so its index is the size minus one. The sheet hangs
    // directly under the root, with no instance between.
    scene.nodes[0].children.push_back(int(scene.nodes.size()) - 1);
    for (int version : {21, 23})
        for (double level : {0.0, 0.2})
        {
            jt::WriteOptions options;
            options.version = version;
            options.compressionLevel = level;
            std::vector<uint8_t> single;
            std::vector<std::string> one;
            {
                // The inner scope ends the one-thread limit before the loop sets its own.
                Threads limit(1);
                ASSERT_TRUE(jt::WriteJt(scene, options, single, one));
            }
            for (unsigned threads : {3u, 16u})
            {
                Threads limit(threads);
                std::vector<uint8_t> out;
                std::vector<std::string> many;
                ASSERT_TRUE(jt::WriteJt(scene, options, out, many));
                // Comparing inside EXPECT_TRUE keeps a failure to the version, level and thread
                // count, where EXPECT_EQ would also print contents of both images.
                EXPECT_TRUE(out == single) << version << " at " << level << ", " << threads;
                EXPECT_EQ(many, one);
            }
        }
}

// Compares floats exactly, which fits two reads of the same bytes. Colours and texture coordinates
// are left out; the shapes from MakePart have none.
bool SameShape(const Shape& a, const Shape& b)
{
    if (a.kind != b.kind || a.normalBinding != b.normalBinding || a.material != b.material ||
        a.sets.size() != b.sets.size())
        return false;
    for (size_t i = 0; i < a.sets.size(); ++i)
        if (a.sets[i].vertices != b.sets[i].vertices || a.sets[i].normals != b.sets[i].normals)
            return false;
    return true;
}

TEST(WorkerThreads, ReadingGivesTheSameSceneAndFileViewOnAnyNumberOfThreads)
{
    std::vector<std::string> writeMessages;
    // The file is written once on one thread, so only the reading varies between the runs below.
    const std::vector<uint8_t> file = Write(1, writeMessages);
    JtScene one;
    jt::JtFileInfo oneInfo;
    std::vector<std::string> oneMessages, oneInfoMessages;
    {
        Threads limit(1);
        ASSERT_TRUE(jt::ReadJt(file.data(), file.size(), one, oneMessages));
        ASSERT_TRUE(jt::ReadJtFileInfo(file.data(), file.size(), oneInfo, oneInfoMessages));
    }
    // Checks the reference scene itself before anything is compared with it. Each part counts once
    // although it is placed twice, and the unplaced part must be absent: 48 parts with four shapes
    // each.
    size_t parts = 0, shapes = 0;
    for (const Node& n : one.nodes)
        if (n.kind == Node::Kind::Part)
        {
            ++parts;
            ASSERT_EQ(n.lods.size(), 2u);
            shapes += n.lods[0].size() + n.lods[1].size();
        }
    ASSERT_EQ(parts, 48u);
    ASSERT_EQ(shapes, 48u * 4u);

    for (unsigned threads : {3u, 16u})
    {
        Threads limit(threads);
        JtScene many;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(file.data(), file.size(), many, messages));
        EXPECT_EQ(messages, oneMessages);
        // The sizes are asserted at each level before the loops index both scenes with one
        // counter.
        ASSERT_EQ(many.nodes.size(), one.nodes.size());
        for (size_t i = 0; i < one.nodes.size(); ++i)
        {
            const Node& a = one.nodes[i];
            const Node& b = many.nodes[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.children, b.children);
            EXPECT_EQ(a.target, b.target);
            ASSERT_EQ(a.lods.size(), b.lods.size()) << a.name;
            for (size_t l = 0; l < a.lods.size(); ++l)
            {
                ASSERT_EQ(a.lods[l].size(), b.lods[l].size()) << a.name;
                for (size_t s = 0; s < a.lods[l].size(); ++s)
                    EXPECT_TRUE(SameShape(a.lods[l][s], b.lods[l][s]))
                        << a.name << " LOD " << l << " shape " << s << ", " << threads;
            }
        }
        jt::JtFileInfo info;
        std::vector<std::string> infoMessages;
        ASSERT_TRUE(jt::ReadJtFileInfo(file.data(), file.size(), info, infoMessages));
        EXPECT_EQ(infoMessages, oneInfoMessages);
        ASSERT_EQ(info.nodes.size(), oneInfo.nodes.size());
        for (size_t i = 0; i < info.nodes.size(); ++i)
        {
            EXPECT_EQ(info.nodes[i].counts.vertices, oneInfo.nodes[i].counts.vertices);
            EXPECT_EQ(info.nodes[i].counts.triangles, oneInfo.nodes[i].counts.triangles);
            EXPECT_EQ(info.nodes[i].note, oneInfo.nodes[i].note);
        }
        // Each placed part has LOD 0 and LOD 1, so the file view must list exactly two.
        ASSERT_EQ(info.lods.size(), 2u);
        EXPECT_EQ(info.lods[0].placedTriangles, oneInfo.lods[0].placedTriangles);
    }
}

// Two shape segments damaged (their element claims more bytes than the segment holds): the
// read fails on the first of them in file order, however the decoding was shared out.
TEST(WorkerThreads, ADamagedFileFailsWithTheSameReasonOnAnyNumberOfThreads)
{
    std::vector<std::string> writeMessages;
    std::vector<uint8_t> file = Write(1, writeMessages);
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    ASSERT_TRUE(jt::ReadJtHeader(file.data(), file.size(), header, error)) << error;
    ASSERT_TRUE(jt::ReadJtToc(file.data(), file.size(), header, toc, error)) << error;
    // Makes sure that the two table entries damaged below, 37 and 101, exist.
    ASSERT_GT(toc.size(), 120u);
    for (size_t damaged : {size_t(37), size_t(101)})
    {
        const size_t element = size_t(toc[damaged].offset) + 24; // after the segment header
        ASSERT_LT(element + 4, file.size());
        // As a signed 32-bit number this is still positive, 2147483392, so it is a length far
        // beyond the file and not a negative one. memcpy is used because the offset need not be
        // aligned for an int32_t.
        const int32_t huge = 0x7FFFFF00;
        std::memcpy(file.data() + element, &huge, 4);
    }
    std::vector<std::string> one;
    {
        Threads limit(1);
        JtScene scene;
        ASSERT_FALSE(jt::ReadJt(file.data(), file.size(), scene, one));
    }
    // The reference run must give a reason, or the comparisons below could pass with two empty
    // lists.
    ASSERT_FALSE(one.empty());
    for (unsigned threads : {4u, 16u})
    {
        Threads limit(threads);
        JtScene scene;
        std::vector<std::string> many;
        EXPECT_FALSE(jt::ReadJt(file.data(), file.size(), scene, many));
        EXPECT_EQ(many, one) << threads << " threads";
    }
}

TEST(WorkerThreads, EveryItemRunsOnceAndTheLowestFailingItemsErrorComesBack)
{
    Threads limit(4);
    EXPECT_EQ(jt::WorkerThreads(), 4u);
    // Built at its final size because atomics can be neither copied nor moved. The counters are
    // atomic so that an item run twice on two threads at once would still be counted twice.
    std::vector<std::atomic<int>> runs(1000);
    jt::ParallelFor(runs.size(), [&](size_t i) { runs[i].fetch_add(1); });
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].load(), 1) << "item " << i;
    // An empty range must return without calling the function at all.
    jt::ParallelFor(0, [](size_t) { FAIL() << "no item to run"; });

    try
    {
        // Both items throw, and with four threads item 700 may fail first. The call must still
        // hand back the error of item 3, and on the calling thread, or the catch below would not
        // see it.
        jt::ParallelFor(1000,
                        [](size_t i)
                        {
                            if (i == 3 || i == 700)
                                throw std::runtime_error("item " + std::to_string(i));
                        });
        // Reached only when ParallelFor returns normally.
        ADD_FAILURE() << "nothing was thrown";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "item 3");
    }
}

} // namespace
