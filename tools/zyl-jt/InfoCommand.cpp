// zyl-jt info: what a JT file holds, as text or as one JSON document.
#include "platform/jtk/format/ExternalFileResolver.h"
#include "platform/jtk/format/JtFileInfo.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/InfoBrep.h"
#include "tools/zyl-jt/InfoPlacement.h"
#include "tools/zyl-jt/InfoPmi.h"
#include "tools/zyl-jt/Inputs.h"
#include "tools/zyl-jt/JsonWriter.h"
#include "tools/zyl-jt/Reports.h"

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
    "usage: zyl-jt info [--json] [--no-follow] [--max-input SIZE] FILE.jt\n"
    "\n"
    "Prints what a JT file holds: the header version, the segments of its table of contents,\n"
    "the scene graph's node tree with names, properties and transforms, and per shape its kind,\n"
    "LOD and counts (vertices, triangles, polylines, points), whether its vertex records are\n"
    "lossless or quantised, and for strips their count and mean length in triangles; per part\n"
    "with a JT B-rep its regions, shells, faces, loops, edges, vertices, surface kinds, size and\n"
    "the largest distance from its LOD-0 vertices to the nearest face; and per node its PMI\n"
    "(each entity's kind, name and text; model views with their cameras).\n"
    "\n"
    "  --json   print the same as one JSON document: version, segments (type -> count),\n"
    "           nodes (kind -> count), materials, transforms, lods (per LOD index: shapes,\n"
    "           triangles, polylines, points, placed_shapes, placed_triangles,\n"
    "           placed_points), node_list (parts with a JT B-rep carry \"brep\", entries\n"
    "           with PMI their entities by kind, model_views and polyline_vertices by\n"
    "           kind), references, bbox (min, max\n"
    "           and the root's unit of the placed LOD-0 geometry), placed (LOD-0 counts per\n"
    "           placement), pmi (segments, segments_read, segments_failed) and messages; an\n"
    "           error is a document with \"error\"\n"
    "  --no-follow   look at this one file: the references of a multi-file assembly are\n"
    "                listed, not followed (the placed geometry and its box are then this\n"
    "                file's alone)\n"
    "  --max-input SIZE   refuse files larger than SIZE (default 2G; K, M, G, T)\n"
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

// How a shape's vertex records are stored, for the node tree: ", lossless" or ", quantised",
// and for tri-strip sets the mean strip length in triangles.
std::string ShapeEncodingText(const jt::InfoNode& n)
{
    if (n.counts.vertices == 0)
        return "";
    std::string text = n.quantised ? ", quantised" : ", lossless";
    if (n.strips > 0)
        text += ", " + std::to_string(n.strips) + " strips of " +
                number(static_cast<double>(n.counts.triangles) / static_cast<double>(n.strips)) +
                " triangles on average";
    return text;
}

void ShapeEncodingJson(const jt::InfoNode& n, JsonWriter& j)
{
    j.key("quantised");
    j.value(n.quantised);
    j.key("strips");
    j.value(n.strips);
    j.key("mean_strip_triangles");
    j.value(n.strips > 0 ? static_cast<double>(n.counts.triangles) / static_cast<double>(n.strips)
                         : 0.0);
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
                 << " polylines, " << n.counts.points << " points" << ShapeEncodingText(n);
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
        if (n.brep)
            PrintBrepText(out_, pad + "    ", *n.brep);
        PrintNodePmi(n, pad, out_);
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
               const std::vector<std::string>& messages, const PlacedGeometry& placed)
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
                << " shapes, " << l.placedTriangles << " triangles, " << l.placedPoints
                << " points\n";
        }
        for (const auto& r : info.references)
            out << "references: " << r << "\n";
        PrintPlacedText(placed, out);
        PrintPmiSummary(info, out);
    }
    for (const auto& m : messages)
        out << "note: " << m << "\n";
}

