// Export to JT bytes and import them back, through the exporter and importer objects. The file
// layer narrows some values, and the comparisons follow its rules: transforms are single
// precision, shininess is kept within [1, 128], polygons come back as triangles (of strips),
// vertex colours as RGB. These tests skip while the file layer reports that it is not
// available yet.
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCADImporter.h"

#include "JtkSceneFixtures.h"
#include "JtkTestFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace jtk_fixtures;
using F = JtkEntityFactory;
using Matrix = std::array<double, 16>;

// Matrices are stored by columns, with row r of column c at 4 * c + r, and the product applies b
// first, then a. With a moving x by 1 and b moving x by 2, out[12] = a[0] * b[12] + a[12] * b[15]
// = 2 + 1 = 3.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    // The braces zero the matrix, which the summing with += below relies on.
    Matrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[static_cast<size_t>(4 * c + r)] +=
                    a[static_cast<size_t>(4 * k + r)] * b[static_cast<size_t>(4 * c + k)];
    return out;
}

// A node without a transform counts as placed by the identity, so callers need no null check.
Matrix local(const JtkHierarchy& h)
{
    if (const JtkTransform* t = h.getTransform())
        return t->elements();
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The part pointer is borrowed, so an occurrence is valid only while the hierarchy it was gathered
// from is held.
struct Occurrence
{
    std::string path;
    Matrix world;
    const JtkPart* part;
};

// Every placed part with its path of names and world transform. A JtkInstance places its
// original with the instance's own transform.
void occurrences(const JtkHierarchy& h, const Matrix& parent, std::string path,
                 std::vector<Occurrence>& out)
{
    const JtkHierarchy* node = &h;
    // The placement is read before node is switched to the original. An instance therefore
    // contributes its own transform together with the original's name and contents, and the
    // original's transform is not applied on top.
    Matrix placement = local(h);
    if (const auto* instance = dynamic_cast<const JtkInstance*>(&h))
        node = instance->getOriginal();
    // The parent stands on the left, so a point goes through the node's placement first and then
    // through those above it.
    const Matrix world = multiply(parent, placement);
    // The path is passed by value, so a name added here reaches the children but not the siblings.
    path += "/" + node->getName().utf8();
    if (const auto* part = dynamic_cast<const JtkPart*>(node))
    {
        out.push_back({path, world, part});
        return;
    }
    // An instance of an assembly is walked as well, because node already points to the original. A
    // node that is neither part nor assembly adds nothing.
    if (const auto* assembly = dynamic_cast<const JtkAssembly*>(node))
        for (int i = 0; i < assembly->numChildren(); ++i)
            occurrences(*assembly->getChild(i), world, path, out);
}

using Vertex = std::array<float, 11>; // position, normal, colour, uv
using Triangle = std::array<Vertex, 3>;

// Attributes the set does not carry stay zero, which lets sets with and without normals, colours
// or texture coordinates share one vertex layout.
Vertex vertex(const JtkShapeSet& s, size_t i)
{
    Vertex v{};
    for (size_t k = 0; k < 3; ++k)
    {
        v[k] = s.vertices[3 * i + k];
        if (s.normals.size() > 3 * i + k)
            v[3 + k] = s.normals[3 * i + k];
        if (s.colours.size() > 3 * i + k)
            v[6 + k] = s.colours[3 * i + k];
    }
    // Both numbers of the pair must be present, so the test is on the index of the second one.
    if (s.texCoords.size() > 2 * i + 1)
    {
        v[9] = s.texCoords[2 * i];
        v[10] = s.texCoords[2 * i + 1];
    }
    return v;
}

// A triangle with its winding kept and its smallest vertex first.
Triangle canonical(Triangle t)
{
    // Vertices compare number by number, position first. Rotating keeps the cyclic order: (C, A,
    // B) becomes (A, B, C), while the flipped (A, C, B) stays different, so a reversed winding is
    // still caught.
    const auto first = std::min_element(t.begin(), t.end()) - t.begin();
    std::rotate(t.begin(), t.begin() + first, t.end());
    return t;
}

// The triangles of one LOD of a part, whatever sets carry them (all test polygons are convex).
std::vector<Triangle> triangles(const JtkPart& part, int lod)
{
    std::vector<Triangle> out;
    for (int i = 0; i < part.numPolyShapes(lod); ++i)
    {
        JtkShape* shape = nullptr;
        part.getPolyShape(lod, i, shape);
        for (const JtkShapeSet& s : shape->sets())
        {
            const size_t n = s.vertices.size() / 3;
            // Written as j + 2 < n because n is unsigned: n - 2 would wrap round to a huge number
            // for a set of fewer than two vertices.
            for (size_t j = 0; j + 2 < n; ++j)
            {
                // Strips and polygons are cut differently. A polygon becomes a fan round its first
                // vertex, so a quad gives (0, 1, 2) and (0, 2, 3), which is right for convex
                // outlines. Shapes of other types add no triangles.
                if (shape->typeID() == JtkEntity::kTriStripSet)
                {
                    // Winding alternates along a strip, so odd triangles swap their first two
                    // vertices: vertices 0 to 3 give (0, 1, 2) and (2, 1, 3).
                    const bool odd = j % 2 == 1;
                    out.push_back(canonical({vertex(s, odd ? j + 1 : j), vertex(s, odd ? j : j + 1),
                                             vertex(s, j + 2)}));
                }
                else if (shape->typeID() == JtkEntity::kPolygonSet)
                    out.push_back(canonical({vertex(s, 0), vertex(s, j + 1), vertex(s, j + 2)}));
            }
        }
    }
    // Sorting removes the dependence on how triangles were spread over strips and sets. Duplicates
    // are kept, so a doubled or lost triangle changes the result.
    std::sort(out.begin(), out.end());
    return out;
}

class JtkByteRoundTripTest : public JtkTest
{
protected:
    // Writes root to bytes and reads them back; null (after GTEST_SKIP when the file layer is
    // missing) on failure.
    JtkEntityPtr<JtkHierarchy> roundTrip(JtkHierarchy* root)
    {
        JtkCADExporter* exporter = F::createCADExporter();
        unsigned char* buffer = nullptr;
        int length = 0;
        // Only the message about availability turns a failure into a skip. With another cause
        // skipped stays false, and the null result fails the caller's assertion.
        if (exporter->exportToBuffer(root, buffer, length) != 1)
        {
            if (JtkTesting::hasMessage("not available yet"))
                skipped = true;
            return {};
        }
        JtkCADImporter* importer = F::createCADImporter();
        // The smart pointer takes its reference at once, and the scene has to stand on its own,
        // since the next line releases the bytes it was read from.
        JtkEntityPtr<JtkHierarchy> back(importer->importFromMemory(buffer, length));
        F::deleteMemory(buffer);
        if (!back && JtkTesting::hasMessage("not available yet"))
            skipped = true;
        return back;
    }

    // Occurrences are paired by position in the walk, so the order of children has to survive the
    // file as well. A failed ASSERT here leaves this helper, not the test that called it.
    void compareOccurrences(const JtkHierarchy& a, const JtkHierarchy& b)
    {
        const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<Occurrence> oa, ob;
        occurrences(a, identity, "", oa);
        occurrences(b, identity, "", ob);
        ASSERT_EQ(oa.size(), ob.size());
        for (size_t i = 0; i < oa.size(); ++i)
        {
            EXPECT_EQ(oa[i].path, ob[i].path);
            // The tolerance grows with the value: about 1e-5 near zero, and 1e-5 * 101 = 0.00101
            // for a translation of 100.
            for (size_t k = 0; k < 16; ++k) // single precision in the file
                EXPECT_NEAR(oa[i].world[k], ob[i].world[k], 1e-5 * (1 + std::fabs(oa[i].world[k])));
            const JtkPart& pa = *oa[i].part;
            const JtkPart& pb = *ob[i].part;
            EXPECT_EQ(pa.getUnits(), pb.getUnits());
            ASSERT_EQ(pa.numPolyLODs(), pb.numPolyLODs());
            for (int lod = 0; lod < pa.numPolyLODs(); ++lod)
            {
                const std::vector<Triangle> expected = triangles(pa, lod);
                // Two empty lists would compare equal and prove nothing, so the source part must
                // have triangles at each level. The comparison after it is exact, with no
                // tolerance on the floats.
                ASSERT_FALSE(expected.empty()) << "LOD " << lod;
                EXPECT_EQ(triangles(pb, lod), expected) << "LOD " << lod;
            }
            compareProperties(pa, pb);
            compareAppearance(pa, pb);
        }
    }

    static void compareProperties(const JtkHierarchy& a, const JtkHierarchy& b)
    {
        // The file may add properties of its own (units, names); ours must all be there.
        for (int i = 0; i < a.numProperties(); ++i)
        {
            // The inner loop stops at the first match; without the !found condition a later,
            // different property would set the flag back to false.
            bool found = false;
            for (int j = 0; j < b.numProperties() && !found; ++j)
                found = *a.getProperty(i) == *b.getProperty(j);
            EXPECT_TRUE(found) << a.getProperty(i)->getKey().utf8();
        }
    }

    // Looks at the first shape of LOD 0 on each side, so a difference in the appearance of other
    // shapes or levels would not show here.
    static void compareAppearance(const JtkPart& a, const JtkPart& b)
    {
        JtkShape* sa = nullptr;
        JtkShape* sb = nullptr;
        a.getPolyShape(0, 0, sa);
        b.getPolyShape(0, 0, sb);
        ASSERT_TRUE(sa && sb);
        JtkMaterial* ma = nullptr;
        JtkMaterial* mb = nullptr;
        // The check runs one way: a material on the source must come back, while one found only on
        // the result is not reported.
        if (sa->getMaterial(ma) != 0)
        {
            ASSERT_NE(sb->getMaterial(mb), 0);
            for (size_t k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ((*ma->diffuse())[k], (*mb->diffuse())[k]);
            // The source value is clamped before comparing, so 0 is expected back as 1 and 200 as
            // 128.
            EXPECT_FLOAT_EQ(std::clamp(ma->shininess(), 1.0f, 128.0f), mb->shininess());
        }
        JtkTexImage* ta = nullptr;
        JtkTexImage* tb = nullptr;
        sa->getTexImage(ta);
        sb->getTexImage(tb);
        // A null pointer here means the source shape has no texture and there is nothing to
        // compare. Otherwise size and pixel bytes must match exactly.
        if (ta != nullptr)
        {
            ASSERT_NE(tb, nullptr);
            EXPECT_EQ(ta->getWidth(), tb->getWidth());
            EXPECT_EQ(ta->getHeight(), tb->getHeight());
            EXPECT_EQ(ta->bytes(), tb->bytes());
        }
    }

    // GTEST_SKIP returns only from the function it stands in, so roundTrip records the reason here
    // and each test body does the skipping. Read it before asserting on the returned pointer.
    bool skipped = false;
};

TEST_F(JtkByteRoundTripTest, AnAssemblyWithTwoInstancesOfATexturedPart)
{
    JtkEntityPtr<JtkAssembly> root(assemblyWithTwoInstances());
    JtkEntityPtr<JtkHierarchy> back = roundTrip(root.get());
    if (skipped)
        GTEST_SKIP() << "the JT file layer is not available yet";
    ASSERT_TRUE(back);
    auto* assembly = dynamic_cast<JtkAssembly*>(back.get());
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->getName().utf8(), "root");
    compareOccurrences(*root, *back);
    // The part is held once and placed twice.
    ASSERT_EQ(assembly->numChildren(), 2);
    auto* instance = dynamic_cast<JtkInstance*>(assembly->getChild(1));
    ASSERT_NE(instance, nullptr);
    // Comparing pointers shows that the instance refers to the very part held as child 0 and not
    // to an equal copy of it.
    EXPECT_EQ(instance->getOriginal(), assembly->getChild(0));
}

TEST_F(JtkByteRoundTripTest, ASinglePartComesBackAsThePart)
{
    JtkEntityPtr<JtkPart> root(texturedPart("single"));
    JtkEntityPtr<JtkHierarchy> back = roundTrip(root.get());
    if (skipped)
        GTEST_SKIP() << "the JT file layer is not available yet";
    ASSERT_TRUE(back);
    // A root that is a part must not come back wrapped in an assembly.
    ASSERT_NE(dynamic_cast<JtkPart*>(back.get()), nullptr);
    compareOccurrences(*root, *back);
}

TEST_F(JtkByteRoundTripTest, PolylinesAndPoints)
{
    JtkEntityPtr<JtkPart> root(wirePart());
    JtkEntityPtr<JtkHierarchy> back = roundTrip(root.get());
    if (skipped)
        GTEST_SKIP() << "the JT file layer is not available yet";
    auto* part = dynamic_cast<JtkPart*>(back.get());
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->numPolyShapes(0), 2);
    // Shapes are sorted by type first, so the test does not depend on whether lines or points come
    // first in the file.
    std::vector<std::vector<float>> lines, points;
    for (int i = 0; i < 2; ++i)
    {
        JtkShape* s = nullptr;
        part->getPolyShape(0, i, s);
        for (const JtkShapeSet& set : s->sets())
            (s->typeID() == JtkEntity::kLineStripSet ? lines : points).push_back(set.vertices);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (std::vector<float>{0, 0, 1, 0, 0, 2}));
    // The points are joined into one list because they may come back in one set or in several.
    // Their order and exact values still count, even for the tiny 1e-9.
    std::vector<float> all;
    for (const auto& p : points)
        all.insert(all.end(), p.begin(), p.end());
    EXPECT_EQ(all, (std::vector<float>{1.5f, -2, 1e-9f, 3, 3, 3, -1, -1, -1}));
}

