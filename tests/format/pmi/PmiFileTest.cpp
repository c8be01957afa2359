// PMI through whole JT files: a scene's PMI written by JtWriter reads back from the file with
// every field the scene holds; a PMI segment that cannot be read leaves the rest of the file
// readable and is reported; the fuzz seeds with PMI still read.
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/JtWriter.h"
#include "platform/jtk/format/SegmentReader.h"
#include "platform/jtk/format/pmi/PmiScene.h"
#include "platform/jtk/format/pmi/PmiWriter.h"
#include "tests/format/newer/NewerJtTestFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace
{

using jt::PmiEntity;

// One set of nine numbers, three points in the z = 0 plane, is the least shape that gives the part
// a LOD. AnUnreadablePmiSegmentLeavesTheRestReadable counts that LOD to show that the geometry
// survives the loss of the PMI.
jt::Shape Triangle()
{
    jt::Shape s;
    s.kind = jt::Shape::Kind::PolygonSet;
    jt::ShapeSet set;
    set.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    s.sets.push_back(set);
    return s;
}

// A part with an annotation of each kind and the three kinds of reference geometry, two views
// (one perspective, not active), placed by an assembly that has a view of its own.
jt::JtScene PmiScene()
{
    // Node 0 is the assembly and node 1 the part. The tests reach the part's PMI as nodes[1], and
    // both the assembly's children and scene.root are indices into scene.nodes, so a node added in
    // front of these shifts them all.
    jt::JtScene scene;
    jt::Node assembly;
    assembly.kind = jt::Node::Kind::Assembly;
    assembly.name = "machine";
    assembly.children = {1};
    jt::PmiModelView overall;
    overall.name = "Overall";
    overall.active = true;
    overall.eye = {0, -2, 0};
    overall.target = {0, 0, 0};
    overall.direction = {0, 1, 0};
    assembly.pmi.views.push_back(overall);

    jt::Node part;
    part.kind = jt::Node::Kind::Part;
    part.name = "bracket";
    part.lods = {{Triangle()}};
    // The five annotations take entity indices 0 to 4, and the reference point, axis and plane
    // pushed after them take 5, 6 and 7. The view members below are such indices, and several
    // tests expect 8 entities, so the order and the number must change together with them.
    const PmiEntity::Kind kinds[] = {PmiEntity::Kind::Dimension,
                                     PmiEntity::Kind::GeometricTolerance, PmiEntity::Kind::Datum,
                                     PmiEntity::Kind::DatumTarget, PmiEntity::Kind::Note};
    for (int i = 0; i < 5; ++i)
    {
        PmiEntity e;
        e.kind = kinds[i];
        e.name = "pmi " + std::to_string(i);
        // The note is the one text with a line break, which has to survive each layout. The others
        // differ in their last digit, "10 +/-0.0" to "10 +/-0.3", so that swapped entities show
        // up.
        e.text = i == 4 ? "break edges\nall round" : "10 +/-0." + std::to_string(i);
        e.visible = i % 2;
        // Three points at height 0.5 * i: (0, 0), (1, 0) and (0, 1) in x and y. Each annotation
        // thus has a plane of its own, and a frame read back on the wrong entity fails the
        // comparison.
        e.frame = std::array<double, 9>{0, 0, 0.5 * i, 1, 0, 0.5 * i, 0, 1, 0.5 * i};
        // Offsets count points, not numbers: polyline 0 is points 0 and 1, polyline 1 is points 2
        // to 4. The last offset, 5, times three coordinates must equal the 15 values in points.
        // Types and groups hold one entry for each of the two polylines.
        e.polylines.offsets = {0, 2, 5};
        e.polylines.points = {0.1, 0.2, 0.3,  1.25,   -2.5, 1e-3, 3,      3,
                              3,   4.5, 1e-7, 123.25, 7,    8,    9.0 + i};
        e.polylines.types = {0, 1};
        e.polylines.groups = {2, 0};
        if (i == 0)
        {
            // Only the first annotation carries styles and colours, so their absence on the others
            // is tested too. There is one style per polyline and four colour values per polyline,
            // eight in all. The values are exact in binary, which lets ExpectSamePmi compare them
            // with EXPECT_EQ.
            e.polylines.styles = {1, 5};
            e.polylines.colours = {1, 0, 0, 1, 0.25, 0.5, 0.75, 1};
        }
        part.pmi.entities.push_back(e);
    }
    PmiEntity point;
    point.kind = PmiEntity::Kind::ReferencePoint;
    point.name = "tip";
    point.points = {1, 2, 3};
    PmiEntity axis;
    axis.kind = PmiEntity::Kind::ReferenceAxis;
    axis.name = "axis";
    axis.points = {0, 0, 0, 0, 0, 1};
    axis.drawType = 5;
    PmiEntity plane;
    plane.kind = PmiEntity::Kind::ReferencePlane;
    plane.name = "base plane";
    // Four corners of a unit square, three numbers each, against one triple for the point and two
    // for the axis. Colour, shininess and draw width are again binary fractions, since they are
    // compared without a tolerance.
    plane.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    plane.visible = 1;
    plane.diffuse = PmiEntity::Rgba{0.5, 0.25, 1, 0.75};
    plane.shininess = 12.5;
    plane.drawWidth = 0.5;
    part.pmi.entities.push_back(point);
    part.pmi.entities.push_back(axis);
    part.pmi.entities.push_back(plane);
    jt::PmiModelView front;
    front.name = "Front";
    front.active = true;
    front.cameraType = 1;
    front.eye = {0.05, -1, 0.05};
    front.target = {0.05, 0, 0.05};
    front.direction = {0, 1, 0};
    front.twist = 180;
    front.viewportDiameter = 0.15;
    // Members are indices into this node's own entities: the plane (7), the first dimension (0)
    // and the note (4). They are deliberately not sorted, as the comparison expects the same order
    // back.
    front.members = {7, 0, 4};
    jt::PmiModelView detail;
    detail.name = "Detail";
    detail.cameraType = 0;
    detail.eye = {3, 3, 3};
    detail.target = {0, 0, 0};
    // This is 1/sqrt(3) cut to five places, along the line from eye to target. It is about 3e-7
    // off the unit vector, so it passes the 1e-6 tolerance even if the direction is normalised on
    // the way.
    detail.direction = {-0.57735, -0.57735, -0.57735};
    detail.twist = -30;
    detail.members = {1};
    jt::PmiModelView plain;
    plain.name = "No camera";
    // The third view has neither camera nor members. It checks that a view holding little more
    // than its name keeps its place in the list and comes back with hasCamera false.
    plain.hasCamera = false;
    part.pmi.views = {front, detail, plain};

    scene.nodes = {assembly, part};
    scene.root = 0;
    return scene;
}

std::vector<uint8_t> Written(const jt::JtScene& scene, int version = 19)
{
    // The messages are searched for "PMI" because the writer reports what it leaves out and still
    // returns true. Success alone would not show that all the PMI went into the file. A test that
    // expects such messages has to call WriteJt itself.
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    jt::WriteOptions options;
    options.version = version;
    EXPECT_TRUE(jt::WriteJt(scene, options, bytes, messages)) << messages.back();
    for (const std::string& m : messages)
        EXPECT_EQ(m.find("PMI"), std::string::npos) << m;
    return bytes;
}

// Returns the first node of that name, or null when there is none. The pointer refers into
// scene.nodes, so the scene must outlive it and its node list must not change meanwhile.
const jt::Node* Named(const jt::JtScene& scene, const std::string& name)
{
    for (const jt::Node& n : scene.nodes)
        if (n.name == name)
            return &n;
    return nullptr;
}

// Here a is the value read and b the expected one, the reverse of ExpectSamePmi. The tolerance
// follows b: 1e-6 for magnitudes up to 1, relative beyond that, so 123.25 may differ by about
// 1.2e-4. The size check comes first because the loop indexes both vectors.
void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6 * std::max(1.0, std::abs(b[i]))) << what << " " << i;
}

