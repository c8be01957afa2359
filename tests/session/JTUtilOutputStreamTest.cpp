// JTUtilOutputStream: options, configuration locks, and the two ways of writing.
#include "session/JTUtilOutputStream.h"

#include "appearance/JTUtilUtility.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkSanitizeString.h"
#include "tests/support/StartedToolkitTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using ZYL::JTUtilOutputStream;
using ZYL::UTF16String;

namespace
{

// Drives JTUtilOutputStream through its options, the locks a configuration file puts on its
// setters, and the file and buffer writes. Tests use JtkTesting to preset options or force
// failures before the call concerned, then read the call log, the export records and the count of
// unreleased buffers afterwards. The fixture supplies parts to use as roots and a temp folder for
// configurations and output. The base fixture has already started the toolkit at level 1, so
// session checks are relative to that level.
class OutputStreamTest : public StartedToolkitTest
{
protected:
    JtkPart* NewPart(const char* name)
    {
        // The fixture keeps a reference to each part, so the raw pointer stays valid for the whole
        // test. Growth of the vector moves only the smart pointers, not the parts.
        parts_.emplace_back(JtkEntityFactory::createPart(JtkString(name), 0, -1));
        return parts_.back().get();
    }
    static UTF16String Path(const std::string& utf8) { return UTF16String(utf8.c_str()); }

    // The calls of the toolkit operations named in names, in order, as "name(args)".
    static std::vector<std::string> Calls(const std::vector<std::string>& names)
    {
        std::vector<std::string> out;
        for (const JtkCall& call : JtkTesting::calls())
        {
            // Calls not asked for are dropped, so the result shows the order among the named
            // operations and not that nothing ran between them.
            if (std::find(names.begin(), names.end(), call.name) == names.end())
                continue;
            // Cuts the class name off: "JtkConfig::setActive" with argument 1 becomes
            // "setActive(1)". The names passed in must be the full ones, with the class.
            std::string text = call.name.substr(call.name.find("::") + 2) + "(";
            for (size_t i = 0; i < call.arguments.size(); ++i)
                text += (i ? "," : "") + std::to_string(call.arguments[i]);
            out.push_back(text + ")");
        }
        return out;
    }

