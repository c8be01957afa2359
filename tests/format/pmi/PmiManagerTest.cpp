// The PMI Manager reader and writer on hand-built managers: each layout (8.x, 9.x local version
// 2, 10.x) reads back what was written, field for field; polyline type lists in both producer
// forms; and malformed elements (cut short, lying counts, falling indices, string IDs outside
// the table, trailing bytes) end in an error naming the field, without reading past the data.
#include "platform/jtk/format/pmi/PmiLayout.h"
#include "platform/jtk/format/pmi/PmiReader.h"
#include "platform/jtk/format/pmi/PmiWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace jt::pmi;

// A manager using every part of the layouts: a typed dimension with text and typed polylines,
// a measurement point, a design group with attributes, a coordinate system, a generic note with
// 3D polylines and properties, a model view with its properties, an association, a user
// attribute.
Manager Sample(int generation)
{
    Manager m;
    m.generation = generation;
    // Generation 8 gets local version 0 and the later ones 2. The PMI version, 8, is the highest
    // the reader takes, which the out-of-range case uses by setting 9.
    m.localVersion = generation == 8 ? 0 : 2;
    m.version = 8;
    // Eight strings, so the valid IDs are 0 to 7. One of the fault cases uses 8 as the first ID
    // outside the table; adding a string here would make that ID valid.
    m.strings = {"Linear_1", "25.4", "Front", "GR1", "Note", "PMI", "key", "value"};
    // The 10.x sample leaves out the dimension, the measurement point and the coordinate system.
    // Its entity list holds the design group alone, so entities[0] is the dimension only below
    // generation 10.
    if (generation < 10)
    {
        Entity dim;
        dim.kind = EntityKind::Dimension;
        dim.userLabel = 7;
        dim.frameFlag = 1;
        dim.frame = {0, 0, 0, 10, 0, 0, 0, 10, 0};
        dim.textHeight = 2.5f;
        Text t;
        t.stringId = 1;
        t.font = 1;
        t.box = {1, 2, 3, 4, 5, 6};
        dim.texts.push_back(t);
        dim.polylines.dimension = 2;
        // Indices count vertices: 0 to 1 form the first polyline, 2 to 5 the second. Six vertices
        // of two coordinates make the twelve values below, and the reader refuses a manager where
        // the two disagree.
        dim.polylines.indices = {0, 2, 6};
        dim.polylines.types = PolylineTypePairs({0, 1});
        dim.polylines.coordinates = {0, 0, 1, 0, 1, 1, 2, 1, 2, 2, 1, 2};
        m.entities.push_back(dim);
        Entity point;
        point.kind = EntityKind::MeasurementPoint;
        point.frameFlag = 1;
        point.polylines.dimension = 2;
        point.polylines.indices = {0, 1};
        point.polylines.coordinates = {0.5f, 0.25f};
        point.point = {1, 2, 3, 0, 0, 1, 1, 0, 0, 0, 1, 0};
        point.pointExtra = 41;
        m.entities.push_back(point);
    }
    Entity group;
    group.kind = EntityKind::DesignGroup;
    group.nameId = 3;
    // The attributes cover a whole number, a fraction and different ID fields, some unset as -1.
    // 0.125 is exact in binary, so it can be compared with EXPECT_EQ.
    group.attributes = {{1, 42, 0.0, 6, -1}, {2, 0, 0.125, 6, 7}, {3, 7, 0.0, -1, -1}};
    m.entities.push_back(group);
    if (generation < 10)
    {
        Entity cs;
        cs.kind = EntityKind::CoordinateSystem;
        cs.nameId = 0;
        cs.axes = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        m.entities.push_back(cs);
    }
    Entity note;
    note.kind = EntityKind::Generic;
    note.userLabel = 0;
    note.frameFlag = kDummyFrame;
    // Unlike the dimension's flat polylines, the note's have three coordinates per vertex, so its
    // four vertices need twelve values. The fault cases spoil this list, and removing a single
    // value is enough to break the match.
    note.polylines.dimension = 3;
    note.polylines.indices = {0, 2, 4};
    note.polylines.types = PolylineTypePairs({0, 0});
    note.polylines.coordinates = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0};
    note.properties = {{"Text[0].Item[0].string", 0, "Break edges", 1}, {"blanked", 0, "0", 0}};
    note.typeNameId = 4;
    note.parentNameId = 5;
    note.type = kGenericNote;
    note.parentType = kGenericPmi;
    note.userFlags = 1;
    m.generic.push_back(note);
    ModelView view;
    view.eyeDirection = {0, 1, 0};
    view.angle = 15;
    view.eyePosition = {0.05f, -1, 0.05f};
    view.targetPoint = {0.05f, 0, 0.05f};
    view.viewportDiameter = 0.15f;
    view.active = 1;
    view.viewId = 1;
    view.nameId = 2;
    // The 8.x sample has no properties inside its views, so the round trip expects one property
    // from generation 9 on and none before.
    if (generation >= 9)
        view.properties = {{"ModelViewCameraType", 0, "Orthographic", 0}};
    m.modelViews.push_back(view);
    // The type of each end sits in the high bits and the bits below the shift are 0. The source is
    // of the generic type and the destination of the model view type; each of those lists holds
    // one entry.
    m.associations.push_back({int32_t(kAssocGeneric << kAssociationTypeShift),
                              int32_t(kAssocModelView << kAssociationTypeShift), kReasonIncluded,
                              -1, -1});
    m.userAttributes.push_back({6, 7});
    // From generation 9 on there is one count per generic entity, here all zero. The size is taken
    // from m.generic, so this has to come after the note is added.
    if (generation >= 9)
        m.polygonVertexCounts.assign(m.generic.size(), 0);
    return m;
}

