/*
 * Rebuilds a toolkit hierarchy from an indexed scene description. Both build() overloads go
 * through Build(), whose Importer starts at the root: place() decides how a node is put under its
 * parent, entity() makes the part or assembly behind it, and children() calls place() again for
 * the next level. Entities, materials and textures are cached by scene index, so a repeated index
 * finds what was made earlier. Override materials wait in a list until the tree is complete,
 * because their paths may name nodes anywhere. A failure abandons the result, while lesser
 * problems add a message and the import goes on.
 */
#include "platform/jtk/JtkSceneImport.h"

#include "platform/jtk/JtkBrepConvert.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkScenePmi.h"

#include <map>

namespace
{

// The vectors indexed by scene node get their length in the constructor, so the scene must not
// gain or lose nodes during the import. The smart pointers here keep the cached entities alive
// until the importer is destroyed; the root needs another reference to outlive it.
class Importer
{
public:
    // givenUp, when not null, is scene itself, which the caller gives up.
    Importer(const jt::JtScene& scene, std::vector<std::string>& messages,
             jt::JtScene* givenUp = nullptr)
        : m_scene(scene), m_givenUp(givenUp), m_messages(messages), m_entities(scene.nodes.size()),
          m_state(scene.nodes.size(), 0), m_placed(scene.nodes.size(), false),
          m_placements(scene.nodes.size())
    {
    }

    JtkEntityPtr<JtkHierarchy> run()
    {
        if (!validNode(m_scene.root))
        {
            fail("the scene has no root node");
            return {};
        }
        JtkEntityPtr<JtkHierarchy> root = place(m_scene.root, 0);
        // A failure deep in the tree does not always turn root null: children() stops early and
        // entity() still returns its assembly, so m_failed is tested as well.
        if (m_failed || !root)
            return {};
        // What PMI was left out is gathered over the whole tree and reported in one message here.
        if (std::string pmi = JtkScenePmi::leftOutNote(m_pmiLeftOut); !pmi.empty())
            note(pmi);
        overrides();
        return root;
    }

private:
    bool validNode(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_scene.nodes.size();
    }

    void fail(const std::string& text)
    {
        // The first failure is the one reported; later ones, met while the recursion unwinds, add
        // no message.
        if (!m_failed)
            m_messages.push_back(text);
        m_failed = true;
    }

    void note(const std::string& text) { m_messages.push_back(text); }

    JtkTransform* transform(const std::optional<jt::Matrix4>& m)
    {
        if (!m)
            return nullptr;
        return JtkEntityFactory::createTransform(m->data());
    }

    // The entity that places scene node index in its parent.
    JtkEntityPtr<JtkHierarchy> place(int index, int depth)
    {
        const jt::Node& n = m_scene.nodes[static_cast<size_t>(index)];
        if (n.kind != jt::Node::Kind::Instance)
        {
            JtkHierarchy* e = entity(index, depth);
            if (e == nullptr)
                return {};
            // The first placement of a part or assembly uses the entity itself, and later ones get
            // an instance of it. With part 3 listed under two assemblies, the first receives the
            // part and the second an instance node referring to it.
            if (!m_placed[static_cast<size_t>(index)])
            {
                m_placed[static_cast<size_t>(index)] = true;
                return JtkEntityPtr<JtkHierarchy>(e);
            }
            return instanceOf(e, n, index);
        }
        // Follow instances of instances to the node finally placed; the outer transform wins.
        int target = n.target;
        for (int hops = 0; validNode(target) && m_scene.nodes[static_cast<size_t>(target)].kind ==
                                                    jt::Node::Kind::Instance;
             ++hops)
        {
            // Bounds a ring of instances: one whose target is itself would otherwise loop for
            // ever. The test lets 65 steps through, hops 0 to 64, and fails when hops is 65.
            if (hops > kMaxHops)
            {
                fail("instance node " + std::to_string(index) +
                     " never reaches a part or assembly");
                return {};
            }
            target = m_scene.nodes[static_cast<size_t>(target)].target;
        }
        // A missing target drops this placement alone; the rest of the tree is still imported.
        if (!validNode(target))
        {
            note("instance node " + std::to_string(index) + " refers to no node; left out");
            return {};
        }
        JtkHierarchy* e = entity(target, depth);
        if (e == nullptr)
            return {};
        if (!m_placed[static_cast<size_t>(target)])
        {
            m_placed[static_cast<size_t>(target)] = true;
            // On a first placement no instance node is made: the instance's transform replaces the
            // one entity() set. If instances 1 and 2 both target part 3 and 1 is met first, 1
            // yields the part with the transform of 1, and 2 yields an instance with its own. The
            // placement is recorded so that an override path through index 1 finds the part.
            e->setTransform(transform(n.transform));
            m_placements[static_cast<size_t>(index)] = e;
            return JtkEntityPtr<JtkHierarchy>(e);
        }
        return instanceOf(e, n, index);
    }

