// Turns a JtScene into an WriteGraph (see LsgWriteGraph.h for the shape of the result).
#include "platform/jtk/format/LsgWriteGraph.h"
#include "platform/jtk/format/brep/BrepSegmentWriter.h"

#include "platform/jtk/format/pmi/PmiLsgLink.h"

#include "platform/jtk/format/WorkerPool.h"

#include <algorithm>
#include <map>

namespace jt
{
namespace
{

const char* const kNameKey = "JT_PROP_NAME";
const char* const kUnitsKey = "JT_PROP_MEASUREMENT_UNITS";
const char* const kShapeKey = "JT_LLPROP_SHAPEIMPL";

WriteProperty TextProperty(const std::string& key, const std::string& text)
{
    WriteProperty p;
    p.key = key;
    p.value.kind = WriteValue::Kind::Text;
    p.value.text = text;
    return p;
}

WriteProperty FromSceneProperty(const Property& property)
{
    WriteProperty p;
    p.key = property.key;
    switch (property.kind)
    {
    case Property::Kind::Text:
        p.value.kind = WriteValue::Kind::Text;
        p.value.text = property.text;
        break;
    case Property::Kind::Int:
        p.value.kind = WriteValue::Kind::Int;
        p.value.intValue = property.intValue;
        break;
    case Property::Kind::Float:
        p.value.kind = WriteValue::Kind::Float;
        p.value.floatValue = property.floatValue;
        break;
    case Property::Kind::Date:
        p.value.kind = WriteValue::Kind::Date;
        p.value.date = property.date;
        break;
    }
    return p;
}

// "<name>.part;0;<instance>:" or "<name>.asm;0;<instance>:", the form producers give node names.
std::string JtName(const Node& node, const std::string& name, int instance)
{
    const char* ext = node.kind == Node::Kind::Assembly ? ".asm" : ".part";
    return name + ext + ";0;" + std::to_string(instance) + ":";
}

std::string Describe(const JtScene& scene, int index)
{
    std::string text = "node " + std::to_string(index);
    if (index >= 0 && index < static_cast<int>(scene.nodes.size()) &&
        !scene.nodes[static_cast<size_t>(index)].name.empty())
        text += " \"" + scene.nodes[static_cast<size_t>(index)].name + "\"";
    return text;
}

bool ValidTexture(const TextureImage& image)
{
    if (image.channels != 3 && image.channels != 4)
        return false;
    if (image.width <= 0 || image.height <= 0)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(image.width) *
                           static_cast<uint64_t>(image.height) *
                           static_cast<uint64_t>(image.channels);
    return bytes == image.pixels.size() && bytes <= static_cast<uint64_t>(INT32_MAX);
}

class Builder
{
public:
    Builder(const JtScene& scene, WriteGraph& graph, std::vector<std::string>& messages,
            const FileSplit* split)
        : scene_(scene), graph_(graph), messages_(messages), split_(split),
          visiting_(scene.nodes.size(), false), placed_(scene.nodes.size(), -1),
          placements_(scene.nodes.size(), 0)
    {
    }

    bool build()
    {
        encodeShapes();
        graph_.nodes.push_back(WriteNode{WriteNode::Kind::Partition, {}, {}, {}, -1, {}});
        Placement root;
        const int rootIndex = split_ != nullptr ? split_->root : scene_.root;
        if (!resolve(rootIndex, root))
        {
            messages_.push_back("the scene has no valid root node (root index " +
                                std::to_string(rootIndex) + ")");
            return false;
        }
        rootTarget_ = root.target;
        if (split_ != nullptr && split_->placedElsewhere)
            root.transform.reset(); // placed by the files that refer to this one
        const int top = place(root.target);
        if (top < 0)
            return false;
        graph_.nodes[0].children.push_back(top);
        graph_.nodes[0].properties.push_back(graph_.nodes[static_cast<size_t>(top)].properties[0]);
        // The root is placed once, by the file itself: its transform sits on its own node.
        if (root.transform)
            prependTransform(top, *root.transform);
        // Bottom up: a chain copied for a higher override keeps what lower ones placed.
        countParents();
        for (int owner : completed_)
            for (const OccurrenceRef& ref : node(owner).overrides)
                addOverride(owner, ref);
        return true;
    }

private:
    struct Placement
    {
        int target = -1;                  // a part or an assembly
        std::optional<Matrix4> transform; // the placement's transform
        int instance = -1;                // the scene Instance node that placed it, if any
    };