std::vector<uint8_t> Written(const Manager& m)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(WriteManager(m, out, error)) << error;
    return out;
}

// Each call gets a fresh budget of 16 MiB, so no read is affected by the ones before it. Returns
// false with the reason in error when the bytes are refused.
bool Read(const std::vector<uint8_t>& bytes, int generation, Manager& m, std::string& error)
{
    jt::ReadBudget budget(uint64_t(1) << 24);
    return ReadManager(bytes.data(), bytes.size(), true, generation, budget, m, error, "test");
}

class PmiLayoutTest : public ::testing::TestWithParam<int>
{
};

// Compares the main fields one by one, so that a failure names the field, and ends by writing the
// result again. Equal bytes then cover what is written but not compared here, such as userLabel,
// textHeight and viewId.
TEST_P(PmiLayoutTest, ReadsBackWhatWasWritten)
{
    const int generation = GetParam();
    const Manager in = Sample(generation);
    const std::vector<uint8_t> bytes = Written(in);
    Manager out;
    std::string error;
    ASSERT_TRUE(Read(bytes, generation, out, error)) << error;

    EXPECT_EQ(out.strings, in.strings);
    ASSERT_EQ(out.entities.size(), in.entities.size());
    for (size_t i = 0; i < in.entities.size(); ++i)
    {
        const Entity& a = in.entities[i];
        const Entity& b = out.entities[i];
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_EQ(b.polylines.indices, a.polylines.indices);
        EXPECT_EQ(b.polylines.coordinates, a.polylines.coordinates);
        EXPECT_EQ(b.polylines.dimension, a.polylines.dimension);
        EXPECT_EQ(b.point, a.point);
        // The extra value is kept only in the generation 9 layout. The 8.x sample sets 41 as well,
        // but 0 is expected back.
        EXPECT_EQ(b.pointExtra, generation == 9 ? a.pointExtra : 0);
        EXPECT_EQ(b.axes, a.axes);
        ASSERT_EQ(b.attributes.size(), a.attributes.size());
        for (size_t k = 0; k < a.attributes.size(); ++k)
        {
            EXPECT_EQ(b.attributes[k].intValue, a.attributes[k].intValue);
            EXPECT_EQ(b.attributes[k].doubleValue, a.attributes[k].doubleValue);
            EXPECT_EQ(b.attributes[k].descriptionId, a.attributes[k].descriptionId);
        }
    }
    if (generation < 10)
    {
        ASSERT_EQ(out.entities[0].texts.size(), 1u);
        EXPECT_EQ(out.entities[0].texts[0].box, in.entities[0].texts[0].box);
        EXPECT_EQ(PolylineTypes(out.entities[0].polylines), (std::vector<int>{0, 1}));
    }
    ASSERT_EQ(out.generic.size(), 1u);
    const Entity& note = out.generic[0];
    EXPECT_EQ(note.polylines.coordinates, in.generic[0].polylines.coordinates);
    ASSERT_EQ(note.properties.size(), 2u);
    EXPECT_EQ(note.properties[0].value, "Break edges");
    EXPECT_EQ(note.properties[0].valueHidden, 1u);
    EXPECT_EQ(note.type, kGenericNote);
    EXPECT_EQ(note.userFlags, 1);
    ASSERT_EQ(out.modelViews.size(), 1u);
    const ModelView& view = out.modelViews[0];
    EXPECT_EQ(view.eyePosition, in.modelViews[0].eyePosition);
    EXPECT_EQ(view.targetPoint, in.modelViews[0].targetPoint);
    EXPECT_EQ(view.angle, 15.0f);
    EXPECT_EQ(view.viewportDiameter, 0.15f);
    EXPECT_EQ(view.active, 1);
    EXPECT_EQ(view.nameId, 2);
    EXPECT_EQ(view.properties.size(), generation >= 9 ? 1u : 0u);
    ASSERT_EQ(out.associations.size(), 1u);
    EXPECT_EQ(out.associations[0].source, in.associations[0].source);
    EXPECT_EQ(out.associations[0].destination, in.associations[0].destination);
    EXPECT_EQ(out.associations[0].reason, kReasonIncluded);
    ASSERT_EQ(out.userAttributes.size(), 1u);
    EXPECT_EQ(out.userAttributes[0].valueId, 7);
    // And written again, the same bytes.
    EXPECT_EQ(Written(out), bytes);
}