// Takes the sent PMI as a and the PMI read back as b, and matches entities and views by index, so
// a changed order is a failure. An ASSERT in here leaves only this function; the calling test goes
// on with its next check.
void ExpectSamePmi(const jt::NodePmi& a, const jt::NodePmi& b)
{
    ASSERT_EQ(b.entities.size(), a.entities.size());
    for (size_t i = 0; i < a.entities.size(); ++i)
    {
        const PmiEntity& x = a.entities[i];
        const PmiEntity& y = b.entities[i];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(y.kind, x.kind);
        EXPECT_EQ(y.name, x.name);
        EXPECT_EQ(y.text, x.text);
        EXPECT_EQ(y.visible, x.visible);
        // Both must have a frame or both lack one. With that asserted, testing x.frame alone is
        // enough before y.frame is dereferenced.
        ASSERT_EQ(y.frame.has_value(), x.frame.has_value());
        if (x.frame)
            ExpectNear({y.frame->begin(), y.frame->end()}, {x.frame->begin(), x.frame->end()},
                       "frame");
        // Offsets, types, groups and styles are whole numbers and must match exactly. Coordinates
        // get the tolerance, as values like 0.1 or 1e-7 can change slightly when a layout stores
        // them with fewer digits.
        EXPECT_EQ(y.polylines.offsets, x.polylines.offsets);
        ExpectNear(y.polylines.points, x.polylines.points, "points");
        EXPECT_EQ(y.polylines.types, x.polylines.types);
        EXPECT_EQ(y.polylines.groups, x.polylines.groups);
        EXPECT_EQ(y.polylines.styles, x.polylines.styles);
        EXPECT_EQ(y.polylines.colours, x.polylines.colours);
        ExpectNear(y.points, x.points, "reference points");
        EXPECT_EQ(y.diffuse, x.diffuse);
        EXPECT_EQ(y.shininess, x.shininess);
        EXPECT_EQ(y.drawType, x.drawType);
        EXPECT_EQ(y.drawWidth, x.drawWidth);
    }
    ASSERT_EQ(b.views.size(), a.views.size());
    for (size_t v = 0; v < a.views.size(); ++v)
    {
        const jt::PmiModelView& x = a.views[v];
        const jt::PmiModelView& y = b.views[v];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(y.name, x.name);
        EXPECT_EQ(y.active, x.active);
        EXPECT_EQ(y.hasCamera, x.hasCamera);
        EXPECT_EQ(y.cameraType, x.cameraType);
        ExpectNear({y.eye.begin(), y.eye.end()}, {x.eye.begin(), x.eye.end()}, "eye");
        ExpectNear({y.target.begin(), y.target.end()}, {x.target.begin(), x.target.end()},
                   "target");
        ExpectNear({y.direction.begin(), y.direction.end()},
                   {x.direction.begin(), x.direction.end()}, "direction");
        EXPECT_NEAR(y.twist, x.twist, 1e-6);
        // An absent diameter counts as 0, so a view sent without one, such as "Detail", may come
        // back either without a diameter or with a zero one.
        EXPECT_NEAR(y.viewportDiameter.value_or(0), x.viewportDiameter.value_or(0), 1e-6);
        EXPECT_EQ(y.members, x.members);
    }
}

