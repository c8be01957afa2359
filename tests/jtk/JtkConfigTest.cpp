/*
 * Checks how configuration text becomes key and value entries, and how those entries turn into
 * exporter options. Text arrives through load or parse, setActive switches the configuration on,
 * and setExporter then applies the known keys by setting options on the exporter. Both loading and
 * activation must come before setExporter, or it returns 0 and changes nothing. Each test gets a
 * new configuration and exporter from the fixture, which also removes the temporary files written
 * along the way.
 */
#include "platform/jtk/JtkConfig.h"
#include "platform/jtk/JtkCADExporter.h"

#include "JtkTestFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{

using F = JtkEntityFactory;
using E = JtkCADExporter;

class JtkConfigTest : public JtkTest
{
protected:
    // The base fixture is set up first and torn down last, so the objects are created and used
    // while it is in force.
    void SetUp() override
    {
        JtkTest::SetUp();
        config = F::createConfig();
        exporter = F::createCADExporter();
    }
    void TearDown() override
    {
        for (const std::string& p : files)
            std::remove(p.c_str());
        JtkTest::TearDown();
    }
    // The number of files so far and the process id make the name unique. Binary mode keeps line
    // ends and UTF-16 bytes as given, and the temporary stream closes at the end of its statement,
    // so the file is complete before it is loaded.
    std::string write(const std::string& content)
    {
        const std::string path =
            std::filesystem::temp_directory_path() / ("jtk-config-" + std::to_string(files.size()) +
                                                      "-" + std::to_string(::getpid()) + ".cfg");
        std::ofstream(path, std::ios::binary) << content;
        files.push_back(path);
        return path;
    }
    // The order matters: setExporter applies what is loaded and active at that moment, so it comes
    // after the other two calls.
    JtkConfigSettings* applied(const std::string& content)
    {
        config->parse(content);
        config->setActive(1);
        config->setExporter(exporter);
        return config->getSettings(1);
    }

    JtkConfig* config = nullptr;
    E* exporter = nullptr;
    std::vector<std::string> files;
};

TEST_F(JtkConfigTest, TheFileFormatKeepsKeysValuesAndIgnoresNoise)
{
    const std::string text = "# a comment\n"
                             "\n"
                             "  JtFileFormat = 8.1   # trailing comment\n"
                             "structureOption=\"monolithic\"\n"
                             "quoted = 'a # not a comment'\n"
                             "empty =\n"
                             "this line has no equals sign\n"
                             "customKey = kept\n"
                             "customKey = replaced\n"
                             "\r\n"
                             "windows = crlf\r\n";
    ASSERT_EQ(config->load(JtkString::fromUtf8(write(text))), 1);
    JtkConfigSettings* settings = config->getSettings(1);
    ASSERT_NE(settings, nullptr);
    auto value = [&](const char* key)
    {
        // The marker keeps an absent key apart from a key whose value is empty.
        const JtkConfigEntry* e = settings->findEntry(key);
        return e == nullptr ? std::string("<none>") : e->getValue().utf8();
    };
    EXPECT_EQ(value("JtFileFormat"), "8.1");
    EXPECT_EQ(value("structureOption"), "monolithic");
    EXPECT_EQ(value("quoted"), "a # not a comment");
    EXPECT_EQ(value("empty"), "");
    EXPECT_EQ(value("customKey"), "replaced");
    EXPECT_EQ(value("windows"), "crlf");
    EXPECT_EQ(value("missing"), "<none>");
    // Six keys remain because the repeated customKey replaces its entry and does not add a second
    // one.
    EXPECT_EQ(settings->entries().size(), 6u);
    EXPECT_TRUE(JtkTesting::hasMessage("line 7 has no '='"));
    EXPECT_EQ(config->getSettings(2), nullptr);
}

TEST_F(JtkConfigTest, ATokenIsSetByAnyNonEmptyValue)
{
    // A pair of quotes with nothing between them is stripped to an empty value, so it leaves the
    // token unset just like a bare equals sign.
    JtkConfigSettings* settings =
        applied("autoXtBrep = false\nincludeGeom = 0\nincludeBrep =\nJtFileFormat = \"\"\n");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isSet("autoXtBrep"));  // "false" still names the token
    EXPECT_TRUE(settings->isSet("includeGeom")); // and so does "0"
    EXPECT_FALSE(settings->isSet("includeBrep"));
    EXPECT_FALSE(settings->isSet("JtFileFormat"));
    EXPECT_FALSE(settings->isSet("structureOption"));
}

