// The OBJ and MTL text, printed straight from the scene's arrays into the output files.
#include "tools/zyl-jt/ObjScene.h"

#include "tools/zyl-jt/OutputFiles.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace zyljt
{

namespace
{

constexpr char kDefaultMaterial[] = "default";
constexpr char kUnnamedMaterial[] = "material";
// Significant digits of a printed float: 9 read back to the same float.
constexpr int kFloatDigits = 9;

// Text going to a sink through a buffer of its own, so that each line costs no call to the
// sink. Once a write fails everything after it is dropped and Finish answers false.
class TextOut
{
public:
    explicit TextOut(OutputSink& sink) : sink_(sink), buffer_(kSize) {}

    void Text(std::string_view text)
    {
        while (!text.empty())
        {
            Room(1);
            const size_t n = std::min(text.size(), kSize - used_);
            std::copy_n(text.data(), n, buffer_.data() + used_);
            used_ += n;
            text.remove_prefix(n);
        }
    }
    // A name on a line of its own: a line break in it would start a line the name is not.
    void Name(std::string_view name)
    {
        for (char c : name)
        {
            Room(1);
            buffer_[used_++] = c == '\n' || c == '\r' ? ' ' : c;
        }
    }
    void Char(char c)
    {
        Room(1);
        buffer_[used_++] = c;
    }
    void Float(float value)
    {
        Room(kNumberRoom);
        char* at = buffer_.data() + used_;
        used_ = size_t(
            std::to_chars(at, at + kNumberRoom, value, std::chars_format::general, kFloatDigits)
                .ptr -
            buffer_.data());
    }
    // Values each after a space: the body of a "v", "vn" or "Kd" line.
    void Floats(const float* values, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            Char(' ');
            Float(values[i]);
        }
    }
    void Count(uint64_t value)
    {
        Room(kNumberRoom);
        char* at = buffer_.data() + used_;
        used_ = size_t(std::to_chars(at, at + kNumberRoom, value).ptr - buffer_.data());
    }
    bool Finish()
    {
        Flush();
        return ok_;
    }

private:
    static constexpr size_t kSize = size_t(1) << 16;
    // Room for any float with 9 digits ("-1.17549435e-38") or 64-bit count, with margin.
    static constexpr size_t kNumberRoom = 32;

    void Room(size_t n)
    {
        if (kSize - used_ < n)
            Flush();
    }
    void Flush()
    {
        if (used_ != 0 && ok_)
            ok_ = sink_.Write(buffer_.data(), used_);
        used_ = 0;
    }

    OutputSink& sink_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    bool ok_ = true;
};

// How a node's world transform moves a mesh: points by the matrix, normals by the inverse
// transpose of its linear part (its cofactors, signed by the determinant and renormalised), and
// whether it mirrors (then every triangle's corners are reversed to keep its front outside).
// These are Flattened's sums, term for term, so that both give the same floats.
struct Placement
{
    Matrix16 world;
    std::array<double, 9> normals{};
    bool mirrors = false;

    explicit Placement(const Matrix16& m) : world(m)
    {
        auto at = [&](int r, int c) { return m[4 * c + r]; };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                normals[3 * r + c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
            }
        const double determinant =
            at(0, 0) * normals[0] + at(0, 1) * normals[1] + at(0, 2) * normals[2];
        mirrors = determinant < 0;
        if (determinant == 0.0 || !std::isfinite(determinant))
        {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    normals[3 * r + c] = at(r, c);
            return;
        }
        if (mirrors)
            for (double& x : normals)
                x = -x;
    }

    void Point(const float* p, float out[3]) const
    {
        const double x = p[0], y = p[1], z = p[2];
        for (int r = 0; r < 3; ++r)
            out[r] = static_cast<float>(world[r] * x + world[4 + r] * y + world[8 + r] * z +
                                        world[12 + r]);
    }
    void Normal(const float* n, float out[3]) const
    {
        const double x = n[0], y = n[1], z = n[2];
        double t[3];
        for (int r = 0; r < 3; ++r)
            t[r] = normals[3 * r] * x + normals[3 * r + 1] * y + normals[3 * r + 2] * z;
        const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        for (int r = 0; r < 3; ++r)
            out[r] = static_cast<float>(length > 0 ? t[r] / length : 0.0);
    }
};

bool HasNormals(const SceneMesh& mesh)
{
    return mesh.VertexCount() > 0 && mesh.normals.size() == 3 * mesh.VertexCount();
}

bool HasColors(const SceneMesh& mesh)
{
    return mesh.VertexCount() > 0 && mesh.colors.size() == 4 * mesh.VertexCount();
}

bool HasMaterial(const MeshScene& scene, const SceneMesh& mesh)
{
    return mesh.material >= 0 && size_t(mesh.material) < scene.materials.size();
}

// Every node of the tree with its world transform, in the order the groups are written: a
// node, then its children in order. Kept on a list of its own rather than the call stack, so
// that no depth of tree can exhaust it.
template <typename Visit> void Walk(const SceneNode& root, Visit&& visit)
{
    std::vector<std::pair<const SceneNode*, Matrix16>> pending = {{&root, kIdentity16}};
    while (!pending.empty())
    {
        auto [node, parent] = pending.back();
        pending.pop_back();
        const Matrix16 world = Multiply(parent, node->transform);
        visit(*node, world);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back(&*child, world);
    }
}

class ObjPrinter
{
public:
    // A fault of the scene that stops the printing is told in reason.
    ObjPrinter(const MeshScene& scene, std::string mtlName, std::string& reason)
        : scene_(scene), mtlName_(std::move(mtlName)), reason_(reason)
    {
        Walk(scene.root,
             [&](const SceneNode& node, const Matrix16&)
             {
                 for (unsigned index : node.meshes)
                     if (index < scene.meshes.size())
                     {
                         const SceneMesh& mesh = scene.meshes[index];
                         colors_ = colors_ || HasColors(mesh);
                         plainUsed_ = plainUsed_ || !HasMaterial(scene, mesh);
                     }
             });
    }

    // Whether a mesh uses the plain material (or the scene has none), so the library needs it.
    bool PlainUsed() const { return plainUsed_ || scene_.materials.empty(); }

    bool Print(OutputSink& sink)
    {
        TextOut out(sink);
        out.Text("# zyl-jt\n\nmtllib ");
        out.Name(mtlName_);
        out.Text("\n\n");
        bool ok = true;
        Walk(scene_.root,
             [&](const SceneNode& node, const Matrix16& world)
             {
                 if (!ok)
                     return;
                 const Placement placement(world);
                 for (unsigned index : node.meshes)
                     if (ok && index < scene_.meshes.size())
                         ok = Group(out, scene_.meshes[index], node, placement);
             });
        return out.Finish() && ok;
    }

private:
    bool Group(TextOut& out, const SceneMesh& mesh, const SceneNode& node,
               const Placement& placement)
    {
        const std::string& name = mesh.name.empty() ? node.name : mesh.name;
        const size_t vertices = mesh.VertexCount();
        const size_t triangles = mesh.TriangleCount();
        for (size_t i = 0; i < 3 * triangles; ++i)
            if (mesh.indices[i] >= vertices)
            {
                reason_ = "a triangle of mesh \"" + name + "\" has a corner beyond its " +
                          std::to_string(vertices) + " vertices";
                return false;
            }
        out.Text("# Mesh '");
        out.Name(name);
        out.Text("' with ");
        out.Count(triangles);
        out.Text(" faces\n");
        if (!name.empty())
        {
            out.Text("g ");
            out.Name(name);
            out.Char('\n');
        }
        out.Text("usemtl ");
        if (HasMaterial(scene_, mesh))
        {
            const std::string& material = scene_.materials[size_t(mesh.material)].name;
            out.Name(material.empty() ? std::string_view(kUnnamedMaterial) : material);
        }
        else
            out.Text(kDefaultMaterial);
        out.Char('\n');
        // Vertices are written only for triangles to use, as that writer did.
        if (triangles == 0)
        {
            out.Char('\n');
            return true;
        }
        const bool colors = HasColors(mesh);
        for (size_t v = 0; v < vertices; ++v)
        {
            float p[3];
            placement.Point(&mesh.positions[3 * v], p);
            out.Char('v');
            out.Floats(p, 3);
            if (colors_)
                for (int c = 0; c < 3; ++c)
                {
                    out.Char(' ');
                    out.Float(colors ? mesh.colors[4 * v + size_t(c)] : 0.0f);
                }
            out.Char('\n');
        }
        const bool normals = HasNormals(mesh);
        if (normals)
            for (size_t v = 0; v < vertices; ++v)
            {
                float n[3];
                placement.Normal(&mesh.normals[3 * v], n);
                out.Text("vn");
                out.Floats(n, 3);
                out.Char('\n');
            }
        for (size_t t = 0; t < triangles; ++t)
        {
            uint32_t corners[3] = {mesh.indices[3 * t], mesh.indices[3 * t + 1],
                                   mesh.indices[3 * t + 2]};
            if (placement.mirrors)
                std::swap(corners[1], corners[2]);
            out.Char('f');
            for (uint32_t corner : corners)
            {
                out.Char(' ');
                out.Count(vertexBase_ + corner + 1);
                if (normals)
                {
                    out.Text("//");
                    out.Count(normalBase_ + corner + 1);
                }
            }
            out.Char('\n');
        }
        out.Char('\n');
        vertexBase_ += vertices;
        if (normals)
            normalBase_ += vertices;
        return true;
    }

    const MeshScene& scene_;
    const std::string mtlName_;
    std::string& reason_;
    bool colors_ = false;
    bool plainUsed_ = false;
    uint64_t vertexBase_ = 0; // vertices written before the group, numbered from 1 in the file
    uint64_t normalBase_ = 0;
};

bool PrintMaterials(const MeshScene& scene, bool plainUsed, OutputSink& sink)
{
    TextOut out(sink);
    out.Text("# zyl-jt\n");
    auto material = [&](std::string_view name, bool hasColor, const std::array<float, 4>& rgba)
    {
        out.Text("\nnewmtl ");
        out.Name(name);
        out.Char('\n');
        if (hasColor)
        {
            out.Text("Kd");
            out.Floats(rgba.data(), 3);
            out.Char('\n');
            if (rgba[3] < 1.0f)
            {
                out.Text("d ");
                out.Float(rgba[3]);
                out.Char('\n');
            }
        }
        out.Text("illum 1\n");
    };
    for (const SceneMaterial& m : scene.materials)
        material(m.name.empty() ? std::string_view(kUnnamedMaterial) : m.name, m.hasColor, m.rgba);
    if (plainUsed)
        material(kDefaultMaterial, true, {1, 1, 1, 1});
    return out.Finish();
}

} // namespace

bool WriteObjFile(const MeshScene& scene, const std::string& path, std::string& error)
{
    const std::filesystem::path mtlPath = std::filesystem::path(path).replace_extension(".mtl");
    std::string reason;
    ObjPrinter printer(scene, mtlPath.filename().string(), reason);
    OutputFiles output;
    auto print = [&](OutputSink& sink)
    {
        if (printer.Print(sink))
            return true;
        if (!reason.empty())
            error = CannotWrite(path, reason);
        return false;
    };
    if (!output.Add(path, print, error))
        return false;
    const bool plainUsed = printer.PlainUsed();
    return output.Add(
               mtlPath.string(),
               [&](OutputSink& sink) { return PrintMaterials(scene, plainUsed, sink); }, error) &&
           output.Commit(error);
}

} // namespace zyljt