    TempFolder folder_;

private:
    std::vector<JtkEntityPtr<JtkPart>> parts_;
};

TEST_F(OutputStreamTest, OptionsPassToTheExporterAndReadBack)
{
    JTUtilOutputStream stream(u"out.jt");
    // Option 12 is already 63 once the stream is built, before any setter has run.
    EXPECT_EQ(JtkTesting::option(12), 63);
    EXPECT_EQ(stream.FileName(), UTF16String(u"out.jt"));
    EXPECT_EQ(stream.Version(), 19);
    EXPECT_EQ(stream.Structure(), 1);
    EXPECT_EQ(stream.Geometry(), 10);
    EXPECT_FALSE(stream.XTBrep());

    stream.SetXTBrep(true);
    EXPECT_TRUE(stream.XTBrep());
    stream.SetXTBrep(false);
    EXPECT_FALSE(stream.XTBrep());
    stream.SetVersion(23);
    stream.SetStructure(2);
    stream.SetGeometry(9);
    EXPECT_EQ(stream.Version(), 23);
    EXPECT_EQ(stream.Structure(), 2);
    EXPECT_EQ(stream.Geometry(), 9);
    // The log is in call order: 62 for XT B-rep on, 61 for off, then version, structure and
    // geometry. Since it holds just these five, neither building the stream nor reading a value
    // back sets an exporter option.
    EXPECT_EQ(JtkTesting::lastExporter()->optionLog(),
              (std::vector<JtkCADExporter::Options>{62, 61, 23, 2, 9}));
}

TEST_F(OutputStreamTest, WithoutAnExporterNothingIsSetOrWritten)
{
    // Has to come before the stream is built, so that the stream is left without an exporter.
    JtkTesting::failCreate("createCADExporter");
    JTUtilOutputStream stream(u"out.jt");
    EXPECT_EQ(JtkTesting::option(12), 63) << "set with or without an exporter";
    stream.SetVersion(23);
    stream.SetStructure(2);
    stream.SetGeometry(9);
    stream.SetXTBrep(true);
    // Without an exporter the getters give 0 and false, not the usual starting values 19, 1 and
    // 10.
    EXPECT_EQ(stream.Version(), 0);
    EXPECT_EQ(stream.Structure(), 0);
    EXPECT_EQ(stream.Geometry(), 0);
    EXPECT_FALSE(stream.XTBrep());

    stream.SetRoot(NewPart("p"));
    EXPECT_FALSE(stream.ExportFile());
    int length = -1;
    unsigned char* buffer = nullptr;
    EXPECT_FALSE(stream.ExportBuffer(length, buffer));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
}

// One configuration text and, for each setter, whether calling it afterwards must have no effect.
struct LockCase
{
    const char* config;
    bool version, structure, geometry, xtBrep; // locked setters
};

TEST_F(OutputStreamTest, ConfigurationTokensLockTheirSetters)
{
    // Two different tokens, includeBrep and includeGeom, lock the one geometry setter. An empty
    // value, an unknown key and a token behind # lock nothing, and two tokens in one file lock
    // both their setters.
    const LockCase cases[] = {
        {"JtFileFormat = 8.1", true, false, false, false},
        {"structureOption = monolithic", false, true, false, false},
        {"includeBrep = true", false, false, true, false},
        {"includeGeom = false", false, false, true, false},
        {"autoXtBrep = true", false, false, false, true},
        // A token counts as set whatever its value says.
        {"autoXtBrep = false", false, false, false, true},
        {"autoXtBrep = \"\"", false, false, false, false},
        {"someOtherKey = 1\n# JtFileFormat = 8.1", false, false, false, false},
        {"JtFileFormat = 8.1\nautoXtBrep = true", true, false, false, true},
    };
    int n = 0;
    for (const LockCase& c : cases)
    {
        SCOPED_TRACE(c.config);
        JTUtilOutputStream stream(u"out.jt");
        stream.SetConfigFile(Path(folder_.write("c" + std::to_string(n++) + ".cfg", c.config)));
        // Read after the configuration is loaded, because it may itself have changed these values;
        // the checks below compare with this state.
        const auto version = stream.Version();
        const auto structure = stream.Structure();
        const auto geometry = stream.Geometry();
        const bool xt = stream.XTBrep();

        // The new value must differ from the current one, or a working setter would look locked.
        // With "JtFileFormat = 8.1" the version is 19, 23 is tried, and it stays 19, so the setter
        // counts as locked.
        stream.SetVersion(version == 23 ? 25 : 23);
        stream.SetStructure(structure == 2 ? 3 : 2);
        stream.SetGeometry(geometry == 9 ? 11 : 9);
        stream.SetXTBrep(!xt);
        EXPECT_EQ(stream.Version() == version, c.version);
        EXPECT_EQ(stream.Structure() == structure, c.structure);
        EXPECT_EQ(stream.Geometry() == geometry, c.geometry);
        EXPECT_EQ(stream.XTBrep() == xt, c.xtBrep);
    }
}

TEST_F(OutputStreamTest, AConfigurationIsReadThenHandedTheExporter)
{
    JTUtilOutputStream stream(u"out.jt");
    // Drops the calls made while building the stream, so that only those of SetConfigFile are
    // compared.
    JtkCallLog::clear();
    stream.SetConfigFile(
        Path(folder_.write("a.cfg", "structureOption = perPart\nautoXtBrep = true\n")));
    EXPECT_EQ(
        Calls({"JtkConfig::load", "JtkConfig::setActive", "JtkConfig::setExporter",
               "JtkConfig::getSettings"}),
        (std::vector<std::string>{"load()", "setActive(1)", "setExporter()", "getSettings(1)"}));
    // A new stream has structure 1 and no XT B-rep, so both values here come from the
    // configuration.
    EXPECT_EQ(stream.Structure(), 2);
    EXPECT_TRUE(stream.XTBrep());
}

TEST_F(OutputStreamTest, EmptyAndUnreadableConfigurationPathsChangeNothing)
{
    JTUtilOutputStream fresh(u"out.jt");
    fresh.SetConfigFile(UTF16String());
    // An empty path is turned away before a configuration object is even asked for.
    EXPECT_EQ(JtkTesting::createCalls("createConfig"), 0);
    fresh.SetConfigFile(Path(folder_.file("missing.cfg")));
    fresh.SetVersion(23);
    EXPECT_EQ(fresh.Version(), 23) << "no settings: straight to the exporter";

    JTUtilOutputStream configured(u"out.jt");
    configured.SetConfigFile(Path(folder_.write("v.cfg", "JtFileFormat = 8.1")));
    configured.SetConfigFile(UTF16String());
    configured.SetVersion(23);
    EXPECT_EQ(configured.Version(), 19) << "an empty path leaves the configuration in force";

    // The failed read must neither clear the version lock from v.cfg nor bring in the structure
    // lock from s.cfg. So version 23 is still refused, while structure 3 goes through.
    JtkTesting::forceConfigReadFailure(true);
    configured.SetConfigFile(Path(folder_.write("s.cfg", "structureOption = perPart")));
    configured.SetVersion(23);
    EXPECT_EQ(configured.Version(), 19) << "a failed read keeps the earlier settings";
    configured.SetStructure(3);
    EXPECT_EQ(configured.Structure(), 3);
}

TEST_F(OutputStreamTest, AConfigurationTheToolkitDoesNotMakeChangesNothing)
{
    JtkTesting::failCreate("createConfig");
    JTUtilOutputStream fresh(u"out.jt");
    fresh.SetConfigFile(Path(folder_.write("v.cfg", "JtFileFormat = 8.1")));
    fresh.SetVersion(23);
    EXPECT_EQ(fresh.Version(), 23) << "no configuration: straight to the exporter";

    // The second stream needs one good configuration first, so creation is allowed again and made
    // to fail once more after v.cfg is loaded.
    JtkTesting::stopFailing("createConfig");
    JTUtilOutputStream configured(u"out.jt");
    configured.SetConfigFile(Path(folder_.file("v.cfg")));
    JtkTesting::failCreate("createConfig");
    configured.SetConfigFile(Path(folder_.write("s.cfg", "structureOption = perPart")));
    configured.SetVersion(23);
    EXPECT_EQ(configured.Version(), 19) << "the earlier settings stay in force";
    // The structure can be set because s.cfg never took effect.
    configured.SetStructure(3);
    EXPECT_EQ(configured.Structure(), 3);
}

TEST_F(OutputStreamTest, ExportFileWithoutRootDoesNothing)
{
    JTUtilOutputStream stream(Path(folder_.file("out.jt")));
    // The fixture has already initialised the toolkit, so the count is compared with this baseline
    // and not with zero.
    const int inits = JtkTesting::initCalls();
    EXPECT_FALSE(stream.ExportFile());
    EXPECT_EQ(JtkTesting::initCalls(), inits) << "no session opened";
    EXPECT_EQ(JtkTesting::sanitizedSet(), JtkSanitizeString::kDefaultSet);
    EXPECT_TRUE(JtkTesting::lastExporter()->exports().empty());
}

TEST_F(OutputStreamTest, AnXtWriteRunsInItsOwnSessionWithOption28Set)
{
    // Any start value other than 1 would do: the write sets the option to 1, so finding 5
    // afterwards proves that it was restored.
    JtkTesting::setInitialOption(28, 5);
    JTUtilOutputStream stream(Path(folder_.file("out.jt")));
    stream.SetXTBrep(true);
    stream.SetRoot(NewPart("wheel"));
    JtkCallLog::clear();

    ASSERT_TRUE(stream.ExportFile());
    // The order matters: the session opens first, option 28 is saved before it is changed, and it
    // is put back after the export but before the session closes. The sanitised set is handed back
    // here because the default one contains a hyphen.
    EXPECT_EQ(Calls({"JtkEntityFactory::init", "JtkEntityFactory::fini",
                     "JtkSanitizeString::GetCharactersToBeSanitized",
                     "JtkSanitizeString::SetCharactersToBeSanitized",
                     "JtkCADExporter::setOutputDirectory", "JtkEnvironment::getOption",
                     "JtkEnvironment::setOption", "JtkCADExporter::exportToFile"}),
              (std::vector<std::string>{"init(1,0,0)", "GetCharactersToBeSanitized()",
                                        "SetCharactersToBeSanitized()", "setOutputDirectory()",
                                        "getOption(28,5)", "setOption(28,1)", "exportToFile()",
                                        "setOption(28,5)", "fini()"}));
    const JtkExportRecord& record = JtkTesting::lastExporter()->exports().back();
    // The record holds the state during the write: level 2 is the fixture's level 1 plus the
    // session ExportFile opens. By the end the level is 1 again.
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(record.option28, 1);
    EXPECT_EQ(record.directory, folder_.path().string());
    EXPECT_TRUE(std::filesystem::exists(folder_.file("wheel.jt")));
    EXPECT_EQ(JtkTesting::option(28), 5);
    EXPECT_EQ(JtkTesting::level(), 1);
}

TEST_F(OutputStreamTest, Option28ComesBackAlsoWhenTheWriteFails)
{
    JtkTesting::setInitialOption(28, 7);
    JTUtilOutputStream stream(Path(folder_.file("out.jt")));
    stream.SetXTBrep(true);
    stream.SetRoot(NewPart("p"));
    // An export result of 0 makes ExportFile return false; the option must be restored on that
    // path too.
    JtkTesting::forceExportResult(0);
    EXPECT_FALSE(stream.ExportFile());
    EXPECT_EQ(JtkTesting::lastExporter()->exports().back().option28, 1);
    EXPECT_EQ(JtkTesting::option(28), 7);

    // Without XT B-rep the option is not touched at all.
    stream.SetXTBrep(false);
    JtkTesting::forceExportResult(1);
    EXPECT_TRUE(stream.ExportFile());
    EXPECT_EQ(JtkTesting::lastExporter()->exports().back().option28, 7);
}

TEST_F(OutputStreamTest, HyphensLeaveTheSanitisedSetForGood)
{
    // Every hyphen goes and the other characters keep their order, the non-ASCII one included. A
    // set without a hyphen is not handed back at all, while a lone hyphen leaves an empty set that
    // still is.
    const struct
    {
        const char* before;
        const char* after;
        bool handedBack;
    } cases[] = {
        {"-a-<b--ä-", "a<bä", true},
        {"<>:", "<>:", false},
        {"-", "", true},
    };
    JtkTesting::forceExportResult(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        JtkSanitizeString::SetCharactersToBeSanitized(JtkString(c.before));
        // Counted after the test's own call above, so the difference is what ExportFile adds.
        const int sets = JtkTesting::sanitizeSetCalls();
        JTUtilOutputStream stream(u"out.jt");
        stream.SetRoot(NewPart("p"));
        EXPECT_TRUE(stream.ExportFile());
        EXPECT_EQ(JtkTesting::sanitizedSet(), c.after);
        EXPECT_EQ(JtkTesting::sanitizeSetCalls(), sets + (c.handedBack ? 1 : 0));
    }
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u) << "the raw set is given back";
}

