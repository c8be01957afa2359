/*
 * Checks how the exporter takes options, names its files and writes parts and assemblies to disk
 * or to a memory buffer. One fixture creates an exporter on a started toolkit, and a second adds a
 * temporary folder and a small part to export. Results are read from three places: the return
 * value, the files found in the folder, and the logs that exporter and toolkit keep. Those toolkit
 * logs and switches are static state, so the test without a fixture resets them itself.
 */
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkEnvironment.h"
#include "platform/jtk/JtkSanitizeString.h"

#include "JtkTestFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace
{

using F = JtkEntityFactory;
using E = JtkCADExporter;

class JtkExporterTest : public JtkTest
{
protected:
    // The base SetUp has to run first: the factory returns null for an exporter while the toolkit
    // is not started. A fatal failure here makes GoogleTest skip the test body, so the tests can
    // use the exporter without checking it again.
    void SetUp() override
    {
        JtkTest::SetUp();
        exporter = F::createCADExporter();
        ASSERT_NE(exporter, nullptr);
    }
    // Owned by the toolkit and gone when its session ends, so the fixture holds a plain pointer
    // and does not release it.
    E* exporter = nullptr;
};

TEST_F(JtkExporterTest, TheLastExporterMadeIsKnownToTests)
{
    EXPECT_EQ(JtkTesting::lastExporter(), exporter);
    E* second = F::createCADExporter();
    EXPECT_EQ(JtkTesting::lastExporter(), second);
    // Without a call number the refusal takes effect at the next creation.
    JtkTesting::failCreate("createCADExporter");
    EXPECT_EQ(F::createCADExporter(), nullptr);
    EXPECT_EQ(JtkTesting::lastExporter(), second) << "a refused creation changes nothing";
}

TEST_F(JtkExporterTest, DefaultsAnswerBySelector)
{
    EXPECT_EQ(exporter->getOption(E::kVersionSelector), 19);
    EXPECT_EQ(exporter->getOption(E::kStructureSelector), 1);
    EXPECT_EQ(exporter->getOption(E::kGeometrySelector), 10);
    EXPECT_EQ(exporter->getOption(E::kBrepKindSelector), 61);
    // An unknown selector is answered with 0, which is none of the four defaults above, and leaves
    // a message.
    EXPECT_EQ(exporter->getOption(7), 0);
    EXPECT_TRUE(JtkTesting::hasMessage("unknown option selector 7"));
}

// Proves that a value alone decides which option it belongs to, since setOption is given no
// selector.
TEST_F(JtkExporterTest, EachValueSetsExactlyItsOwnOption)
{
    struct Case
    {
        int value;
        int selector;
    };
    // Each selector's group starts with a value other than the default and ends with the default.
    // Every step therefore changes something: selector 4 goes 19, 21, 23, 25 and back to 19.
    const Case cases[] = {{21, 4}, {23, 4}, {25, 4}, {19, 4}, {2, 2},   {3, 2},
                          {1, 2},  {9, 3},  {11, 3}, {10, 3}, {62, 20}, {61, 20}};
    for (const Case& c : cases)
    {
        const int selectors[] = {2, 3, 4, 20};
        // Taken before the call, so that a value landing under a second selector shows up as a
        // difference in the loop below.
        std::map<int, int> before;
        for (int s : selectors)
            before[s] = exporter->getOption(s);
        EXPECT_EQ(exporter->setOption(c.value), 1) << c.value;
        for (int s : selectors)
            EXPECT_EQ(exporter->getOption(s), s == c.selector ? c.value : before[s]) << c.value;
    }
    // Numbers that are not option values: 4 and 20 are selectors only, 12, 60 and 63 lie directly
    // beside accepted values, and 0 and -1 lie below them.
    const int unknown[] = {0, 4, 12, 20, 60, 63, -1};
    for (int value : unknown)
    {
        EXPECT_EQ(exporter->setOption(value), 0) << value;
        EXPECT_TRUE(JtkTesting::hasMessage("unknown option value " + std::to_string(value)));
    }
    // The refused values changed nothing, so the version is still the 19 that the cases ended on.
    EXPECT_EQ(exporter->getOption(4), 19);
    // The log takes refused values as well as accepted ones: 12 cases and 7 unknown values make 19
    // entries.
    EXPECT_EQ(exporter->optionLog().size(), std::size(cases) + std::size(unknown));
    EXPECT_EQ(exporter->optionLog().front(), 21);
}

TEST(JtkFileNameTest, RootNamesBecomeSafeFileNames)
{
    // This test has no fixture, so it clears whatever an earlier test left in the static character
    // set and the call counter.
    JtkTesting::reset();
    struct Case
    {
        const char* name;
        const char* file;
    };
    // Each replaced character becomes one underscore, so the length is kept: the two "../" at the
    // start of the path example give six underscores. Bytes of a multi-byte UTF-8 character pass
    // unchanged, and an empty name gets a fixed one.
    const Case withDefaultSet[] = {
        {"", "untitled.jt"},
        {"bracket", "bracket.jt"},
        {"a-b", "a_b.jt"},
        {"a:b*c?", "a_b_c_.jt"},
        {"../../etc/passwd", "______etc_passwd.jt"},
        {"..", "__.jt"},
        {".", "_.jt"},
        {"a\\b", "a_b.jt"},
        {"tab\there", "tab_here.jt"},
        {"caf\xC3\xA9", "caf\xC3\xA9.jt"},
    };
    for (const Case& c : withDefaultSet)
        EXPECT_EQ(JtkSanitizeString::fileName(c.name), c.file) << c.name;

    // Over-long names are cut at a character boundary, within what a file system takes.
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA9"; // two bytes each
    const std::string cut = JtkSanitizeString::fileName(JtkString(longName.c_str()));
    // The 150 characters take 300 bytes. The cut keeps 200 bytes, which is 100 whole characters,
    // and the suffix is added after the cut, giving 203 bytes.
    EXPECT_EQ(cut, longName.substr(0, 200) + ".jt");

    // Emptied, the set still cannot let a name climb out of its folder.
    JtkSanitizeString::SetCharactersToBeSanitized(JtkString(""));
    // The hyphen and the colon are replaced only because the default set lists them, so with an
    // empty set they stay.
    EXPECT_EQ(JtkSanitizeString::fileName("a-b:c"), "a-b:c.jt");
    EXPECT_EQ(JtkSanitizeString::fileName("../x/y"), "___x_y.jt");
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the b would become part of the escape.
    EXPECT_EQ(JtkSanitizeString::fileName("a\x01"
                                          "b"),
              "a_b.jt");
    EXPECT_EQ(JtkTesting::sanitizeSetCalls(), 1);
    // The set is shared by the whole process, so it must be put back or later tests would get
    // other file names.
    JtkTesting::reset();
    EXPECT_EQ(JtkTesting::sanitizedSet(), JtkSanitizeString::kDefaultSet);
}

// Adds a folder of its own and a part with one triangle to each test, so that exports have
// something to write and a place to write it.
class JtkExportRunTest : public JtkExporterTest
{
protected:
    void SetUp() override
    {
        JtkExporterTest::SetUp();
        // mkdtemp replaces the X characters in place, so this must be a writable array, and dir
        // can be copied from it only after the call.
        char pattern[] = "/tmp/jtk-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The hyphen is in the default set of replaced characters, which is why the tests below
        // expect the file part_1.jt.
        root = F::createPart("part-1", 0, -1);
        JtkPolygonSet* set = F::createPolygonSet(1, 0, 0);
        const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float n[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        set->addPolygon(v, 3, n, 3, nullptr, 0);
        root->addShape(set, 0);
    }
    // Undoes SetUp in reverse order. The root is released later still, when the fixture object is
    // destroyed; entities may outlive the toolkit's session.
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        JtkExporterTest::TearDown();
    }
    // Tells a refusal for want of a writer from a real failure. It searches the messages logged so
    // far, so callers combine it with a result of 0.
    bool writerMissing() const { return JtkTesting::hasMessage("not available yet"); }

    std::string dir;
    JtkEntityPtr<JtkPart> root;
};

TEST_F(JtkExportRunTest, VersionsTheWriterCannotProduceAreRefusedByName)
{
    exporter->setOutputDirectory(JtkString::fromUtf8(dir));
    for (int version : {21, 23, 25})
    {
        exporter->setOption(version);
        EXPECT_EQ(exporter->exportToFile(root.get()), 0);
        EXPECT_TRUE(JtkTesting::hasMessage("version option " + std::to_string(version)));
        // Starts as its own address, a value that is certainly not null, so the check for null
        // below proves that the refused export cleared it. The length starts at -1 for the same
        // reason.
        unsigned char* buffer = reinterpret_cast<unsigned char*>(&buffer);
        int length = -1;
        EXPECT_EQ(exporter->exportToBuffer(root.get(), buffer, length), 0);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(length, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(JtkExportRunTest, PerPartAndShatteredLayoutsWriteTheAssemblyAndAFolderBesideIt)
{
    // cart places the part and the axle, which places the part again.
    JtkEntityPtr<JtkAssembly> cart(F::createAssembly("cart", 0, -1));
    JtkAssembly* axle = F::createAssembly("axle", 0, -1);
    ASSERT_EQ(cart->addChild(root.get()), 1);
    ASSERT_EQ(cart->addChild(axle), 1);
    ASSERT_EQ(axle->addChild(root.get()), 1);
    exporter->setOutputDirectory(JtkString::fromUtf8(dir));
    namespace fs = std::filesystem;
    // Lists the files under the folder by relative path. Directory iteration has no fixed order,
    // so the names are sorted before they are compared.
    const auto listing = [&]
    {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file())
                files.push_back(fs::relative(e.path(), dir).string());
        std::sort(files.begin(), files.end());
        return files;
    };
    // Value 2 writes the assembly and one file per part. The part is placed twice, under cart and
    // under axle, but is written once, and axle gets no file of its own.
    exporter->setOption(2);
    ASSERT_EQ(exporter->exportToFile(cart.get()), 1);
    EXPECT_EQ(exporter->exports().back().path, dir + "/cart.jt");
    EXPECT_EQ(listing(), (std::vector<std::string>{"cart.jt", "cart/part_1.jt"}));
    // The first layout's files must go, or the next listing would mix both results.
    fs::remove_all(dir + "/cart");
    fs::remove(dir + "/cart.jt");
    // Value 3 also writes a file for the nested assembly, so axle.jt joins the part in the folder.
    exporter->setOption(3);
    ASSERT_EQ(exporter->exportToFile(cart.get()), 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{"cart.jt", "cart/axle.jt", "cart/part_1.jt"}));
    // A buffer holds one image, whatever the structure.
    unsigned char* buffer = nullptr;
    int length = 0;
    ASSERT_EQ(exporter->exportToBuffer(cart.get(), buffer, length), 1);
    EXPECT_TRUE(JtkTesting::hasMessage("structure option 3 applies to files"));
    F::deleteMemory(buffer);
}

TEST_F(JtkExportRunTest, NoRootNothingWritten)
{
    EXPECT_EQ(exporter->exportToFile(nullptr), 0);
    EXPECT_TRUE(JtkTesting::hasMessage("no root node to export"));
}

TEST_F(JtkExportRunTest, RecordsWhatEachExportSaw)
{
    exporter->setOutputDirectory(JtkString::fromUtf8(dir));
    JtkTesting::setInitialOption(28, 1);
    // The result is not checked, because the test is about the record and not about whether a file
    // could be written.
    exporter->exportToFile(root.get());
    ASSERT_EQ(exporter->exports().size(), 1u);
    const JtkExportRecord& r = exporter->exports()[0];
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.option28, 1);
    EXPECT_EQ(r.root, root.get());
    EXPECT_EQ(r.directory, dir);
    EXPECT_EQ(r.path, dir + "/part_1.jt");
    EXPECT_FALSE(r.toBuffer);
    // Recording added no call of its own between the export's start and its end.
    EXPECT_EQ(JtkTesting::callNames().back(), "JtkCADExporter::exportToFile");
}

TEST_F(JtkExportRunTest, ForcedResultsAndEmptyBuffers)
{
    JtkTesting::forceExportResult(1);
    EXPECT_EQ(exporter->exportToFile(root.get()), 1);
    JtkTesting::forceExportResult(0);
    EXPECT_EQ(exporter->exportToFile(root.get()), 0);
    // Ends the forcing: the buffer export below succeeds although the last forced result was 0.
    JtkTesting::forceExportResult(-1);

    JtkTesting::forceEmptyBuffer(true);
    unsigned char* buffer = nullptr;
    int length = -1;
    EXPECT_EQ(exporter->exportToBuffer(root.get(), buffer, length), 1);
    // An empty result is still a real buffer that the caller has to release; a length of 0 does
    // not mean there is nothing to free.
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(F::deleteMemory(buffer), 1);
}

TEST_F(JtkExportRunTest, BufferAndFileHoldTheSameBytes)
{
    exporter->setOutputDirectory(JtkString::fromUtf8(dir));
    unsigned char* buffer = nullptr;
    int length = 0;
    const int toBuffer = exporter->exportToBuffer(root.get(), buffer, length);
    // Skips only when the message names the missing writer. A failure for another reason goes on
    // to the assertion and fails the test.
    if (toBuffer == 0 && writerMissing())
        GTEST_SKIP() << "the JT writer is not available yet";
    ASSERT_EQ(toBuffer, 1);
    ASSERT_EQ(exporter->exportToFile(root.get()), 1);
    const std::string path = dir + "/part_1.jt";
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(length));
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + length), bytes);
    // The buffer belongs to the caller and counts as handed out until deleteMemory takes it back.
    EXPECT_TRUE(JtkTesting::isOutstanding(buffer));
    F::deleteMemory(buffer);
}

TEST_F(JtkExportRunTest, AMissingDirectoryFailsWithAMessage)
{
    // The export does not create its output folder, so a path that does not exist must end in a
    // refusal that names the whole file path.
    exporter->setOutputDirectory(JtkString::fromUtf8(dir + "/missing"));
    const int result = exporter->exportToFile(root.get());
    if (result == 0 && writerMissing())
        GTEST_SKIP() << "the JT writer is not available yet";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(JtkTesting::hasMessage("cannot open " + dir + "/missing/part_1.jt"));
}

} // namespace