// In every version written, each in its own PMI layout (8.x, 9.5, 10.x) and compression.
TEST(PmiFile, ThePmiOfPartsAndAssembliesReadsBack)
{
    const jt::JtScene sent = PmiScene();
    for (int version : {19, 21, 23, 25})
    {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = Written(sent, version);
        jt::JtScene back;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), back, messages)) << messages.back();
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("PMI"), std::string::npos) << m;

        for (const char* name : {"machine", "bracket"})
        {
            SCOPED_TRACE(name);
            const jt::Node* node = Named(back, name);
            ASSERT_NE(node, nullptr);
            // The sent nodes carry no properties of their own, so this key could only come from
            // the file's own PMI bookkeeping. It must not reach the scene as if it were a user's
            // property.
            for (const jt::Property& p : node->properties)
                EXPECT_NE(p.key, "JT_PMI_CONTENT_HINT");
            ExpectSamePmi(Named(sent, name)->pmi, node->pmi);
        }

        jt::JtFileInfo info;
        ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages));
        // One segment for the assembly's view and one for the part's PMI. Comparing segments with
        // read shows that the structure view, which goes through ReadJtFileInfo and not ReadJt,
        // could decode both.
        EXPECT_EQ(info.pmi.segments, 2u);
        EXPECT_EQ(info.pmi.read, 2u);
    }
}

