#include "tests/tools/MeshFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tooltest
{

namespace
{

bool Near(const Vec3& a, const Vec3& b, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// Rotates the corners so that the smallest comes first: the same triangle with the same
// winding then has the same corners.
ColoredTriangle Canonical(ColoredTriangle t)
{
    auto first = std::min_element(t.corners.begin(), t.corners.end());
    std::rotate(t.corners.begin(), first, t.corners.end());
    return t;
}

std::string Describe(const ColoredTriangle& t)
{
    std::ostringstream s;
    for (const Vec3& c : t.corners)
        s << "(" << c[0] << ", " << c[1] << ", " << c[2] << ") ";
    s << "colour (" << t.color[0] << ", " << t.color[1] << ", " << t.color[2] << ")";
    return s.str();
}

std::string Base64(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= bytes[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

template <class T> void Append(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

} // namespace

bool SameTriangles(std::vector<ColoredTriangle> a, std::vector<ColoredTriangle> b, double tolerance,
                   std::string& why)
{
    if (a.size() != b.size())
    {
        why = std::to_string(a.size()) + " triangles against " + std::to_string(b.size());
        return false;
    }
    std::vector<bool> used(b.size(), false);
    for (ColoredTriangle& t : a)
    {
        t = Canonical(t);
        bool found = false;
        for (size_t j = 0; j < b.size() && !found; ++j)
        {
            if (used[j])
                continue;
            ColoredTriangle u = Canonical(b[j]);
            found = Near(t.corners[0], u.corners[0], tolerance) &&
                    Near(t.corners[1], u.corners[1], tolerance) &&
                    Near(t.corners[2], u.corners[2], tolerance) &&
                    Near(t.color, u.color, 1.0 / 255.0 + 1e-6);
            used[j] = found;
        }
        if (!found)
        {
            why = "no match for " + Describe(t);
            return false;
        }
    }
    return true;
}

void WriteObj(const std::string& path, const std::vector<ObjObject>& objects)
{
    const std::filesystem::path obj(path);
    const std::filesystem::path mtl = std::filesystem::path(path).replace_extension(".mtl");
    std::ofstream m(mtl);
    for (const ObjObject& o : objects)
        m << "newmtl " << o.material << "\nKd " << o.color[0] << " " << o.color[1] << " "
          << o.color[2] << "\n";
    std::ofstream f(obj);
    f << "mtllib " << mtl.filename().string() << "\n";
    int base = 1;
    for (const ObjObject& o : objects)
    {
        f << "o " << o.name << "\nusemtl " << o.material << "\n";
        for (const Vec3& v : o.vertices)
            f << "v " << v[0] << " " << v[1] << " " << v[2] << "\n";
        for (const std::vector<int>& face : o.faces)
        {
            f << "f";
            for (int i : face)
                f << " " << base + i;
            f << "\n";
        }
        base += static_cast<int>(o.vertices.size());
    }
}

bool ReadObj(const std::string& path, std::vector<ColoredTriangle>& out)
{
    std::ifstream f(path);
    if (!f)
        return false;
    std::vector<Vec3> vertices;
    std::map<std::string, Vec3> colors;
    std::string material;
    std::string line;
    std::vector<std::pair<std::vector<int>, std::string>> faces;
    while (std::getline(f, line))
    {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v")
        {
            Vec3 v{};
            words >> v[0] >> v[1] >> v[2];
            vertices.push_back(v);
        }
        else if (key == "usemtl")
            words >> material;
        else if (key == "mtllib")
        {
            std::string name;
            words >> name;
            std::ifstream m(std::filesystem::path(path).parent_path() / name);
            std::string current, mline;
            while (std::getline(m, mline))
            {
                std::istringstream mw(mline);
                std::string mkey;
                mw >> mkey;
                if (mkey == "newmtl")
                    mw >> current;
                else if (mkey == "Kd")
                    mw >> colors[current][0] >> colors[current][1] >> colors[current][2];
            }
        }
        else if (key == "f")
        {
            std::vector<int> face;
            std::string corner;
            while (words >> corner)
                face.push_back(std::stoi(corner.substr(0, corner.find('/'))) - 1);
            faces.emplace_back(face, material);
        }
    }
    for (const auto& [face, mat] : faces)
        for (size_t k = 1; k + 1 < face.size(); ++k)
        {
            ColoredTriangle t{};
            const int corners[3] = {face[0], face[k], face[k + 1]};
            for (int c = 0; c < 3; ++c)
            {
                if (corners[c] < 0 || size_t(corners[c]) >= vertices.size())
                    return false;
                t.corners[c] = vertices[size_t(corners[c])];
            }
            t.color = colors[mat];
            out.push_back(t);
        }
    return true;
}

void WriteGltf(const std::string& path, const std::vector<GltfNode>& nodes,
               const std::vector<GltfMesh>& meshes, int root)
{
    std::vector<uint8_t> buffer;
    std::ostringstream views, accessors, meshJson, materials;
    int view = 0;
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        const GltfMesh& mesh = meshes[m];
        const size_t positionsAt = buffer.size();
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (const Vec3& p : mesh.positions)
            for (int i = 0; i < 3; ++i)
            {
                Append(buffer, float(p[i]));
                lo[i] = std::min(lo[i], float(p[i]));
                hi[i] = std::max(hi[i], float(p[i]));
            }
        const size_t indicesAt = buffer.size();
        for (int i : mesh.indices)
            Append(buffer, uint32_t(i));
        const char* sep = m == 0 ? "" : ",";
        views << sep << "{\"buffer\":0,\"byteOffset\":" << positionsAt
              << ",\"byteLength\":" << indicesAt - positionsAt
              << "},{\"buffer\":0,\"byteOffset\":" << indicesAt
              << ",\"byteLength\":" << buffer.size() - indicesAt << "}";
        accessors << sep << "{\"bufferView\":" << view
                  << ",\"componentType\":5126,\"count\":" << mesh.positions.size()
                  << ",\"type\":\"VEC3\",\"min\":[" << lo[0] << "," << lo[1] << "," << lo[2]
                  << "],\"max\":[" << hi[0] << "," << hi[1] << "," << hi[2]
                  << "]},{\"bufferView\":" << view + 1
                  << ",\"componentType\":5125,\"count\":" << mesh.indices.size()
                  << ",\"type\":\"SCALAR\"}";
        meshJson << sep << "{\"primitives\":[{\"attributes\":{\"POSITION\":" << view
                 << "},\"indices\":" << view + 1 << ",\"material\":" << m << "}]}";
        materials << sep << "{\"name\":\"material" << m
                  << "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" << mesh.color[0] << ","
                  << mesh.color[1] << "," << mesh.color[2] << "," << mesh.color[3] << "]}}";
        view += 2;
    }
    std::ostringstream nodeJson;
    nodeJson.precision(17);
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        const GltfNode& node = nodes[n];
        nodeJson << (n == 0 ? "" : ",") << "{\"name\":\"" << node.name << "\",\"matrix\":[";
        for (int i = 0; i < 16; ++i)
            nodeJson << (i == 0 ? "" : ",") << node.matrix[size_t(i)];
        nodeJson << "]";
        if (node.mesh >= 0)
            nodeJson << ",\"mesh\":" << node.mesh;
        if (!node.children.empty())
        {
            nodeJson << ",\"children\":[";
            for (size_t c = 0; c < node.children.size(); ++c)
                nodeJson << (c == 0 ? "" : ",") << node.children[c];
            nodeJson << "]";
        }
        nodeJson << "}";
    }
    std::ofstream f(path);
    f << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"zyl-jt tests\"},\"scene\":0,"
      << "\"scenes\":[{\"nodes\":[" << root << "]}],\"nodes\":[" << nodeJson.str()
      << "],\"meshes\":[" << meshJson.str() << "],\"materials\":[" << materials.str()
      << "],\"accessors\":[" << accessors.str() << "],\"bufferViews\":[" << views.str()
      << "],\"buffers\":[{\"byteLength\":" << buffer.size()
      << ",\"uri\":\"data:application/octet-stream;base64," << Base64(buffer) << "\"}]}";
}

} // namespace tooltest
