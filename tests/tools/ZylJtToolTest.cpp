// The zyl-jt tool, run as a program: info (text and --json) on our own files and on the real
// samples (figures checked against the reference), sample, --help, and errors with their exit
// codes.
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using tooltest::run;
using tooltest::ToolRun;

// A small JSON reader for the tool's output.
struct Json
{
    // Says which of the fields below holds the value. Null is also the default, so a member that
    // was never in the text looks the same as an explicit null.
    enum class Type
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    } type = Type::Null;
    // Holds a number's value, and for a literal 1 for true and 0 for false or null.
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    // Looks a member up without adding it. A missing key gives a shared empty value, so lookups
    // can be chained without checks: j["pmi"]["segments"].count() is 0 when there is no "pmi" at
    // all. An expected 0 or empty list therefore also holds when the key is absent.
    const Json& operator[](const std::string& k) const
    {
        static const Json none;
        auto it = members.find(k);
        return it == members.end() ? none : it->second;
    }
    // Drops any fraction. Whole numbers up to 2^53 pass through the double exactly, far above the
    // counts compared here.
    uint64_t count() const { return static_cast<uint64_t>(number); }
};

// Recursive descent over one string with a single cursor, i_. Each helper starts at the cursor
// and, on success, leaves it just behind what it read. The parser keeps a reference to the text,
// so the string must outlive it, and the cursor is never reset, so one parser serves one parse.
class JsonParser
{
public:
    explicit JsonParser(const std::string& s) : s_(s) {}
    // Succeeds only if one value and optional white space make up the whole text; stray output
    // after the JSON makes it fail.
    bool parse(Json& out)
    {
        bool ok = value(out);
        space();
        return ok && i_ == s_.size();
    }

private:
    void space()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    bool string(std::string& out)
    {
        // At the end of the text, indexing a const std::string at size() yields a null character,
        // so a missing string fails here instead of reading past the buffer.
        if (s_[i_] != '"')
            return false;
        for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_)
        {
            if (s_[i_] == '\\' && i_ + 1 < s_.size())
            {
                char c = s_[++i_];
                if (c == 'u' && i_ + 4 < s_.size())
                {
                    out += static_cast<char>(std::stoi(s_.substr(i_ + 1, 4), nullptr, 16));
                    i_ += 4;
                }
                else
                    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            }
            else
                out += s_[i_];
        }
        // Steps over the closing quote. If the text ended without one, the cursor was already at
        // size() and is now one beyond it, so the comparison below returns false.
        ++i_;
        return i_ <= s_.size();
    }
    // Picks the kind of value from its first character and fills v in place, calling itself for
    // members and items. On failure v keeps what was read so far.
    bool value(Json& v)
    {
        space();
        if (i_ >= s_.size())
            return false;
        char c = s_[i_];
        if (c == '{')
        {
            v.type = Json::Type::Object;
            ++i_;
            space();
            // The empty object needs its own exit, because the loop below demands a key on each
            // round. For the same reason a comma right before the closing brace is refused.
            if (s_[i_] == '}')
                return ++i_, true;
            for (;;)
            {
                space();
                std::string k;
                if (!string(k))
                    return false;
                space();
                if (s_[i_++] != ':')
                    return false;
                // The member is created first and then parsed into directly, which saves copying
                // nested trees.
                if (!value(v.members[k]))
                    return false;
                space();
                if (s_[i_] == ',')
                    ++i_;
                else if (s_[i_] == '}')
                    return ++i_, true;
                else
                    return false;
            }
        }
        if (c == '[')
        {
            v.type = Json::Type::Array;
            ++i_;
            space();
            if (s_[i_] == ']')
                return ++i_, true;
            for (;;)
            {
                // The new item is parsed in place. The reference from back() stays valid during
                // the call, since the recursion only grows the item's own lists and not this one.
                v.items.emplace_back();
                if (!value(v.items.back()))
                    return false;
                space();
                if (s_[i_] == ',')
                    ++i_;
                else if (s_[i_] == ']')
                    return ++i_, true;
                else
                    return false;
            }
        }
        if (c == '"')
        {
            v.type = Json::Type::String;
            return string(v.text);
        }
        // compare looks at no more than the word's length from the cursor, so text that ends in
        // the middle of a word simply does not match.
        for (const char* word : {"true", "false", "null"})
            if (s_.compare(i_, std::strlen(word), word) == 0)
            {
                v.type = word[0] == 'n' ? Json::Type::Null : Json::Type::Bool;
                v.number = word[0] == 't';
                i_ += std::strlen(word);
                return true;
            }
        // stod reports in used how many characters it took, and the cursor advances by that: for
        // "12554,..." it takes 5 and stops on the comma.
        size_t used = 0;
        v.type = Json::Type::Number;
        v.number = std::stod(s_.substr(i_), &used);
        i_ += used;
        return used > 0;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// Runs info --json on the file and parses its standard output. The checks are non-fatal, so a
// caller gets a Json even after a failure, possibly partly filled. Pass expectStatus where the
// tool should fail and still print JSON.
Json infoJson(const std::string& file, int expectStatus = 0)
{
    ToolRun r = run({"info", "--json", file});
    EXPECT_EQ(r.status, expectStatus) << r.err;
    Json j;
    EXPECT_TRUE(JsonParser(r.out).parse(j)) << r.out;
    return j;
}

std::string ownFile(const char* name)
{
    return std::string(ZYL_TEST_DATA_DIR) + "/jt/" + name;
}

// Path of a real sample, or an empty string when the samples folder is not configured or lacks the
// file. Callers must test for empty and skip.
std::string sample(const char* name)
{
#ifdef ZYL_SAMPLES_DIR
    std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + name;
    if (fs::is_regular_file(path))
        return path;
#endif
    (void)name;
    // Reached without a sample; the cast above keeps name used when the block is compiled out.
    return {};
}

TEST(ZylJtInfo, JsonDescribesOurAssembly)
{
    Json j = infoJson(ownFile("assembly_le_null_raw.jt"));
    EXPECT_EQ(j["version"].text, "Version 8.1 JT");
    EXPECT_EQ(j["segments"]["LSG"].count(), 1u);
    EXPECT_EQ(j["segments"]["ShapeLOD0"].count(), 1u);
    const Json& nodes = j["nodes"];
    EXPECT_EQ(nodes["partition"].count(), 1u);
    EXPECT_EQ(nodes["metadata"].count(), 1u);
    EXPECT_EQ(nodes["instance"].count(), 2u);
    EXPECT_EQ(nodes["part"].count(), 1u);
    EXPECT_EQ(nodes["lod"].count(), 1u);
    EXPECT_EQ(nodes["group"].count(), 1u);
    EXPECT_EQ(nodes["shape"].count(), 1u);
    EXPECT_EQ(j["materials"].count(), 1u);
    EXPECT_EQ(j["transforms"].count(), 2u);
    ASSERT_EQ(j["lods"].items.size(), 1u);
    const Json& lod = j["lods"].items[0];
    // Counted per LOD: shapes and triangles count the stored geometry once, while placed_triangles
    // multiplies it by its placements, here 4 triangles times 2 instances.
    EXPECT_EQ(lod["shapes"].count(), 1u);
    EXPECT_EQ(lod["triangles"].count(), 4u);
    EXPECT_EQ(lod["placed_triangles"].count(), 8u); // the part is placed twice
    EXPECT_EQ(lod["polylines"].count(), 0u);
    EXPECT_EQ(lod["points"].count(), 0u);
}

TEST(ZylJtInfo, JsonCountsEveryLod)
{
    Json j = infoJson(ownFile("part_three_lods.jt"));
    EXPECT_EQ(j["nodes"]["shape"].count(), 3u);
    ASSERT_EQ(j["lods"].items.size(), 3u);
    // Each LOD has its own shape node, hence 3 shape nodes in total but 1 per entry. The entries
    // must come in LOD order, and with a single placement the placed count equals the stored one.
    for (size_t i = 0; i < 3; ++i)
    {
        const Json& lod = j["lods"].items[i];
        EXPECT_EQ(lod["lod"].count(), i);
        EXPECT_EQ(lod["shapes"].count(), 1u);
        EXPECT_EQ(lod["triangles"].count(), 4u);
        EXPECT_EQ(lod["placed_triangles"].count(), 4u);
    }
    EXPECT_EQ(j["segments"]["ShapeLOD2"].count(), 1u);
}

TEST(ZylJtInfo, TextShowsTreeNamesPropertiesAndTransforms)
{
    ToolRun r = run({"info", ownFile("assembly_textured_metadata.jt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each text is searched for in the whole output, so neither the order of the lines nor their
    // indentation is fixed by this test.
    for (const char* text :
         {"Version 8.1 JT", "instance 3 \"part.part;0;2:\"", "transform: translation (20, 0, 0)",
          "Author:: = Tester", "Translation Date:: = 2024-12-31 23:59:58",
          "tri-strip set, LOD 0: 12 vertices, 4 triangles", "(shared: shown above)",
          "LOD 0: 1 shapes"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

TEST(ZylJtInfo, JsonFiguresOfTheRealSamples)
{
    struct Case
    {
        const char* file;
        // The order must match the initialisers below. shapes counts the shape nodes of the whole
        // file, while the two placed figures are for LOD 0 only. So they may differ either way:
        // the fan has 12 shape nodes but 4 placed shapes, the 8.2 engine 31 nodes placed 287
        // times.
        uint64_t instances, parts, shapes, materials, transforms, placedTriangles, placedShapes;
    };
    const Case cases[] = {
        {"butterflyvalve_v8.0.jt", 5, 9, 9, 18, 14, 12554, 12},
        {"Radial_Engine_v8.2.jt", 224, 24, 31, 231, 223, 547519, 287},
        {"Fan_v9.0.jt", 1, 2, 12, 4, 1, 11778, 4},
        {"MachineVice_9.5.jt", 1, 1, 8, 9, 1, 37458, 8},
        {"Pump_v9.5.jt", 0, 3, 12, 3, 0, 42308, 3},
        {"Radial_Engine_v9.5.jt", 224, 24, 31, 242, 223, 468768, 287},
        // The same model from two builds of one producer; the independent reader behind the figures
        // gave no triangle count for either, so the two must agree with each other.
        {"butterflyvalve_v9.5.jt", 12, 9, 9, 15, 12, 10534, 12},
        {"butterflyvalve_v10.0.jt", 12, 9, 9, 15, 12, 10534, 12},
    };
    for (const auto& c : cases)
    {
        std::string path = sample(c.file);
        // GTEST_SKIP returns from the whole test, so the first absent sample also ends the rows
        // after it.
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        SCOPED_TRACE(c.file);
        Json j = infoJson(path);
        EXPECT_EQ(j["nodes"]["instance"].count(), c.instances);
        EXPECT_EQ(j["nodes"]["part"].count(), c.parts);
        EXPECT_EQ(j["nodes"]["shape"].count(), c.shapes);
        EXPECT_EQ(j["materials"].count(), c.materials);
        EXPECT_EQ(j["transforms"].count(), c.transforms);
        // Fatal, because items[0] is indexed right below.
        ASSERT_FALSE(j["lods"].items.empty());
        EXPECT_EQ(j["lods"].items[0]["placed_triangles"].count(), c.placedTriangles);
        EXPECT_EQ(j["lods"].items[0]["placed_shapes"].count(), c.placedShapes);
        EXPECT_EQ(j["segments"]["LSG"].count(), 1u);
        EXPECT_TRUE(j["messages"].items.empty());
    }
}

TEST(ZylJtInfo, ErrorsAndExitCodes)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    fs::path garbage =
        fs::temp_directory_path() / ("zyl_jt_tool_garbage_" + std::to_string(::getpid()) + ".jt");
    {
        FILE* f = std::fopen(garbage.string().c_str(), "wb");
        std::fputs("this is not a JT file, not even close to one ..........................", f);
        // Closing flushes the text to disk before the tool, a separate process, opens the file.
        std::fclose(f);
    }
    // Status 2 stands for a wrong command line, status 1 for a file that cannot be read or is not
    // JT. The message is matched as a part of standard error.
    const Case cases[] = {
        {{}, 2, "usage: zyl-jt"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"info"}, 2, "no file given"},
        {{"info", "--yaml", "x.jt"}, 2, "unknown option"},
        {{"info", "a.jt", "b.jt"}, 2, "one file at a time"},
        {{"info", "/nonexistent/file.jt"},
         1,
         "zyl-jt info: cannot read \"/nonexistent/file.jt\": No such file or directory"},
        {{"info", garbage.string()}, 1, "not a JT file"},
        {{"sample"}, 2, "no folder given"},
    };
    for (const auto& c : cases)
    {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.err << ": " << r.err;
    }
    fs::remove(garbage);
    // Help that was asked for goes to standard output with status 0, unlike the bare call above,
    // which puts the usage on standard error with status 2. The first entry spells out its type so
    // that the type of the braced list can be deduced.
    for (std::vector<std::string> help :
         {std::vector<std::string>{"--help"}, {"info", "--help"}, {"sample", "--help"}})
    {
        ToolRun r = run(help);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: zyl-jt"), std::string::npos);
    }
}

TEST(ZylJtInfo, UnsupportedVersionShowsItsFramingAndFails)
{
    // One of our own files, relabelled as a version whose layouts this reader does not know.
    std::ifstream in(ownFile("part_le_null_raw.jt"), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 105u);
    // Makes sure that index 8, overwritten next, really is the major version digit: "Version "
    // takes indexes 0 to 7.
    ASSERT_EQ(bytes.compare(0, 9, "Version 8"), 0);
    bytes[8] = '7';
    TempFolder folder;
    // Status 1 is expected, yet the output must still parse and carry the version, an error text
    // and the segments found.
    Json j = infoJson(folder.write("seven.jt", bytes), 1);
    EXPECT_EQ(j["version"].text.rfind("Version 7.", 0), 0u);
    EXPECT_NE(j["error"].text.find("is not supported"), std::string::npos);
    EXPECT_FALSE(j["segments"].members.empty());
}

TEST(ZylJtSample, WritesFilesThatInfoReads)
{
    fs::path dir = fs::temp_directory_path() / ("zyl_jt_sample_" + std::to_string(::getpid()));
    // Clears leftovers of an earlier run with the same process id, which would otherwise be
    // counted and checked as samples.
    fs::remove_all(dir);
    ToolRun r = run({"sample", dir.string()});
    if (r.status == 1 && r.err.find("not available yet") != std::string::npos)
    {
        fs::remove_all(dir);
        GTEST_SKIP() << "the JT writer is not available yet";
    }
    ASSERT_EQ(r.status, 0) << r.err;
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir))
    {
        ++files;
        Json j = infoJson(e.path().string());
        EXPECT_EQ(j["version"].text.rfind("Version 8.1", 0), 0u) << e.path();
        // The command's own output must name each file it wrote.
        EXPECT_NE(r.out.find(e.path().filename().string()), std::string::npos);
    }
    // Without this, an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(files, 0u);
    fs::remove_all(dir);
}

// The PMI of real files and of the demo's own file: segment counts for the document, entities
// by kind and model views per node, the entities' names and texts and the views' cameras in the
// text listing.
TEST(ZylJtInfo, PmiPerNodeAndPerFile)
{
    struct Case
    {
        const char* file;
        uint64_t segments;
        // Compared as a prefix of the node's name. An empty string matches any name, so the first
        // node with PMI is taken; nullptr means that only the segment counts are checked.
        const char* nodeName; // a node with PMI
        std::map<std::string, uint64_t> kinds;
        uint64_t views;
        const char* line; // a line of the text listing
    };
    const Case cases[] = {
        {"Pump_v9.5.jt",
         5,
         "tube.part;0;2:",
         {{"dimension", 1}, {"note", 2}, {"design group", 1}, {"coordinate system", 1}},
         2,
         "note: documentation dim example"},
        {"Radial_Engine_v9.5.jt",
         25,
         "", // the assembly's meta data node, unnamed, the first node with PMI
         {{"dimension", 22}, {"note", 6}, {"coordinate system", 1}},
         6,
         "model view \"Cam Detail\" (active): orthographic camera"},
        {"butterflyvalve_v8.0.jt", 9, nullptr, {}, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        std::string path = sample(c.file);
        if (path.empty())
            GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
        SCOPED_TRACE(c.file);
        Json j = infoJson(path);
        EXPECT_EQ(j["pmi"]["segments"].count(), c.segments);
        EXPECT_EQ(j["pmi"]["segments_read"].count(), c.segments);
        EXPECT_EQ(j["pmi"]["segments_failed"].count(), 0u);
        // Also keeps the null line of such a row from reaching find below.
        if (c.nodeName == nullptr)
            continue;
        bool found = false;
        for (const Json& n : j["node_list"].items)
        {
            // Several nodes can share the name's beginning, so those without a PMI object are
            // passed over and the first with one is checked.
            if (n["name"].text.rfind(c.nodeName, 0) != 0 || n["pmi"].type != Json::Type::Object)
                continue;
            found = true;
            std::map<std::string, uint64_t> kinds;
            for (const auto& [kind, count] : n["pmi"]["entities"].members)
                kinds[kind] = count.count();
            // Whole maps are compared, so an entity kind that the row does not list fails as well
            // as a wrong count.
            EXPECT_EQ(kinds, c.kinds);
            EXPECT_EQ(n["pmi"]["model_views"].count(), c.views);
            break;
        }
        EXPECT_TRUE(found) << c.nodeName;
        ToolRun text = run({"info", path});
        EXPECT_NE(text.out.find(c.line), std::string::npos);
    }

    TempFolder folder;
    ASSERT_EQ(run({"demo", "-o", folder.path().string()}).status, 0);
    const std::string demo = (folder.path() / "machine.jt").string();
    Json j = infoJson(demo);
    EXPECT_EQ(j["pmi"]["segments"].count(), 2u);
    EXPECT_EQ(j["pmi"]["segments_read"].count(), 2u);
    ToolRun text = run({"info", demo});
    EXPECT_NE(text.out.find("reference plane \"Base plane\""), std::string::npos) << text.out;
    // The camera sits at y = -1 and aims at y = 0 with equal x and z, so it looks straight along
    // +y from a distance of 1.
    EXPECT_NE(text.out.find("model view \"Front\" (active): orthographic camera, eye (0.05, -1, "
                            "0.05), target (0.05, 0, 0.05)"),
              std::string::npos)
        << text.out;
}

} // namespace
