/*
 * Builds small scenes from formulas and constants, so that each call gives the same geometry and
 * properties. Point helpers append to a set's flat arrays, shape functions gather the sets into
 * shapes, and MeshPart stacks those shapes into levels of detail. The scene functions then push
 * nodes into one list where children, instance targets and the root are plain indices. The order
 * of the pushes is therefore part of the data: a node inserted in the middle shifts the indices
 * after it. Materials and textures are referred to by index in the same way.
 */
#include "platform/jtk/format/SampleScenes.h"

#include <cmath>
#include <cstddef>

namespace jt
{
namespace samples
{
namespace
{

constexpr double kPi = 3.14159265358979323846;

Matrix4 Translation(double x, double y, double z)
{
    // Elements 12 to 14 hold the offset; the images of the axes lie in 0 to 2, 4 to 6 and 8 to 10.
    Matrix4 m = kIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Rotation by angle (radians) about the z axis, then the translation (x, y, z).
Matrix4 RotationZ(double angle, double x, double y, double z)
{
    Matrix4 m = Translation(x, y, z);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The x axis goes to (c, s) and the y axis to (-s, c), which is counter-clockwise seen from
    // +z. With an angle of pi / 2, x turns into y.
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

// Coordinates lie flat, three floats to a vertex, so vertex k starts at index 3k. Normals, colours
// and texture coordinates run parallel to the vertices: a shape that uses one of them has to add
// one entry per vertex, in the same order, and set the matching binding.
void AddVertex(ShapeSet& set, double x, double y, double z)
{
    set.vertices.push_back(static_cast<float>(x));
    set.vertices.push_back(static_cast<float>(y));
    set.vertices.push_back(static_cast<float>(z));
}

void AddNormal(ShapeSet& set, double x, double y, double z)
{
    set.normals.push_back(static_cast<float>(x));
    set.normals.push_back(static_cast<float>(y));
    set.normals.push_back(static_cast<float>(z));
}

void AddColour(ShapeSet& set, double r, double g, double b)
{
    set.colours.push_back(static_cast<float>(r));
    set.colours.push_back(static_cast<float>(g));
    set.colours.push_back(static_cast<float>(b));
}

// Two floats to a vertex here, against three in the other arrays.
void AddTexCoord(ShapeSet& set, double u, double v)
{
    set.texCoords.push_back(static_cast<float>(u));
    set.texCoords.push_back(static_cast<float>(v));
}

// One point of the sphere at longitude index i of slices and latitude index j of stacks, with
// its normal, a colour that follows the normal and texture coordinates that follow the angles.
void AddSpherePoint(ShapeSet& set, int i, int j, int slices, int stacks, double radius)
{
    // The index i may equal slices: the point then falls back on longitude 0, up to rounding, but
    // gets u = 1 instead of 0. The last column of the texture thus ends properly instead of
    // running backwards across the seam.
    const double lon = 2.0 * kPi * i / slices;
    const double lat = kPi * j / stacks; // 0 at the north pole
    const double nx = std::sin(lat) * std::cos(lon);
    const double ny = std::sin(lat) * std::sin(lon);
    const double nz = std::cos(lat);
    AddVertex(set, radius * nx, radius * ny, radius * nz);
    AddNormal(set, nx, ny, nz);
    // Maps each normal component from -1 .. 1 to 0 .. 1, so the north pole comes out as (0.5, 0.5,
    // 1).
    AddColour(set, 0.5 + 0.5 * nx, 0.5 + 0.5 * ny, 0.5 + 0.5 * nz);
    AddTexCoord(set, static_cast<double>(i) / slices, 1.0 - static_cast<double>(j) / stacks);
}

// A UV sphere as planar polygons: quads between latitudes, triangles at the poles, wound
// counter-clockwise seen from outside.
Shape SphereShape(int slices, int stacks, double radius)
{
    Shape shape;
    shape.kind = Shape::Kind::PolygonSet;
    shape.normalBinding = 1;
    shape.colourBinding = 1;
    shape.textureBinding = 1;
    shape.material = 0;
    shape.texture = 0;
    // Gives slices * stacks polygons, each a set with its own copies of the points. With 24 slices
    // and 12 stacks that is 48 pole triangles and 240 quads. At least two stacks are needed, or
    // the single row would run from pole to pole and have no area.
    for (int j = 0; j < stacks; ++j)
    {
        for (int i = 0; i < slices; ++i)
        {
            ShapeSet set;
            if (j == 0)
            {
                // In the top row the two upper corners of a quad would both be the pole, so one is
                // dropped.
                AddSpherePoint(set, i, 0, slices, stacks, radius);
                AddSpherePoint(set, i, 1, slices, stacks, radius);
                AddSpherePoint(set, i + 1, 1, slices, stacks, radius);
            }
            else if (j == stacks - 1)
            {
                // Here the lower two corners meet at the south pole; point j + 1 stands for both.
                AddSpherePoint(set, i, j, slices, stacks, radius);
                AddSpherePoint(set, i, j + 1, slices, stacks, radius);
                AddSpherePoint(set, i + 1, j, slices, stacks, radius);
            }
            else
            {
                AddSpherePoint(set, i, j, slices, stacks, radius);
                AddSpherePoint(set, i, j + 1, slices, stacks, radius);
                AddSpherePoint(set, i + 1, j + 1, slices, stacks, radius);
                AddSpherePoint(set, i + 1, j, slices, stacks, radius);
            }
            shape.sets.push_back(std::move(set));
        }
    }
    return shape;
}

// A flat L-shaped plate below the sphere: one concave polygon facing +z, so that the writer's
// triangulation of concave outlines is part of every round trip.
Shape PlateShape(double size, double z)
{
    Shape shape;
    shape.kind = Shape::Kind::PolygonSet;
    shape.normalBinding = 1;
    shape.colourBinding = 1;
    shape.textureBinding = 1;
    shape.material = 0;
    shape.texture = 0;
    // Counter-clockwise seen from +z, with the inward corner at (1, 1), the fourth point. Less 1
    // and times size, that corner lands on the origin, and with a size of 12 the plate spans -12
    // to 12.
    const double outline[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    ShapeSet set;
    for (const auto& p : outline)
    {
        AddVertex(set, (p[0] - 1.0) * size, (p[1] - 1.0) * size, z);
        AddNormal(set, 0, 0, 1);
        // Outline values go up to 2, so red and green stay within 0.2 to 0.8.
        AddColour(set, 0.2 + 0.3 * p[0], 0.2 + 0.3 * p[1], 0.9);
        AddTexCoord(set, p[0] / 2.0, p[1] / 2.0);
    }
    shape.sets.push_back(std::move(set));
    return shape;
}

// A wavy ribbon given directly as one triangle strip with normals and texture coordinates.
Shape RibbonShape(int segments, double length, double z)
{
    Shape shape;
    shape.kind = Shape::Kind::TriStripSet;
    shape.normalBinding = 1;
    shape.textureBinding = 1;
    shape.material = 0;
    shape.texture = 0;
    ShapeSet set;
    // The end point is included, so 16 segments give 17 pairs, or 34 vertices and 32 triangles.
    for (int i = 0; i <= segments; ++i)
    {
        const double x = length * i / segments - length / 2.0;
        const double h = 0.5 * std::sin(2.0 * kPi * i / segments);
        // The +1 side comes first, which makes the first triangle counter-clockwise seen from +z,
        // in line with the normals. Swapping the sides would turn the strip over.
        for (int side = 0; side < 2; ++side)
        {
            AddVertex(set, x, side == 0 ? 1.0 : -1.0, z + h);
            // The normal stays straight up although the surface waves, so it is not the true
            // surface normal.
            AddNormal(set, 0, 0, 1);
            AddTexCoord(set, static_cast<double>(i) / segments, side);
        }
    }
    shape.sets.push_back(std::move(set));
    return shape;
}

TextureImage CheckerTexture()
{
    TextureImage image;
    image.name = "checker";
    image.channels = 3;
    image.width = 8;
    image.height = 8;
    image.wrapU = 2;
    image.wrapV = 2;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            // Squares of 2 by 2 pixels: the pixel (1, 0) is dark and (2, 0) is light.
            const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
            image.pixels.push_back(dark ? 40 : 230);
            image.pixels.push_back(dark ? 40 : 200);
            // Blue rises with x to 7 * 32 = 224, which still fits a byte. It makes the columns
            // differ, so a mirrored image would not look the same.
            image.pixels.push_back(static_cast<uint8_t>(x * 32));
        }
    }
    return image;
}

Material RedMaterial()
{
    Material m;
    m.diffuse = {0.8f, 0.3f, 0.2f, 1.0f};
    m.ambient = {0.2f, 0.1f, 0.05f, 1.0f};
    m.specular = {0.5f, 0.5f, 0.5f, 1.0f};
    m.emission = {0.0f, 0.0f, 0.1f, 1.0f};
    m.shininess = 32.0f;
    m.name = "sample_red";
    return m;
}

// A part with the sphere, the plate and the ribbon over three LODs, finest first.
Node MeshPart(const std::string& name, int units)
{
    Node part;
    part.kind = Node::Kind::Part;
    part.name = name;
    part.units = units;
    // Each level halves the counts by a shift: the sphere goes 24 x 12, 12 x 6, 6 x 3 and the
    // ribbon 16, 8, 4 segments, while the plate stays the same. The shapes name material 0 and
    // texture 0, so the scene that takes this part must hold both.
    for (int lod = 0; lod < 3; ++lod)
    {
        std::vector<Shape> shapes;
        shapes.push_back(SphereShape(24 >> lod, 12 >> lod, 10.0));
        // The sphere reaches from -10 to 10 in z, so the plate at -11 and the ribbon at 12, waving
        // by 0.5, do not touch it.
        shapes.push_back(PlateShape(12.0, -11.0));
        shapes.push_back(RibbonShape(16 >> lod, 20.0, 12.0));
        part.lods.push_back(std::move(shapes));
    }
    return part;
}

Property TextProperty(const std::string& key, const std::string& text)
{
    Property p;
    p.key = key;
    p.kind = Property::Kind::Text;
    p.text = text;
    return p;
}

Property IntProperty(const std::string& key, int32_t value)
{
    Property p;
    p.key = key;
    p.kind = Property::Kind::Int;
    p.intValue = value;
    return p;
}

Property FloatProperty(const std::string& key, float value)
{
    Property p;
    p.key = key;
    p.kind = Property::Kind::Float;
    p.floatValue = value;
    return p;
}

Property DateProperty(const std::string& key, const Date& date)
{
    Property p;
    p.key = key;
    p.kind = Property::Kind::Date;
    p.date = date;
    return p;
}

// The target is an index into the scene's nodes and may name a node that is pushed later.
Node InstanceOf(int target, const std::string& name, const Matrix4& transform)
{
    Node instance;
    instance.kind = Node::Kind::Instance;
    instance.name = name;
    instance.target = target;
    instance.transform = transform;
    return instance;
}

} // namespace

JtScene AssemblyScene()
{
    JtScene scene;
    scene.materials.push_back(RedMaterial());
    scene.textures.push_back(CheckerTexture());

    Node root;
    root.kind = Node::Kind::Assembly;
    root.name = "sample_assembly";
    root.units = 2;
    // These indices run ahead of the list: the two instances are pushed next as nodes 1 and 2, and
    // the part they target becomes node 3.
    root.children = {1, 2};
    scene.nodes.push_back(root);
    // The part's own transform is replaced by each instance's, never composed with it.
    scene.nodes.push_back(InstanceOf(3, "bracket", Translation(-30.0, 0.0, 0.0)));
    scene.nodes.push_back(InstanceOf(3, "bracket", RotationZ(kPi / 2.0, 30.0, 10.0, 5.0)));
    Node part = MeshPart("bracket", 2);
    part.transform = Translation(0.0, 0.0, 100.0);
    scene.nodes.push_back(std::move(part));
    scene.root = 0;
    return scene;
}

JtScene SinglePartScene()
{
    JtScene scene;
    scene.materials.push_back(RedMaterial());
    scene.textures.push_back(CheckerTexture());
    // The part is node 0 and so the root itself, with no assembly above it.
    scene.nodes.push_back(MeshPart("sample_part", 8));
    scene.root = 0;
    return scene;
}

JtScene WireScene()
{
    JtScene scene;
    Node part;
    part.kind = Node::Kind::Part;
    part.name = "sample_wire";
    part.units = 5;

    Shape lines;
    lines.kind = Shape::Kind::LineStripSet;
    ShapeSet helix;
    // 33 points over an angle of 4 pi: two turns of radius 3, rising from z = 0 to 8.
    for (int i = 0; i <= 32; ++i)
    {
        const double a = 4.0 * kPi * i / 32;
        AddVertex(helix, 3.0 * std::cos(a), 3.0 * std::sin(a), 0.25 * i);
    }
    lines.sets.push_back(std::move(helix));
    ShapeSet square;
    // A line strip does not close by itself, so the first corner is repeated as the fifth point.
    const double corners[5][2] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}};
    for (const auto& c : corners)
        AddVertex(square, 10.0 + c[0], c[1], 0.0);
    lines.sets.push_back(std::move(square));

