#include "platform/jtk/format/JtSceneBuilder.h"

#include "platform/jtk/format/ExternalFileResolver.h"
#include "platform/jtk/format/JtNames.h"
#include "platform/jtk/format/PropertyProxyReader.h"
#include "platform/jtk/format/pmi/PmiSegments.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace jt
{

namespace
{

// Bounds on what a hostile graph can make the builder do: how deep it recurses, and how many
// node visits the parts of one file may cost (a chain of shared groups inside a part doubles
// the visits at every level).
constexpr int kMaxGraphDepth = 256;
constexpr uint64_t kMaxPartVisits = uint64_t(1) << 22;

Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[4 * k + r] * b[4 * c + k];
            m[4 * c + r] = s;
        }
    return m;
}

Property propertyOf(std::string_view key, const LsgAtom& v)
{
    Property p;
    p.key = key;
    switch (v.kind)
    {
    case LsgAtomKind::Int:
        p.kind = Property::Kind::Int;
        p.intValue = v.intValue;
        break;
    case LsgAtomKind::Float:
        p.kind = Property::Kind::Float;
        p.floatValue = v.floatValue;
        break;
    case LsgAtomKind::Date:
        p.kind = Property::Kind::Date;
        p.date = SceneDate(v.date.year, v.date.month, v.date.day, v.date.hour, v.date.minute,
                           v.date.second);
        break;
    default:
        p.kind = Property::Kind::Text;
        p.text = v.text;
        break;
    }
    return p;
}

} // namespace

struct JtSceneBuilder::Context
{
    const JtDocument& doc;
    std::string directory;
    std::unordered_map<int32_t, int> nodes;
    std::unordered_set<int32_t> onPath;
    std::unordered_map<int32_t, int> materials;
    std::unordered_map<int32_t, int> textures;
    uint64_t partVisits = 0;
    std::string error;
    // The shapes of the document, decoded up front on the worker pool: shape node ID -> its
    // answer, each taken once (a shape node met again is read again).
    std::unordered_map<int32_t, size_t> decodedIndex;
    std::vector<JtDocument::ShapeRead> decoded;

    bool fail(const std::string& why)
    {
        if (error.empty())
            error = why;
        return false;
    }
};

int JtSceneBuilder::newNode(Node::Kind kind)
{
    scene_.nodes.emplace_back();
    scene_.nodes.back().kind = kind;
    return static_cast<int>(scene_.nodes.size() - 1);
}

int JtSceneBuilder::materialIndex(Context& c, const LsgAttribute& a)
{
    auto it = c.materials.find(a.id);
    if (it != c.materials.end())
        return it->second;
    Material m = a.material;
    if (const LsgAtom* name = c.doc.graph().property(a.id, "JT_PROP_NAME"))
        m.name = name->text;
    scene_.materials.push_back(std::move(m));
    int index = static_cast<int>(scene_.materials.size() - 1);
    c.materials.emplace(a.id, index);
    return index;
}

int JtSceneBuilder::textureIndex(Context& c, const LsgAttribute& a)
{
    auto it = c.textures.find(a.id);
    if (it != c.textures.end())
        return it->second;
    int index = -1;
    if (!a.problem.empty() || a.texture.pixels.empty())
    {
        messages_.push_back("texture image attribute " + std::to_string(a.id) +
                            " not read: " + (a.problem.empty() ? "it holds no image" : a.problem));
    }
    else
    {
        TextureImage t = a.texture;
        if (const LsgAtom* name = c.doc.graph().property(a.id, "JT_PROP_NAME"))
            t.name = name->text;
        scene_.textures.push_back(std::move(t));
        index = static_cast<int>(scene_.textures.size() - 1);
    }
    c.textures.emplace(a.id, index);
    return index;
}