// A 9.5 or 10.0 file whose part links to the PMI of the test scene's part, written in that
// generation's layout.
std::vector<uint8_t> NewerFileWithPmi(int major, bool compressed)
{
    jttest::NewerOptions options;
    options.major = major;
    options.minor = major == 9 ? 5 : 0;
    options.compressed = compressed;
    std::vector<std::string> messages;
    // Only the part's PMI goes in, so these files hold one PMI segment and no "machine" node. An
    // empty message list proves that the conversion dropped nothing, without which the later
    // comparison would fail for a reason outside the reader.
    const jt::pmi::Manager m = jt::pmi::ManagerFromScene(PmiScene().nodes[1].pmi, major, messages);
    EXPECT_TRUE(messages.empty());
    std::string error;
    // The elements have to be in options.pmiElements before BuildNewerFile runs, because an empty
    // vector there means a file without a PMI segment.
    EXPECT_TRUE(jt::pmi::WritePmiSegmentElements(m, options.pmiElements, error)) << error;
    return jttest::BuildNewerFile(options);
}

// The same PMI in the 9.5 layout (local version 2, the tail of per-view properties, polygon
// data and fonts) and the 10.x one (UTF-16 strings, properties inside the views, reordered
// associations), framed as those files frame it, reads back as it went out.
TEST(PmiFile, TheNewerLayoutsReadBackInTheirFiles)
{
    for (int major : {9, 10})
    {
        SCOPED_TRACE(major);
        const std::vector<uint8_t> bytes = NewerFileWithPmi(major, true);
        jt::JtScene back;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), back, messages)) << messages.back();
        const jt::Node* part = Named(back, "bracket");
        ASSERT_NE(part, nullptr);
        ExpectSamePmi(PmiScene().nodes[1].pmi, part->pmi);
        jt::JtFileInfo info;
        ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages));
        EXPECT_EQ(info.pmi.segments, 1u);
        EXPECT_EQ(info.pmi.read, 1u);
    }
}

// What the 8.1 layout cannot hold is left out, each with a message, and the rest is written:
// graphics whose offsets overrun their points or that need more than 16-bit indices, a kind
// with no generic form, a view member naming nothing.
TEST(PmiFile, WhatTheLayoutCannotHoldIsLeftOutAndSaid)
{
    jt::JtScene scene = PmiScene();
    jt::NodePmi& pmi = scene.nodes[1].pmi;
    // The entity has five points, so an end offset of 50 runs past them. The next entity is
    // consistent in itself, 40000 points with 120000 coordinates, but 40000 is above 32767, the
    // largest signed 16-bit index.
    pmi.entities[0].polylines.offsets = {0, 2, 50};
    pmi.entities[1].polylines.offsets = {0, 40000};
    pmi.entities[1].polylines.points.assign(120000, 0.5);
    PmiEntity other;
    other.kind = PmiEntity::Kind::Other;
    other.fileKind = "surface finish";
    pmi.entities.push_back(other);
    // With the extra entity the indices run from 0 to 8. Member 1 stays although its graphics are
    // dropped, 99 names no entity, and 8 names the entity of kind Other that is itself left out.
    // Only {1} may come back.
    pmi.views[1].members = {1, 99, 8};
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::WriteJt(scene, {}, bytes, messages)) << messages.back();
    const char* expected[] = {"offsets that do not fit", "40000 polyline points",
                              "\"surface finish\" has no generic form",
                              "shows an entity that is not written"};
    for (const char* e : expected)
    {
        size_t found = 0;
        for (const std::string& m : messages)
            found += m.find(e) != std::string::npos ? 1 : 0;
        // At least one and not exactly one, since a single kind of loss can be reported more than
        // once: both 99 and 8 are members that cannot be written.
        EXPECT_GE(found, 1u) << e;
    }
    jt::JtScene back;
    messages.clear();
    ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), back, messages)) << messages.back();
    const jt::Node* part = Named(back, "bracket");
    ASSERT_NE(part, nullptr);
    // Nine entities less the one without a generic form. The two with unusable graphics keep their
    // place and lose only their polylines, and entity 2 shows that an intact neighbour keeps both
    // of its own.
    ASSERT_EQ(part->pmi.entities.size(), 8u);
    EXPECT_EQ(part->pmi.entities[0].polylines.count(), 0u);
    EXPECT_EQ(part->pmi.entities[0].name, "pmi 0");
    EXPECT_EQ(part->pmi.entities[1].polylines.count(), 0u);
    EXPECT_EQ(part->pmi.entities[2].polylines.count(), 2u);
    EXPECT_EQ(part->pmi.views[1].members, (std::vector<int>{1}));
}