    bool validIndex(int index) const
    {
        return index >= 0 && index < static_cast<int>(scene_.nodes.size());
    }
    const Node& node(int index) const { return scene_.nodes[static_cast<size_t>(index)]; }

    // Follows Instance nodes to the part or assembly they place. The outermost instance's
    // transform wins: each one replaces the transform of what it refers to.
    bool resolve(int index, Placement& out) const
    {
        if (!validIndex(index))
            return false;
        out = Placement{};
        out.transform = node(index).transform;
        if (node(index).kind == Node::Kind::Instance)
            out.instance = index;
        size_t steps = 0;
        while (node(index).kind == Node::Kind::Instance)
        {
            index = node(index).target;
            if (!validIndex(index) || ++steps > scene_.nodes.size())
                return false;
        }
        out.target = index;
        return true;
    }

    // The LSG node of a part or assembly, made on first use. Returns -1 when the node is
    // already being placed further up (the scene would be a cycle).
    int place(int index)
    {
        if (placed_[static_cast<size_t>(index)] >= 0)
            return placed_[static_cast<size_t>(index)];
        if (visiting_[static_cast<size_t>(index)])
            return -1;
        const Node& n = node(index);
        if (split_ != nullptr && index != rootTarget_)
        {
            const auto file = split_->external.find(index);
            if (file != split_->external.end())
                return placeReference(index, file->second);
        }
        visiting_[static_cast<size_t>(index)] = true;
        WriteNode lsg;
        lsg.kind =
            n.kind == Node::Kind::Assembly ? WriteNode::Kind::MetaData : WriteNode::Kind::Part;
        lsg.properties.push_back(TextProperty(kNameKey, JtName(n, n.name, 0)));
        lsg.properties.push_back(TextProperty(kUnitsKey, UnitsText(n.units)));
        for (const Property& p : n.properties)
            lsg.properties.push_back(FromSceneProperty(p));
        brep::AddPartBrep(scene_, index, lsg, graph_, Describe(scene_, index), messages_);
        pmi::AddPmiSegment(n.pmi, Describe(scene_, index), graph_, lsg.properties, messages_);
        const int self = add(std::move(lsg));
        addMaterials(self, n.materials, Describe(scene_, index));
        if (n.kind == Node::Kind::Assembly)
            addChildren(self, index);
        else
            addLods(self, index);
        visiting_[static_cast<size_t>(index)] = false;
        placed_[static_cast<size_t>(index)] = self;
        completed_.push_back(index);
        return self;
    }

    // The partition node that stands for the file holding the node at index.
    int placeReference(int index, const std::string& file)
    {
        const Node& n = node(index);
        WriteNode lsg;
        lsg.kind = WriteNode::Kind::Partition;
        lsg.fileName = file;
        lsg.properties.push_back(TextProperty(kNameKey, JtName(n, n.name, 0)));
        lsg.properties.push_back(TextProperty(kUnitsKey, UnitsText(n.units)));
        const int self = add(std::move(lsg));
        placed_[static_cast<size_t>(index)] = self;
        return self;
    }

    void addChildren(int self, int index)
    {
        std::vector<int>& slots = slots_[self];
        slots.assign(node(index).children.size(), -1);
        for (size_t i = 0; i < node(index).children.size(); ++i)
        {
            const int child = node(index).children[i];
            Placement placement;
            if (!resolve(child, placement))
            {
                messages_.push_back(Describe(scene_, index) + ": child " + std::to_string(child) +
                                    " does not lead to a part or an assembly; left out");
                continue;
            }
            const int target = place(placement.target);
            if (target < 0)
            {
                messages_.push_back(Describe(scene_, index) + ": placing " +
                                    Describe(scene_, placement.target) +
                                    " would make a cycle; left out");
                continue;
            }
            // The map is looked up again: placing the child may have added entries.
            slots_[self][i] = addInstance(self, placement, target);
        }
    }

