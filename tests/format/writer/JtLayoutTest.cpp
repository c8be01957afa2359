// Multi-file layouts: a scene written per part or per node reads back, through the reader's
// following of references, to the scene the monolithic file gives; every file lands in the
// output folder whatever the node names say; the same scene gives the same files.
#include "platform/jtk/format/JtLayout.h"
#include "platform/jtk/format/JtReader.h"
#include "platform/jtk/format/SampleScenes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

// Writes scenes to a scratch folder as one or several files, reads them back and compares text
// dumps of the results. The fixture's write puts each file under out/ as it is handed over and
// also keeps its bytes in memory; readBack loads a top file from disk and passes the scene to
// Dump, which descends from the root and folds shape values into Hash. Within a test, files of an
// earlier write stay until overwritten, so the order of write and readBack calls decides which
// layout is read.
uint64_t Hash(uint64_t h, const std::vector<float>& values)
{
    for (float f : values)
    {
        // Hashing the bit pattern makes the comparison exact: even 0.0f and -0.0f give different
        // digests.
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        h = (h ^ bits) * 0x100000001b3ull;
    }
    return h;
}

// The scene as seen from its root, by content rather than by index: names, units, transforms,
// properties, materials by value, shapes by their bindings, counts and a digest of every value.
void Dump(const jt::JtScene& s, int index, int depth, std::ostringstream& out)
{
    // A bad index becomes a line of text instead of an access out of range, and the depth limit
    // ends the descent if nodes refer to each other in a circle.
    if (index < 0 || index >= static_cast<int>(s.nodes.size()) || depth > 32)
    {
        out << "bad " << index << "\n";
        return;
    }
    const jt::Node& n = s.nodes[static_cast<size_t>(index)];
    out << std::string(2 * static_cast<size_t>(depth), ' ') << static_cast<int>(n.kind) << " \""
        << n.name << "\" units " << n.units;
    // Numbers are printed with the stream's default six significant digits, so transforms are
    // compared to that precision, while the shape values in the digest are compared bit for bit.
    if (n.transform)
        for (double v : *n.transform)
            out << " " << v;
    out << "\n";
    // All three value fields are printed whatever the property holds, so no choice by type is
    // needed.
    for (const jt::Property& p : n.properties)
        out << "  property " << p.key << "=" << p.text << p.intValue << p.floatValue << "\n";
    for (int m : n.materials)
    {
        const jt::Material& mat = s.materials.at(static_cast<size_t>(m));
        out << "  material " << mat.diffuse[0] << " " << mat.diffuse[1] << " " << mat.diffuse[2]
            << " " << mat.shininess << "\n";
    }
    for (size_t l = 0; l < n.lods.size(); ++l)
        for (const jt::Shape& shape : n.lods[l])
        {
            // Each shape starts from the same seed, so its digest does not depend on the shapes
            // before it. The sets are chained in order, so reordering them changes the result.
            uint64_t h = 0xcbf29ce484222325ull;
            for (const jt::ShapeSet& set : shape.sets)
                h = Hash(Hash(Hash(Hash(h, set.vertices), set.normals), set.colours),
                         set.texCoords);
            out << "  lod " << l << " kind " << static_cast<int>(shape.kind) << " bindings "
                << shape.normalBinding << shape.colourBinding << shape.textureBinding << " sets "
                << shape.sets.size() << " digest " << h << " material " << shape.material << "\n";
        }
    // An instance shows its target one level deeper, in full, every time it is reached. Two scenes
    // therefore dump alike whether they share a node under one index or another.
    if (n.kind == jt::Node::Kind::Instance)
        Dump(s, n.target, depth + 1, out);
    for (int c : n.children)
        Dump(s, c, depth + 1, out);
}

std::string Dump(const jt::JtScene& s)
{
    std::ostringstream out;
    Dump(s, s.root, 0, out);
    return out.str();
}

// Maps the version numbers given to WriteOptions to the text a file must begin with. Any number
// not listed, 19 among them, gives the 8.1 text.
std::string VersionText(int option)
{
    switch (option)
    {
    case 21:
        return "Version 9.5 JT";
    case 23:
        return "Version 10.0 JT";
    case 25:
        return "Version 10.5 JT";
    }
    return "Version 8.1 JT";
}

class JtLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("zyl_layout_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since stray files
        // would upset the file count in the last test.
        fs::remove_all(dir_);
        // Output goes one level below dir_, so a file that climbed out of out/ by one step would
        // still be found by a scan of dir_.
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes scene into out/ and gives the files by path, in the order they came.
    std::vector<jt::LayoutFile> write(const jt::JtScene& scene, jt::JtStructure structure,
                                      const std::string& top = "top.jt", int version = 19)
    {
        std::vector<jt::LayoutFile> files;
        std::vector<std::string> messages;
        const auto nameOf = [](const std::string& name) { return jt::DefaultFileName(name); };
        jt::WriteOptions options;
        options.version = version;
        EXPECT_TRUE(jt::WriteJtFiles(
            scene, options, structure, top, nameOf,
            [&](jt::LayoutFile&& f)
            {
                const fs::path path = dir_ / "out" / f.path;
                // Layout paths may have a folder in front, as in top/wheel.jt, and an ofstream
                // does not create folders.
                fs::create_directories(path.parent_path());
                // The stream is a temporary, closed at the end of the statement, so the file is
                // complete on disk before anything reads it back.
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(f.bytes.data()),
                           static_cast<std::streamsize>(f.bytes.size()));
                // Moved only after its path and bytes have been used for the file on disk.
                files.push_back(std::move(f));
                return true;
            },
            messages));
        return files;
    }

    // Gives the dump of the file named top, relative to out/, with whatever files it refers to
    // taken from disk.
    std::string readBack(const std::string& top)
    {
        jt::JtScene scene;
        std::vector<std::string> messages;
        EXPECT_TRUE(jt::ReadJtFile((dir_ / "out" / top).string(), scene, messages));
        // A message that mentions a reference fails the test even when the read itself succeeds;
        // other messages are let through.
        for (const std::string& m : messages)
            EXPECT_EQ(m.find("reference"), std::string::npos) << m;
        return Dump(scene);
    }

    fs::path dir_;
};

TEST_F(JtLayout, EveryLayoutReadsBackToTheMonolithicScene)
{
    // An assembly placing a textured, coloured part over three LODs twice, with transforms and
    // materials, in every version written.
    const jt::JtScene scene = jt::samples::AssemblyScene();
    for (int version : {19, 21, 23, 25})
    {
        SCOPED_TRACE(version);
        write(scene, jt::JtStructure::Monolithic, "one.jt", version);
        const std::string expected = readBack("one.jt");
        // Makes sure the expected text contains shapes at all; without this, two dumps that both
        // lost their geometry would compare equal.
        ASSERT_NE(expected.find("lod 0"), std::string::npos) << expected;
        for (jt::JtStructure structure : {jt::JtStructure::PerPart, jt::JtStructure::PerNode})
        {
            SCOPED_TRACE(static_cast<int>(structure));
            const std::vector<jt::LayoutFile> files = write(scene, structure, "top.jt", version);
            // A split layout needs the top file and at least one other. The ASSERT also protects
            // the call to back() below.
            ASSERT_GE(files.size(), 2u);
            EXPECT_EQ(files.back().path, "top.jt");
            for (size_t i = 0; i < files.size(); ++i)
            {
                // The top file comes last and is checked above; all the others must lie in the
                // folder named after it.
                if (i + 1 < files.size())
                {
                    EXPECT_EQ(files[i].path.rfind("top/", 0), 0u) << files[i].path;
                }
                // Every file of the layout is a file of the version asked for.
                const std::string header(
                    files[i].bytes.begin(),
                    files[i].bytes.begin() +
                        static_cast<std::ptrdiff_t>(std::min<size_t>(files[i].bytes.size(), 16)));
                EXPECT_EQ(header.rfind(VersionText(version), 0), 0u) << files[i].path;
            }
            EXPECT_EQ(readBack("top.jt"), expected);
            // The same scene, the same files.
            const std::vector<jt::LayoutFile> again = write(scene, structure, "top.jt", version);
            // The sizes must agree before the loop uses one index for both lists.
            ASSERT_EQ(again.size(), files.size());
            for (size_t i = 0; i < files.size(); ++i)
            {
                EXPECT_EQ(again[i].path, files[i].path);
                EXPECT_EQ(again[i].bytes, files[i].bytes) << files[i].path;
            }
        }
    }
}

