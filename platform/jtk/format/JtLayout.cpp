#include "platform/jtk/format/JtLayout.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace jt
{
namespace
{

// One path component whatever nameOf gave: separators and control characters become '_', and
// a name that is empty or all dots becomes "untitled".
std::string SafeComponent(const std::string& name)
{
    std::string safe;
    for (unsigned char c : name)
        safe += (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') ? '_'
                                                                             : static_cast<char>(c);
    if (safe.find_first_not_of('.') == std::string::npos)
        safe = "untitled";
    return safe;
}

std::string Stem(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The part and assembly nodes below root that go into files of their own, in the order they
// are first reached.
std::vector<int> SplitNodes(const JtScene& scene, JtStructure structure)
{
    const int count = static_cast<int>(scene.nodes.size());
    const auto target = [&](int index)
    {
        for (int steps = 0; index >= 0 && index < count && steps <= count; ++steps)
        {
            if (scene.nodes[static_cast<size_t>(index)].kind != Node::Kind::Instance)
                return index;
            index = scene.nodes[static_cast<size_t>(index)].target;
        }
        return -1;
    };
    std::vector<int> out;
    std::vector<bool> seen(scene.nodes.size(), false);
    const int root = target(scene.root);
    if (root < 0)
        return out;
    // Depth first, children in order: each node where it is first reached.
    std::vector<std::pair<int, size_t>> stack{{root, 0}};
    seen[static_cast<size_t>(root)] = true;
    while (!stack.empty())
    {
        const int at = stack.back().first;
        const size_t next = stack.back().second++;
        const Node& n = scene.nodes[static_cast<size_t>(at)];
        if (n.kind != Node::Kind::Assembly || next >= n.children.size())
        {
            stack.pop_back();
            continue;
        }
        const int child = target(n.children[next]);
        if (child < 0 || seen[static_cast<size_t>(child)])
            continue;
        seen[static_cast<size_t>(child)] = true;
        const Node& c = scene.nodes[static_cast<size_t>(child)];
        if (c.kind == Node::Kind::Part || structure == JtStructure::PerNode)
            out.push_back(child);
        stack.push_back({child, 0});
    }
    return out;
}

} // namespace

bool WriteJtFiles(const JtScene& scene, const WriteOptions& options, JtStructure structure,
                  const std::string& topName,
                  const std::function<std::string(const std::string&)>& nameOf,
                  const std::function<bool(LayoutFile&&)>& put, std::vector<std::string>& messages)
{
    const std::string top = SafeComponent(topName);
    std::vector<int> split;
    if (structure != JtStructure::Monolithic)
        split = SplitNodes(scene, structure);
    const std::string folder = SafeComponent(Stem(top));

    // Names in the folder, unique whatever their case.
    std::map<int, std::string> names;
    std::set<std::string> taken;
    for (int index : split)
    {
        const std::string wanted =
            SafeComponent(nameOf(scene.nodes[static_cast<size_t>(index)].name));
        std::string name = wanted;
        for (int k = 2; !taken.insert(Lower(name)).second; ++k)
            name = Stem(wanted) + "_" + std::to_string(k) +
                   (Stem(wanted).size() < wanted.size() ? wanted.substr(Stem(wanted).size()) : "");
        names[index] = name;
    }

    for (int index : split)
    {
        WriteOptions file = options;
        file.root = index;
        file.fileName = names[index];
        file.references.clear();
        for (const auto& other : names)
            if (other.first != index)
                file.references[other.first] = other.second;
        LayoutFile out;
        out.path = folder + "/" + names[index];
        if (!WriteJt(scene, file, out.bytes, messages))
            return false;
        if (!put(std::move(out)))
            return false;
    }
    WriteOptions file = options;
    file.root = -1;
    file.fileName = top;
    file.references.clear();
    for (const auto& other : names)
        file.references[other.first] = folder + "/" + other.second;
    LayoutFile out;
    out.path = top;
    if (!WriteJt(scene, file, out.bytes, messages))
        return false;
    return put(std::move(out));
}

} // namespace jt