TEST_F(JtkByteRoundTripTest, TheSameSceneGivesTheSameBytes)
{
    JtkEntityPtr<JtkAssembly> root(assemblyWithTwoInstances());
    JtkCADExporter* exporter = F::createCADExporter();
    std::vector<std::vector<unsigned char>> images;
    for (int i = 0; i < 2; ++i)
    {
        unsigned char* buffer = nullptr;
        int length = 0;
        if (exporter->exportToBuffer(root.get(), buffer, length) != 1)
        {
            if (JtkTesting::hasMessage("not available yet"))
                GTEST_SKIP() << "the JT file layer is not available yet";
            FAIL() << "export failed";
        }
        // The bytes are copied before the buffer is released, so the two images can be compared
        // after the loop.
        images.emplace_back(buffer, buffer + length);
        F::deleteMemory(buffer);
    }
    EXPECT_EQ(images[0], images[1]);
    // Each successful export hands out a buffer that the caller must give back through
    // deleteMemory; a count of zero shows both were returned.
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
}

using JtkImporterTest = JtkTest;

TEST_F(JtkImporterTest, UnreadableImagesGiveNullAndAReport)
{
    JtkCADImporter* importer = F::createCADImporter();
    const unsigned char garbage[] = "definitely not a JT file, just some bytes";
    EXPECT_EQ(importer->importFromMemory(garbage, sizeof garbage), nullptr);
    bool reported = false;
    // Searching backwards from position 0 can match only at the very start, so rfind here tests
    // for a prefix.
    for (const JtkMessage& m : JtkTesting::messages())
        reported =
            reported || (m.stream == JtkMessageLog::kError && m.text.rfind("JT reader: ", 0) == 0);
    EXPECT_TRUE(reported);
    EXPECT_EQ(importer->importFromMemory(nullptr, 10), nullptr);
    EXPECT_EQ(importer->importFromMemory(garbage, 0), nullptr);
    EXPECT_EQ(importer->importFromFile("/nonexistent/file.jt"), nullptr);
    EXPECT_TRUE(JtkTesting::hasMessage("cannot open /nonexistent/file.jt"));
    // Failed attempts count too: the garbage, the null pointer, the zero length and the file that
    // cannot be opened make 4.
    EXPECT_EQ(importer->importCount(), 4);
}

