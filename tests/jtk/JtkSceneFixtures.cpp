#include "JtkSceneFixtures.h"

#include <array>
#include <sstream>
#include <vector>

namespace jtk_fixtures
{

namespace
{

void addProperties(JtkHierarchy& node)
{
    using F = JtkEntityFactory;
    node.addProperty(F::createProperty("Author", JtkString("Ann \xC3\x85"), 1, 1));
    node.addProperty(F::createProperty("Count", 42, 1, 1));
    node.addProperty(F::createProperty("Mass", 0.1f, 1, 1));
    node.addProperty(F::createProperty("Made", int16_t(2020), int16_t(2), int16_t(5), int16_t(10),
                                       int16_t(20), int16_t(30), 1, 1, 0));
}

// A strip of n triangles along x in the z = lod plane, with normals, colours and UVs.
JtkShape* mesh(int triangles, int lod, bool asStrip)
{
    using F = JtkEntityFactory;
    const int vertices = triangles + 2;
    std::vector<float> v, n, c, t;
    for (int i = 0; i < vertices; ++i)
    {
        const float x = static_cast<float>(i / 2);
        const float y = static_cast<float>(i % 2);
        v.insert(v.end(), {x, y, static_cast<float>(lod)});
        n.insert(n.end(), {0, 0, 1});
        c.insert(c.end(), {x / vertices, y, 0.5f});
        t.insert(t.end(), {x / vertices, y});
    }
    if (asStrip)
    {
        JtkTriStripSet* strip = F::createTriStripSet(1, 1, 1);
        strip->addStrip(v.data(), vertices, n.data(), vertices, c.data(), vertices, t.data(),
                        vertices, 0);
        return strip;
    }
    JtkPolygonSet* polygons = F::createPolygonSet(1, 1, 1);
    for (int k = 0; k < triangles; ++k)
    {
        const size_t a = static_cast<size_t>(k);
        polygons->addPolygon(&v[a * 3], 3, &n[a * 3], 3, &c[a * 3], 3, &t[a * 2], 3, 0);
    }
    return polygons;
}

} // namespace

const double* translation(double x, double y, double z)
{
    static thread_local std::array<double, 16> m;
    m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return m.data();
}

JtkPart* texturedPart(const char* name)
{
    using F = JtkEntityFactory;
    JtkPart* part = F::createPart(name, 0, -1);
    part->setUnits(2);
    addProperties(*part);

    JtkMaterial* material = F::createMaterial(1);
    const float diffuse[4] = {0.9f, 0.1f, 0.1f, 1.0f};
    const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    material->setDiffuseColor(diffuse, 0, 0);
    material->setSpecularColor(specular, 0);
    material->setShininess(32);
    material->setName("red steel");

    JtkTexImage* image = F::createTexImage();
    const uint8_t pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    image->setImage(2, 2, 1, pixels);
    image->setName("checker");
    image->setWrapModes(1, 2);
    image->setScale(2, 2);

    const int triangles[3] = {4, 2, 1};
    for (int lod = 0; lod < 3; ++lod)
    {
        JtkShape* shape = mesh(triangles[lod], lod, lod == 1);
        shape->setMaterial(material);
        shape->setTexImage(image);
        part->addShape(shape, lod);
    }
    return part;
}

JtkAssembly* assemblyWithTwoInstances()
{
    using F = JtkEntityFactory;
    JtkAssembly* root = F::createAssembly("root", 0, -1);
    root->setUnits(2);
    JtkPart* bolt = texturedPart("bolt");
    bolt->setTransform(F::createTransform(translation(10, 0, 0)));
    root->addChild(bolt);
    JtkInstance* second = F::createInstance(bolt, -1);
    const double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 20, 0, 1};
    second->setTransform(F::createTransform(turned));
    root->addChild(second);
    return root;
}

