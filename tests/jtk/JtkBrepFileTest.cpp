// The toolkit's B-rep through JT files: the exporter writes a part's JtkBrep as a JT B-rep
// segment only when its options ask for JT B-rep (geometry with B-rep, B-rep kind JT), and the
// importer gives a real file's B-rep back as the JtkBrep tree of its part.
#include "platform/jtk/JtkBrep.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkCoedge.h"
#include "platform/jtk/JtkFace.h"
#include "platform/jtk/JtkLoop.h"
#include "platform/jtk/JtkNURBSSurface.h"
#include "platform/jtk/JtkPart.h"
#include "platform/jtk/JtkRegion.h"
#include "platform/jtk/JtkShell.h"
#include "platform/jtk/format/SegmentReader.h"

#include "JtkTestFixture.h"

#include <filesystem>
#include <map>

namespace
{

using F = JtkEntityFactory;
using E = JtkCADExporter;

// A part whose B-rep is one face on a bilinear patch, without loops.
JtkEntityPtr<JtkPart> PartWithFace()
{
    // The entities are created from the top down but joined from the bottom up, surface to face to
    // shell to region, so each one is complete when its owner takes it.
    JtkEntityPtr<JtkPart> part(F::createPart(JtkString("plate"), 0, -1));
    JtkEntityPtr<JtkBrep> brep(F::createBrep(-1));
    JtkRegion* region = F::createRegion(-1);
    JtkShell* shell = F::createShell(-1);
    JtkFace* face = F::createFace(-1);
    JtkNURBSSurface* surface = F::createNURBSSurface(1, 1, 2, 2);
    // Each direction needs 2 points + degree 1 + 1 = 4 knots. The 12 numbers below are four points
    // of three coordinates, the corners of a unit square in the plane z = 0.
    const double knots[4] = {0, 0, 1, 1};
    const double points[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    surface->setKnots(knots, 4, knots, 4);
    surface->setControlPoints(points, 3);
    face->setSurface(surface);
    shell->addFace(face);
    region->addShell(shell);
    brep->addRegion(region);
    // The local pointer ends with this function, so the returned part has to keep the B-rep alive
    // by itself.
    part->setBrep(brep.get());
    return part;
}

// Counts the B-rep segments listed in the file's table of contents. The header must be read first
// because the table is read with its help. EXPECT is used since the function returns a value.
int BrepSegments(const std::vector<unsigned char>& bytes)
{
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    EXPECT_TRUE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << error;
    EXPECT_TRUE(jt::ReadJtToc(bytes.data(), bytes.size(), header, toc, error)) << error;
    int n = 0;
    // The comparison adds 1 for a matching entry and 0 for any other.
    for (const jt::TocEntry& e : toc)
        n += e.type() == jt::segment_type::kJtBrep;
    return n;
}

class JtkBrepFileTest : public JtkTest
{
};

TEST_F(JtkBrepFileTest, OnlyTheJtBrepOptionsWriteTheSegment)
{
    // The options are applied on top of the exporter's defaults, so the empty list tests the
    // defaults themselves, which already write the segment.
    struct Case
    {
        const char* what;
        std::vector<E::Options> options;
        int segments;
    };
    const Case cases[] = {
        {"defaults (B-rep and tessellation, JT B-rep)", {}, 1},
        {"B-rep only, JT B-rep", {E::kBrepOnly}, 1},
        {"tessellation only", {E::kTessellationOnly}, 0},
        {"XT B-rep", {E::kXtBrep}, 0},
    };
    // One part serves all cases, so a different count can only come from the options.
    JtkEntityPtr<JtkPart> part = PartWithFace();
    for (const Case& c : cases)
    {
        E* exporter = F::createCADExporter();
        for (E::Options o : c.options)
            exporter->setOption(o);
        unsigned char* buffer = nullptr;
        int length = 0;
        ASSERT_EQ(exporter->exportToBuffer(part.get(), buffer, length), 1) << c.what;
        // The bytes are copied so that the toolkit's buffer can be given back before the checks.
        const std::vector<unsigned char> bytes(buffer, buffer + length);
        F::deleteMemory(buffer);
        EXPECT_EQ(BrepSegments(bytes), c.segments) << c.what;
    }
}

TEST_F(JtkBrepFileTest, ARealFileGivesItsPartTheBrepTree)
{
#ifdef ZYL_BREP_SAMPLES_DIR
    const std::string path = std::string(ZYL_BREP_SAMPLES_DIR) + "/drag_knob.jt";
#else
    const std::string path;
#endif
    // Without the build setting the path is empty, and the test is skipped rather than failed.
    if (path.empty() || !std::filesystem::is_regular_file(path))
        GTEST_SKIP() << "the B-rep sample folder is absent";
    JtkCADImporter* importer = F::createCADImporter();
    JtkEntityPtr<JtkHierarchy> root(importer->importFromFile(JtkString::fromUtf8(path)));
    ASSERT_TRUE(root);
    // The static_cast below is valid only because this has confirmed the root is a part.
    ASSERT_TRUE(root->isOfType(JtkEntity::kPart));
    const JtkBrep* brep = static_cast<JtkPart*>(root.get())->getBrep();
    ASSERT_NE(brep, nullptr);
    // The file's second region holds only an empty shell: it carries nothing and is dropped.
    ASSERT_EQ(brep->numRegions(), 1);
    EXPECT_EQ(brep->numWires(), 0);
    const JtkShell* shell = brep->getRegion(0)->getShell(0);
    ASSERT_EQ(shell->numFaces(), 6);
    // Keyed by the edge's address, so two faces count as sharing an edge only if both refer to the
    // same object, not to equal copies.
    std::map<const JtkEdge*, int> uses;
    int coedges = 0;
    for (int f = 0; f < shell->numFaces(); ++f)
    {
        const auto* face = static_cast<const JtkFace*>(shell->getFace(f));
        ASSERT_NE(face->getSurface(), nullptr);
        ASSERT_EQ(face->numLoops(), 1);
        EXPECT_EQ(face->getLoop(0)->getKind(), 1);
        for (int c = 0; c < face->getLoop(0)->numCoedges(); ++c)
        {
            const JtkCoedge* coedge = face->getLoop(0)->getCoedge(c);
            ASSERT_NE(coedge->getUVCurve(), nullptr);
            // A new edge starts at 0 in the map, so its first use makes it 1.
            ++uses[coedge->getEdge()];
            ++coedges;
        }
    }
    // Six faces with one loop each hold 20 coedges over 10 edges, which fits two uses per edge.
    // The loop below checks that for each edge, since the totals alone would also allow uses of 1
    // and 3.
    EXPECT_EQ(coedges, 20);
    EXPECT_EQ(uses.size(), 10u);
    for (const auto& [edge, n] : uses)
    {
        // A coedge without an edge would have been counted under a null key, so this comes before
        // the edge is used.
        ASSERT_NE(edge, nullptr);
        EXPECT_NE(edge->getCurve(), nullptr);
        EXPECT_EQ(n, 2) << "every edge of the closed knob is shared by two faces";
    }
}

} // namespace