// The compressed bytes of every PMI segment zeroed: the scene still reads, without its PMI, and
// says why; the structure view counts the segments as failed.
TEST(PmiFile, AnUnreadablePmiSegmentLeavesTheRestReadable)
{
    std::vector<uint8_t> bytes = Written(PmiScene());
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    // The header comes first because ReadJtToc needs it to find the table. Zeroing bytes in place
    // afterwards keeps every offset and length valid, so the damage stays inside the PMI segments.
    ASSERT_TRUE(jt::ReadJtHeader(bytes.data(), bytes.size(), header, error)) << error;
    ASSERT_TRUE(jt::ReadJtToc(bytes.data(), bytes.size(), header, toc, error)) << error;
    int spoiled = 0;
    for (const jt::TocEntry& e : toc)
    {
        if (e.type() != jt::segment_type::kPmi)
            continue;
        // Segment header (24 bytes), compression prefix (9), then the zlib stream.
        std::fill(bytes.begin() + long(e.offset + 33), bytes.begin() + long(e.offset + e.length),
                  0);
        ++spoiled;
    }
    ASSERT_EQ(spoiled, 2);
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
    const jt::Node* part = Named(scene, "bracket");
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->pmi.empty());
    ASSERT_EQ(part->lods.size(), 1u);
    size_t notes = 0;
    // rfind with position 0 matches only at the start of the message, so this counts messages
    // beginning with "PMI not read". Exactly two are expected, one for each spoiled segment.
    for (const std::string& m : messages)
        notes += m.rfind("PMI not read", 0) == 0 ? 1 : 0;
    EXPECT_EQ(notes, 2u);
    jt::JtFileInfo info;
    messages.clear();
    ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages));
    EXPECT_EQ(info.pmi.segments, 2u);
    EXPECT_EQ(info.pmi.failed, 2u);
}

// Overwrites four bytes in place, lowest byte first: 0x01020304 becomes 04 03 02 01. The vector
// must already reach at + 4, as nothing is grown here.
void PutI32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out[at + size_t(k)] = static_cast<uint8_t>(v >> (8 * k));
}

