#include "tools/zyl-jt/Render.h"

#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/ImportRun.h"
#include "tools/zyl-jt/IsolatedRead.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zyljt
{

namespace
{

using Vec3 = std::array<double, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 Normalized(const Vec3& v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? Vec3{v[0] / length, v[1] / length, v[2] / length} : Vec3{0, 0, 0};
}

Vec3 Apply(const Matrix16& m, const float* p)
{
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// The scene's triangles in world coordinates, three corners each with an RGBA colour.
struct Triangles
{
    std::vector<Vec3> corners;
    std::vector<std::array<float, 4>> colors;
    // Feature edges (boundaries and creases), two points each.
    std::vector<Vec3> edges;
};

struct EdgeUse
{
    int faces = 0;
    Vec3 normal{};
    bool crease = false;
};

void Collect(const MeshScene& scene, const SceneNode& node, const Matrix16& parent, bool edges,
             Triangles& out)
{
    const Matrix16 world = Multiply(parent, node.transform);
    const double creaseCos = std::cos(kCreaseDegrees * M_PI / 180.0);
    for (unsigned index : node.meshes)
    {
        if (index >= scene.meshes.size())
            continue;
        const SceneMesh& mesh = scene.meshes[index];
        std::array<float, 4> base = {0.8f, 0.8f, 0.8f, 1.0f};
        if (mesh.material >= 0 && static_cast<size_t>(mesh.material) < scene.materials.size() &&
            scene.materials[static_cast<size_t>(mesh.material)].hasColor)
            base = scene.materials[static_cast<size_t>(mesh.material)].rgba;
        const size_t vertices = mesh.VertexCount();
        const bool vertexColors = mesh.colors.size() == vertices * 4;
        std::vector<Vec3> placed(vertices);
        for (size_t v = 0; v < vertices; ++v)
            placed[v] = Apply(world, &mesh.positions[3 * v]);
        // Edges join corners at the same place, whatever their indices: meshes often repeat
        // a corner once per face for its normal.
        std::vector<uint32_t> welded(vertices);
        if (edges)
        {
            std::unordered_map<std::string, uint32_t> places;
            for (size_t v = 0; v < vertices; ++v)
            {
                const std::string key(reinterpret_cast<const char*>(&mesh.positions[3 * v]),
                                      3 * sizeof(float));
                welded[v] = places.emplace(key, static_cast<uint32_t>(v)).first->second;
            }
        }
        std::unordered_map<uint64_t, EdgeUse> uses;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        {
            const uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            if (i[0] >= vertices || i[1] >= vertices || i[2] >= vertices)
                continue;
            for (int k = 0; k < 3; ++k)
            {
                out.corners.push_back(placed[i[k]]);
                if (vertexColors)
                    out.colors.push_back({mesh.colors[4 * i[k]], mesh.colors[4 * i[k] + 1],
                                          mesh.colors[4 * i[k] + 2], mesh.colors[4 * i[k] + 3]});
                else
                    out.colors.push_back(base);
            }
            if (!edges)
                continue;
            const Vec3 normal =
                Normalized(Cross(Sub(placed[i[1]], placed[i[0]]), Sub(placed[i[2]], placed[i[0]])));
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t a = std::min(welded[i[k]], welded[i[(k + 1) % 3]]);
                const uint32_t b = std::max(welded[i[k]], welded[i[(k + 1) % 3]]);
                EdgeUse& use = uses[(uint64_t(a) << 32) | b];
                if (use.faces == 1 && std::fabs(Dot(use.normal, normal)) < creaseCos)
                    use.crease = true;
                use.normal = normal;
                ++use.faces;
            }
        }
        for (const auto& [key, use] : uses)
            if (use.faces == 1 || use.crease)
            {
                out.edges.push_back(placed[key >> 32]);
                out.edges.push_back(placed[key & 0xffffffffu]);
            }
    }
    for (const SceneNode& child : node.children)
        Collect(scene, child, world, edges, out);
}

// The view's direction (from the eye into the scene) and the picture's up direction.
void ViewAxes(const std::string& view, Vec3& direction, Vec3& up)
{
    up = {0, 0, 1};
    if (view == "front")
        direction = {0, 1, 0};
    else if (view == "right")
        direction = {-1, 0, 0};
    else if (view == "top")
    {
        direction = {0, 0, -1};
        up = {0, 1, 0};
    }
    else
        direction = Normalized({-1, 1, -1});
}

bool WritePng(const std::vector<unsigned char>& rgba, int width, int height,
              const std::string& path, std::string& error)
{
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size)
    {
        auto* bytes = static_cast<std::vector<unsigned char>*>(context);
        bytes->insert(bytes->end(), static_cast<unsigned char*>(data),
                      static_cast<unsigned char*>(data) + size);
    };
    // The renderer's rows run bottom to top; PNG's top to bottom.
    if (stbi_write_png_to_func(append, &png, width, height, 4,
                               rgba.data() + static_cast<size_t>(height - 1) * width * 4,
                               -width * 4) == 0)
    {
        error = "cannot encode the picture as PNG";
        return false;
    }
    const std::string temp = path + ".partial-" + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr)
    {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = std::fflush(f) == 0 && ok;
    int saved = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0)
    {
        saved = errno;
        ok = false;
    }
    if (!ok)
    {
        std::remove(temp.c_str());
        error = "cannot write \"" + path + "\": " + std::strerror(saved != 0 ? saved : errno);
        return false;
    }
    return true;
}

} // namespace