    Shape points;
    points.kind = Shape::Kind::PointSet;
    points.colourBinding = 1;
    ShapeSet grid;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            AddVertex(grid, x, y, -2.0);
            // Dividing by 3 takes the indices 0 to 3 onto the full colour range 0 to 1.
            AddColour(grid, x / 3.0, y / 3.0, 1.0);
        }
    }
    points.sets.push_back(std::move(grid));
    // A second set of another size, 3 points after 16, so the split between sets has to be kept as
    // well.
    ShapeSet few;
    for (int i = 0; i < 3; ++i)
    {
        AddVertex(few, -5.0, i, 1.0);
        AddColour(few, 1.0, 0.0, 0.0);
    }
    points.sets.push_back(std::move(few));

    part.lods.push_back({lines, points});
    scene.nodes.push_back(std::move(part));
    scene.root = 0;
    return scene;
}

JtScene PropertiesScene()
{
    JtScene scene;
    Material blue;
    blue.diffuse = {0.1f, 0.2f, 0.9f, 0.5f}; // translucent
    blue.shininess = 200.0f;                 // beyond the format's range on purpose
    scene.materials.push_back(blue);

    Node root;
    root.kind = Node::Kind::Assembly;
    root.name = "sample_properties";
    root.units = 2;
    root.properties.push_back(TextProperty("Author::", "Zyl Sample"));
    root.properties.push_back(IntProperty("Revision::", 7));
    root.properties.push_back(FloatProperty("Mass::", 2.5f));
    // The scene counts months from 0, so these two dates hold the lowest and the highest month,
    // written to a file as 1 and 12.
    root.properties.push_back(DateProperty("Created::", Date{2024, 0, 15, 10, 30, 0}));
    root.properties.push_back(DateProperty("Released::", Date{2025, 11, 31, 23, 59, 59}));
    // Nodes 1 to 3 are the part, an instance of it and the sub-assembly. Node 4 hangs below the
    // sub-assembly and must not be listed here.
    root.children = {1, 2, 3};
    scene.nodes.push_back(root); // 0

    Node part;
    part.kind = Node::Kind::Part;
    part.name = "prop_part";
    part.units = 1;
    part.transform = Translation(1.0, 2.0, 3.0);
    // The material is set on the node; the triangle below names none of its own.
    part.materials = {0};
    // The text mixes two-byte and four-byte UTF-8 sequences. The literal is split because a hex
    // escape takes in all hex digits that follow, and the next letter, e, is one.
    part.properties.push_back(TextProperty("Description::", "Gr\xC3\xBC\xC3\x9F"
                                                            "e \xF0\x9D\x84\x9E"));
    part.properties.push_back(IntProperty("Count::", -42));
    part.properties.push_back(FloatProperty("Tolerance::", -0.125f));
    // An empty value under a non-empty key is a property like the others and has to be kept.
    part.properties.push_back(TextProperty("Empty::", ""));
    Shape triangle;
    triangle.kind = Shape::Kind::PolygonSet;
    triangle.normalBinding = 1;
    ShapeSet set;
    AddVertex(set, 0, 0, 0);
    AddVertex(set, 1, 0, 0);
    AddVertex(set, 0, 1, 0);
    for (int i = 0; i < 3; ++i)
        AddNormal(set, 0, 0, 1);
    triangle.sets.push_back(std::move(set));
    part.lods.push_back({triangle});
    scene.nodes.push_back(part); // 1: placed directly by the root, with its own transform

    Node placed = InstanceOf(1, "prop_part_placed", Translation(0.0, 0.0, 10.0));
    placed.properties.push_back(TextProperty("Note::", "placed by an instance"));
    scene.nodes.push_back(placed); // 2

    Node sub;
    sub.kind = Node::Kind::Assembly;
    sub.name = "prop_sub";
    sub.units = 0; // no units: written as "Unknown"
    sub.transform = Translation(-5.0, 0.0, 0.0);
    sub.properties.push_back(IntProperty("Level::", 2));
    sub.children = {4};
    scene.nodes.push_back(sub); // 3

    // The second instance of node 1, this time without a name and one level deeper, turned by half
    // a circle.
    scene.nodes.push_back(InstanceOf(1, "", RotationZ(kPi, 0.0, 0.0, 0.0))); // 4
    scene.root = 0;
    return scene;
}