void JtSceneBuilder::applyAttributes(Context& c, const LsgNode& n, int index)
{
    for (int32_t id : n.attributes)
    {
        const LsgAttribute* a = c.doc.graph().attribute(id);
        if (!a)
            continue;
        Node& node = scene_.nodes[static_cast<size_t>(index)];
        if (a->kind == LsgAttributeKind::Transform)
        {
            // Transforms accumulate: a second one on the same node applies after the first.
            node.transform =
                node.transform ? multiply(*node.transform, a->transform) : a->transform;
        }
        else if (a->kind == LsgAttributeKind::Material)
        {
            int m = materialIndex(c, *a);
            Node& same = scene_.nodes[static_cast<size_t>(index)];
            if (std::find(same.materials.begin(), same.materials.end(), m) == same.materials.end())
                same.materials.push_back(m);
        }
    }
}

void JtSceneBuilder::applyProperties(Context& c, int32_t objectId, int index)
{
    std::vector<Property> props;
    for (const auto& [key, value] : c.doc.graph().propertiesOf(objectId))
    {
        Node& node = scene_.nodes[static_cast<size_t>(index)];
        if (key == "JT_PROP_NAME" && value->kind == LsgAtomKind::String)
            node.name = NameFromJtName(value->text);
        else if (key == "JT_PROP_MEASUREMENT_UNITS" && value->kind == LsgAtomKind::String)
            node.units = UnitsFromJtText(value->text);
        else if (value->kind == LsgAtomKind::LateLoaded)
        {
            if (key != "JT_LLPROP_METADATA" && key != "JT_LLPROP_SHAPEIMPL" &&
                key != "JT_LLPROP_BREP" && key != "JT_LLPROP_PMI")
                ++unread_[std::string(key)];
        }
        else if (key == "JT_PMI_CONTENT_HINT")
            continue; // a hint derived from the PMI itself, set again when it is written
        else if (value->kind == LsgAtomKind::ObjectReference || value->kind == LsgAtomKind::Other)
            ++unread_["object reference properties"];
        else
            props.push_back(propertyOf(key, *value));
    }
    std::vector<Property> meta;
    std::string error;
    if (!c.doc.readMetadata(objectId, meta, error))
    {
        c.fail(error);
        return;
    }
    Node& node = scene_.nodes[static_cast<size_t>(index)];
    node.properties = std::move(props);
    readBrep(c, objectId, node);
    node.properties.insert(node.properties.end(), std::make_move_iterator(meta.begin()),
                           std::make_move_iterator(meta.end()));
    pmi::ReadNodePmi(c.doc, objectId, node.pmi, messages_);
}

bool JtSceneBuilder::collectPart(Context& c, int32_t id, int lod, bool inLod, int material,
                                 int texture, int depth, int part)
{
    const LsgNode* n = c.doc.graph().node(id);
    if (!n)
    {
        messages_.push_back("part: child object " + std::to_string(id) + " is not a node");
        return true;
    }
    if (n->ignored())
        return true;
    if (depth > kMaxGraphDepth)
        return c.fail("scene graph nested deeper than " + std::to_string(kMaxGraphDepth) +
                      " levels at node " + std::to_string(id));
    if (++c.partVisits > kMaxPartVisits)
        return c.fail("the parts' scene graph needs more than " + std::to_string(kMaxPartVisits) +
                      " node visits");
    if (!c.onPath.insert(id).second)
        return c.fail("scene graph cycle through node " + std::to_string(id));
    for (int32_t a : n->attributes)
    {
        const LsgAttribute* attr = c.doc.graph().attribute(a);
        if (attr && attr->kind == LsgAttributeKind::Material)
            material = materialIndex(c, *attr);
        else if (attr && attr->kind == LsgAttributeKind::Texture)
            texture = textureIndex(c, *attr);
    }
    bool ok = true;
    if (n->kind == LsgNodeKind::Shape)
    {
        ShapeLod lodShape;
        std::string error;
        bool read = false;
        const auto early = c.decodedIndex.find(id);
        if (early != c.decodedIndex.end())
        {
            JtDocument::ShapeRead& answer = c.decoded[early->second];
            read = answer.ok;
            lodShape = std::move(answer.lod);
            error = std::move(answer.error);
            c.decodedIndex.erase(early);
        }
        else
            read = c.doc.readShape(*n, lodShape, error);
        if (!read)
            ok = c.fail(error);
        else if (!lodShape.hasGeometry)
            messages_.push_back(lodShape.note);
        else
        {
            auto& lods = scene_.nodes[static_cast<size_t>(part)].lods;
            if (lods.size() <= static_cast<size_t>(lod))
                lods.resize(static_cast<size_t>(lod) + 1);
            lodShape.shape.material = material;
            lodShape.shape.texture = texture;
            lods[static_cast<size_t>(lod)].push_back(std::move(lodShape.shape));
            if (!lodShape.note.empty())
                messages_.push_back(lodShape.note);
        }
    }
    else if ((n->kind == LsgNodeKind::RangeLod || n->kind == LsgNodeKind::Lod) && !inLod)
    {
        // Child i of a (range) LOD node is LOD i, 0 the finest.
        auto& lods = scene_.nodes[static_cast<size_t>(part)].lods;
        if (lods.size() < n->children.size())
            lods.resize(n->children.size());
        for (size_t i = 0; ok && i < n->children.size(); ++i)
            ok = collectPart(c, n->children[i], static_cast<int>(i), true, material, texture,
                             depth + 1, part);
    }
    else
    {
        for (size_t i = 0; ok && i < n->children.size(); ++i)
            ok = collectPart(c, n->children[i], lod, inLod, material, texture, depth + 1, part);
    }
    c.onPath.erase(id);
    return ok;
}