TEST_F(JtkImporterTest, OnlyRegularFilesAreRead)
{
    // A FIFO without a writer would block the read for ever, a device feed it without end.
    const std::string fifo =
        ::testing::TempDir() + "jtk_importer_fifo_" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    JtkCADImporter* importer = F::createCADImporter();
    for (const std::string& path : {fifo, std::string("/dev/zero"), ::testing::TempDir()})
    {
        SCOPED_TRACE(path);
        // Each path starts from a reset toolkit, so the message looked for below has to come from
        // this import. The importer was created before the loop and must stay usable across the
        // reset.
        JtkTesting::reset();
        JtkEntityFactory::init(1, 0, nullptr);
        EXPECT_EQ(importer->importFromFile(JtkString::fromUtf8(path)), nullptr);
        EXPECT_TRUE(JtkTesting::hasMessage("not a regular file"));
    }
    ::unlink(fifo.c_str());
}

TEST_F(JtkImporterTest, ARegisteredImageAnswersItsRoot)
{
    JtkPart* part = texturedPart("registered");
    const std::vector<unsigned char> image = {1, 2, 3, 4};
    JtkTesting::registerImage(image, part);
    JtkCADImporter* importer = F::createCADImporter();
    JtkHierarchy* root = importer->importFromMemory(image.data(), 4);
    EXPECT_EQ(root, part);
    ASSERT_EQ(importer->imports().size(), 1u);
    EXPECT_EQ(importer->imports()[0].level, 1);
    EXPECT_EQ(importer->imports()[0].root, part);
    // A caller that takes and drops its own reference must not destroy the part, as the
    // registration holds one as well. The reset at the end gives that one up.
    root->ref();
    root->unref();
    EXPECT_TRUE(JtkTesting::isLive(part)); // the registration still keeps it
    // One differing byte is enough for the image not to be taken for the registered one.
    const unsigned char other[] = {1, 2, 3, 5};
    EXPECT_NE(importer->importFromMemory(other, 4), part);
    JtkTesting::reset();
    EXPECT_FALSE(JtkTesting::isLive(part));
}