bool IsRenderView(const std::string& view)
{
    return view == "iso" || view == "front" || view == "top" || view == "right";
}

bool RenderScene(const MeshScene& scene, const RenderSettings& settings, const std::string& pngPath,
                 std::string& error)
{
    const int width = settings.width;
    const int height = settings.height;
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
    {
        error = "the picture size must be between 1x1 and 16384x16384";
        return false;
    }
    Triangles triangles;
    Collect(scene, scene.root, kIdentity16, settings.edges, triangles);

    Vec3 direction;
    Vec3 up;
    ViewAxes(settings.view, direction, up);
    const Vec3 right = Normalized(Cross(direction, up));
    const Vec3 screenUp = Cross(right, direction);

    // The bounding box and its corners in view coordinates (x right, y up, z towards the eye).
    Vec3 lo = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::max()};
    Vec3 hi = {-lo[0], -lo[1], -lo[2]};
    for (const Vec3& p : triangles.corners)
        for (int k = 0; k < 3; ++k)
        {
            if (!std::isfinite(p[k]))
                continue;
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    double minX = 0, maxX = 1, minY = 0, maxY = 1, minZ = -1, maxZ = 1;
    if (!triangles.corners.empty() && lo[0] <= hi[0])
    {
        minX = minY = minZ = std::numeric_limits<double>::max();
        maxX = maxY = maxZ = -std::numeric_limits<double>::max();
        for (int c = 0; c < 8; ++c)
        {
            const Vec3 corner = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1],
                                 c & 4 ? hi[2] : lo[2]};
            const double x = Dot(corner, right);
            const double y = Dot(corner, screenUp);
            const double z = -Dot(corner, direction);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
    }
    const double extentX = std::max(maxX - minX, 1e-12);
    const double extentY = std::max(maxY - minY, 1e-12);
    const double pixelsPerUnit =
        (1.0 - 2.0 * kMargin) * std::min(width / extentX, height / extentY);
    const double halfW = 0.5 * width / pixelsPerUnit;
    const double halfH = 0.5 * height / pixelsPerUnit;
    const double centreX = 0.5 * (minX + maxX);
    const double centreY = 0.5 * (minY + maxY);
    const double depth = std::max(maxZ - minZ, 1e-9);

    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (context == nullptr)
    {
        error = "the off-screen renderer could not be started";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    if (!OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, width, height))
    {
        OSMesaDestroyContext(context);
        error = "the off-screen renderer could not take a picture of that size";
        return false;
    }

    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(centreX - halfW, centreX + halfW, centreY - halfH, centreY + halfH,
            -(maxZ + 0.01 * depth), -(minZ - 0.01 * depth));
    glMatrixMode(GL_MODELVIEW);
    // World to view: the rows are the view's axes.
    const GLdouble view[16] = {right[0],
                               screenUp[0],
                               -direction[0],
                               0,
                               right[1],
                               screenUp[1],
                               -direction[1],
                               0,
                               right[2],
                               screenUp[2],
                               -direction[2],
                               0,
                               0,
                               0,
                               0,
                               1};
    glLoadMatrixd(view);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    // Shaded colours per corner, flat per triangle; opaque first, then the transparent ones
    // from the farthest to the nearest.
    const size_t count = triangles.corners.size() / 3;
    std::vector<float> shadedPositions;
    std::vector<float> shadedColors;
    shadedPositions.reserve(count * 9);
    shadedColors.reserve(count * 12);
    std::vector<std::pair<double, size_t>> transparent;
    auto emit = [&](size_t t)
    {
        const Vec3* p = &triangles.corners[3 * t];
        const Vec3 normal = Normalized(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])));
        const double light = kAmbient + kDiffuse * std::fabs(Dot(normal, direction));
        for (int k = 0; k < 3; ++k)
        {
            const std::array<float, 4>& c = triangles.colors[3 * t + k];
            for (int a = 0; a < 3; ++a)
                shadedPositions.push_back(static_cast<float>(p[k][a]));
            for (int a = 0; a < 3; ++a)
                shadedColors.push_back(static_cast<float>(std::min(1.0, c[a] * light)));
            shadedColors.push_back(c[3]);
        }
    };
    for (size_t t = 0; t < count; ++t)
    {
        const float alpha = std::min({triangles.colors[3 * t][3], triangles.colors[3 * t + 1][3],
                                      triangles.colors[3 * t + 2][3]});
        if (alpha < 1.0f)
        {
            const Vec3* p = &triangles.corners[3 * t];
            transparent.push_back(
                {Dot(p[0], direction) + Dot(p[1], direction) + Dot(p[2], direction), t});
            continue;
        }
        emit(t);
    }
    const size_t opaqueVertices = shadedPositions.size() / 3;
    std::sort(transparent.begin(), transparent.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [key, t] : transparent)
        emit(t);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!shadedPositions.empty())
    {
        glVertexPointer(3, GL_FLOAT, 0, shadedPositions.data());
        glColorPointer(4, GL_FLOAT, 0, shadedColors.data());
        if (settings.edges)
        {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, 1.0f);
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaqueVertices));
        const size_t total = shadedPositions.size() / 3;
        if (total > opaqueVertices)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(opaqueVertices),
                         static_cast<GLsizei>(total - opaqueVertices));
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    if (settings.edges && !triangles.edges.empty())
    {
        std::vector<float> lines;
        lines.reserve(triangles.edges.size() * 3);
        for (const Vec3& p : triangles.edges)
            for (int a = 0; a < 3; ++a)
                lines.push_back(static_cast<float>(p[a]));
        glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
        glVertexPointer(3, GL_FLOAT, 0, lines.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(triangles.edges.size()));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
    OSMesaDestroyContext(context);
    return WritePng(pixels, width, height, pngPath, error);
}

bool ReadModelForPicture(const std::string& path, MeshScene& scene, std::string& error)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jt")
    {
        Progress quiet;
        ImportReport report;
        return ImportJtFile(path, ZYL::eLODFirst, quiet, scene, report, error);
    }
    if (!IsReadableSceneFile(path))
    {
        error = "unknown input format \"" + ext + "\"";
        return false;
    }
    return ReadSceneFileIsolated(path, DefaultChildLimits(), scene, error);
}

} // namespace zyljt