TEST_F(JtLayout, PerPartWritesOneFilePerPartAndPerNodeOnePerAssemblyToo)
{
    jt::JtScene scene;
    // Adds a part with a single triangle and returns its index. Children have to be added before
    // the assembly that lists them, because the assembly needs their indices.
    const auto part = [&](const std::string& name, float x)
    {
        jt::Node n;
        n.kind = jt::Node::Kind::Part;
        n.name = name;
        jt::Shape shape;
        shape.kind = jt::Shape::Kind::PolygonSet;
        jt::ShapeSet set;
        // The triangle is shifted by x, so the two parts have different digests and a mix-up of
        // their files would show in the dump.
        set.vertices = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
        shape.sets.push_back(set);
        n.lods.push_back({shape});
        scene.nodes.push_back(n);
        return static_cast<int>(scene.nodes.size()) - 1;
    };
    const auto assembly = [&](const std::string& name, std::vector<int> children)
    {
        jt::Node n;
        n.kind = jt::Node::Kind::Assembly;
        n.name = name;
        n.children = std::move(children);
        scene.nodes.push_back(n);
        return static_cast<int>(scene.nodes.size()) - 1;
    };
    const int wheel = part("wheel", 0);
    // The second file has to become Wheel_2.jt, as the two plain names would be one file on a file
    // system that ignores case.
    const int frame = part("Wheel", 5); // the same name but for case
    // The wheel is used twice here and the axle twice in the cart, so the expected lists also show
    // that a node placed repeatedly gets one file.
    const int axle = assembly("axle", {wheel, wheel});
    scene.root = assembly("cart", {axle, frame, axle});

    std::vector<std::string> perPart, perNode;
    for (const jt::LayoutFile& f : write(scene, jt::JtStructure::PerPart))
        perPart.push_back(f.path);
    for (const jt::LayoutFile& f : write(scene, jt::JtStructure::PerNode))
        perNode.push_back(f.path);
    // The axle has no file of its own in this layout. Per node it gets one, listed ahead of the
    // wheel it contains, and the top file is last in both.
    EXPECT_EQ(perPart, (std::vector<std::string>{"top/wheel.jt", "top/Wheel_2.jt", "top.jt"}));
    EXPECT_EQ(perNode, (std::vector<std::string>{"top/axle.jt", "top/wheel.jt", "top/Wheel_2.jt",
                                                 "top.jt"}));
    // The per-node write came last, so top.jt on disk is now the one from that layout.
    write(scene, jt::JtStructure::Monolithic, "one.jt");
    EXPECT_EQ(readBack("top.jt"), readBack("one.jt"));
}

TEST_F(JtLayout, NodeNamesCannotPlaceAFileOutsideTheOutputFolder)
{
    jt::JtScene scene;
    // Steps upwards, absolute paths, bare dots, an empty name, a drive letter with a backslash,
    // and control characters.
    const char* names[] = {"../../escape", "/etc/passwd", "a/../../b", "..", ".", "",
                           "c:\\x",        "\x01\x02"};
    jt::Node root;
    root.kind = jt::Node::Kind::Assembly;
    root.name = "../root";
    for (const char* name : names)
    {
        jt::Node n;
        n.kind = jt::Node::Kind::Part;
        n.name = name;
        jt::Shape shape;
        jt::ShapeSet set;
        set.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        shape.sets.push_back(set);
        n.lods.push_back({shape});
        // The size before the push is the index the part is about to get, so this line has to come
        // first.
        root.children.push_back(static_cast<int>(scene.nodes.size()));
        scene.nodes.push_back(n);
    }
    // The root is copied into the scene, so it is added only once its list of children is
    // complete.
    scene.nodes.push_back(root);
    scene.root = static_cast<int>(scene.nodes.size()) - 1;
    const std::vector<jt::LayoutFile> files =
        write(scene, jt::JtStructure::PerPart, jt::DefaultFileName(root.name));
    // Eight parts and the root make nine files; names with nothing usable in them still get a file
    // each.
    ASSERT_EQ(files.size(), std::size(names) + 1);
    // Every path is a file name, or one folder and a file name, with no way up or out.
    for (const jt::LayoutFile& f : files)
    {
        const fs::path path(f.path);
        EXPECT_FALSE(path.is_absolute()) << f.path;
        // A path such as top/x.jt has two components, the most allowed.
        EXPECT_LE(std::distance(path.begin(), path.end()), 2) << f.path;
        for (const fs::path& part : path)
            EXPECT_TRUE(part != ".." && part != "." && !part.empty()) << f.path;
    }
    // And nothing appeared outside out/.
    size_t found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
    {
        if (!entry.is_regular_file())
            continue;
        ++found;
        // The slash after out matters: without it a neighbour such as outside/x would pass as
        // lying within.
        EXPECT_EQ(entry.path().string().rfind((dir_ / "out").string() + "/", 0), 0u)
            << entry.path();
    }
    // Equal counts mean that no two layout files landed on the same path, where the later would
    // have replaced the earlier.
    EXPECT_EQ(found, files.size());
    for (const jt::LayoutFile& f : files)
        EXPECT_TRUE(fs::is_regular_file(dir_ / "out" / f.path)) << f.path;
    // Written only after the count, which one.jt would otherwise raise by one.
    write(scene, jt::JtStructure::Monolithic, "one.jt");
    EXPECT_EQ(readBack(files.back().path), readBack("one.jt"));
}

} // namespace