// The toolkit's importer reads the producers' 9.x and 10.x files through the same reader: the
// placed LOD-0 triangles of the imported parts equal the reference figures.
TEST_F(JtkImporterTest, NewerProducerFilesImport)
{
    struct Case
    {
        const char* file;
        size_t occurrences;
        size_t triangles;
    };
    const Case cases[] = {{"Pump_v9.5.jt", 3, 42308},
                          {"butterflyvalve_v9.5.jt", 12, 10534},
                          {"butterflyvalve_v10.0.jt", 12, 10534}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + c.file;
        // Opening the file first separates an absent sample, which skips, from a failed import,
        // which must fail. The skip ends the whole test, including the cases still to come.
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe)
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        std::fclose(probe);
        JtkCADImporter* importer = F::createCADImporter();
        JtkEntityPtr<JtkHierarchy> root(importer->importFromFile(path.c_str()));
        ASSERT_TRUE(root);
        std::vector<Occurrence> placed;
        occurrences(*root, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "", placed);
        EXPECT_EQ(placed.size(), c.occurrences);
        size_t total = 0;
        for (const Occurrence& o : placed)
        {
            ASSERT_GE(o.part->numPolyLODs(), 1);
            // Triangles are added per placement, so a part placed twice counts twice in the
            // reference figure.
            total += triangles(*o.part, 0).size();
        }
        EXPECT_EQ(total, c.triangles);
    }
}

} // namespace
