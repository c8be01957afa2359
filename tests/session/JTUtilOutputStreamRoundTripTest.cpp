// End to end through JT bytes: a part built in code with file properties is written by the
// output stream to a file and to a buffer, and read back by the toolkit's importer. The read
// back waits for the JT reader; until it is there those checks skip.
#include "session/JTUtilOutputStream.h"

#include "appearance/JTUtilUtility.h"
#include "platform/host/FileProperties.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkVersion.h"
#include "session/JTUtilPropertyExporter.h"
#include "tests/support/StartedToolkitTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using ZYL::CustomProperty;
using ZYL::FileProperties;
using ZYL::JTUtilOutputStream;
using ZYL::JTUtilPropertyExporter;
using ZYL::UTF16String;

namespace
{

// Exports a small part with file properties through JTUtilOutputStream, to a file and to memory,
// then checks the header bytes and what the importer reads back. The helpers build the part and
// its properties, list a node's properties as sorted text, and load a written file as bytes. Each
// test gives the stream a path in the temp folder, hands it a root and exports; the result is then
// looked up under the root's name, not the name the stream was given. Properties have to be on the
// part before the export, and a configuration has to be loaded before the setters it is meant to
// override.
class StreamRoundTripTest : public StartedToolkitTest
{
protected:
    // A millimetre part with one lit triangle.
    static JtkPart* MakePart(const char* name)
    {
        JtkPart* part = JtkEntityFactory::createPart(JtkString(name), 0, -1);
        part->setUnits(2);
        JtkPolygonSet* shape = JtkEntityFactory::createPolygonSet(1, 0, 0);
        const float v[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
        const float n[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        // The counts are in corners, not floats: nine values in each array make three corners,
        // with one normal per corner along +z.
        shape->addPolygon(v, 3, n, 3, nullptr, 0, nullptr, 0, 0);
        part->addShape(shape, 0);
        // Returned raw; each test puts it in a JtkEntityPtr straight away, which then holds the
        // part.
        return part;
    }

    static FileProperties Properties()
    {
        // std::tm counts years from 1900 and months from zero, so these fields mean 5 March 2020,
        // 10:20:30.
        std::tm made{};
        made.tm_year = 2020 - 1900;
        made.tm_mon = 2;
        made.tm_mday = 5;
        made.tm_hour = 10;
        made.tm_min = 20;
        made.tm_sec = 30;
        FileProperties properties;
        properties.SetAuthor(u"Ann Müller")
            .SetTitle(u"Gear box")
            .SetCADSource(u"Modeller 7")
            .AddCustomProperty(CustomProperty::Text(u"Part No", u"A-1"))
            .AddCustomProperty(CustomProperty::Integer(u"Count", 3))
            .AddCustomProperty(CustomProperty::Real(u"Ratio", 0.1))
            .AddCustomProperty(CustomProperty::Boolean(u"Flag", true))
            .AddCustomProperty(CustomProperty::Date(u"Made", made));
        return properties;
    }

    // Every property of node as "key=value", sorted.
    static std::vector<std::string> PropertyTexts(const JtkHierarchy& node)
    {
        std::vector<std::string> out;
        for (int i = 0; i < node.numProperties(); ++i)
        {
            const JtkProperty* p = node.getProperty(i);
            std::ostringstream text;
            // The kind goes in front of the value, so an integer 3 and a text "3" under the same
            // key do not compare equal.
            text << p->getKey().utf8() << "=" << p->getKind() << ":";
            switch (p->getKind())
            {
            case JtkProperty::kText:
                text << p->getText().utf8();
                break;
            case JtkProperty::kInt:
                text << p->getInt();
                break;
            case JtkProperty::kFloat:
                text << p->getFloat();
                break;
            case JtkProperty::kDate:
                for (int16_t v : p->date())
                    text << v << " ";
                break;
            }
            out.push_back(text.str());
        }
        // Sorted so that the comparison does not depend on the order in which the importer returns
        // the properties.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty
    // vector, which then fails the header check.
    static std::vector<unsigned char> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Header(const std::vector<unsigned char>& bytes)
    {
        // 14 is the length of "Version 8.1 JT". The min keeps the range inside a shorter or empty
        // file. A 10.x header is one character longer, so the tests for those cut their own
        // prefix.
        return std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 14));
    }

    TempFolder folder_;
};

TEST_F(StreamRoundTripTest, APartWithFilePropertiesComesBackFromFileAndBuffer)
{
    std::filesystem::create_directories(folder_.path() / "out");
    // Only the directory of this name counts for the export; the file name part is replaced by the
    // root's name.
    JTUtilOutputStream stream{UTF16String(folder_.file("out/ignored name.jt").c_str())};
    JtkEntityPtr<JtkPart> part = MakePart("gear-box");
    const FileProperties properties = Properties();
    // The stream is passed because the B-rep type property is taken from its settings, so those
    // should be final by now.
    JTUtilPropertyExporter::SetJTProperties(&properties, &stream, part.get());
    stream.SetRoot(part.get());

    ASSERT_TRUE(stream.ExportFile());
    const std::string path = folder_.file("out/gear-box.jt");
    ASSERT_TRUE(std::filesystem::exists(path)) << "written into the file name's directory, "
                                                  "named after the root, its hyphen kept";
    const std::vector<unsigned char> file = Bytes(path);
    EXPECT_EQ(Header(file), "Version 8.1 JT");

    int length = 0;
    unsigned char* buffer = nullptr;
    ASSERT_TRUE(stream.ExportBuffer(length, buffer));
    // Copied at once, so that the toolkit's buffer can go back through JtDelete and the rest of
    // the test works on the copy.
    const std::vector<unsigned char> image(buffer, buffer + length);
    ZYL::JTUtilUtility::JtDelete(buffer);
    EXPECT_EQ(image, file) << "the buffer holds the same image as the file";

    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    ASSERT_NE(importer, nullptr);
    JtkEntityPtr<JtkHierarchy> fromFile = importer->importFromFile(JtkString(path.c_str()));
    JtkEntityPtr<JtkHierarchy> fromBuffer =
        importer->importFromMemory(image.data(), static_cast<int>(image.size()));
    // Skips only when the toolkit has said the reader is unavailable. A null result without that
    // message goes on and fails in the loop below. The byte checks above have run either way.
    if (!fromFile && JtkTesting::hasMessage("not available yet"))
        GTEST_SKIP() << "the JT reader is not available yet";

    const std::vector<std::string> expected = PropertyTexts(*part);
    // Five custom properties plus author, title and CAD source make eight; the exporter adds the
    // B-rep type and the toolkit version. The count also keeps two empty lists from passing as
    // equal.
    ASSERT_EQ(expected.size(), 10u);
    for (const JtkEntityPtr<JtkHierarchy>& back : {fromFile, fromBuffer})
    {
        ASSERT_TRUE(back);
        auto* backPart = dynamic_cast<JtkPart*>(back.get());
        ASSERT_NE(backPart, nullptr);
        EXPECT_EQ(backPart->getName().utf8(), "gear-box");
        EXPECT_EQ(backPart->getUnits(), 2);
        EXPECT_EQ(PropertyTexts(*backPart), expected);
    }
}

TEST_F(StreamRoundTripTest, AConfiguredFormatAndBrepKindWinOverTheSetters)
{
    const std::string config = folder_.write("jt.cfg", "JtFileFormat = 8.1\nautoXtBrep = true\n");
    JTUtilOutputStream stream{UTF16String(folder_.file("a.jt").c_str())};
    stream.SetConfigFile(UTF16String(config.c_str()));
    // Both setters come after the configuration and are ignored: 21 would give a 9.5 file, but the
    // version stays at 19, which is written as 8.1.
    stream.SetVersion(21);
    stream.SetXTBrep(false);
    EXPECT_EQ(stream.Version(), 19);
    EXPECT_TRUE(stream.XTBrep());
    JtkEntityPtr<JtkPart> part = MakePart("configured");
    stream.SetRoot(part.get());
    ASSERT_TRUE(stream.ExportFile());
    EXPECT_EQ(Header(Bytes(folder_.file("configured.jt"))), "Version 8.1 JT");
}

TEST_F(StreamRoundTripTest, AConfiguredNewerFormatIsWritten)
{
    const std::string config = folder_.write("newer.cfg", "JtFileFormat = 10.0\n");
    JTUtilOutputStream stream{UTF16String(folder_.file("a.jt").c_str())};
    stream.SetConfigFile(UTF16String(config.c_str()));
    EXPECT_EQ(stream.Version(), 23);
    JtkEntityPtr<JtkPart> part = MakePart("configured10");
    stream.SetRoot(part.get());
    ASSERT_TRUE(stream.ExportFile());
    const std::vector<unsigned char> bytes = Bytes(folder_.file("configured10.jt"));
    // Guards the iterator arithmetic below, which reads 15 characters, the length of "Version 10.0
    // JT".
    ASSERT_GT(bytes.size(), 15u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "Version 10.0 JT");
}

TEST_F(StreamRoundTripTest, WithoutAConfigurationTheVersionSetIsWritten)
{
    const struct
    {
        int version;
        const char* header;
    } cases[] = {{21, "Version 9.5 JT"}, {23, "Version 10.0 JT"}, {25, "Version 10.5 JT"}};
    for (const auto& c : cases)
    {
        JTUtilOutputStream stream{UTF16String(folder_.file("a.jt").c_str())};
        stream.SetVersion(c.version);
        EXPECT_EQ(stream.Version(), c.version);
        // A name per case, such as "newer21", gives each case its own file, so an earlier case's
        // output cannot satisfy a later one.
        const std::string name = "newer" + std::to_string(c.version);
        JtkEntityPtr<JtkPart> part = MakePart(name.c_str());
        stream.SetRoot(part.get());
        ASSERT_TRUE(stream.ExportFile()) << c.header;
        const std::vector<unsigned char> bytes = Bytes(folder_.file(name + ".jt"));
        const std::string header(c.header);
        ASSERT_GT(bytes.size(), header.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
    }
}

} // namespace
