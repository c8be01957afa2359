/*
 * Walks a toolkit hierarchy from its root and fills an indexed scene description: nodes, materials
 * and textures go into vectors, and the links between them become positions in those vectors.
 * build() creates one Builder and drives it in a fixed order: node() converts the tree
 * recursively, overrides() then turns occurrence paths into node indices, and layers() last marks
 * the converted nodes. The maps from toolkit pointer to index give shared objects a single entry
 * and let the later steps find them. A failure is remembered while the walk finishes, and build()
 * then empties the scene.
 */
#include "platform/jtk/JtkSceneExport.h"

#include "platform/jtk/JtkAssembly.h"
#include "platform/jtk/JtkBrepConvert.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkInstance.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkPart.h"
#include "platform/jtk/JtkScenePmi.h"
#include "platform/jtk/format/brep/BrepWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{

// Strings go over as UTF-8 and the field matching the kind is filled; the others keep their
// defaults. The month is copied unchanged, so a January date goes out with month 0.
jt::Property toProperty(const JtkProperty& p)
{
    jt::Property out;
    out.key = p.getKey().utf8();
    switch (p.getKind())
    {
    case JtkProperty::kText:
        out.kind = jt::Property::Kind::Text;
        out.text = p.getText().utf8();
        break;
    case JtkProperty::kInt:
        out.kind = jt::Property::Kind::Int;
        out.intValue = p.getInt();
        break;
    case JtkProperty::kFloat:
        out.kind = jt::Property::Kind::Float;
        out.floatValue = p.getFloat();
        break;
    case JtkProperty::kDate:
        out.kind = jt::Property::Kind::Date;
        out.date = {p.date()[0], p.date()[1], p.date()[2], p.date()[3], p.date()[4], p.date()[5]};
        break;
    }
    return out;
}