TEST_F(OutputStreamTest, TheOutputDirectoryIsTheFileNameWithoutItsLastComponent)
{
    // The cut is at the last separator of either kind, so "rel/sub\model.jt" gives "rel/sub". The
    // separator is dropped unless it belongs to a root, as in "/" or "C:\". A drive without a
    // separator keeps its colon, and a bare file name gives an empty directory.
    const struct
    {
        const char16_t* fileName;
        const char* directory;
    } cases[] = {
        {u"/data/out/model.jt", "/data/out"},
        {u"C:\\data\\out\\model.jt", "C:\\data\\out"},
        {u"rel/sub\\model.jt", "rel/sub"},
        {u"rel\\sub/model.jt", "rel\\sub"},
        {u"C:\\model.jt", "C:\\"},
        {u"C:model.jt", "C:"},
        {u"D:/model.jt", "D:/"},
        {u"\\\\server\\share\\model.jt", "\\\\server\\share"},
        {u"model.jt", ""},
        {u"/model.jt", "/"},
        {u"Maße/Teil ä.jt", "Maße"},
    };
    JtkTesting::forceExportResult(1);
    for (const auto& c : cases)
    {
        JTUtilOutputStream stream{UTF16String(c.fileName)};
        stream.SetRoot(NewPart("p"));
        EXPECT_TRUE(stream.ExportFile());
        EXPECT_EQ(JtkTesting::lastExporter()->exports().back().directory, c.directory)
            << UTF16String(c.fileName);
    }
}