    // The instance node made for the placement, added to parent's children.
    int addInstance(int parent, const Placement& placement, int target)
    {
        const Node& placedNode = node(placement.target);
        const Node* instance = placement.instance >= 0 ? &node(placement.instance) : nullptr;
        const std::string& name =
            instance && !instance->name.empty() ? instance->name : placedNode.name;
        WriteNode lsg;
        lsg.kind = WriteNode::Kind::Instance;
        lsg.children.push_back(target);
        lsg.properties.push_back(
            TextProperty(kNameKey, JtName(placedNode, name,
                                          ++placements_[static_cast<size_t>(placement.target)])));
        if (instance)
        {
            for (const Property& p : instance->properties)
                lsg.properties.push_back(FromSceneProperty(p));
        }
        const int self = add(std::move(lsg));
        if (placement.transform)
            prependTransform(self, *placement.transform);
        if (instance)
            addMaterials(self, instance->materials, Describe(scene_, placement.instance));
        graph_.nodes[static_cast<size_t>(parent)].children.push_back(self);
        return self;
    }

    // Puts the override's material, marked final, on the instance node of the occurrence that
    // ref's path names below owner (see LsgWriteGraph.h for how the path is followed).
    void addOverride(int owner, const OccurrenceRef& ref)
    {
        const std::string where = Describe(scene_, owner) + ": override";
        if (ref.material < 0 || ref.material >= static_cast<int>(scene_.materials.size()))
        {
            messages_.push_back(where + " with material " + std::to_string(ref.material) +
                                ", which does not exist; left out");
            return;
        }
        int parent = placed_[static_cast<size_t>(owner)];
        if (slots_.count(parent) == 0)
        {
            messages_.push_back(where + " on a node that is not an assembly; left out");
            return;
        }
        size_t step = !ref.path.empty() && ref.path.front() == owner ? 1 : 0;
        if (step >= ref.path.size())
        {
            messages_.push_back(where + " names no occurrence; left out");
            return;
        }
        int sceneParent = owner;
        for (; step < ref.path.size(); ++step)
        {
            const std::vector<int>& kids = node(sceneParent).children;
            const auto found = std::find(kids.begin(), kids.end(), ref.path[step]);
            const size_t slot = static_cast<size_t>(found - kids.begin());
            const int instance = found != kids.end() ? slots_[parent][slot] : -1;
            if (instance < 0)
            {
                messages_.push_back(where + ": path entry " + std::to_string(step) + " (" +
                                    Describe(scene_, ref.path[step]) +
                                    ") is not a written child of " + Describe(scene_, sceneParent) +
                                    "; left out");
                return;
            }
            const int own = ownInstance(parent, slot, instance);
            if (step + 1 == ref.path.size())
            {
                attach(own, materialAttribute(ref.material, true));
                return;
            }
            Placement placement;
            resolve(ref.path[step], placement);
            int target = graph_.nodes[static_cast<size_t>(own)].children.front();
            if (graph_.nodes[static_cast<size_t>(target)].kind != WriteNode::Kind::MetaData)
            {
                messages_.push_back(where + ": the path goes on below the part " +
                                    Describe(scene_, placement.target) + "; left out");
                return;
            }
            if (parents_[static_cast<size_t>(target)] > 1)
            {
                const int copy = copyNode(target);
                slots_[copy] = slots_[target];
                graph_.nodes[static_cast<size_t>(own)].children.front() = copy;
                --parents_[static_cast<size_t>(target)];
                ++parents_[static_cast<size_t>(copy)];
                target = copy;
            }
            sceneParent = placement.target;
            parent = target;
        }
    }