    JtkEntityPtr<JtkHierarchy> instanceOf(JtkHierarchy* original, const jt::Node& n, int index)
    {
        JtkEntityPtr<JtkHierarchy> instance(JtkEntityFactory::createInstance(original, -1));
        if (!instance)
        {
            fail("the toolkit made no instance node");
            return {};
        }
        // An empty name is not set, so the instance keeps whatever name the factory gave it.
        if (!n.name.empty())
            instance->setName(JtkString::fromUtf8(n.name));
        instance->setTransform(transform(n.transform));
        if (n.kind != jt::Node::Kind::Instance)
            return instance; // a part or assembly placed again: its index still names itself
        properties(n, *instance);
        // This index can stand in an override path, which must then lead to the instance and not
        // to its original.
        m_placements[static_cast<size_t>(index)] = instance.get();
        return instance;
    }

    // The part or assembly entity of scene node index, made on first request.
    JtkHierarchy* entity(int index, int depth)
    {
        const size_t i = static_cast<size_t>(index);
        // Answered before the state and depth tests, so an entity already made may be placed again
        // at any depth.
        if (m_entities[i])
            return m_entities[i].get();
        // State 1 means the call making this node is still running further up the stack, so the
        // node was reached from inside itself: assembly 2 with child 5, whose own child is 2
        // again, ends here.
        if (m_state[i] == 1)
        {
            fail("node " + std::to_string(index) + " is placed inside itself");
            return nullptr;
        }
        if (depth > JtkSceneImport::kMaxDepth)
        {
            fail("the node tree is nested deeper than " +
                 std::to_string(JtkSceneImport::kMaxDepth) + " levels");
            return nullptr;
        }
        m_state[i] = 1;
        const jt::Node& n = m_scene.nodes[i];
        const JtkString name = JtkString::fromUtf8(n.name);
        JtkEntityPtr<JtkUnitHierarchy> made;
        if (n.kind == jt::Node::Kind::Part)
        {
            JtkEntityPtr<JtkPart> part(JtkEntityFactory::createPart(name, 0, -1));
            if (part)
            {
                lods(n, *part);
                brep(n, *part);
            }
            made = part;
        }
        else
        {
            // place() resolves instance nodes before calling here, so a node that is not a part is
            // made as an assembly.
            JtkEntityPtr<JtkAssembly> assembly(JtkEntityFactory::createAssembly(name, 0, -1));
            if (assembly)
                children(n, index, *assembly, depth);
            made = assembly;
        }
        if (!made)
        {
            fail("the toolkit made no node for node " + std::to_string(index));
            return nullptr;
        }
        made->setUnits(n.units);
        // The node's own transform; place() replaces it when the first placement comes through an
        // instance.
        made->setTransform(transform(n.transform));
        properties(n, *made);
        JtkScenePmi::toNode(n.pmi, *made, m_pmiLeftOut);
        for (int m : n.materials)
        {
            if (JtkMaterial* material = this->material(m))
                made->addAttrib(material);
        }
        // Stored with the node pointer and resolved in overrides(), since a path may lead through
        // nodes not made yet.
        for (const jt::OccurrenceRef& ref : n.overrides)
            m_pending.push_back({made.get(), ref});
        // State and entity are set together once the node is complete; m_entities then holds the
        // reference that outlasts the local pointer.
        m_state[i] = 2;
        m_entities[i] = made;
        return made.get();
    }

    void children(const jt::Node& n, int index, JtkAssembly& assembly, int depth)
    {
        for (int child : n.children)
        {
            if (!validNode(child))
            {
                note("node " + std::to_string(index) + " has a child index out of range; left out");
                continue;
            }
            JtkEntityPtr<JtkHierarchy> placed = place(child, depth + 1);
            // Tested before the pointer, because a null without a failure just means an instance
            // node that was left out, and the loop goes on to the next child.
            if (m_failed)
                return;
            if (placed && assembly.addChild(placed.get()) == 0)
                fail("node " + std::to_string(child) + " is placed inside itself");
        }
    }