TEST_F(JtkConfigTest, HandingOverTheExporterAppliesTheKnownKeys)
{
    struct Case
    {
        const char* text;
        int selector;
        int value;
    };
    // For the two include keys the presence of a value decides, not its meaning: "includeBrep =
    // false" still selects 9. Both keys together give 11. In contrast, autoXtBrep does tell true
    // from false, 62 against 61.
    const Case cases[] = {
        {"JtFileFormat = 9.5", 4, 21},       {"JtFileFormat = 10.0", 4, 23},
        {"JtFileFormat = 10.5", 4, 25},      {"JtFileFormat = 8.1", 4, 19},
        {"structureOption = perPart", 2, 2}, {"structureOption = fullShatter", 2, 3},
        {"includeBrep = false", 3, 9},       {"includeBrep = true\nincludeGeom = false", 3, 11},
        {"includeGeom = true", 3, 10},       {"autoXtBrep = true", 20, 62},
        {"autoXtBrep = false", 20, 61},
    };
    for (const Case& c : cases)
    {
        // A new pair for each case keeps an option set by one case from satisfying the next.
        exporter = F::createCADExporter();
        config = F::createConfig();
        applied(c.text);
        EXPECT_EQ(exporter->getOption(c.selector), c.value) << c.text;
    }
}

TEST_F(JtkConfigTest, UnknownValuesAreReportedAndChangeNothing)
{
    applied("JtFileFormat = 7.0\nstructureOption = sideways\nautoXtBrep = maybe\n");
    EXPECT_EQ(exporter->getOption(4), 19);
    EXPECT_EQ(exporter->getOption(2), 1);
    EXPECT_EQ(exporter->getOption(20), 61);
    EXPECT_TRUE(JtkTesting::hasMessage("unknown value \"7.0\" for JtFileFormat"));
    EXPECT_TRUE(JtkTesting::hasMessage("unknown value \"maybe\" for autoXtBrep"));
    // The values alone would not prove it, since 19 is also what "8.1" selects. The empty log
    // shows that no option was set at all.
    EXPECT_TRUE(exporter->optionLog().empty());
}

TEST_F(JtkConfigTest, NothingIsAppliedUnlessActiveAndLoaded)
{
    config->parse("autoXtBrep = true");
    EXPECT_EQ(config->setExporter(exporter), 0); // not switched on
    EXPECT_EQ(exporter->getOption(20), 61);

    JtkConfig* fresh = F::createConfig();
    // The reverse of the case above: switched on but without any text, which is refused as well.
    fresh->setActive(1);
    EXPECT_EQ(fresh->setExporter(exporter), 0); // nothing loaded
    EXPECT_EQ(fresh->getSettings(1), nullptr);
}

TEST_F(JtkConfigTest, ReadFailuresKeepWhatWasLoaded)
{
    ASSERT_EQ(config->load(JtkString::fromUtf8(write("autoXtBrep = true\n"))), 1);
    EXPECT_EQ(config->load("/nonexistent/folder/jtk.cfg"), 0);
    EXPECT_TRUE(JtkTesting::hasMessage("cannot open /nonexistent/folder/jtk.cfg"));
    // Even when the file exists, a failed read must not touch the earlier entries, so "true"
    // survives the file that says "false".
    JtkTesting::forceConfigReadFailure(true);
    EXPECT_EQ(config->load(JtkString::fromUtf8(write("autoXtBrep = false\n"))), 0);
    ASSERT_NE(config->getSettings(1), nullptr);
    EXPECT_EQ(config->getSettings(1)->findEntry("autoXtBrep")->getValue().utf8(), "true");
}

TEST_F(JtkConfigTest, Utf16FilesAndUtf16PathsAreRead)
{
    // The bytes FF FE mark little-endian UTF-16; each ASCII character then follows as its own byte
    // and a zero byte.
    std::string bytes = "\xFF\xFE";
    for (char c : std::string("includeGeom = false\n"))
    {
        bytes += c;
        bytes += '\0';
    }
    const std::string path = write(bytes);
    ASSERT_EQ(config->load(JtkString(JtkString::fromUtf8(path).utf16())), 1);
    EXPECT_TRUE(config->getSettings(1)->isSet("includeGeom"));
    EXPECT_EQ(config->path().utf8(), path);
}

TEST_F(JtkConfigTest, CallsAreRecordedInOrder)
{
    const std::string path = write("autoXtBrep = true\n");
    // The file is written first and the record cleared after it, so the creations in SetUp do not
    // appear. The one known key shows up as a single setOption, between setExporter and
    // getSettings because setExporter makes that call.
    JtkTesting::reset();
    config->load(JtkString::fromUtf8(path));
    config->setActive(1);
    config->setExporter(exporter);
    config->getSettings(1);
    const auto names = JtkTesting::callNames();
    const std::vector<std::string> expected = {
        "JtkConfig::load", "JtkConfig::setActive", "JtkConfig::setExporter",
        "JtkCADExporter::setOption", "JtkConfig::getSettings"};
    EXPECT_EQ(names, expected);
}

} // namespace
