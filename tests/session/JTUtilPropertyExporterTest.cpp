// JTUtilPropertyExporter: file properties on JT nodes.
#include "session/JTUtilPropertyExporter.h"

#include "platform/host/FileProperties.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkVersion.h"
#include "session/JTUtilOutputStream.h"
#include "tests/support/StartedToolkitTest.h"

#include <gtest/gtest.h>

#include <sstream>

using ZYL::CustomProperty;
using ZYL::FileProperties;
using ZYL::JTUtilOutputStream;
using ZYL::JTUtilPropertyExporter;
using ZYL::UTF16String;

namespace
{

// Checks which JT properties JTUtilPropertyExporter puts on a node for a given FileProperties, in
// what order and with what value types. The fixture makes a stream and an empty part once the
// toolkit is up, and lets go of both before it is shut down. Tests fill a FileProperties, call
// SetJTProperties and compare the node's properties, rendered as text by Written(). No file is
// exported; the stream matters for its geometry and XT settings, which decide the B-rep type.
class PropertyExporterTest : public StartedToolkitTest
{
protected:
    void SetUp() override
    {
        // The base set-up must run first, as the stream and the part are made by the toolkit it
        // starts.
        StartedToolkitTest::SetUp();
        stream = std::make_unique<JTUtilOutputStream>(u"out.jt");
        node = JtkEntityFactory::createPart(JtkString("p"), 0, -1);
    }
    void TearDown() override
    {
        // Both are released while the toolkit is still running, so the base tear-down comes last.
        node = nullptr;
        stream.reset();
        StartedToolkitTest::TearDown();
    }

    // The node's properties, one text each: key=value (trailing arguments).
    std::vector<std::string> Written() const
    {
        // Kept in the node's own order, unsorted, because the tests check the order of writing as
        // well.
        std::vector<std::string> out;
        for (int i = 0; i < node->numProperties(); ++i)
        {
            const JtkProperty* p = node->getProperty(i);
            std::ostringstream text;
            text << p->getKey().utf8() << "=";
            switch (p->getKind())
            {
            case JtkProperty::kText:
                text << p->getText().utf8();
                break;
            case JtkProperty::kInt:
                text << "int " << p->getInt();
                break;
            case JtkProperty::kFloat:
                text << "float " << p->getFloat();
                break;
            case JtkProperty::kDate:
                text << "date";
                for (int16_t v : p->date())
                    text << " " << v;
                break;
            }
            const auto& t = p->trailing();
            // Dates carry three trailing arguments and the other kinds two, hence "(1,1,0)"
            // against "(1,1)".
            text << " (" << t[0] << "," << t[1] << (p->getKind() == JtkProperty::kDate ? "," : "")
                 << (p->getKind() == JtkProperty::kDate ? std::to_string(t[2]) : "") << ")";
            out.push_back(text.str());
        }
        return out;
    }
    // Asked of the toolkit, so the expected texts do not fix a version number.
    std::string Version() const { return std::string(JtkVersion::version()); }

    std::unique_ptr<JTUtilOutputStream> stream;
    JtkEntityPtr<JtkPart> node;
};

// Takes ordinary calendar numbers: 2020, 3, 5 is stored as tm_year 120, tm_mon 2, tm_mday 5.
std::tm Date(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST_F(PropertyExporterTest, NothingIsWrittenWithoutAllThreeArguments)
{
    FileProperties properties;
    properties.SetAuthor(u"Ann").AddCustomProperty(CustomProperty::Integer(u"n", 1));
    // Each call leaves out a different argument, and the node must still be empty after all three.
    JTUtilPropertyExporter::SetJTProperties(&properties, nullptr, node.get());
    JTUtilPropertyExporter::SetJTProperties(nullptr, stream.get(), node.get());
    JTUtilPropertyExporter::SetJTProperties(&properties, stream.get(), nullptr);
    EXPECT_EQ(node->numProperties(), 0);
}

TEST_F(PropertyExporterTest, CustomPropertiesThenTheFixedOnesInOrder)
{
    FileProperties properties;
    properties.SetAuthor(u"Ann Müller")
        .SetTitle(u"Gear box")
        .SetCADSource(u"Modeller 7")
        .AddCustomProperty(CustomProperty::Text(u"Part No", u"A-1"))
        .AddCustomProperty(CustomProperty::Integer(u"Count", -3))
        .AddCustomProperty(CustomProperty::Real(u"Ratio", 0.1))
        .AddCustomProperty(CustomProperty::Boolean(u"Flag", true))
        .AddCustomProperty(CustomProperty::Boolean(u"Off", false))
        .AddCustomProperty(CustomProperty::Date(u"Made", Date(2020, 3, 5, 10, 20, 30)))
        .AddCustomProperty(CustomProperty::Date(u"Translation Date", Date(2021, 1, 1, 0, 0, 0)))
        .AddCustomProperty(
            CustomProperty::OfType(static_cast<ZYL::CustomPropertyTypeEnum>(7), u"Unknown kind"));
    JTUtilPropertyExporter::SetJTProperties(&properties, stream.get(), node.get());

    std::ostringstream ratio;
    ratio << "Ratio=float " << 0.1f << " (1,1)";
    // Six of the eight custom properties arrive: the one named "Translation Date" and the one of
    // unknown type 7 are left out. The fixed properties follow, although they were set first.
    // Booleans become integers, and a date has its full year but a month counted from zero, so
    // March is 2.
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "Part No=A-1 (1,1)",
                             "Count=int -3 (1,1)",
                             ratio.str(),
                             "Flag=int 1 (1,1)",
                             "Off=int 0 (1,1)",
                             "Made=date 2020 2 5 10 20 30 (1,1,0)",
                             "Author=Ann Müller (1,1)",
                             "Title=Gear box (1,1)",
                             "Brep Type=JT Brep (1,1)",
                             "CAD Source=Modeller 7 (1,1)",
                             "JT Toolkit Version=" + Version() + " (1,1)",
                         }));
    EXPECT_EQ(node->getProperty(2)->getFloat(), 0.1f) << "the nearest single-precision value";
}