void printJson(const std::string& file, const jt::JtFileInfo& info, bool complete,
               const std::vector<std::string>& messages, const PlacedGeometry& placed)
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
            j.key("placed_points");
            j.value(l.placedPoints);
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
                ShapeEncodingJson(n, j);
            }
            if (n.brep)
                PrintBrepJson(j, *n.brep);
            j.key("properties");
            j.beginObject();
            for (const auto& p : n.properties)
            {
                j.key(p.key);
                j.value(p.value);
            }
            j.endObject();
            WriteNodePmiJson(n, j);
            j.endObject();
        }
        j.endArray();
        j.key("references");
        j.beginArray();
        for (const auto& r : info.references)
            j.value(r);
        j.endArray();
        WritePlacedJson(placed, j);
        WritePmiJson(info, j);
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

// The one-line error of info, and in --json the same as a JSON document on standard output.
int InfoFailed(const std::string& file, bool json, const std::string& error)
{
    if (json)
    {
        JsonWriter j(std::cout);
        j.beginObject();
        j.key("file");
        j.value(file);
        j.key("error");
        j.value(error);
        j.endObject();
        std::cout << "\n";
    }
    std::fprintf(stderr, "zyl-jt info: %s\n", error.c_str());
    return kExitFailed;
}

int InfoUsage(const std::string& message)
{
    std::fprintf(stderr, "zyl-jt info: %s (zyl-jt info --help shows the usage)\n", message.c_str());
    return kExitUsage;
}

} // namespace

int RunInfo(const std::vector<std::string>& args)
{
    bool json = false;
    bool follow = true;
    uint64_t maxInput = kDefaultMaxInput;
    std::string file;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
        {
            std::fputs(kInfoUsage, stdout);
            return kExitOk;
        }
        if (a == "--json")
            json = true;
        else if (a == "--no-follow")
            follow = false;
        else if (a == "--max-input" || a.rfind("--max-input=", 0) == 0)
        {
            std::string value = a.size() > 11 ? a.substr(12) : "";
            if (a.size() == 11)
            {
                if (i + 1 >= args.size())
                    return InfoUsage("option --max-input needs a value");
                value = args[++i];
            }
            if (!ParseSize(value, maxInput))
                return InfoUsage("--max-input needs a size such as 500M or 4G, not \"" + value +
                                 "\"");
        }
        else if (!a.empty() && a[0] == '-')
            return InfoUsage("unknown option \"" + a + "\"");
        else if (file.empty())
            file = a;
        else
            return InfoUsage("one file at a time");
    }
    if (file.empty())
        return InfoUsage("no file given");
    std::string error;
    if (!CheckInput(file, maxInput, error))
        return InfoFailed(file, json, error);
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!jt::ReadExternalFile(file, maxInput, bytes, problem))
        return InfoFailed(file, json, CannotRead(file, problem));
    jt::JtFileInfo info;
    std::vector<std::string> messages;
    jt::ReadOptions options;
    // The file is read once for both the structure and the placed geometry, under the limits
    // of the two reads together: the structure's, scaled to the file, and a scene read's.
    options.memoryLimit = jt::MemoryLimitFor(bytes.size()) + jt::ReadOptions{}.memoryLimit;
    jt::SceneOfImage sceneRead = SceneReadFor(file, follow);
    bool ok = jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages, options, sceneRead);
    bool framed = ok || !info.version.empty();
    if (!framed)
        return InfoFailed(file, json,
                          CannotRead(file, messages.empty() ? "not a JT file" : messages.back()));
    const PlacedGeometry placed = ok ? PlaceGeometry(sceneRead, follow) : PlacedGeometry();
    if (json)
        printJson(file, info, ok, messages, placed);
    else
        printText(file, info, ok, messages, placed);
    if (!ok)
    {
        std::fprintf(
            stderr, "zyl-jt info: %s\n",
            CannotRead(file, messages.empty() ? "not a JT file" : messages.back()).c_str());
        return kExitFailed;
    }
    // What was not read or was lost is said on standard error too, one line per kind.
    PrintWarnings("info", Summarised(messages));
    return kExitOk;
}

} // namespace zyljt
