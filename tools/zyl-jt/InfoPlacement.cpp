#include "tools/zyl-jt/InfoPlacement.h"

#include "appearance/JTUtilUtility.h"
#include "platform/jtk/format/JtReader.h"
#include "tools/zyl-jt/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zyljt
{

namespace
{

// Deeper structures than this are taken for a damaged file rather than followed.
constexpr int kMaxDepth = 1000;

jt::Matrix4 Multiply(const jt::Matrix4& a, const jt::Matrix4& b)
{
    jt::Matrix4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[size_t(4 * k + r)] * b[size_t(4 * c + k)];
            m[size_t(4 * c + r)] = sum;
        }
    return m;
}

uint64_t Add(uint64_t a, uint64_t b)
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                        : a + b;
}

class Placer
{
public:
    Placer(const jt::JtScene& scene, PlacedGeometry& out) : scene_(scene), out_(out) {}

    // node placed by world; an instance places its target by its own transform alone.
    void Place(int index, const jt::Matrix4& parent, int depth)
    {
        if (index < 0 || size_t(index) >= scene_.nodes.size() || depth > kMaxDepth)
            return;
        const jt::Node& node = scene_.nodes[size_t(index)];
        const jt::Matrix4 world = node.transform ? Multiply(parent, *node.transform) : parent;
        if (node.kind == jt::Node::Kind::Instance)
        {
            PlaceContent(node.target, world, depth + 1);
            return;
        }
        PlaceContent(index, world, depth);
    }

private:
    void PlaceContent(int index, const jt::Matrix4& world, int depth)
    {
        if (index < 0 || size_t(index) >= scene_.nodes.size() || depth > kMaxDepth)
            return;
        const jt::Node& node = scene_.nodes[size_t(index)];
        switch (node.kind)
        {
        case jt::Node::Kind::Instance:
            PlaceContent(node.target, world, depth + 1);
            return;
        case jt::Node::Kind::Assembly:
            for (int child : node.children)
                Place(child, world, depth + 1);
            return;
        case jt::Node::Kind::Part:
            ++out_.placements;
            if (!node.lods.empty())
                for (const jt::Shape& shape : node.lods.front())
                    PlaceShape(shape, world);
            return;
        }
    }

    void PlaceShape(const jt::Shape& shape, const jt::Matrix4& m)
    {
        for (const jt::ShapeSet& set : shape.sets)
        {
            const size_t count = set.vertices.size() / 3;
            switch (shape.kind)
            {
            case jt::Shape::Kind::TriStripSet:
            case jt::Shape::Kind::PolygonSet:
                out_.triangles = Add(out_.triangles, count >= 3 ? count - 2 : 0);
                break;
            case jt::Shape::Kind::LineStripSet:
                out_.polylines = Add(out_.polylines, 1);
                break;
            case jt::Shape::Kind::PointSet:
                out_.points = Add(out_.points, count);
                break;
            }
            for (size_t v = 0; v < count; ++v)
            {
                const float* p = &set.vertices[3 * v];
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                    continue;
                for (int r = 0; r < 3; ++r)
                {
                    const double x = m[size_t(r)] * p[0] + m[size_t(4 + r)] * p[1] +
                                     m[size_t(8 + r)] * p[2] + m[size_t(12 + r)];
                    if (!out_.hasBox)
                        out_.min[size_t(r)] = out_.max[size_t(r)] = x;
                    out_.min[size_t(r)] = std::min(out_.min[size_t(r)], x);
                    out_.max[size_t(r)] = std::max(out_.max[size_t(r)], x);
                }
                out_.hasBox = true;
            }
        }
    }

    const jt::JtScene& scene_;
    PlacedGeometry& out_;
};

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

} // namespace

jt::SceneOfImage SceneReadFor(const std::string& path, bool follow)
{
    jt::SceneOfImage read;
    if (follow)
        jt::ImageFileContext(path, read.directory, read.path);
    return read;
}

PlacedGeometry PlaceGeometry(const jt::SceneOfImage& read, bool followed)
{
    PlacedGeometry out;
    out.followed = followed;
    if (!read.read)
    {
        out.problem = read.messages.empty() ? "the scene could not be read" : read.messages.back();
        return out;
    }
    out.read = true;
    out.notes = read.messages;
    const jt::JtScene& scene = read.scene;
    if (scene.root >= 0 && size_t(scene.root) < scene.nodes.size())
    {
        const int units = scene.nodes[size_t(scene.root)].units;
        if (units != 0)
        {
            const ZYL::UnitTypeEnum unit = ZYL::JTUtilUtility::GetUnitTypeEnumFromJtkUnits(units);
            if (unit != ZYL::eUnitNone)
                out.unit = UnitName(unit);
        }
        Placer(scene, out).Place(scene.root, jt::kIdentity, 0);
    }
    return out;
}

void PrintPlacedText(const PlacedGeometry& placed, std::ostream& out)
{
    if (!placed.read)
    {
        out << "placed: not read (" << placed.problem << ")\n";
        return;
    }
    out << "placed LOD 0" << (placed.followed ? " (references followed)" : "") << ": "
        << placed.placements << " part placements, " << placed.triangles << " triangles, "
        << placed.polylines << " polylines, " << placed.points << " points\n";
    if (!placed.hasBox)
    {
        out << "bounding box: none (nothing placed)\n";
        return;
    }
    const std::string unit = placed.unit.empty() ? "" : " " + placed.unit;
    out << "bounding box: (" << Number(placed.min[0]) << ", " << Number(placed.min[1]) << ", "
        << Number(placed.min[2]) << ") to (" << Number(placed.max[0]) << ", "
        << Number(placed.max[1]) << ", " << Number(placed.max[2]) << ")" << unit << "\n";
}

void WritePlacedJson(const PlacedGeometry& placed, JsonWriter& j)
{
    if (!placed.read)
        return;
    j.key("bbox");
    if (!placed.hasBox)
        j.null();
    else
    {
        j.beginObject();
        j.key("min");
        j.beginArray();
        for (double v : placed.min)
            j.value(v);
        j.endArray();
        j.key("max");
        j.beginArray();
        for (double v : placed.max)
            j.value(v);
        j.endArray();
        j.key("unit");
        if (placed.unit.empty())
            j.null();
        else
            j.value(placed.unit);
        j.endObject();
    }
    j.key("placed");
    j.beginObject();
    j.key("references_followed");
    j.value(placed.followed);
    j.key("placements");
    j.value(placed.placements);
    j.key("triangles");
    j.value(placed.triangles);
    j.key("polylines");
    j.value(placed.polylines);
    j.key("points");
    j.value(placed.points);
    j.endObject();
}

} // namespace zyljt