    // The instance node in slot of parent, made parent's own first when other nodes list it too
    // (parent itself belongs to this occurrence only).
    int ownInstance(int parent, size_t slot, int instance)
    {
        if (parents_[static_cast<size_t>(instance)] <= 1)
            return instance;
        const int copy = copyNode(instance);
        std::vector<int>& children = graph_.nodes[static_cast<size_t>(parent)].children;
        const int listed = static_cast<int>(std::count(children.begin(), children.end(), instance));
        std::replace(children.begin(), children.end(), instance, copy);
        parents_[static_cast<size_t>(instance)] -= listed;
        parents_[static_cast<size_t>(copy)] += listed;
        slots_[parent][slot] = copy;
        return copy;
    }

    // How many times each node is listed as a child (kept up to date by the copies below).
    void countParents()
    {
        parents_.assign(graph_.nodes.size(), 0);
        for (const WriteNode& n : graph_.nodes)
            for (int c : n.children)
                ++parents_[static_cast<size_t>(c)];
    }

    // A new node like index, listing the same children and attributes (each child gains a
    // parent); it has no parent itself yet.
    int copyNode(int index)
    {
        WriteNode copy = graph_.nodes[static_cast<size_t>(index)];
        for (int c : copy.children)
            ++parents_[static_cast<size_t>(c)];
        parents_.push_back(0);
        return add(std::move(copy));
    }

    void addLods(int self, int index)
    {
        const Node& part = node(index);
        WriteNode range;
        range.kind = WriteNode::Kind::RangeLod;
        const int rangeIndex = add(std::move(range));
        graph_.nodes[static_cast<size_t>(self)].children.push_back(rangeIndex);
        size_t job = firstJob_[static_cast<size_t>(index)];
        for (size_t level = 0; level < part.lods.size(); ++level)
        {
            const int group = add(WriteNode{WriteNode::Kind::Group, {}, {}, {}, -1, {}});
            graph_.nodes[static_cast<size_t>(rangeIndex)].children.push_back(group);
            const std::vector<Shape>& shapes = part.lods[level];
            for (size_t s = 0; s < shapes.size(); ++s)
                addShape(group, shapes[s], static_cast<int>(level), where(index, level, s),
                         encoded_[job++]);
        }
    }

    std::string where(int index, size_t level, size_t s) const
    {
        return "shape " + std::to_string(s) + " of LOD " + std::to_string(level) + " of " +
               Describe(scene_, index);
    }

    bool hasMaterial(const Shape& shape) const
    {
        return shape.material >= 0 && shape.material < static_cast<int>(scene_.materials.size());
    }

    // A shape encoded ahead of the graph, with what its encoding reported.
    struct Encoded
    {
        bool ok = false;
        EncodedShapeLod lod;
        std::vector<std::string> messages;
    };

