// zyl-jt info: what a JT file holds, as text or as one JSON document.
#include "platform/jtk/format/JtFileInfo.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/JsonWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace zyljt
{

namespace
{

const char kInfoUsage[] =
    "usage: zyl-jt info [--json] FILE.jt\n"
    "\n"
    "Prints what a JT file holds: the header version, the segments of its table of contents,\n"
    "the scene graph's node tree with names, properties and transforms, and per shape its kind,\n"
    "LOD and counts (vertices, triangles, polylines, points).\n"
    "\n"
    "  --json   print the same as one JSON document: version, segments (type -> count),\n"
    "           nodes (kind -> count), materials, transforms, lods (per LOD index: shapes,\n"
    "           triangles, polylines, points, placed_shapes, placed_triangles), node_list,\n"
    "           references and messages\n"
    "\n"
    "Exit status: 0 when the file was read, 1 when it could not be, 2 on a usage error.\n";

const jt::InfoNodeKind kKinds[] = {jt::InfoNodeKind::Partition, jt::InfoNodeKind::Group,
                                   jt::InfoNodeKind::Part,      jt::InfoNodeKind::Instance,
                                   jt::InfoNodeKind::Lod,       jt::InfoNodeKind::MetaData,
                                   jt::InfoNodeKind::Shape};

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string transformText(const jt::Matrix4& m)
{
    bool linearIdentity = true;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            linearIdentity = linearIdentity && m[4 * c + r] == (r == c ? 1.0 : 0.0);
    std::string t =
        "translation (" + number(m[12]) + ", " + number(m[13]) + ", " + number(m[14]) + ")";
    if (linearIdentity)
        return t;
    std::string rows;
    for (int r = 0; r < 3; ++r)
    {
        rows += r ? "; " : "";
        for (int c = 0; c < 3; ++c)
            rows += (c ? " " : "") + number(m[4 * c + r]);
    }
    return "matrix [" + rows + "], " + t;
}

std::map<std::string, int> segmentCounts(const jt::JtFileInfo& info)
{
    std::map<std::string, int> counts;
    for (const auto& s : info.segments)
        ++counts[s.typeName];
    return counts;
}

std::map<jt::InfoNodeKind, int> kindCounts(const jt::JtFileInfo& info)
{
    std::map<jt::InfoNodeKind, int> counts;
    for (jt::InfoNodeKind k : kKinds)
        counts[k] = 0;
    for (const auto& n : info.nodes)
        ++counts[n.kind];
    return counts;
}

class TreePrinter
{
public:
    TreePrinter(const jt::JtFileInfo& info, std::ostream& out) : info_(info), out_(out)
    {
        for (size_t i = 0; i < info.nodes.size(); ++i)
            index_.emplace(info.nodes[i].id, i);
    }

    void print(int32_t id, int depth)
    {
        std::string pad(static_cast<size_t>(2 * depth + 2), ' ');
        auto it = index_.find(id);
        if (it == index_.end())
        {
            out_ << pad << "(object " << id << ": not a node)\n";
            return;
        }
        const jt::InfoNode& n = info_.nodes[it->second];
        out_ << pad << jt::InfoNodeKindName(n.kind) << " " << n.id;
        if (!n.name.empty())
            out_ << " \"" << n.name << "\"";
        if (n.kind == jt::InfoNodeKind::Shape)
            out_ << " " << n.shapeKind << ", LOD " << n.lod << ": " << n.counts.vertices
                 << " vertices, " << n.counts.triangles << " triangles, " << n.counts.polylines
                 << " polylines, " << n.counts.points << " points";
        if (n.ignored)
            out_ << " (ignored)";
        if (!shown_.insert(id).second)
        {
            out_ << " (shared: shown above)\n";
            return;
        }
        out_ << "  [" << n.element << "]\n";
        if (!n.fileName.empty() && n.kind == jt::InfoNodeKind::Partition)
            out_ << pad << "    file: " << n.fileName << "\n";
        if (n.transform)
            out_ << pad << "    transform: " << transformText(*n.transform) << "\n";
        if (n.materials > 0)
            out_ << pad << "    materials: " << n.materials << "\n";
        if (!n.note.empty())
            out_ << pad << "    note: " << n.note << "\n";
        for (const auto& p : n.properties)
            out_ << pad << "    " << p.key << " = " << p.value << "\n";
        if (depth > 200)
            return;
        for (int32_t c : n.children)
            print(c, depth + 1);
    }

private:
    const jt::JtFileInfo& info_;
    std::ostream& out_;
    std::unordered_map<int32_t, size_t> index_;
    std::unordered_set<int32_t> shown_;
};

void printText(const std::string& file, const jt::JtFileInfo& info, bool complete,
               const std::vector<std::string>& messages)
{
    std::ostream& out = std::cout;
    out << file << ": " << info.version << " (" << (info.littleEndian ? "little" : "big")
        << "-endian)\n";
    out << "segments: " << info.segments.size() << "\n";
    for (const auto& s : info.segments)
        out << "  " << s.typeName << "  offset " << s.offset << "  length " << s.length << "  "
            << s.id << (s.element.empty() ? "" : "  (" + s.element + ")") << "\n";
    if (complete)
    {
        out << "nodes:";
        for (const auto& [kind, count] : kindCounts(info))
            out << " " << jt::InfoNodeKindName(kind) << " " << count;
        out << "\nattributes: materials " << info.materials << ", transforms " << info.transforms
            << ", textures " << info.textures << ", other " << info.otherAttributes << "\n";
        out << "tree:\n";
        if (!info.nodes.empty())
            TreePrinter(info, out).print(info.nodes.front().id, 0);
        out << "LODs:\n";
        for (size_t i = 0; i < info.lods.size(); ++i)
        {
            const auto& l = info.lods[i];
            out << "  LOD " << i << ": " << l.shapes << " shapes, " << l.counts.vertices
                << " vertices, " << l.counts.triangles << " triangles, " << l.counts.polylines
                << " polylines, " << l.counts.points << " points; placed: " << l.placedShapes
                << " shapes, " << l.placedTriangles << " triangles\n";
        }
        for (const auto& r : info.references)
            out << "references: " << r << "\n";
    }
    for (const auto& m : messages)
        out << "note: " << m << "\n";
}

void printJson(const std::string& file, const jt::JtFileInfo& info, bool complete,
               const std::vector<std::string>& messages)
{
    JsonWriter j(std::cout);
    j.beginObject();
    j.key("file");
    j.value(file);
    j.key("version");
    j.value(info.version);
    j.key("byte_order");
    j.value(info.littleEndian ? "little-endian" : "big-endian");
    j.key("segments");
    j.beginObject();
    for (const auto& [type, count] : segmentCounts(info))
    {
        j.key(type);
        j.value(count);
    }
    j.endObject();
    if (complete)
    {
        j.key("nodes");
        j.beginObject();
        for (const auto& [kind, count] : kindCounts(info))
        {
            j.key(jt::InfoNodeKindName(kind));
            j.value(count);
        }
        j.endObject();
        j.key("materials");
        j.value(info.materials);
        j.key("transforms");
        j.value(info.transforms);
        j.key("textures");
        j.value(info.textures);
        j.key("lods");
        j.beginArray();
        for (size_t i = 0; i < info.lods.size(); ++i)
        {
            const auto& l = info.lods[i];
            j.beginObject();
            j.key("lod");
            j.value(static_cast<uint64_t>(i));
            j.key("shapes");
            j.value(l.shapes);
            j.key("vertices");
            j.value(l.counts.vertices);
            j.key("triangles");
            j.value(l.counts.triangles);
            j.key("polylines");
            j.value(l.counts.polylines);
            j.key("points");
            j.value(l.counts.points);
            j.key("placed_shapes");
            j.value(l.placedShapes);
            j.key("placed_triangles");
            j.value(l.placedTriangles);
            j.endObject();
        }
        j.endArray();
        j.key("node_list");
        j.beginArray();
        for (const auto& n : info.nodes)
        {
            j.beginObject();
            j.key("id");
            j.value(n.id);
            j.key("kind");
            j.value(jt::InfoNodeKindName(n.kind));
            j.key("element");
            j.value(n.element);
            j.key("name");
            j.value(n.name);
            j.key("children");
            j.beginArray();
            for (int32_t c : n.children)
                j.value(c);
            j.endArray();
            if (n.transform)
            {
                j.key("transform");
                j.beginArray();
                for (double v : *n.transform)
                    j.value(v);
                j.endArray();
            }
            if (!n.fileName.empty())
            {
                j.key("file");
                j.value(n.fileName);
            }
            if (n.kind == jt::InfoNodeKind::Shape)
            {
                j.key("shape");
                j.value(n.shapeKind);
                j.key("lod");
                j.value(n.lod);
                j.key("vertices");
                j.value(n.counts.vertices);
                j.key("triangles");
                j.value(n.counts.triangles);
                j.key("polylines");
                j.value(n.counts.polylines);
                j.key("points");
                j.value(n.counts.points);
            }
            j.key("properties");
            j.beginObject();
            for (const auto& p : n.properties)
            {
                j.key(p.key);
                j.value(p.value);
            }
            j.endObject();
            j.endObject();
        }
        j.endArray();
        j.key("references");
        j.beginArray();
        for (const auto& r : info.references)
            j.value(r);
        j.endArray();
    }
    j.key("messages");
    j.beginArray();
    for (const auto& m : messages)
        j.value(m);
    j.endArray();
    if (!complete && !messages.empty())
    {
        j.key("error");
        j.value(messages.back());
    }
    j.endObject();
    std::cout << "\n";
}

} // namespace

int RunInfo(const std::vector<std::string>& args)
{
    bool json = false;
    std::string file;
    for (const auto& a : args)
    {
        if (a == "--help" || a == "-h")
        {
            std::fputs(kInfoUsage, stdout);
            return kExitOk;
        }
        if (a == "--json")
            json = true;
        else if (!a.empty() && a[0] == '-')
        {
            std::fprintf(stderr, "zyl-jt info: unknown option \"%s\"\n\n%s", a.c_str(), kInfoUsage);
            return kExitUsage;
        }
        else if (file.empty())
            file = a;
        else
        {
            std::fprintf(stderr, "zyl-jt info: one file at a time\n\n%s", kInfoUsage);
            return kExitUsage;
        }
    }
    if (file.empty())
    {
        std::fprintf(stderr, "zyl-jt info: no file given\n\n%s", kInfoUsage);
        return kExitUsage;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
    {
        std::fprintf(stderr, "zyl-jt info: \"%s\" is not a readable file\n", file.c_str());
        return kExitFailed;
    }
    // One read of the whole file: a large file read a character at a time takes seconds.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in.good() && !in.eof())
    {
        std::fprintf(stderr, "zyl-jt info: cannot read \"%s\"\n", file.c_str());
        return kExitFailed;
    }
    jt::JtFileInfo info;
    std::vector<std::string> messages;
    jt::ReadOptions options;
    options.memoryLimit = jt::MemoryLimitFor(bytes.size());
    bool ok = jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages, options);
    bool framed = ok || !info.version.empty();
    if (framed)
    {
        if (json)
            printJson(file, info, ok, messages);
        else
            printText(file, info, ok, messages);
    }
    if (!ok)
    {
        std::fprintf(stderr, "zyl-jt info: %s: %s\n", file.c_str(),
                     messages.empty() ? "cannot be read" : messages.back().c_str());
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace zyljt