TEST_F(OutputStreamTest, ExportBufferHandsOverANonEmptyImage)
{
    // A buffer export needs no file name, so an empty one must not stop it.
    JTUtilOutputStream stream{UTF16String()};
    stream.SetRoot(NewPart("p"));
    int length = 0;
    unsigned char* buffer = nullptr;
    ASSERT_TRUE(stream.ExportBuffer(length, buffer));
    ASSERT_NE(buffer, nullptr);
    EXPECT_GT(length, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), "Version 8.1");
    const JtkExportRecord& record = JtkTesting::lastExporter()->exports().back();
    EXPECT_TRUE(record.toBuffer);
    // ExportFile would show level 2 here; the buffer write runs in the session already open.
    EXPECT_EQ(record.level, 1) << "no session of its own";
    // The caller owns the buffer after a successful export and returns it through JtDelete, which
    // brings the outstanding count back to zero.
    ZYL::JTUtilUtility::JtDelete(buffer);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
}

TEST_F(OutputStreamTest, AnEmptyImageIsAFailureAndIsGivenBack)
{
    JTUtilOutputStream stream{UTF16String()};
    stream.SetRoot(NewPart("p"));
    // The stream has to release an empty image itself, since the caller gets a null pointer and
    // could not. The two counters below check that it was given back, and given back properly.
    JtkTesting::forceEmptyBuffer(true);
    int length = 0;
    unsigned char* buffer = nullptr;
    EXPECT_FALSE(stream.ExportBuffer(length, buffer));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(JtkTesting::outstandingBuffers(), 0u);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);

    // Switched off so that the next failure can come only from the missing root.
    JtkTesting::forceEmptyBuffer(false);
    stream.SetRoot(nullptr);
    EXPECT_FALSE(stream.ExportBuffer(length, buffer)) << "no root: the toolkit writes nothing";
    EXPECT_EQ(buffer, nullptr);
}

} // namespace