    // Encodes the shapes of every part the root reaches, each on its own, on the worker pool:
    // the graph is then built in order from the results, so the bytes and the messages are
    // those of encoding one shape after another.
    void encodeShapes()
    {
        // The parts this file holds: those its root reaches, less what other files hold.
        std::vector<bool> reached(scene_.nodes.size(), false);
        std::vector<int> stack;
        const int rootIndex = split_ != nullptr ? split_->root : scene_.root;
        if (validIndex(rootIndex))
            stack.push_back(rootIndex);
        while (!stack.empty())
        {
            const int index = stack.back();
            stack.pop_back();
            if (!validIndex(index) || reached[static_cast<size_t>(index)])
                continue;
            if (split_ != nullptr && index != split_->root && split_->external.count(index) != 0)
                continue;
            reached[static_cast<size_t>(index)] = true;
            const Node& n = node(index);
            if (n.kind == Node::Kind::Instance)
                stack.push_back(n.target);
            else if (n.kind == Node::Kind::Assembly)
                stack.insert(stack.end(), n.children.begin(), n.children.end());
        }
        struct Job
        {
            int index;
            size_t level;
            size_t shape;
        };
        std::vector<Job> jobs;
        firstJob_.assign(scene_.nodes.size(), 0);
        for (size_t i = 0; i < scene_.nodes.size(); ++i)
        {
            firstJob_[i] = jobs.size();
            if (!reached[i] || scene_.nodes[i].kind != Node::Kind::Part)
                continue;
            const Node& part = scene_.nodes[i];
            for (size_t level = 0; level < part.lods.size(); ++level)
                for (size_t s = 0; s < part.lods[level].size(); ++s)
                    jobs.push_back({static_cast<int>(i), level, s});
        }
        encoded_.clear();
        encoded_.resize(jobs.size());
        ShapeLodOptions options;
        options.compressionLevel = graph_.compressionLevel;
        const auto encode = [&](size_t j)
        {
            const Job& job = jobs[j];
            const Shape& shape = node(job.index).lods[job.level][job.shape];
            const Rgba fallback =
                hasMaterial(shape) ? scene_.materials[static_cast<size_t>(shape.material)].diffuse
                                   : Rgba{1.0f, 1.0f, 1.0f, 1.0f};
            Encoded& out = encoded_[j];
            const std::string at = where(job.index, job.level, job.shape);
            out.ok = graph_.encodeShape
                         ? graph_.encodeShape(shape, fallback, at, out.lod, out.messages)
                         : EncodeShapeLod(shape, fallback, at, out.lod, out.messages, options);
        };
        ParallelFor(jobs.size(), encode);
    }

    void addShape(int group, const Shape& shape, int level, const std::string& where,
                  Encoded& encoded)
    {
        if (shape.material >= 0 && !hasMaterial(shape))
            messages_.push_back(where + ": material " + std::to_string(shape.material) +
                                " does not exist; left out");
        messages_.insert(messages_.end(), std::make_move_iterator(encoded.messages.begin()),
                         std::make_move_iterator(encoded.messages.end()));
        if (!encoded.ok)
            return;
        WriteShapeSegment segment;
        segment.level = level;
        segment.lod = std::move(encoded.lod);
        const bool hasMaterial = this->hasMaterial(shape);
        const int segmentIndex = static_cast<int>(graph_.shapes.size());
        graph_.shapes.push_back(std::move(segment));

        WriteNode lsg;
        lsg.kind = WriteNode::Kind::Shape;
        lsg.segment = segmentIndex;
        WriteProperty link;
        link.key = kShapeKey;
        link.value.kind = WriteValue::Kind::LateLoaded;
        link.value.segment = segmentIndex;
        lsg.properties.push_back(link);
        const int self = add(std::move(lsg));
        graph_.nodes[static_cast<size_t>(group)].children.push_back(self);
        if (hasMaterial)
            attach(self, materialAttribute(shape.material));
        if (shape.texture < 0)
            return;
        const int texture = textureAttribute(shape.texture, where);
        if (texture >= 0)
            attach(self, texture);
    }

    void addMaterials(int self, const std::vector<int>& materials, const std::string& where)
    {
        for (int m : materials)
        {
            if (m < 0 || m >= static_cast<int>(scene_.materials.size()))
            {
                messages_.push_back(where + ": material " + std::to_string(m) +
                                    " does not exist; left out");
                continue;
            }
            attach(self, materialAttribute(m));
        }
    }

    // The attribute element of material m; a final one (an override) is an element of its own.
    int materialAttribute(int m, bool final = false)
    {
        std::map<int, int>& memo = final ? finalMaterials_ : materials_;
        auto found = memo.find(m);
        if (found != memo.end())
            return found->second;
        WriteAttribute a;
        a.kind = WriteAttribute::Kind::Material;
        a.source = m;
        a.final = final;
        const std::string& name = scene_.materials[static_cast<size_t>(m)].name;
        if (!name.empty())
            a.properties.push_back(TextProperty(kNameKey, name));
        const int index = addAttribute(std::move(a));
        memo[m] = index;
        return index;
    }

