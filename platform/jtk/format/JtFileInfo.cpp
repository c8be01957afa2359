#include "platform/jtk/format/JtFileInfo.h"

#include "platform/jtk/format/ElementNames.h"
#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/JtSceneBuilder.h"
#include "platform/jtk/format/SegmentReader.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace jt
{

namespace
{

constexpr int kMaxGraphDepth = 256;

InfoNodeKind kindOf(LsgNodeKind k)
{
    switch (k)
    {
    case LsgNodeKind::Partition:
        return InfoNodeKind::Partition;
    case LsgNodeKind::Part:
        return InfoNodeKind::Part;
    case LsgNodeKind::Instance:
        return InfoNodeKind::Instance;
    case LsgNodeKind::Lod:
    case LsgNodeKind::RangeLod:
        return InfoNodeKind::Lod;
    case LsgNodeKind::MetaData:
        return InfoNodeKind::MetaData;
    case LsgNodeKind::Shape:
        return InfoNodeKind::Shape;
    default:
        return InfoNodeKind::Group;
    }
}

const char* shapeKindName(LsgShapeKind k)
{
    switch (k)
    {
    case LsgShapeKind::TriStripSet:
        return "tri-strip set";
    case LsgShapeKind::PolylineSet:
        return "polyline set";
    case LsgShapeKind::PointSet:
        return "point set";
    case LsgShapeKind::PolygonSet:
        return "polygon set";
    case LsgShapeKind::Null:
        return "null shape";
    case LsgShapeKind::PrimitiveSet:
        return "primitive set";
    case LsgShapeKind::WireHarnessSet:
        return "wire harness set";
    default:
        return "shape";
    }
}

std::string dateText(const Date& d)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                  d.hour, d.minute, d.second);
    return text;
}

std::string floatText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string atomText(const LsgAtom& a)
{
    switch (a.kind)
    {
    case LsgAtomKind::String:
        return a.text;
    case LsgAtomKind::Int:
        return std::to_string(a.intValue);
    case LsgAtomKind::Float:
        return floatText(a.floatValue);
    case LsgAtomKind::Date:
        return dateText(a.date);
    case LsgAtomKind::LateLoaded:
        return "late-loaded " + SegmentTypeName(a.segmentType) + " segment " +
               a.segmentId.toString();
    case LsgAtomKind::ObjectReference:
        return "object " + std::to_string(a.objectId);
    default:
        return "";
    }
}

std::string propertyText(const Property& p)
{
    switch (p.kind)
    {
    case Property::Kind::Int:
        return std::to_string(p.intValue);
    case Property::Kind::Float:
        return floatText(p.floatValue);
    case Property::Kind::Date:
    {
        Date file = p.date;
        file.month = static_cast<int16_t>(file.month + 1);
        return dateText(file);
    }
    default:
        return p.text;
    }
}

uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a + b < a ? UINT64_MAX : a + b;
}

struct Placer
{
    const LsgGraph& graph;
    const std::unordered_map<int32_t, size_t>& index; // object ID -> info node
    const JtFileInfo& info;
    std::unordered_map<int32_t, std::vector<LodSummary>> memo;
    std::unordered_set<int32_t> onPath;
    std::string error;

    // Placed shapes and triangles under node id, per LOD.
    const std::vector<LodSummary>* placed(int32_t id, int depth)
    {
        static const std::vector<LodSummary> kNone;
        auto m = memo.find(id);
        if (m != memo.end())
            return &m->second;
        auto it = index.find(id);
        if (it == index.end())
            return &kNone;
        const InfoNode& n = info.nodes[it->second];
        if (n.ignored)
            return &kNone;
        if (depth > kMaxGraphDepth)
        {
            error = "scene graph nested deeper than " + std::to_string(kMaxGraphDepth) +
                    " levels at node " + std::to_string(id);
            return nullptr;
        }
        if (!onPath.insert(id).second)
        {
            error = "scene graph cycle through node " + std::to_string(id);
            return nullptr;
        }
        std::vector<LodSummary> sum;
        if (n.kind == InfoNodeKind::Shape && n.lod >= 0)
        {
            sum.resize(static_cast<size_t>(n.lod) + 1);
            sum[static_cast<size_t>(n.lod)].placedShapes = 1;
            sum[static_cast<size_t>(n.lod)].placedTriangles = n.counts.triangles;
            sum[static_cast<size_t>(n.lod)].placedPoints = n.counts.points;
        }
        for (int32_t child : n.children)
        {
            const std::vector<LodSummary>* c = placed(child, depth + 1);
            if (!c)
                return nullptr;
            if (sum.size() < c->size())
                sum.resize(c->size());
            for (size_t i = 0; i < c->size(); ++i)
            {
                sum[i].placedShapes = saturatingAdd(sum[i].placedShapes, (*c)[i].placedShapes);
                sum[i].placedTriangles =
                    saturatingAdd(sum[i].placedTriangles, (*c)[i].placedTriangles);
                sum[i].placedPoints = saturatingAdd(sum[i].placedPoints, (*c)[i].placedPoints);
            }
        }
        onPath.erase(id);
        return &memo.emplace(id, std::move(sum)).first->second;
    }
};

