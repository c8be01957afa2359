// Multi-file assemblies: a partition node that stands for another JT file is read from that
// file, resolved against the folder of the file that refers to it; a reference that cannot be
// followed (missing, outside the folder, not a regular file, a cycle, too deep, or an image
// read from memory) is reported and the rest of the assembly is read. The scene read along with
// the file view is the scene read alone.
#include "fuzz/MultiFileInput.h"
#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/JtReader.h"
#include "tests/format/reader/JtTestFile.h"
#include "tests/support/FuzzSeed.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

class MultiFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("zyl_multifile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> bracket() const
    {
        jttest::Options o;
        o.partName = "bracket";
        return jttest::BuildPartFile(o);
    }
    // Reads file and gives the node the first instance places.
    const jt::Node* placed(const std::string& file, jt::JtScene& scene,
                           std::vector<std::string>& messages, int depth = 16)
    {
        jt::ReadOptions options;
        options.maxReferenceDepth = depth;
        bool ok = jt::ReadJtFile((dir_ / file).string(), scene, messages, options);
        EXPECT_TRUE(ok) << (messages.empty() ? "" : messages.back());
        if (!ok)
            return nullptr;
        const jt::Node& root = scene.nodes.at(static_cast<size_t>(scene.root));
        EXPECT_EQ(root.children.size(), 2u);
        if (root.children.empty())
            return nullptr;
        const jt::Node& inst = scene.nodes.at(static_cast<size_t>(root.children[0]));
        EXPECT_EQ(inst.kind, jt::Node::Kind::Instance);
        return &scene.nodes.at(static_cast<size_t>(inst.target));
    }
    static bool mentions(const std::vector<std::string>& messages, const std::string& text)
    {
        for (const auto& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

    fs::path dir_;
};

// Seeds of the multi-file fuzz target: an assembly whose partition refers to a part in a
// subfolder, and one whose reference names a file that is not there.
TEST_F(MultiFile, FuzzSeeds)
{
    const struct
    {
        const char* name;
        std::vector<jtfuzz::InputFile> files;
    } seeds[] = {
        {"assembly_and_part.bin",
         {{"assembly.jt", jttest::BuildReferringAssembly("./parts/bracket.jt")},
          {"parts/bracket.jt", bracket()}}},
        {"missing_reference.bin", {{"assembly.jt", jttest::BuildReferringAssembly("gone.jt")}}},
    };
    for (const auto& s : seeds)
    {
        const std::vector<uint8_t> packed = jtfuzz::PackFiles(s.files);
        const std::vector<jtfuzz::InputFile> unpacked =
            jtfuzz::UnpackFiles(packed.data(), packed.size());
        ASSERT_EQ(unpacked.size(), s.files.size()) << s.name;
        for (const jtfuzz::InputFile& file : unpacked)
            write(file.name, file.bytes);
        jt::JtScene scene;
        std::vector<std::string> messages;
        EXPECT_NE(placed(unpacked.front().name, scene, messages), nullptr) << s.name;
        CheckFuzzSeed("fuzz/multi_file", s.name, packed);
    }
}

TEST_F(MultiFile, ReferenceResolvedAgainstTheReferringFile)
{
    write("top/assembly.jt", jttest::BuildReferringAssembly("./parts/bracket.jt"));
    write("top/parts/bracket.jt", bracket());
    jt::JtScene scene;
    std::vector<std::string> messages;
    const jt::Node* part = placed("top/assembly.jt", scene, messages);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, jt::Node::Kind::Part);
    EXPECT_EQ(part->name, "bracket");
    ASSERT_EQ(part->lods.size(), 1u);
    EXPECT_EQ(part->lods[0].at(0).sets.size(), 4u);
    // Both instances place the one part; the second is moved by 20.
    const jt::Node& root = scene.nodes[static_cast<size_t>(scene.root)];
    const jt::Node& second = scene.nodes[static_cast<size_t>(root.children[1])];
    EXPECT_EQ(&scene.nodes[static_cast<size_t>(second.target)], part);
    EXPECT_EQ((*second.transform)[12], 20.0);
}

TEST_F(MultiFile, ReferencedRootTakesThePartitionsPlacement)
{
    write("assembly.jt", jttest::BuildReferringAssembly("bracket.jt", 5.0f));
    write("bracket.jt", bracket());
    jt::JtScene scene;
    std::vector<std::string> messages;
    const jt::Node* part = placed("assembly.jt", scene, messages);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, jt::Node::Kind::Part);
    ASSERT_TRUE(part->transform.has_value());
    EXPECT_EQ((*part->transform)[12], 5.0);
    // The instance's transform replaces the placed node's own, so it carries both.
    const jt::Node& root = scene.nodes[static_cast<size_t>(scene.root)];
    const jt::Node& second = scene.nodes[static_cast<size_t>(root.children[1])];
    ASSERT_TRUE(second.transform.has_value());
    EXPECT_EQ((*second.transform)[12], 25.0);
}