int JtSceneBuilder::reference(Context& c, const LsgNode& n)
{
    const std::string& file = n.fileName;
    std::string why;
    int root = -1;
    if (c.directory.empty())
    {
        why = "not followed: the image was read from memory";
    }
    else if (static_cast<int>(openFiles_.size()) > options_.maxReferenceDepth)
    {
        why = "not followed: references nest deeper than " +
              std::to_string(options_.maxReferenceDepth) + " files";
    }
    else
    {
        std::string resolved, problem;
        std::vector<uint8_t> bytes;
        if (!ResolveExternalFile(c.directory, file, resolved, problem))
            why = "not followed: " + problem;
        else
        {
            std::error_code ec;
            std::string canonical = std::filesystem::weakly_canonical(resolved, ec).string();
            if (ec)
                canonical = resolved;
            if (std::find(openFiles_.begin(), openFiles_.end(), canonical) != openFiles_.end())
                why = "not followed: it refers back to a file that refers to it (a cycle)";
            else if (!ReadExternalFile(resolved, budget_.limit() - budget_.used(), bytes,
                                       problem) ||
                     !budget_.charge(bytes.size(), 1))
                why = "could not be read: " + (problem.empty() ? "memory limit" : problem);
            else
            {
                size_t nodes = scene_.nodes.size(), materials = scene_.materials.size(),
                       textures = scene_.textures.size();
                JtDocument sub(budget_, messages_);
                std::string error;
                std::string dir = std::filesystem::path(resolved).parent_path().string();
                if (!sub.open(bytes.data(), bytes.size(), error) ||
                    !add(sub, dir.empty() ? "." : dir, canonical, root, error))
                {
                    // Drop what the failed file had added; the rest of the scene stands.
                    scene_.nodes.resize(nodes);
                    scene_.materials.resize(materials);
                    scene_.textures.resize(textures);
                    root = -1;
                    why = "could not be read: " + error;
                }
            }
        }
    }
    if (root >= 0)
    {
        // The file's root takes the state of the partition that refers to it: its placement
        // (outside the root's own) and its materials. The root was read for this reference
        // alone, so changing it changes no other placement.
        for (int32_t id : n.attributes)
        {
            const LsgAttribute* a = c.doc.graph().attribute(id);
            Node& r = scene_.nodes[static_cast<size_t>(root)];
            if (a && a->kind == LsgAttributeKind::Transform)
                r.transform = r.transform ? multiply(a->transform, *r.transform) : a->transform;
            else if (a && a->kind == LsgAttributeKind::Material)
            {
                int m = materialIndex(c, *a);
                Node& same = scene_.nodes[static_cast<size_t>(root)];
                if (std::find(same.materials.begin(), same.materials.end(), m) ==
                    same.materials.end())
                    same.materials.push_back(m);
            }
        }
        return root;
    }
    messages_.push_back("reference to the JT file \"" + file + "\" " + why);
    int index = newNode(Node::Kind::Assembly);
    scene_.nodes[static_cast<size_t>(index)].name = file;
    applyProperties(c, n.id, index);
    return index;
}

