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

#include "platform/jtk/format/pmi/PmiScene.h"

#include <array>
#include <cstdint>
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
    int material = -1; // index into JtScene::materials, or -1
    int texture = -1;  // index into JtScene::textures, or -1
};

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