TEST_F(MultiFile, NameThatDiffersInCaseIsFound)
{
    write("assembly.jt", jttest::BuildReferringAssembly("./Parts/BRACKET.jt"));
    write("parts/bracket.jt", bracket());
    jt::JtScene scene;
    std::vector<std::string> messages;
    const jt::Node* part = placed("assembly.jt", scene, messages);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->name, "bracket");
}

TEST_F(MultiFile, ReferencesThatCannotBeFollowedAreReported)
{
    struct Case
    {
        const char* reference;
        const char* message;
    };
    const Case cases[] = {
        {"missing.jt", "no such file"},    {"../outside.jt", "climb out"},
        {"/etc/passwd", "absolute paths"}, {"folder.jt", "not a regular file"},
        {"link.jt", "not a regular file"}, {"garbage.jt", "could not be read"},
    };
    fs::create_directories(dir_ / "folder.jt");
    write("target.jt", bracket());
    fs::create_symlink(dir_ / "target.jt", dir_ / "link.jt");
    write("garbage.jt", std::vector<uint8_t>(300, 'g'));
    write("../outside.jt", bracket());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reference);
        write("assembly.jt", jttest::BuildReferringAssembly(c.reference));
        jt::JtScene scene;
        std::vector<std::string> messages;
        const jt::Node* stand = placed("assembly.jt", scene, messages);
        ASSERT_NE(stand, nullptr);
        // The reference stays in the scene as an empty assembly named after the file.
        EXPECT_EQ(stand->kind, jt::Node::Kind::Assembly);
        EXPECT_EQ(stand->name, c.reference);
        EXPECT_TRUE(stand->children.empty());
        EXPECT_TRUE(mentions(messages, c.message)) << messages.back();
    }
    fs::remove(dir_ / "../outside.jt");
}

TEST_F(MultiFile, CyclesAndDepthAreStopped)
{
    write("self.jt", jttest::BuildReferringAssembly("self.jt"));
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_NE(placed("self.jt", scene, messages), nullptr);
    EXPECT_TRUE(mentions(messages, "cycle"));

    for (int i = 0; i < 6; ++i)
        write("chain" + std::to_string(i) + ".jt",
              jttest::BuildReferringAssembly("chain" + std::to_string(i + 1) + ".jt"));
    write("chain6.jt", bracket());
    messages.clear();
    const jt::Node* first = placed("chain0.jt", scene, messages, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(mentions(messages, "nest deeper than 3"));
    messages.clear();
    EXPECT_NE(placed("chain0.jt", scene, messages, 16), nullptr);
    EXPECT_FALSE(mentions(messages, "not followed"));
}

TEST_F(MultiFile, RootPartitionFileNameIsNotFollowed)
{
    write("lone.jt", jttest::BuildLonePartition("bracket.jt"));
    write("bracket.jt", bracket());
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJtFile((dir_ / "lone.jt").string(), scene, messages));
    ASSERT_EQ(scene.nodes.size(), 1u);
    EXPECT_EQ(scene.nodes[0].kind, jt::Node::Kind::Assembly);
    EXPECT_TRUE(scene.nodes[0].children.empty());
    EXPECT_FALSE(mentions(messages, "bracket.jt"));
}

TEST_F(MultiFile, FromMemoryReferencesAreReportedNotFollowed)
{
    write("bracket.jt", bracket());
    std::vector<uint8_t> top = jttest::BuildReferringAssembly("bracket.jt");
    jt::JtScene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJt(top.data(), top.size(), scene, messages));
    EXPECT_TRUE(mentions(messages, "read from memory"));
    for (const auto& n : scene.nodes)
        EXPECT_NE(n.kind, jt::Node::Kind::Part);

    // Given a folder, the same image follows its reference.
    jt::ReadOptions options;
    options.baseDirectory = dir_.string();
    messages.clear();
    ASSERT_TRUE(jt::ReadJt(top.data(), top.size(), scene, messages, options));
    bool hasPart = false;
    for (const auto& n : scene.nodes)
        hasPart = hasPart || n.kind == jt::Node::Kind::Part;
    EXPECT_TRUE(hasPart);
}