// Gives each shape the index of the range-LOD child it sits under. Each node is walked once:
// a subgraph shared by two LODs keeps the first (finest) one, which keeps the walk linear in
// the size of the graph whatever the file's sharing.
void assignLods(JtFileInfo& info, const std::unordered_map<int32_t, size_t>& index)
{
    std::vector<std::pair<int32_t, int>> stack;
    std::unordered_set<int32_t> seen;
    for (const InfoNode& n : info.nodes)
    {
        if (n.kind != InfoNodeKind::Lod)
            continue;
        for (size_t i = n.children.size(); i-- > 0;)
            stack.emplace_back(n.children[i], static_cast<int>(i));
        while (!stack.empty())
        {
            auto [id, lod] = stack.back();
            stack.pop_back();
            auto it = index.find(id);
            if (it == index.end() || !seen.insert(id).second)
                continue;
            InfoNode& c = info.nodes[it->second];
            if (c.kind == InfoNodeKind::Lod)
                continue; // a nested LOD node numbers its own children
            if (c.kind == InfoNodeKind::Shape)
                c.lod = lod;
            for (size_t k = c.children.size(); k-- > 0;)
                stack.emplace_back(c.children[k], lod);
        }
    }
    for (InfoNode& n : info.nodes)
        if (n.kind == InfoNodeKind::Shape && n.lod < 0)
            n.lod = 0;
}

// Names the first element of the segments whose content this reader skips (B-rep, XT B-rep,
// wireframe, PMI, meta data), checking their framing: segment header, compression prefix and
// zlib stream, and the element header. A broken frame is noted, not fatal.
void frameSkippedSegments(const uint8_t* data, size_t size, const JtHeader& header,
                          const std::vector<TocEntry>& toc, ReadBudget& budget, JtFileInfo& info,
                          ReadNotes& messages)
{
    for (size_t i = 0; i < toc.size(); ++i)
    {
        int type = toc[i].type();
        if (type == segment_type::kLsg || IsShapeSegment(type))
            continue;
        SegmentData segment;
        std::string error;
        if (!OpenSegment(data, size, header, toc[i], budget, segment, error))
        {
            messages.push_back(error);
            continue;
        }
        ByteReader r(segment.data, segment.size, header.littleEndian);
        int32_t length = 0;
        Guid guid;
        if (!r.readI32(length) || !r.readGuid(guid) || length < 16 ||
            static_cast<size_t>(length) > segment.size - 4)
        {
            messages.push_back(segment.describe() + ": its first element's header is broken");
            continue;
        }
        info.segments[i].element = ElementName(guid);
    }
}

bool fail(std::vector<std::string>& messages, ReadNotes& notes, const std::string& error)
{
    notes.flush();
    messages.push_back(error); // the reason comes last
    return false;
}

} // namespace

const char* InfoNodeKindName(InfoNodeKind kind)
{
    switch (kind)
    {
    case InfoNodeKind::Partition:
        return "partition";
    case InfoNodeKind::Group:
        return "group";
    case InfoNodeKind::Part:
        return "part";
    case InfoNodeKind::Instance:
        return "instance";
    case InfoNodeKind::Lod:
        return "lod";
    case InfoNodeKind::MetaData:
        return "metadata";
    case InfoNodeKind::Shape:
        return "shape";
    }
    return "group";
}