JtkPart* wirePart()
{
    using F = JtkEntityFactory;
    JtkPart* part = F::createPart("wires", 0, -1);
    JtkLineStripSet* lines = F::createLineStripSet();
    const float a[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const float b[6] = {0, 0, 1, 0, 0, 2};
    lines->addPolyline(a, 3, nullptr, 0, nullptr, 0);
    lines->addPolyline(b, 2, nullptr, 0, nullptr, 0);
    JtkPointSet* points = F::createPointSet();
    const float p[9] = {1.5f, -2, 1e-9f, 3, 3, 3, -1, -1, -1};
    points->addPoints(p, 3, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    part->addShape(lines, 0);
    part->addShape(points, 0);
    return part;
}

namespace
{

template <typename T> void list(std::ostream& out, const char* label, const T& values)
{
    out << ' ' << label << '[';
    for (const auto& v : values)
        out << v << ',';
    out << ']';
}

const char* kindName(jt::Node::Kind k)
{
    return k == jt::Node::Kind::Part       ? "part"
           : k == jt::Node::Kind::Assembly ? "assembly"
                                           : "instance";
}

} // namespace

std::string describe(const jt::JtScene& scene)
{
    std::ostringstream out;
    out.precision(9);
    out << "root " << scene.root << '\n';
    for (size_t i = 0; i < scene.nodes.size(); ++i)
    {
        const jt::Node& n = scene.nodes[i];
        out << "node " << i << ' ' << kindName(n.kind) << " \"" << n.name << "\" units " << n.units
            << " target " << n.target;
        if (n.transform)
            list(out, "transform", *n.transform);
        list(out, "children", n.children);
        list(out, "materials", n.materials);
        list(out, "layers", n.layers);
        for (const jt::Property& p : n.properties)
            out << " prop{" << p.key << ' ' << static_cast<int>(p.kind) << ' ' << p.text << ' '
                << p.intValue << ' ' << p.floatValue << ' ' << p.date.year << '-' << p.date.month
                << '-' << p.date.day << ' ' << p.date.hour << ':' << p.date.minute << ':'
                << p.date.second << '}';
        for (const jt::OccurrenceRef& r : n.overrides)
        {
            out << " override{" << r.material;
            list(out, "path", r.path);
            out << '}';
        }
        out << '\n';
        for (size_t lod = 0; lod < n.lods.size(); ++lod)
        {
            for (const jt::Shape& s : n.lods[lod])
            {
                out << "  lod " << lod << " shape " << static_cast<int>(s.kind) << " bindings "
                    << s.normalBinding << s.colourBinding << s.textureBinding << " material "
                    << s.material << " texture " << s.texture << '\n';
                // The sets in either form the scene holds them (the exporter hands them over
                // end to end, the reader one by one).
                for (size_t i = 0; i < jt::SetCount(s); ++i)
                {
                    const jt::SetView set = jt::SetAt(s, i);
                    const auto values = [](const float* p, size_t n)
                    { return std::vector<float>(p, p + n); };
                    out << "   ";
                    list(out, "v", values(set.vertices, set.vertexFloats));
                    list(out, "n", values(set.normals, set.normalFloats));
                    list(out, "c", values(set.colours, set.colourFloats));
                    out << " cs " << set.colourSize;
                    list(out, "t", values(set.texCoords, set.texCoordFloats));
                    out << '\n';
                }
            }
        }
    }
    for (const jt::Material& m : scene.materials)
    {
        out << "material \"" << m.name << "\"";
        list(out, "d", m.diffuse);
        list(out, "a", m.ambient);
        list(out, "s", m.specular);
        list(out, "e", m.emission);
        out << " shininess " << m.shininess << '\n';
    }
    for (const jt::TextureImage& t : scene.textures)
    {
        out << "texture \"" << t.name << "\" " << t.channels << ' ' << t.width << 'x' << t.height
            << " wrap " << t.wrapU << t.wrapV;
        std::vector<int> pixels(t.pixels.begin(), t.pixels.end());
        list(out, "pixels", pixels);
        list(out, "centre", t.centre);
        list(out, "offset", t.offset);
        list(out, "scale", t.scale);
        out << " rotation " << t.rotation << '\n';
    }
    for (const jt::Layer& l : scene.layers)
        out << "layer " << l.id << " \"" << l.name << "\"\n";
    return out.str();
}

} // namespace jtk_fixtures