    int textureAttribute(int t, const std::string& where)
    {
        auto found = textures_.find(t);
        if (found != textures_.end())
            return found->second;
        if (t >= static_cast<int>(scene_.textures.size()) ||
            !ValidTexture(scene_.textures[static_cast<size_t>(t)]))
        {
            messages_.push_back(where + ": texture image " + std::to_string(t) +
                                " is missing or its pixels do not match its size; left out");
            textures_[t] = -1;
            return -1;
        }
        WriteAttribute a;
        a.kind = WriteAttribute::Kind::Texture;
        a.source = t;
        const std::string& name = scene_.textures[static_cast<size_t>(t)].name;
        if (!name.empty())
            a.properties.push_back(TextProperty(kNameKey, name));
        const int index = addAttribute(std::move(a));
        textures_[t] = index;
        return index;
    }

    void prependTransform(int self, const Matrix4& transform)
    {
        WriteAttribute a;
        a.kind = WriteAttribute::Kind::Transform;
        a.transform = transform;
        const int index = addAttribute(std::move(a));
        std::vector<int>& attributes = graph_.nodes[static_cast<size_t>(self)].attributes;
        attributes.insert(attributes.begin(), index);
    }

    void attach(int self, int attribute)
    {
        std::vector<int>& attributes = graph_.nodes[static_cast<size_t>(self)].attributes;
        if (std::find(attributes.begin(), attributes.end(), attribute) == attributes.end())
            attributes.push_back(attribute);
    }

    int add(WriteNode n)
    {
        graph_.nodes.push_back(std::move(n));
        return static_cast<int>(graph_.nodes.size()) - 1;
    }

    int addAttribute(WriteAttribute a)
    {
        graph_.attributes.push_back(std::move(a));
        return static_cast<int>(graph_.attributes.size()) - 1;
    }

    const JtScene& scene_;
    WriteGraph& graph_;
    std::vector<std::string>& messages_;
    const FileSplit* split_;
    int rootTarget_ = -1;
    std::vector<bool> visiting_;
    std::vector<int> placed_;     // scene node -> LSG node
    std::vector<int> placements_; // scene node -> instances made so far
    std::vector<int> completed_;  // scene nodes in the order their LSG nodes were finished
    // LSG meta data node -> the instance node made for each scene child (-1: left out).
    std::map<int, std::vector<int>> slots_;
    std::vector<int> parents_; // LSG node -> how often it is listed as a child
    std::map<int, int> materials_;
    std::map<int, int> finalMaterials_;
    std::map<int, int> textures_;
    std::vector<size_t> firstJob_; // scene node -> its first shape in encoded_
    std::vector<Encoded> encoded_;
};

} // namespace

const char* UnitsText(int units)
{
    static const char* const kTexts[] = {"Unknown",    "Micrometers", "Millimeters", "Centimeters",
                                         "Decimeters", "Meters",      "Kilometers",  "Mils",
                                         "Inches",     "Feet",        "Yards",       "Miles"};
    if (units < 0 || units >= static_cast<int>(sizeof kTexts / sizeof kTexts[0]))
        return kTexts[0];
    return kTexts[units];
}

bool BuildWriteGraph(const JtScene& scene, const std::string& fileName, WriteGraph& graph,
                     std::vector<std::string>& messages, const FileSplit* split,
                     const ShapeLodOptions& shapeOptions)
{
    graph = WriteGraph{};
    graph.scene = &scene;
    graph.fileName = fileName;
    graph.compressionLevel =
        shapeOptions.compressionLevel > 0.0 ? shapeOptions.compressionLevel : 0.0;
    Builder builder(scene, graph, messages, split);
    return builder.build();
}

bool BuildWriteGraph(const JtScene& scene, const std::string& fileName, WriteGraph& graph,
                     std::vector<std::string>& messages, const ShapeEncoder& encodeShape,
                     const FileSplit* split, int pmiGeneration)
{
    graph = WriteGraph{};
    graph.scene = &scene;
    graph.fileName = fileName;
    graph.encodeShape = encodeShape;
    graph.pmiGeneration = pmiGeneration;
    Builder builder(scene, graph, messages, split);
    return builder.build();
}

} // namespace jt