// The scene as text: every node with what the scene keeps of it, every shape's arrays whole.
std::string Describe(const jt::JtScene& scene)
{
    std::ostringstream out;
    out << "root " << scene.root << ", " << scene.materials.size() << " materials, "
        << scene.textures.size() << " textures, " << scene.layers.size() << " layers\n";
    for (const jt::Node& n : scene.nodes)
    {
        out << int(n.kind) << " \"" << n.name << "\" units " << n.units << " target " << n.target
            << " children";
        for (int c : n.children)
            out << " " << c;
        if (n.transform)
            for (double v : *n.transform)
                out << " " << v;
        for (const jt::Property& p : n.properties)
            out << " [" << p.key << "=" << p.text << p.intValue << "]";
        out << " materials " << n.materials.size() << " overrides " << n.overrides.size() << "\n";
        for (const auto& lod : n.lods)
            for (const jt::Shape& s : lod)
            {
                out << "  shape " << int(s.kind) << " material " << s.material;
                for (const jt::ShapeSet& set : s.sets)
                {
                    out << " |";
                    for (float v : set.vertices)
                        out << " " << v;
                    out << " / " << set.normals.size();
                }
                out << "\n";
            }
    }
    return out.str();
}

// The file view as text: the nodes with their counts and properties, the LOD summary.
std::string Describe(const jt::JtFileInfo& info)
{
    std::ostringstream out;
    out << info.version << " " << info.segments.size() << " segments, " << info.materials
        << " materials, references";
    for (const std::string& r : info.references)
        out << " " << r;
    out << "\n";
    for (const jt::InfoNode& n : info.nodes)
    {
        out << n.id << " " << int(n.kind) << " \"" << n.name << "\" " << n.shapeKind << " LOD "
            << n.lod << ": " << n.counts.vertices << " " << n.counts.triangles << " "
            << n.counts.polylines << " " << n.counts.points << " " << n.note;
        for (const jt::InfoProperty& p : n.properties)
            out << " [" << p.key << "=" << p.value << "]";
        out << "\n";
    }
    for (const jt::LodSummary& l : info.lods)
        out << "LOD " << l.shapes << " " << l.counts.triangles << " " << l.placedShapes << " "
            << l.placedTriangles << "\n";
    return out.str();
}

// Read along with the file view (the file parsed and each shape decoded once for both), the
// scene and its notes are what ReadJtFile reads (ReadJt, when references are not followed), and
// the file view and its messages are ReadJtFileInfo's own: for a reference followed, one that
// is a cycle, one to a missing file, and a file of one part.
TEST_F(MultiFile, TheSceneReadWithTheFileViewIsTheSceneReadAlone)
{
    write("top/assembly.jt", jttest::BuildReferringAssembly("./parts/bracket.jt", 5.0f));
    write("top/parts/bracket.jt", bracket());
    write("self.jt", jttest::BuildReferringAssembly("self.jt"));
    write("missing.jt", jttest::BuildReferringAssembly("gone.jt"));
    for (const char* file : {"top/assembly.jt", "self.jt", "missing.jt", "top/parts/bracket.jt"})
        for (bool follow : {true, false})
        {
            SCOPED_TRACE(std::string(file) + (follow ? ", followed" : ", from memory"));
            const std::string path = (dir_ / file).string();
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            jt::JtScene alone;
            std::vector<std::string> aloneMessages;
            ASSERT_TRUE(follow ? jt::ReadJtFile(path, alone, aloneMessages)
                               : jt::ReadJt(bytes.data(), bytes.size(), alone, aloneMessages));
            jt::JtFileInfo infoAlone;
            std::vector<std::string> infoAloneMessages;
            ASSERT_TRUE(
                jt::ReadJtFileInfo(bytes.data(), bytes.size(), infoAlone, infoAloneMessages));

            jt::SceneOfImage both;
            if (follow)
                jt::ImageFileContext(path, both.directory, both.path);
            jt::JtFileInfo info;
            std::vector<std::string> infoMessages;
            ASSERT_TRUE(
                jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, infoMessages, {}, both));
            EXPECT_EQ(infoMessages, infoAloneMessages);
            EXPECT_EQ(Describe(info), Describe(infoAlone));
            ASSERT_TRUE(both.read) << both.messages.back();
            EXPECT_EQ(both.messages, aloneMessages);
            EXPECT_EQ(Describe(both.scene), Describe(alone));
        }
    // The followed assembly reached its part: the comparison saw the referenced file's shapes.
    jt::SceneOfImage followed;
    const std::string top = (dir_ / "top/assembly.jt").string();
    jt::ImageFileContext(top, followed.directory, followed.path);
    std::ifstream in(top, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    jt::JtFileInfo info;
    std::vector<std::string> messages;
    ASSERT_TRUE(jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages, {}, followed));
    size_t parts = 0;
    for (const jt::Node& n : followed.scene.nodes)
        parts += n.kind == jt::Node::Kind::Part && !n.lods.empty() ? 1 : 0;
    EXPECT_EQ(parts, 1u);
}

} // namespace