// Maps 0..1 to 0..255, rounding halves up: 0.5 gives 127.5 and so 128. Values are clamped before
// the cast, since converting an out-of-range float to uint8_t is undefined; the negated test also
// sends NaN to 0.
uint8_t floatToByte(float v)
{
    const float scaled = std::round(v * 255.0f);
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

// Nesting deeper than this is refused rather than followed: the conversion recurses, and
// product structures are far shallower.
constexpr size_t kMaxDepth = 256;

// Holds references to the scene, messages and options given to build(), so it must not outlive
// that call. Toolkit objects are kept as plain pointers that serve as map keys, and no references
// are taken on them.
class Builder
{
public:
    Builder(jt::JtScene& scene, std::vector<std::string>& messages,
            const JtkSceneExportOptions& options)
        : m_scene(scene), m_messages(messages), m_options(options)
    {
    }

    // The scene index of node, converting it (and what it places) on first visit; -1 on a cycle.
    int node(const JtkHierarchy* h)
    {
        // The path check comes first: a node still being converted is already numbered, and
        // referring back to it would turn the scene into a cycle.
        if (m_onPath.count(h) != 0)
        {
            m_failed = true;
            m_messages.push_back("the node \"" + h->getName().utf8() +
                                 "\" is placed inside itself; nothing written");
            return -1;
        }
        // A part already converted, say under its first instance, is answered from the map, so its
        // second placement refers to the same index.
        auto found = m_nodes.find(h);
        if (found != m_nodes.end())
            return found->second;
        // m_onPath holds the ancestors of h, so its size is the depth: the root comes in at 0, the
        // 256th nested node at 255, and the next one is refused. An instance and its original take
        // a level each.
        if (m_onPath.size() >= kMaxDepth)
        {
            m_failed = true;
            m_messages.push_back("the node tree is nested deeper than " +
                                 std::to_string(kMaxDepth) + " levels; nothing written");
            return -1;
        }
        m_onPath.insert(h);
        const int index = static_cast<int>(m_scene.nodes.size());
        // The slot is reserved before the children are converted, which makes the root index 0.
        // convert() can grow m_scene.nodes and move its elements, so the node is built apart and
        // stored by index afterwards, not through a reference held across the call.
        m_scene.nodes.emplace_back();
        m_nodes[h] = index;
        m_exported.push_back(h);
        jt::Node n = convert(*h);
        m_scene.nodes[static_cast<size_t>(index)] = std::move(n);
        // Taken off again so that a sibling branch may use the same node without it passing for a
        // cycle.
        m_onPath.erase(h);
        return index;
    }

    void layers()
    {
        // Only layers already made can hold nodes; the exporter makes none.
        const JtkLayerManager* manager = JtkLayerManager::existing();
        if (manager == nullptr)
            return;
        for (int i = 0; i < manager->numLayers(); ++i)
        {
            const JtkLayer* layer = manager->getLayer(i);
            // A layer goes into the scene when at least one converted node is on it; an empty one,
            // or one holding other nodes, is dropped.
            bool used = false;
            for (const JtkHierarchy* h : m_exported)
            {
                if (!layer->contains(h))
                    continue;
                m_scene.nodes[static_cast<size_t>(m_nodes[h])].layers.push_back(layer->getId());
                used = true;
            }
            if (used)
                m_scene.layers.push_back({layer->getId(), layer->getName().utf8()});
        }
    }

    bool failed() const { return m_failed; }

private:
    jt::Node convert(const JtkHierarchy& h)
    {
        jt::Node n;
        n.name = h.getName().utf8();
        if (const JtkTransform* t = h.getTransform())
        {
            jt::Matrix4 m;
            std::copy(t->elements().begin(), t->elements().end(), m.begin());
            n.transform = m;
        }
        for (int i = 0; i < h.numProperties(); ++i)
            n.properties.push_back(toProperty(*h.getProperty(i)));
        // node() numbered h before calling here, so the lookup finds its index and inserts
        // nothing.
        for (int i = 0; i < h.numAttribs(); ++i)
            attrib(*h.getAttrib(i), n, m_nodes[&h]);
        if (const auto* u = dynamic_cast<const JtkUnitHierarchy*>(&h))
        {
            n.units = u->getUnits();
            // The notes pass through note(), so a remark repeated by many nodes shows up once.
            std::vector<std::string> notes;
            n.pmi = JtkScenePmi::fromNode(*u, notes);
            for (const std::string& text : notes)
                note(text);
        }
        if (const auto* part = dynamic_cast<const JtkPart*>(&h))
        {
            n.kind = jt::Node::Kind::Part;
            lods(*part, n);
            return n;
        }
        if (const auto* assembly = dynamic_cast<const JtkAssembly*>(&h))
        {
            n.kind = jt::Node::Kind::Assembly;
            for (int i = 0; i < assembly->numChildren(); ++i)
            {
                const int child = node(assembly->getChild(i));
                if (child >= 0)
                    n.children.push_back(child);
            }
            return n;
        }
        // Whatever is neither part nor assembly goes out as an instance; the target stays at its
        // default unless h really is a JtkInstance.
        n.kind = jt::Node::Kind::Instance;
        if (const auto* instance = dynamic_cast<const JtkInstance*>(&h))
            n.target = node(instance->getOriginal());
        return n;
    }

    void attrib(const JtkAttrib& a, jt::Node& n, int nodeIndex)
    {
        const auto* m = dynamic_cast<const JtkMaterial*>(&a);
        if (m == nullptr)
            return;
        const int index = material(m);
        // A material without references belongs to the node itself. One with references is an
        // override, and each reference becomes a pending entry of its own under the same material
        // index.
        if (m->numReferences() == 0)
        {
            n.materials.push_back(index);
            return;
        }
        for (int r = 0; r < m->numReferences(); ++r)
            m_pending.push_back({nodeIndex, index, m->getReference(r)->getPath()});
    }

public:
    // Override paths may name nodes anywhere in the scene: resolve them once every node is in.
    void overrides()
    {
        // Paths become index lists, so nodes numbered 0, 4 and 7 give {0, 4, 7}. A single entity
        // that is not a converted node spoils the whole path, since a shortened one would name
        // another occurrence; a null or empty path is left out too.
        for (const Pending& p : m_pending)
        {
            jt::OccurrenceRef ref;
            ref.material = p.material;
            bool complete = p.path != nullptr;
            for (int i = 0; complete && i < p.path->numEntities(); ++i)
            {
                const auto* h = dynamic_cast<const JtkHierarchy*>(p.path->getEntity(i));
                auto found = h != nullptr ? m_nodes.find(h) : m_nodes.end();
                if (found == m_nodes.end())
                    complete = false;
                else
                    ref.path.push_back(found->second);
            }
            if (complete && !ref.path.empty())
                m_scene.nodes[static_cast<size_t>(p.node)].overrides.push_back(ref);
            else
                note("an override material whose occurrence path is not in the scene is left out");
        }
    }

private:
    int material(const JtkMaterial* m)
    {
        // Colours the toolkit material lacks stay at the defaults of jt::Material. The index is
        // the vector's size before the push, and nodes and shapes asking for the same pointer
        // share it.
        auto found = m_materials.find(m);
        if (found != m_materials.end())
            return found->second;
        jt::Material out;
        if (m->diffuse())
            out.diffuse = *m->diffuse();
        if (m->ambient())
            out.ambient = *m->ambient();
        if (m->specular())
            out.specular = *m->specular();
        if (m->emission())
            out.emission = *m->emission();
        out.shininess = m->shininess();
        out.name = m->getName().utf8();
        const int index = static_cast<int>(m_scene.materials.size());
        m_scene.materials.push_back(out);
        m_materials[m] = index;
        return index;
    }

    int texture(const JtkTexImage* t)
    {
        auto found = m_textures.find(t);
        if (found != m_textures.end())
            return found->second;
        jt::TextureImage out;
        out.name = t->getName().utf8();
        // Channel format 2 means four channels; other values are written as three.
        out.channels = t->getChannelFormat() == 2 ? 4 : 3;
        out.width = t->getWidth();
        out.height = t->getHeight();
        // Component type 2 keeps its pixels as floats, which become bytes one for one; other types
        // are copied as bytes.
        if (t->getComponentType() == 2)
        {
            out.pixels.reserve(t->floats().size());
            for (float v : t->floats())
                out.pixels.push_back(floatToByte(v));
        }
        else
            out.pixels = t->bytes();
        t->getWrapModes(out.wrapU, out.wrapV);
        if (t->centre())
            out.centre = *t->centre();
        if (t->offset())
            out.offset = *t->offset();
        if (t->scale())
            out.scale = *t->scale();
        out.rotation = t->getRotation();
        const int index = static_cast<int>(m_scene.textures.size());
        m_scene.textures.push_back(std::move(out));
        m_textures[t] = index;
        return index;
    }

    void lods(const JtkPart& part, jt::Node& n)
    {
        for (int lod = 0; lod < part.numPolyLODs(); ++lod)
        {
            std::vector<jt::Shape> shapes;
            for (int i = 0; i < part.numPolyShapes(lod); ++i)
            {
                JtkShape* s = nullptr;
                part.getPolyShape(lod, i, s);
                shapes.push_back(shape(*s));
            }
            n.lods.push_back(std::move(shapes));
        }
        if (part.numPrimLODs() > 0)
            note("primitive shapes are not written");
        brep(part, n);
    }

    void brep(const JtkPart& part, jt::Node& n)
    {
        // XT bodies are noted first, whatever becomes of the JtkBrep. A JtkBrep without regions,
        // shells and wires counts as none and gives no note.
        if (!part.xtBodies().empty())
            note("XT B-rep bodies are kept by the toolkit and not written");
        const JtkBrep* brep = part.getBrep();
        if (brep == nullptr || brep->numRegions() + brep->numShells() + brep->numWires() == 0)
            return;
        if (!m_options.jtBrep)
            return;
        jt::brep::BrepElement element;
        if (!JtkBrepConvert::toElement(*brep, element, m_messages))
        {
            note("a B-rep with nothing the file can hold is not written");
            return;
        }
        // Set on the finished element, before it is moved into the node.
        jt::brep::SetReservedHeader(element);
        n.brep.element = std::move(element);
    }

    jt::Shape shape(const JtkShape& s)
    {
        jt::Shape out;
        switch (s.typeID())
        {
        case JtkEntity::kTriStripSet:
            out.kind = jt::Shape::Kind::TriStripSet;
            break;
        case JtkEntity::kLineStripSet:
            out.kind = jt::Shape::Kind::LineStripSet;
            break;
        case JtkEntity::kPointSet:
            out.kind = jt::Shape::Kind::PointSet;
            break;
        default:
            out.kind = jt::Shape::Kind::PolygonSet;
            break;
        }
        s.getBindings(out.normalBinding, out.colourBinding, out.textureBinding);
        // The sets in bulk, as the toolkit keeps them: a mesh of a million polygons is then
        // four copies, not a million sets of arrays.
        s.packInto(out.packed);
        // Both pointers start as null and are tested after the calls, so a shape without material
        // or texture keeps the default indices of jt::Shape.
        JtkMaterial* m = nullptr;
        if (s.getMaterial(m) != 0 && m != nullptr)
            out.material = material(m);
        JtkTexImage* t = nullptr;
        s.getTexImage(t);
        if (t != nullptr)
            out.texture = texture(t);
        return out;
    }

    void note(const std::string& text)
    {
        // insert() reports whether the text is new, so a thousand parts with primitive shapes give
        // one message.
        if (m_notes.insert(text).second)
            m_messages.push_back(text);
    }

    jt::JtScene& m_scene;
    std::vector<std::string>& m_messages;
    const JtkSceneExportOptions& m_options;
    std::map<const JtkHierarchy*, int> m_nodes;
    std::set<const JtkHierarchy*> m_onPath;
    std::vector<const JtkHierarchy*> m_exported;
    std::map<const JtkMaterial*, int> m_materials;
    std::map<const JtkTexImage*, int> m_textures;
    std::set<std::string> m_notes;
    struct Pending
    {
        int node;
        int material;
        // Borrowed from the material's reference, so the toolkit scene must stay unchanged until
        // overrides() has run.
        const JtkEntityList* path;
    };
    std::vector<Pending> m_pending;
    bool m_failed = false;
};

} // namespace

bool JtkSceneExport::build(const JtkHierarchy* root, jt::JtScene& scene,
                           std::vector<std::string>& messages, const JtkSceneExportOptions& options)
{
    scene = jt::JtScene{};
    if (root == nullptr)
    {
        messages.push_back("no root node");
        return false;
    }
    Builder builder(scene, messages, options);
    scene.root = builder.node(root);
    if (builder.failed())
    {
        // A failed walk leaves nodes with missing links, so nothing of it is handed out.
        scene = jt::JtScene{};
        return false;
    }
    // Both steps need the finished node map: an override path may name a node converted after the
    // material that carries it.
    builder.overrides();
    builder.layers();
    return true;
}