const InfoNode* JtFileInfo::node(int32_t id) const
{
    for (const auto& n : nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

namespace
{

// The structure view of the image (see ReadJtFileInfo), and with scene given, its scene built
// from the same document.
bool readInfo(const uint8_t* data, size_t size, JtFileInfo& info,
              std::vector<std::string>& messages, const ReadOptions& options, SceneOfImage* scene)
{
    info = JtFileInfo{};
    if (scene != nullptr)
    {
        scene->read = false;
        scene->scene = JtScene{};
        scene->messages.clear();
    }
    ReadBudget budget(options.memoryLimit);
    ReadNotes notes(messages);
    JtDocument doc(budget, notes);
    std::string error;
    if (!doc.openFraming(data, size, error))
        return fail(messages, notes, error);
    const JtHeader& h = doc.header();
    info.version = h.versionText;
    info.major = h.major;
    info.minor = h.minor;
    info.littleEndian = h.littleEndian;
    for (const TocEntry& e : doc.toc())
        info.segments.push_back(
            {e.id.toString(), e.type(), SegmentTypeName(e.type()), e.offset, e.length, {}});
    frameSkippedSegments(data, size, h, doc.toc(), budget, info, notes);
    if (!doc.readGraph(error))
        return fail(messages, notes, error);

    const LsgGraph& g = doc.graph();
    for (const LsgAttribute& a : g.attributes)
    {
        if (a.kind == LsgAttributeKind::Material)
            ++info.materials;
        else if (a.kind == LsgAttributeKind::Transform)
            ++info.transforms;
        else if (a.kind == LsgAttributeKind::Texture)
            ++info.textures;
        else
            ++info.otherAttributes;
    }
    std::vector<const LsgNode*> shapes;
    for (const LsgNode& n : g.nodes)
        if (n.kind == LsgNodeKind::Shape)
            shapes.push_back(&n);
    std::vector<JtDocument::ShapeRead> decoded;
    // The scene keeps the geometry; the structure view needs only its counts.
    doc.readShapes(shapes, decoded, scene == nullptr);
    size_t nextShape = 0;
    std::unordered_map<int32_t, size_t> index;
    for (const LsgNode& n : g.nodes)
    {
        InfoNode in;
        in.id = n.id;
        in.kind = kindOf(n.kind);
        in.element = ElementName(n.type);
        in.ignored = n.ignored();
        in.children = n.children;
        in.fileName = n.fileName;
        for (const auto& [key, value] : g.propertiesOf(n.id))
        {
            if (key == "JT_PROP_NAME" && value->kind == LsgAtomKind::String)
                in.name = value->text;
            in.properties.push_back({std::string(key), atomText(*value)});
        }
        std::vector<Property> meta;
        if (!doc.readMetadata(n.id, meta, error))
            return fail(messages, notes, error);
        for (const Property& p : meta)
            in.properties.push_back({p.key, propertyText(p)});
        for (int32_t a : n.attributes)
        {
            const LsgAttribute* attr = g.attribute(a);
            if (attr && attr->kind == LsgAttributeKind::Material)
                ++in.materials;
            if (attr && attr->kind == LsgAttributeKind::Transform)
                in.transform = attr->transform;
        }
        if (n.kind == LsgNodeKind::Partition && n.children.empty() && !n.fileName.empty() &&
            &n != &doc.root())
            info.references.push_back(n.fileName);
        if (n.kind == LsgNodeKind::Shape)
        {
            in.shapeKind = shapeKindName(n.shapeKind);
            const JtDocument::ShapeRead& read = decoded[nextShape++];
            if (!read.ok)
                return fail(messages, notes, read.error);
            const ShapeLod& lod = read.lod;
            in.note = lod.note;
            in.counts = {lod.vertices, lod.triangles, lod.polylines, lod.points};
            in.quantised = lod.quantised, in.strips = lod.strips;
        }
        index.emplace(n.id, info.nodes.size());
        info.nodes.push_back(std::move(in));
    }
    assignLods(info, index);
    brep::AddBrepSummaries(doc, info, notes);
    for (const InfoNode& n : info.nodes)
    {
        if (n.kind != InfoNodeKind::Shape)
            continue;
        if (info.lods.size() <= static_cast<size_t>(n.lod))
            info.lods.resize(static_cast<size_t>(n.lod) + 1);
        LodSummary& s = info.lods[static_cast<size_t>(n.lod)];
        ++s.shapes;
        s.counts.vertices += n.counts.vertices;
        s.counts.triangles += n.counts.triangles;
        s.counts.polylines += n.counts.polylines;
        s.counts.points += n.counts.points;
    }
    Placer placer{g, index, info, {}, {}, {}};
    const std::vector<LodSummary>* placed = placer.placed(doc.root().id, 0);
    if (!placed)
        return fail(messages, notes, placer.error);
    if (info.lods.size() < placed->size())
        info.lods.resize(placed->size());
    for (size_t i = 0; i < placed->size(); ++i)
    {
        info.lods[i].placedShapes = (*placed)[i].placedShapes;
        info.lods[i].placedTriangles = (*placed)[i].placedTriangles;
        info.lods[i].placedPoints = (*placed)[i].placedPoints;
    }
    pmi::ReadPmiInfo(doc, info, notes);
    notes.flush();
    if (scene == nullptr)
        return true;

    // As ReadJt reads the image, but from this document and with its shapes decoded.
    ReadNotes sceneNotes(scene->messages);
    doc.setNotes(sceneNotes);
    JtSceneBuilder builder(scene->scene, budget, sceneNotes, options);
    int root = -1;
    if (!builder.add(doc, scene->directory, scene->path, shapes, std::move(decoded), root, error))
    {
        scene->scene = JtScene{};
        sceneNotes.flush();
        scene->messages.push_back(error); // the reason comes last
        return true;
    }
    builder.finish();
    sceneNotes.flush();
    scene->scene.root = root;
    scene->read = true;
    return true;
}

} // namespace

bool ReadJtFileInfo(const uint8_t* data, size_t size, JtFileInfo& info,
                    std::vector<std::string>& messages, const ReadOptions& options)
{
    return readInfo(data, size, info, messages, options, nullptr);
}

bool ReadJtFileInfo(const uint8_t* data, size_t size, JtFileInfo& info,
                    std::vector<std::string>& messages, const ReadOptions& options,
                    SceneOfImage& scene)
{
    return readInfo(data, size, info, messages, options, &scene);
}

} // namespace jt