void JtSceneBuilder::claimOverrides(Context& c, int32_t childId, int child, int index)
{
    const LsgNode* n = c.doc.graph().node(childId);
    if (!n || n->kind != LsgNodeKind::Instance ||
        scene_.nodes[static_cast<size_t>(child)].kind != Node::Kind::Instance)
        return;
    for (int32_t id : n->attributes)
    {
        const LsgAttribute* a = c.doc.graph().attribute(id);
        if (!a || a->kind != LsgAttributeKind::Material || !a->final())
            continue;
        const int m = materialIndex(c, *a);
        std::vector<int>& own = scene_.nodes[static_cast<size_t>(child)].materials;
        own.erase(std::remove(own.begin(), own.end(), m), own.end());
        scene_.nodes[static_cast<size_t>(index)].overrides.push_back({m, {child}});
    }
}

int JtSceneBuilder::mapNode(Context& c, int32_t id, int depth)
{
    const LsgNode* n = c.doc.graph().node(id);
    if (!n)
    {
        messages_.push_back("child object " + std::to_string(id) + " is not a node; skipped");
        return -1;
    }
    if (n->ignored())
        return -1;
    auto memo = c.nodes.find(id);
    if (memo != c.nodes.end())
        return memo->second;
    if (depth > kMaxGraphDepth)
    {
        c.fail("scene graph nested deeper than " + std::to_string(kMaxGraphDepth) +
               " levels at node " + std::to_string(id));
        return -1;
    }
    if (!c.onPath.insert(id).second)
    {
        c.fail("scene graph cycle through node " + std::to_string(id));
        return -1;
    }
    int index = -1;
    bool holdsShapes = false;
    for (int32_t child : n->children)
    {
        const LsgNode* cn = c.doc.graph().node(child);
        holdsShapes = holdsShapes || (cn && cn->kind == LsgNodeKind::Shape);
    }
    if (n->kind == LsgNodeKind::Shape)
    {
        messages_.push_back("shape node " + std::to_string(id) + " outside a part; skipped");
    }
    else if (n->kind == LsgNodeKind::Part || holdsShapes)
    {
        index = newNode(Node::Kind::Part);
        c.onPath.erase(id); // collectPart walks from this node again
        applyAttributes(c, *n, index);
        for (size_t i = 0; c.error.empty() && i < n->children.size(); ++i)
            collectPart(c, n->children[i], 0, false, -1, -1, depth + 1, index);
        c.onPath.insert(id);
        applyProperties(c, id, index);
    }
    else if (n->kind == LsgNodeKind::Instance)
    {
        int target = mapNode(c, n->children.front(), depth + 1);
        if (target >= 0)
        {
            index = newNode(Node::Kind::Instance);
            applyAttributes(c, *n, index);
            Node& inst = scene_.nodes[static_cast<size_t>(index)];
            inst.target = target;
            // The scene's instance transform replaces the placed node's own; the file's
            // compose, so the instance takes both.
            const auto& own = scene_.nodes[static_cast<size_t>(target)].transform;
            if (own)
                inst.transform = inst.transform ? multiply(*inst.transform, *own) : *own;
            applyProperties(c, id, index);
        }
    }
    else if (n->kind == LsgNodeKind::Partition && n->children.empty() && !n->fileName.empty() &&
             n != &c.doc.root()) // the root's own file name only names the file itself
    {
        index = reference(c, *n);
    }
    else
    {
        index = newNode(Node::Kind::Assembly);
        applyAttributes(c, *n, index);
        applyProperties(c, id, index);
        std::vector<int> children;
        for (size_t i = 0; c.error.empty() && i < n->children.size(); ++i)
        {
            int child = mapNode(c, n->children[i], depth + 1);
            if (child < 0)
                continue;
            children.push_back(child);
            claimOverrides(c, n->children[i], child, index);
        }
        scene_.nodes[static_cast<size_t>(index)].children = std::move(children);
    }
    c.onPath.erase(id);
    if (index >= 0)
        c.nodes.emplace(id, index);
    return index;
}

