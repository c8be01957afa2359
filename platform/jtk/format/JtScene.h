// JtScene: the plain scene description that the JT file layer writes and reads.
//
// The toolkit's exporter turns its entity graph (JtkPart, JtkAssembly, JtkInstance, shapes,
// materials, properties) into a JtScene and hands it to JtWriter; the importer gets a JtScene
// back from JtReader and builds entities from it. The file layer knows nothing of the toolkit's
// entities and the toolkit knows nothing of JT bytes: this header is the whole contract between
// the two.
//
// The scene is a DAG held in flat arrays: nodes, materials and textures refer to each other by
// index, so a part placed twice is one node referred to by two instances.
#pragma once

#include "platform/jtk/format/brep/PartBrep.h"
#include "platform/jtk/format/pmi/PmiScene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jt
{

// Column-major 4x4 matrix, element (r, c) at 4 * c + r; acts on column vectors and keeps the
// translation in column 3 (indices 12, 13, 14).
using Matrix4 = std::array<double, 16>;

constexpr Matrix4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Date
{
    int16_t year = 0;
    int16_t month = 0; // 0-11, as the toolkit counts months; the file stores 1-12
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
};

struct Property
{
    enum class Kind
    {
        Text,
        Int,
        Float,
        Date
    };
    std::string key; // UTF-8
    Kind kind = Kind::Text;
    std::string text; // UTF-8, Kind::Text
    int32_t intValue = 0;
    float floatValue = 0.0f;
    Date date;
};

using Rgba = std::array<float, 4>;

struct Material
{
    Rgba diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    Rgba ambient{0.2f, 0.2f, 0.2f, 1.0f};
    Rgba specular{0.0f, 0.0f, 0.0f, 1.0f};
    Rgba emission{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f; // the toolkit's 0..128 scale; the file narrows it to its own range
    std::string name;       // UTF-8; kept where the format has a place for it
};

struct TextureImage
{
    std::string name; // UTF-8, may be empty
    int channels = 3; // 3 (RGB) or 4 (RGBA)
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * channels bytes, row y at y * width
    int wrapU = 0;
    int wrapV = 0;
    std::array<float, 2> centre{0.0f, 0.0f};
    std::array<float, 2> offset{0.0f, 0.0f};
    std::array<float, 2> scale{1.0f, 1.0f};
    float rotation = 0.0f;
};

// One primitive of a shape: a polygon, a triangle strip, a polyline or a run of points.
// Arrays are flat: 3 floats per vertex and per normal, 3 or 4 floats per colour (colourSize),
// 2 per texture coordinate. Arrays not bound per vertex are empty.
struct ShapeSet
{
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<float> colours;
    int colourSize = 3;
    std::vector<float> texCoords;
};

// The sets of a shape end to end, one array per kind, as the toolkit keeps them: set i's
// vertices run from starts[i].vertices to starts[i + 1].vertices (the array's end for the
// last set), and likewise for the other arrays. Only writers read this form: a million small
// polygons then cost four arrays rather than a million sets. A shape holds its sets either
// here or in Shape::sets, never in both; readers fill Shape::sets.
//
// The arrays are not copied: they are the toolkit shape's own, which owner keeps alive (and
// unchanged: the shape copies its arrays before it is changed while they are shared).
struct PackedSets
{
    struct Start
    {
        size_t vertices = 0, normals = 0, colours = 0, texCoords = 0;
    };
    // A read-only run of values owned elsewhere.
    template <class T> struct Run
    {
        const T* at = nullptr;
        size_t count = 0;
        const T* data() const { return at; }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        const T& operator[](size_t i) const { return at[i]; }
        const T* begin() const { return at; }
        const T* end() const { return at + count; }
    };
    Run<float> vertices;
    Run<float> normals;
    Run<float> colours;
    Run<float> texCoords;
    Run<Start> starts;
    int colourSize = 3;
    std::shared_ptr<const void> owner; // keeps the arrays alive
};

// One set of a shape, in whichever form the shape holds it (see SetAt). Sizes are in floats.
struct SetView
{
    const float* vertices = nullptr;
    size_t vertexFloats = 0;
    const float* normals = nullptr;
    size_t normalFloats = 0;
    const float* colours = nullptr;
    size_t colourFloats = 0;
    int colourSize = 3;
    const float* texCoords = nullptr;
    size_t texCoordFloats = 0;
};

struct Shape
{
    enum class Kind
    {
        TriStripSet,  // each set is one triangle strip
        PolygonSet,   // each set is one planar polygon (convex or not)
        LineStripSet, // each set is one polyline
        PointSet      // each set is a run of points
    };
    Kind kind = Kind::PolygonSet;
    // Bindings: 0 none, 1 one value per vertex.
    int normalBinding = 0;
    int colourBinding = 0;
    int textureBinding = 0;
    std::vector<ShapeSet> sets;
    PackedSets packed; // the sets end to end instead, when sets is empty
    int material = -1; // index into JtScene::materials, or -1
    int texture = -1;  // index into JtScene::textures, or -1
};

// The number of sets of shape, in either form.
inline size_t SetCount(const Shape& shape)
{
    return shape.sets.empty() ? shape.packed.starts.size() : shape.sets.size();
}

// Set i (below SetCount) of shape, in either form.
inline SetView SetAt(const Shape& shape, size_t i)
{
    SetView v;
    if (!shape.sets.empty())
    {
        const ShapeSet& s = shape.sets[i];
        v = {s.vertices.data(), s.vertices.size(),  s.normals.data(),
             s.normals.size(),  s.colours.data(),   s.colours.size(),
             s.colourSize,      s.texCoords.data(), s.texCoords.size()};
        return v;
    }
    const PackedSets& p = shape.packed;
    const PackedSets::Start& a = p.starts[i];
    const bool last = i + 1 == p.starts.size();
    const PackedSets::Start b = last ? PackedSets::Start{p.vertices.size(), p.normals.size(),
                                                         p.colours.size(), p.texCoords.size()}
                                     : p.starts[i + 1];
    v.vertices = p.vertices.data() + a.vertices;
    v.vertexFloats = b.vertices - a.vertices;
    v.normals = p.normals.data() + a.normals;
    v.normalFloats = b.normals - a.normals;
    v.colours = p.colours.data() + a.colours;
    v.colourFloats = b.colours - a.colours;
    v.colourSize = p.colourSize;
    v.texCoords = p.texCoords.data() + a.texCoords;
    v.texCoordFloats = b.texCoords - a.texCoords;
    return v;
}

// A reference from an override material to an occurrence: the path of node indices from the
// scene root down.
struct OccurrenceRef
{
    int material = -1;
    std::vector<int> path;
};

struct Node
{
    enum class Kind
    {
        Part,
        Assembly,
        Instance
    };
    Kind kind = Kind::Part;
    std::string name;                 // UTF-8
    int units = 0;                    // JtkUnits value; 0 = no units set
    std::optional<Matrix4> transform; // places this node in its parent
    std::vector<Property> properties;
    std::vector<int> materials; // material attributes on the node (indices into materials)
    std::vector<OccurrenceRef> overrides;

    std::vector<int> children; // Assembly: child node indices, in order
    int target = -1;           // Instance: the node it places

    std::vector<std::vector<Shape>> lods; // Part: LOD 0 finest
    std::vector<int> layers;              // ids of the layers the node belongs to
    brep::PartBrep brep;                  // Part: its exact geometry, if any
    NodePmi pmi; // Part, Assembly: annotations, reference geometry and model views
};

struct Layer
{
    int id = 0;
    std::string name;
};

struct JtScene
{
    std::vector<Node> nodes;
    int root = -1;
    std::vector<Material> materials;
    std::vector<TextureImage> textures;
    std::vector<Layer> layers;
};

} // namespace jt