// The image with its PMI segments stored as they are, not deflated, so that a fuzzer's
// mutations land in the PMI element itself: the same header, the TOC with the new offsets and
// lengths, every segment in order.
std::vector<uint8_t> WithPlainPmi(const std::vector<uint8_t>& image)
{
    jt::JtHeader header;
    std::vector<jt::TocEntry> toc;
    std::string error;
    EXPECT_TRUE(jt::ReadJtHeader(image.data(), image.size(), header, error)) << error;
    EXPECT_TRUE(jt::ReadJtToc(image.data(), image.size(), header, toc, error)) << error;
    // The table is taken to follow the file header directly: a 4-byte count, then 28 bytes per
    // entry. Within an entry the segment's offset is at byte 16 and its length at byte 20. For
    // entry 1 these lie at tocAt + 48 and tocAt + 52.
    const size_t tocAt = header.headerSize;
    const size_t entrySize = 28;
    // The header and the whole table are copied first, so IDs, types and count stay as they were
    // and only the offset and length fields are patched as segments are appended.
    std::vector<uint8_t> out(image.begin(),
                             image.begin() + long(tocAt + 4 + entrySize * toc.size()));
    for (size_t i = 0; i < toc.size(); ++i)
    {
        const jt::TocEntry& e = toc[i];
        std::vector<uint8_t> segment(image.begin() + long(e.offset),
                                     image.begin() + long(e.offset + e.length));
        if (e.type() == jt::segment_type::kPmi)
        {
            jt::ReadBudget budget(uint64_t(1) << 24);
            jt::SegmentData data;
            EXPECT_TRUE(jt::OpenSegment(image.data(), image.size(), header, e, budget, data, error))
                << error;
            // Keeps the 24-byte segment header and room for the 9-byte compression prefix and
            // drops the deflated stream. The prefix is then rewritten as a flag, a length and the
            // algorithm byte, followed by the inflated data.
            segment.resize(24 + 9);
            PutI32(segment, 24, 0);                                    // not compressed
            PutI32(segment, 28, static_cast<uint32_t>(data.size + 1)); // counts the algorithm
            segment[32] = 1;
            segment.insert(segment.end(), data.data, data.data + data.size);
            // The segment header repeats the segment's full length, so it is set once the data is
            // in. For 1000 bytes of data the prefix says 1001, and both this field and the table
            // entry say 1033.
            PutI32(segment, 20, static_cast<uint32_t>(segment.size()));
        }
        const size_t entryAt = tocAt + 4 + entrySize * i;
        // The offset is the size of out before the segment is appended, so this must come ahead of
        // the insert. Later segments move along, since the plain PMI need not be as long as the
        // deflated one.
        PutI32(out, entryAt + 16, static_cast<uint32_t>(out.size()));
        PutI32(out, entryAt + 20, static_cast<uint32_t>(segment.size()));
        out.insert(out.end(), segment.begin(), segment.end());
    }
    return out;
}

// The fuzz corpus holds these files (tests/data/jt/pmi_*.jt). ZYL_WRITE_SEEDS=DIR writes
// them afresh into DIR; otherwise the committed ones must still read with all their PMI.
TEST(PmiFile, FuzzSeedsRead)
{
    const std::vector<uint8_t> image = Written(PmiScene());
    const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
        {"pmi_v8.1.jt", image},
        {"pmi_v8.1_plain.jt", WithPlainPmi(image)},
        {"pmi_v9.5_plain.jt", NewerFileWithPmi(9, false)},
        {"pmi_v10.0_plain.jt", NewerFileWithPmi(10, false)}};
    // DIR has to exist, as ofstream creates no directories. The loop after this still reads the
    // files in the test data directory, so fresh seeds are tested only once they are there.
    if (const char* dir = std::getenv("ZYL_WRITE_SEEDS"))
    {
        for (const auto& [name, bytes] : seeds)
            std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
    }
    for (const auto& [name, written] : seeds)
    {
        SCOPED_TRACE(name);
        const std::string path = std::string(ZYL_TEST_DATA_DIR) + "/jt/" + name;
        // Without this check a missing seed would be read as an empty file and fail later as a
        // reading error. The committed bytes are not compared with the freshly built ones, only
        // read, so a change in the writer does not by itself fail the test.
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        jt::JtScene scene;
        std::vector<std::string> messages;
        ASSERT_TRUE(jt::ReadJt(bytes.data(), bytes.size(), scene, messages)) << messages.back();
        const jt::Node* part = Named(scene, "bracket");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->pmi.entities.size(), 8u);
        EXPECT_EQ(part->pmi.views.size(), 3u);
        // Only the 8.1 seeds are written from the whole scene and have the assembly with its one
        // view. The newer ones hold just the part's PMI.
        if (std::string(name).rfind("pmi_v8", 0) == 0)
        {
            ASSERT_NE(Named(scene, "machine"), nullptr);
            EXPECT_EQ(Named(scene, "machine")->pmi.views.size(), 1u);
        }
    }
}

} // namespace