bool JtSceneBuilder::add(const JtDocument& doc, const std::string& directory,
                         const std::string& path, int& root, std::string& error)
{
    std::vector<const LsgNode*> shapes;
    std::unordered_set<int32_t> seen;
    for (const LsgNode& n : doc.graph().nodes)
        if (n.kind == LsgNodeKind::Shape && !n.ignored() && seen.insert(n.id).second)
            shapes.push_back(&n);
    std::vector<JtDocument::ShapeRead> decoded;
    doc.readShapes(shapes, decoded, false);
    return add(doc, directory, path, shapes, std::move(decoded), root, error);
}

bool JtSceneBuilder::add(const JtDocument& doc, const std::string& directory,
                         const std::string& path, const std::vector<const LsgNode*>& shapes,
                         std::vector<JtDocument::ShapeRead>&& decoded, int& root,
                         std::string& error)
{
    Context c{doc, directory, {}, {}, {}, {}, 0, {}, {}, {}};
    // Room for a node per graph node at most (a scene node is large, and an assembly may have
    // hundreds of thousands: growing the list would move them all, twice over at times); the
    // room grows at least twofold, so that many files read one after another stay linear.
    const size_t wanted = scene_.nodes.size() + doc.graph().nodes.size();
    if (wanted > scene_.nodes.capacity())
        scene_.nodes.reserve(std::max(wanted, 2 * scene_.nodes.capacity()));
    c.decoded = std::move(decoded);
    for (size_t i = 0; i < shapes.size() && i < c.decoded.size(); ++i)
        if (shapes[i]->ignored() || !c.decodedIndex.emplace(shapes[i]->id, i).second)
            c.decoded[i] = JtDocument::ShapeRead(); // never taken: its geometry goes now
    if (!path.empty())
        openFiles_.push_back(path);
    const LsgNode& top = doc.root();
    if (top.kind != LsgNodeKind::Partition)
        messages_.push_back("the scene graph does not start with a partition node");
    std::vector<int32_t> kids;
    for (int32_t id : top.children)
    {
        const LsgNode* k = doc.graph().node(id);
        if (k && !k->ignored())
            kids.push_back(id);
    }
    // A file that holds a single part is that part; a file that holds a single assembly (and
    // places it nowhere) is that assembly.
    const LsgNode* only = kids.size() == 1 ? doc.graph().node(kids.front()) : nullptr;
    bool unplaced = top.attributes.empty();
    bool single =
        only &&
        (only->kind == LsgNodeKind::Part ||
         (unplaced && (only->kind == LsgNodeKind::MetaData || only->kind == LsgNodeKind::Group)));
    root = single ? mapNode(c, only->id, 1) : mapNode(c, top.id, 0);
    // An unnamed top assembly takes the file's name from the partition that holds it.
    if (single && root >= 0 && scene_.nodes[static_cast<size_t>(root)].name.empty())
        if (const LsgAtom* name = doc.graph().property(top.id, "JT_PROP_NAME"))
            if (name->kind == LsgAtomKind::String)
                scene_.nodes[static_cast<size_t>(root)].name = NameFromJtName(name->text);
    if (!path.empty())
        openFiles_.pop_back();
    if (!c.error.empty())
    {
        error = c.error;
        return false;
    }
    if (root < 0)
    {
        error = "the scene graph's root node is ignored or unreadable";
        return false;
    }
    return true;
}

void JtSceneBuilder::finish()
{
    for (const auto& [key, count] : unread_)
        messages_.push_back("not read: " + std::to_string(count) + " " + key + " link(s)");
    unread_.clear();
}

void JtSceneBuilder::readBrep(Context& c, int32_t objectId, Node& node)
{
    if (node.kind != Node::Kind::Part)
        return;
    brep::BrepElement element;
    std::string note;
    if (c.doc.readBrep(objectId, element, note))
        node.brep.element = std::move(element);
    if (!note.empty())
        messages_.push_back(note);
}

} // namespace jt