TEST_F(PropertyExporterTest, OnlyTheBrepTypeAndToolkitVersionForEmptyProperties)
{
    FileProperties properties;
    JTUtilPropertyExporter::SetJTProperties(&properties, stream.get(), node.get());
    // Author, title and CAD source are left out when empty; these two are written regardless.
    EXPECT_EQ(Written(), (std::vector<std::string>{"Brep Type=JT Brep (1,1)",
                                                   "JT Toolkit Version=" + Version() + " (1,1)"}));
}

TEST_F(PropertyExporterTest, AnEqualPropertyUnderTheSameKeyIsWrittenOnce)
{
    FileProperties same;
    same.SetAuthor(u"Ann").AddCustomProperty(CustomProperty::Text(u"Author", u"Ann"));
    JTUtilPropertyExporter::SetJTProperties(&same, stream.get(), node.get());
    // The custom and the fixed author are equal in key and value and count once; with the B-rep
    // type and the toolkit version that makes three.
    EXPECT_EQ(node->numProperties(), 3);
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kProperty), 3u) << "the duplicate is released";

    JtkEntityPtr<JtkPart> other = JtkEntityFactory::createPart(JtkString("q"), 0, -1);
    FileProperties different;
    different.SetAuthor(u"Ann").AddCustomProperty(CustomProperty::Text(u"Author", u"Bob"));
    JTUtilPropertyExporter::SetJTProperties(&different, stream.get(), other.get());
    // With different values both authors stay, the custom one first, so the count is four.
    ASSERT_EQ(other->numProperties(), 4);
    EXPECT_EQ(other->getProperty(0)->getText().utf8(), "Bob");
    EXPECT_EQ(other->getProperty(1)->getText().utf8(), "Ann");

    // A repeated call on the same node does not see what an earlier call wrote.
    JTUtilPropertyExporter::SetJTProperties(&same, stream.get(), node.get());
    // Duplicates are looked for only within one call, so the second call adds its three again: 3 +
    // 3 = 6.
    EXPECT_EQ(node->numProperties(), 6);
}

TEST_F(PropertyExporterTest, TheBrepTypeFollowsTheStream)
{
    // Geometry 9 gives "No Brep" even with XT on. Otherwise the XT setting decides, and 11 reads
    // the same as 10.
    const struct
    {
        int geometry;
        bool xt;
        const char* type;
    } cases[] = {{10, false, "JT Brep"},
                 {10, true, "XT Brep"},
                 {9, true, "No Brep"},
                 {11, false, "JT Brep"}};
    for (const auto& c : cases)
    {
        JTUtilOutputStream s(u"out.jt");
        s.SetGeometry(c.geometry);
        s.SetXTBrep(c.xt);
        JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart(JtkString("p"), 0, -1);
        FileProperties none;
        JTUtilPropertyExporter::SetJTProperties(&none, &s, part.get());
        // An empty FileProperties leaves just the two unconditional properties, which puts the
        // B-rep type at index 0.
        ASSERT_EQ(part->numProperties(), 2);
        EXPECT_EQ(part->getProperty(0)->getText().utf8(), c.type) << c.geometry << " " << c.xt;
    }
}

TEST_F(PropertyExporterTest, PropertiesTheToolkitRefusesAreLeftOut)
{
    FileProperties properties;
    properties.SetAuthor(u"Ann").AddCustomProperty(CustomProperty::Integer(u"n", 1));
    // The custom property is created first and succeeds. Creation fails from the second one on, so
    // the author, the B-rep type and the toolkit version are missing from the node.
    JtkTesting::failCreate("createProperty", 2);
    JTUtilPropertyExporter::SetJTProperties(&properties, stream.get(), node.get());
    EXPECT_EQ(Written(), (std::vector<std::string>{"n=int 1 (1,1)"}));
}

} // namespace