// A manager cut anywhere, or carrying trailing bytes, is refused with the place named.
TEST_P(PmiLayoutTest, RefusesEveryTruncationAndTrailingBytes)
{
    const int generation = GetParam();
    const std::vector<uint8_t> bytes = Written(Sample(generation));
    // 10.x ends in 20 bytes of empty lists that are skipped to the element's end.
    const size_t checked = generation >= 10 ? bytes.size() - 20 : bytes.size();
    // Tries every length from 0, the empty input, up to one byte short of the checked size. The
    // error must contain "offset", so that a refusal tells where the data ended.
    for (size_t cut = 0; cut < checked; ++cut)
    {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        Manager m;
        std::string error;
        EXPECT_FALSE(Read(part, generation, m, error)) << "cut at " << cut;
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    Manager m;
    std::string error;
    // One surplus byte is an error in generations 8 and 9. Generation 10 accepts it, since its
    // reader skips whatever is left up to the element's end.
    EXPECT_EQ(Read(longer, generation, m, error), generation >= 10) << error;
}

INSTANTIATE_TEST_SUITE_P(Generations, PmiLayoutTest, ::testing::Values(8, 9, 10),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "v" + std::to_string(info.param); });

// A minimal 8.x manager (PMI version 5) with one field replaced: each fault is named.
TEST(PmiManagerTest, RefusesLyingCountsFallingIndicesAndUnknownStrings)
{
    // Each case spoils one thing in an otherwise valid Sample(8) and names a part of the error it
    // must cause. Starting from a valid manager makes sure that the reader stops at that fault and
    // not at another.
    struct Case
    {
        const char* what;
        std::function<void(Manager&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"falling polyline index",
         [](Manager& m) {
             // The second polyline would run from vertex 3 back to 2. The next case removes one
             // number, leaving 11 where four vertices need 12. For string IDs, -1 stands for none,
             // so -2 is the first refused value below the table.
             m.generic[0].polylines.indices = {0, 3, 2};
         },
         "falls below"},
        {"coordinates that do not fit the indices",
         [](Manager& m) { m.generic[0].polylines.coordinates.pop_back(); }, "coordinates follow"},
        {"a string ID outside the table", [](Manager& m) { m.modelViews[0].nameId = 8; },
         "outside the 8-string table"},
        {"a negative string ID below -1", [](Manager& m) { m.generic[0].typeNameId = -2; },
         "outside"},
        {"a PMI version out of range", [](Manager& m) { m.version = 9; }, "is not 3..8"},
    };
    for (const Case& c : cases)
    {
        Manager m = Sample(8);
        c.spoil(m);
        std::vector<uint8_t> bytes;
        std::string error;
        // The writer has to let these faults through, or the reader would not get to see them. On
        // refusal the output must have no strings, so that a caller does not take a half-read
        // manager for a whole one.
        ASSERT_TRUE(WriteManager(m, bytes, error)) << c.what;
        Manager out;
        EXPECT_FALSE(Read(bytes, 8, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.strings.empty()) << c.what;
    }

    // A count far beyond what remains is refused before anything is made for it.
    std::vector<uint8_t> bytes = {8, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    Manager out;
    std::string error;
    // The last four bytes, lowest first, are 0x7FFFFFFF, or 2147483647, and no data follows them.
    // The count has to be checked against the remaining bytes before any array is sized by it.
    EXPECT_FALSE(Read(bytes, 8, out, error));
    EXPECT_NE(error.find("dimension count (2147483647) exceeds"), std::string::npos) << error;
}

// A manager larger than the read's memory limit is refused, not allocated.
TEST(PmiManagerTest, ChargesDecodedArraysToTheBudget)
{
    Manager m = Sample(9);
    // 20000 fits a 16-bit index and matches the 60000 coordinates, so the manager is well formed
    // and only the budget can refuse it. The coordinates alone take 240000 bytes as 32-bit floats,
    // against a limit of 100000.
    m.generic[0].polylines.indices = {0, 20000};
    m.generic[0].polylines.coordinates.assign(60000, 1.0f);
    const std::vector<uint8_t> bytes = Written(m);
    jt::ReadBudget budget(100000);
    Manager out;
    std::string error;
    EXPECT_FALSE(ReadManager(bytes.data(), bytes.size(), true, 9, budget, out, error, "test"));
    EXPECT_NE(error.find("memory limit"), std::string::npos) << error;
}

TEST(PmiManagerTest, PolylineTypesInBothProducerForms)
{
    struct Case
    {
        std::vector<int32_t> indices;
        std::vector<int16_t> pairs;
        std::vector<int> types;
    };
    // In the run form the first number of a pair is one more than the number of polylines up to
    // the run's end, and the second is the type. {4, 0, 6, 1} gives polylines 0 to 2 type 0 and
    // polylines 3 and 4 type 1. In the other form it is the polyline's last vertex: 1, 4 and 8 for
    // indices {0, 2, 5, 9}.
    const Case cases[] = {
        // Runs by position: three lines, two arrows, the two extension lines.
        {{0, 2, 4, 6, 10, 14, 16, 18}, {4, 0, 6, 1, 7, 4, 8, 5}, {0, 0, 0, 1, 1, 4, 5}},
        // A run repeated.
        {{0, 2, 4, 6, 8}, {5, 0, 5, 0}, {0, 0, 0, 0}},
        // One pair per polyline, naming its last vertex.
        {{0, 2, 5, 9}, {1, 8, 4, 0, 8, 1}, {8, 0, 1}},
        // Neither form: every polyline a line.
        {{0, 2, 4}, {9, 1}, {0, 0}},
        {{0, 2, 4}, {3}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        Polylines p;
        p.indices = c.indices;
        p.types = c.pairs;
        EXPECT_EQ(PolylineTypes(p), c.types);
    }
    // The opposite direction: PolylineTypePairs produces the run form, and these are the pairs of
    // the first case above, so the two functions agree on it.
    Polylines p;
    p.indices = {0, 2, 4, 6, 10, 14, 16, 18};
    p.types = PolylineTypePairs({0, 0, 0, 1, 1, 4, 5});
    EXPECT_EQ(p.types, (std::vector<int16_t>{4, 0, 6, 1, 7, 4, 8, 5}));
}

TEST(PmiManagerTest, WriterRefusesIndicesBeyondSixteenBits)
{
    Manager m = Sample(8);
    // The 120000 coordinates match 40000 vertices, so the index width is the only fault. The
    // writer must fail and not store a wrapped number, which the reader would meet as a falling
    // index.
    m.generic[0].polylines.indices = {0, 40000};
    m.generic[0].polylines.coordinates.assign(120000, 0.0f);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteManager(m, bytes, error));
    EXPECT_NE(error.find("40000"), std::string::npos) << error;
}

} // namespace