    void properties(const jt::Node& n, JtkHierarchy& node)
    {
        for (const jt::Property& p : n.properties)
        {
            const JtkString key = JtkString::fromUtf8(p.key);
            JtkProperty* made = nullptr;
            // The trailing integers are fixed here: 1, 1 for text, integers and floats, and 1, 1,
            // 0 for dates. The month is passed on unchanged.
            switch (p.kind)
            {
            case jt::Property::Kind::Text:
                made = JtkEntityFactory::createProperty(key, JtkString::fromUtf8(p.text), 1, 1);
                break;
            case jt::Property::Kind::Int:
                made = JtkEntityFactory::createProperty(key, static_cast<int>(p.intValue), 1, 1);
                break;
            case jt::Property::Kind::Float:
                made = JtkEntityFactory::createProperty(key, p.floatValue, 1, 1);
                break;
            case jt::Property::Kind::Date:
                made = JtkEntityFactory::createProperty(key, p.date.year, p.date.month, p.date.day,
                                                        p.date.hour, p.date.minute, p.date.second,
                                                        1, 1, 0);
                break;
            }
            node.addProperty(made);
        }
    }

    JtkMaterial* material(int index)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_scene.materials.size())
        {
            // A negative index is taken as no material and passes without a note; with 4
            // materials, index 4 is the first that gets one.
            if (index >= 0)
                note("material index " + std::to_string(index) + " out of range; left out");
            return nullptr;
        }
        auto found = m_materials.find(index);
        if (found != m_materials.end())
            return found->second.get();
        JtkEntityPtr<JtkMaterial> made(freshMaterial(index));
        // A null result is cached too, so a creation that failed is not tried again for the same
        // index.
        m_materials[index] = made;
        return made.get();
    }

    // A new material with the values of scene material index (valid), or null.
    JtkMaterial* freshMaterial(int index)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_scene.materials.size())
            return nullptr;
        const jt::Material& m = m_scene.materials[static_cast<size_t>(index)];
        // Handed back as a plain pointer: material() and overrides() put it into a JtkEntityPtr at
        // once, and a new caller has to do the same.
        JtkMaterial* made = JtkEntityFactory::createMaterial(1);
        if (made == nullptr)
            return nullptr;
        made->setDiffuseColor(m.diffuse.data(), 0, 0);
        made->setAmbientColor(m.ambient.data(), 0);
        made->setSpecularColor(m.specular.data(), 0);
        made->setEmissionColor(m.emission.data(), 0);
        made->setShininess(m.shininess);
        made->setName(JtkString::fromUtf8(m.name));
        return made;
    }

    JtkTexImage* texture(int index)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_scene.textures.size())
        {
            if (index >= 0)
                note("texture index " + std::to_string(index) + " out of range; left out");
            return nullptr;
        }
        auto found = m_textures.find(index);
        if (found != m_textures.end())
            return found->second.get();
        const jt::TextureImage& t = m_scene.textures[static_cast<size_t>(index)];
        JtkEntityPtr<JtkTexImage> made(JtkEntityFactory::createTexImage());
        if (made)
        {
            made->setName(JtkString::fromUtf8(t.name));
            // Format 2 stands for four channels and 1 for three, the reverse of the exporter's
            // mapping.
            const int format = t.channels == 4 ? 2 : 1;
            // The buffer must match the size exactly before setImage() gets a bare pointer into
            // it: 2 by 2 pixels with 3 channels need 12 bytes. On a mismatch setImage() is not
            // called, yet the image keeps its name, wrap modes and placement.
            const bool sized =
                (t.channels == 3 || t.channels == 4) && t.width >= 0 && t.height >= 0 &&
                t.pixels.size() == static_cast<size_t>(t.width) * static_cast<size_t>(t.height) *
                                       static_cast<size_t>(t.channels);
            if (!sized || made->setImage(t.width, t.height, format, t.pixels.data()) == 0)
                note("texture image " + std::to_string(index) +
                     " has pixels that do not fit its size; its pixels are left out");
            made->setWrapModes(t.wrapU, t.wrapV);
            made->setCenter(t.centre[0], t.centre[1]);
            made->setOffset(t.offset[0], t.offset[1]);
            made->setScale(t.scale[0], t.scale[1]);
            made->setRotation(t.rotation);
        }
        m_textures[index] = made;
        return made.get();
    }

    void brep(const jt::Node& n, JtkPart& part)
    {
        if (!n.brep.element)
            return;
        JtkEntityPtr<JtkBrep> brep = JtkBrepConvert::fromElement(*n.brep.element, m_messages);
        if (!brep)
        {
            // A failed conversion costs the part its B-rep and nothing else, as entity() has
            // already added the polygon shapes.
            note("part \"" + n.name + "\" keeps no B-rep");
            return;
        }
        part.setBrep(brep.get());
    }

    void lods(const jt::Node& n, JtkPart& part)
    {
        for (size_t lod = 0; lod < n.lods.size(); ++lod)
        {
            // Levels from kMaxLODs up are dropped with a single note, as the return ends the loop.
            if (lod >= static_cast<size_t>(JtkPart::kMaxLODs))
            {
                note("levels of detail beyond " + std::to_string(JtkPart::kMaxLODs) +
                     " are left out");
                return;
            }
            for (size_t k = 0; k < n.lods[lod].size(); ++k)
            {
                JtkShape* shape = this->shape(n.lods[lod][k]);
                if (shape != nullptr)
                    part.addShape(shape, static_cast<int>(lod));
                // The toolkit shape has the arrays now; a scene given up need not keep them.
                if (m_givenUp != nullptr)
                {
                    // Pointer subtraction gives the index of n, which works because n is an
                    // element of m_scene.nodes and m_givenUp is that same scene without const.
                    // Swapping with an empty vector frees the memory at once, where clear() would
                    // keep the capacity. The shape is not needed again, since entity() makes a
                    // node once, and the lods vectors keep their lengths, so both loops stay
                    // valid.
                    const size_t node = static_cast<size_t>(&n - m_scene.nodes.data());
                    std::vector<jt::ShapeSet>().swap(m_givenUp->nodes[node].lods[lod][k].sets);
                }
            }
        }
    }

    JtkShape* shape(const jt::Shape& s)
    {
        JtkShape* made = nullptr;
        switch (s.kind)
        {
        case jt::Shape::Kind::TriStripSet:
            made = JtkEntityFactory::createTriStripSet(s.normalBinding, s.colourBinding,
                                                       s.textureBinding);
            break;
        case jt::Shape::Kind::PolygonSet:
            made = JtkEntityFactory::createPolygonSet(s.normalBinding, s.colourBinding,
                                                      s.textureBinding);
            break;
        case jt::Shape::Kind::LineStripSet:
            made = JtkEntityFactory::createLineStripSet(s.normalBinding, s.colourBinding,
                                                        s.textureBinding);
            break;
        case jt::Shape::Kind::PointSet:
            made = JtkEntityFactory::createPointSet(s.normalBinding, s.colourBinding,
                                                    s.textureBinding);
            break;
        }
        // The switch has no default, so a kind outside the four leaves the pointer null and lods()
        // skips the shape.
        if (made == nullptr)
            return nullptr;
        for (size_t i = 0; i < jt::SetCount(s); ++i)
            addSet(*made, jt::SetAt(s, i));
        if (JtkMaterial* m = material(s.material))
            made->setMaterial(m);
        if (JtkTexImage* t = texture(s.texture))
            made->setTexImage(t);
        return made; // unreferenced until the part keeps it
    }

    void addSet(JtkShape& shape, const jt::SetView& set)
    {
        // Positions and normals come in threes and texture coordinates in twos. The counts below
        // are integer divisions that would hide a leftover float, so the whole set is dropped
        // instead.
        if (set.vertexFloats % 3 != 0 || set.normalFloats % 3 != 0 || set.texCoordFloats % 2 != 0)
        {
            note("a shape set whose arrays do not hold whole vertices is left out");
            return;
        }
        std::vector<float> rgb;
        // rgb ends up with three floats per colour. With size 4, {1, 0, 0, 0.5} gives {1, 0, 0},
        // and eight floats become six, so nc is 2. Unusable colours leave rgb empty, and the set
        // goes in without them.
        if (set.colourSize == 3 && set.colourFloats % 3 == 0)
            rgb.assign(set.colours, set.colours + set.colourFloats);
        else if (set.colourSize == 4 && set.colourFloats % 4 == 0)
        {
            // The toolkit keeps RGB per colour.
            for (size_t i = 0; i < set.colourFloats; i += 4)
                rgb.insert(rgb.end(), set.colours + i, set.colours + i + 3);
        }
        else if (set.colourFloats != 0)
            note("shape colours that do not hold whole colours are left out");
        const int nv = static_cast<int>(set.vertexFloats / 3);
        const int nn = static_cast<int>(set.normalFloats / 3);
        const int nc = static_cast<int>(rgb.size() / 3);
        const int nt = static_cast<int>(set.texCoordFloats / 2);
        const float* v = set.vertices;
        const float* n = set.normals;
        // Points into rgb, which therefore has to live until the add call below has returned.
        const float* c = rgb.data();
        const float* t = set.texCoords;
        // The static casts rely on typeID() naming the real class; the default is the polygon set,
        // the remaining kind that shape() makes.
        switch (shape.typeID())
        {
        case JtkEntity::kTriStripSet:
            static_cast<JtkTriStripSet&>(shape).addStrip(v, nv, n, nn, c, nc, t, nt, 0);
            break;
        case JtkEntity::kLineStripSet:
            static_cast<JtkLineStripSet&>(shape).addPolyline(v, nv, n, nn, c, nc, t, nt, 0);
            break;
        case JtkEntity::kPointSet:
            static_cast<JtkPointSet&>(shape).addPoints(v, nv, n, nn, c, nc, t, nt, 0);
            break;
        default:
            static_cast<JtkPolygonSet&>(shape).addPolygon(v, nv, n, nn, c, nc, t, nt, 0);
            break;
        }
    }

    void overrides()
    {
        for (const Pending& p : m_pending)
        {
            // A new list per override, so no two references share a path; the smart pointer
            // releases it if the override is left out.
            JtkEntityPtr<JtkEntityList> path(JtkEntityFactory::createEntityList(0));
            if (!path)
                return;
            bool complete = !p.ref.path.empty();
            for (int index : p.ref.path)
            {
                // One index that is out of range or was never imported ends the path, because a
                // partial path would name a different occurrence.
                JtkHierarchy* e = validNode(index) ? placementOf(index) : nullptr;
                if (e == nullptr)
                {
                    complete = false;
                    break;
                }
                path->append(e);
            }
            // Null for an incomplete path as well as for a material index outside the scene, so
            // one test covers both.
            JtkEntityPtr<JtkMaterial> m(complete ? freshMaterial(p.ref.material) : nullptr);
            if (!m)
            {
                note("an override whose material or occurrence path is not in the scene is left "
                     "out");
                continue;
            }
            // Each override gets a material of its own, as each carries its own reference.
            JtkReference reference;
            reference.setPath(path.get());
            m->addReference(reference);
            p.node->addAttrib(m.get());
        }
    }

    JtkHierarchy* placementOf(int index) const
    {
        const size_t i = static_cast<size_t>(index);
        // An instance node has no entry in m_entities, so its placement is looked up first; a part
        // or assembly has no placement and falls through to its own entity. Null means the node
        // was not imported.
        if (m_placements[i] != nullptr)
            return m_placements[i];
        return m_entities[i].get();
    }

    static constexpr int kMaxHops = 64;

    struct Pending
    {
        JtkUnitHierarchy* node; // kept alive by m_entities
        jt::OccurrenceRef ref;
    };

    const jt::JtScene& m_scene;
    // Null when the caller keeps the scene; otherwise the same object as m_scene, through which
    // lods() empties shape sets.
    jt::JtScene* m_givenUp;
    std::vector<std::string>& m_messages;
    JtkScenePmi::LeftOut m_pmiLeftOut;
    std::vector<JtkEntityPtr<JtkUnitHierarchy>> m_entities;
    std::vector<int> m_state; // 0 not made, 1 being made, 2 made
    // True once the entity itself, and not an instance of it, has been handed to a parent or
    // returned as the root.
    std::vector<bool> m_placed;
    std::vector<JtkHierarchy*> m_placements; // per instance node: the entity that placed it
    // The references held here also keep a material alive that no node or shape has taken yet.
    std::map<int, JtkEntityPtr<JtkMaterial>> m_materials;
    std::map<int, JtkEntityPtr<JtkTexImage>> m_textures;
    std::vector<Pending> m_pending;
    bool m_failed = false;
};

} // namespace

namespace
{

JtkHierarchy* Build(const jt::JtScene& scene, std::vector<std::string>& messages,
                    jt::JtScene* givenUp)
{
    JtkHierarchy* root = nullptr;
    {
        // The inner scope ends the importer, and with it the references it holds, before the last
        // step below.
        Importer importer(scene, messages, givenUp);
        JtkEntityPtr<JtkHierarchy> held = importer.run();
        if (!held)
            return nullptr;
        root = held.get();
        root->ref(); // survives the importer's references going away
    }
    // Gives back the extra reference without deleting, so the root is returned with no reference
    // held here and the caller has to take one to own it.
    root->unrefNoDelete();
    return root;
}

} // namespace

JtkHierarchy* JtkSceneImport::build(const jt::JtScene& scene, std::vector<std::string>& messages)
{
    return Build(scene, messages, nullptr);
}

JtkHierarchy* JtkSceneImport::build(jt::JtScene&& scene, std::vector<std::string>& messages)
{
    // A named rvalue reference is an lvalue, so nothing is moved: the importer reads the scene and
    // empties its shape sets as it goes. After the call the caller must not count on those sets.
    return Build(scene, messages, &scene);
}