JtScene GridScene(int triangleCount)
{
    JtScene scene;
    // Two triangles to a quad: an odd count is rounded down, 7 giving 3 quads, and anything below
    // 2, negative counts included, gives one quad.
    const int cells = triangleCount < 2 ? 1 : triangleCount / 2;
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    if (columns < 1)
        columns = 1;
    // Rounds up so that the rows hold all the cells. For 1000 triangles there are 500 cells, 23
    // columns and 22 rows, or 506 places; the last row stops after 17 quads.
    const int rows = (cells + columns - 1) / columns;

    Shape grid;
    grid.kind = Shape::Kind::PolygonSet;
    grid.normalBinding = 1;
    grid.sets.reserve(static_cast<size_t>(cells));
    int made = 0;
    for (int r = 0; r < rows && made < cells; ++r)
    {
        // The counter made runs across the rows and ends both loops once the last cell is built.
        for (int c = 0; c < columns && made < cells; ++c, ++made)
        {
            ShapeSet quad;
            const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& p : corners)
            {
                const double x = c + p[0];
                const double y = r + p[1];
                AddVertex(quad, x, y, 0.0);
                AddNormal(quad, 0, 0, 1);
            }
            grid.sets.push_back(std::move(quad));
        }
    }

    Node part;
    part.kind = Node::Kind::Part;
    part.name = "sample_grid";
    part.units = 2;
    part.lods.push_back({std::move(grid)});
    scene.nodes.push_back(std::move(part));
    scene.root = 0;
    return scene;
}

std::vector<NamedScene> AllSampleScenes()
{
    std::vector<NamedScene> scenes;
    // The names repeat the root names set in the scene functions, so the two have to change
    // together.
    scenes.push_back({"sample_assembly", AssemblyScene()});
    scenes.push_back({"sample_part", SinglePartScene()});
    scenes.push_back({"sample_wire", WireScene()});
    scenes.push_back({"sample_properties", PropertiesScene()});
    return scenes;
}

} // namespace samples
} // namespace jt
