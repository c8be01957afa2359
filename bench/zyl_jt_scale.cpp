// How zyl-jt's cost grows with the size of what it converts, measured on whole processes.
//
//   zyl_jt_scale generate DIR [--sizes LIST]
//       writes the inputs into DIR as binary glTF:
//         asm_1k, asm_10k, asm_100k      assemblies of 1,000 / 10,000 / 100,000 parts, each part
//                                        its own small box (12 triangles) placed 3 times, the
//                                        placements grouped 100 parts to a sub-assembly
//         mesh_100k, mesh_1m, mesh_10m   one wavy sheet of 0.1 / 1 / 10 million triangles with
//                                        per-vertex normals
//         bands_1m                       (only when named) a million-triangle sheet in 64 parts
//         bands_10m                      (only when named) a 10-million-triangle sheet in 256 parts
//   zyl_jt_scale run DIR [--sizes LIST] [--repeat N] [--tool ZYL_JT] [--memory-cap GIB]
//                        [--timeout S]
//       for each input, in this order, each step a process of its own:
//         export      zyl-jt export NAME.glb -o NAME.jt
//         info        zyl-jt info NAME.jt
//         import-glb  zyl-jt import NAME.jt -o NAME.out.glb
//         import-obj  zyl-jt import NAME.jt -o NAME.out.obj
//         assimp-obj  (meshes only) Assimp's own NAME.glb -> OBJ, the yardstick
//       and prints, per step and size, the median wall and CPU time over N runs, the cost per
//       part (assemblies) or per million triangles (meshes), the peak resident memory, and, per
//       step, how the cost per part or triangle at the largest size compares with the smallest
//       ("linear" when within 1.5x). A step whose first run takes over 30 s is run once. A run
//       over the memory cap or the timeout is reported as failed, with the reason (the cap,
//       16 GiB unless given, bounds address space).
//   zyl_jt_scale assimp IN OUT
//       Assimp reads IN and writes OUT (format by extension), nothing else: the yardstick run.
//
// LIST is a comma-separated choice among the input names (default: all six). The thread count
// of the tool follows ZYL_JT_THREADS as the caller sets it.
//
// Figures on the 15-core development machine (shared: load average about 18 for "after", so the
// CPU seconds are the steadier figure), median of 3 runs (one for runs over 30 s), whole processes,
// wall / CPU seconds and peak MiB; "before" is the tool with Assimp's OBJ writer and `info`
// reading its file twice, "after" the tool with the OBJ writer of its own (ObjScene) and `info`
// reading once:
//
//   input      step        before                         after
//   asm_1k     export       0.23 /  0.24 s    64 MiB       0.45 /  0.28 s    64 MiB
//              info         0.16 /  0.17 s    54 MiB       0.33 /  0.21 s    54 MiB
//              import-glb   0.18 /  0.18 s    54 MiB       0.34 /  0.21 s    54 MiB
//              import-obj   0.29 /  0.29 s    70 MiB       0.42 /  0.24 s    49 MiB
//   asm_10k    export       1.79 /  1.87 s   246 MiB       2.32 /  1.65 s   246 MiB
//              info         1.25 /  1.39 s   208 MiB       1.52 /  0.98 s   211 MiB
//              import-glb   0.89 /  0.95 s   146 MiB       1.30 /  1.03 s   153 MiB
//              import-obj   2.35 /  2.40 s   338 MiB       1.60 /  1.00 s   132 MiB
//   asm_100k   export       24.2  /  25.6  s  2010 MiB       26.5  /  21.0  s  2011 MiB
//              info         11.1  /  12.7  s  1633 MiB       9.65 /  8.84 s  1711 MiB
//              import-glb   9.06 /  10.0  s  1199 MiB       10.1  /  8.37 s  1199 MiB
//              import-obj   20.9  /  22.1  s  2950 MiB       14.9  /  11.2  s   996 MiB
//   mesh_100k  export       0.24 /  0.27 s    68 MiB       0.46 /  0.27 s    68 MiB
//              info         0.17 /  0.17 s    48 MiB       0.24 /  0.12 s    44 MiB
//              import-glb   0.19 /  0.18 s    59 MiB       0.33 /  0.18 s    59 MiB
//              import-obj   0.53 /  0.52 s    95 MiB       0.34 /  0.23 s    59 MiB
//              assimp-obj   0.43 /  0.42 s    54 MiB       0.55 /  0.43 s    54 MiB
//   mesh_1m    export       1.15 /  1.64 s   283 MiB       1.96 /  1.51 s   284 MiB
//              info         0.41 /  0.41 s   117 MiB       0.42 /  0.30 s    94 MiB
//              import-glb   0.76 /  0.73 s   206 MiB       1.17 /  0.76 s   206 MiB
//              import-obj   5.72 /  5.69 s   612 MiB       1.62 /  1.07 s   206 MiB
//              assimp-obj   6.50 /  6.49 s   454 MiB       6.99 /  4.85 s   454 MiB
//   mesh_10m   export       11.6  /  19.0  s  2109 MiB       13.1  /  15.2  s  2121 MiB
//              info         4.95 /  4.95 s  1055 MiB       2.50 /  2.06 s   661 MiB
//              import-glb   7.17 /  6.95 s  1679 MiB       8.07 /  6.09 s  1679 MiB
//              import-obj   64.1  /  63.9  s  5622 MiB       15.7  /  10.5  s  1679 MiB
//              assimp-obj   88.4  /  80.4  s  4252 MiB      105.9  /  77.4  s  4252 MiB
//
// Growth, largest size over smallest, per part or triangle, before -> after (wall; CPU), all
// within 1.5x: assemblies export 1.08 -> 0.60; 1.08 -> 0.74, info 0.70 -> 0.30; 0.77 -> 0.43,
// import-glb 0.50 -> 0.30; 0.55 -> 0.40, import-obj 0.73 -> 0.36; 0.75 -> 0.47; sheets export
// 0.49 -> 0.28; 0.70 -> 0.56, info 0.30 -> 0.11; 0.30 -> 0.17, import-glb 0.38 -> 0.25; 0.38 ->
// 0.34, import-obj 1.20 -> 0.46; 1.23 -> 0.46. Assimp's own GLB -> OBJ, the yardstick, is not
// linear: 2.08; 1.92 in the first run, 1.94; 1.78 in the second.
// Side by side (runs alternated, medians, ratios the median of the pairs'; load average 30-45,
// so wall times are loose and the CPU ratios the steadier):
//   mesh_1m JT -> GLB against Assimp's GLB -> OBJ: 1.10 s, 0.75 s CPU, 206 MiB against 7.57 s,
//     5.44 s CPU, 454 MiB (wall 0.14, CPU 0.13, memory 0.45)
//   asm_100k JT -> GLB, this tool against the one before: 13.6 s wall, 9.64 s CPU, 1199 MiB
//     against 12.7 s, 9.73 s, 1213 MiB (CPU 0.97): unchanged, over 10 s of wall at that load;
//     alone at load 17-22, 5 runs: 8.25 s wall (min 6.83, max 9.12), 8.79 s CPU, 1199 MiB
//   JT -> OBJ, this tool against the one before: mesh_10m 19.5 s, 10.4 s CPU, 1679 MiB against
//     145 s, 85.4 s, 5621 MiB (wall 0.13, CPU 0.12); mesh_1m 1.98 s, 206 MiB against 8.82 s,
//     611 MiB (wall 0.24, CPU 0.21); asm_100k 11.4 s, 9.65 s CPU, 996 MiB against 22.8 s,
//     22.0 s, 2949 MiB (wall 0.50, CPU 0.44)
//   info, this tool against the one before: mesh_10m 5.67 s, 2.35 s CPU, 661 MiB against
//     10.9 s, 4.01 s, 1055 MiB (wall 0.52, CPU 0.55); asm_100k 8.69 s CPU, 1711 MiB against
//     10.5 s, 1633 MiB (CPU 0.83)
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Input
{
    const char* name;
    bool assembly;
    int parts;          // assemblies: distinct parts; meshes: bands (0: one)
    int columns;        // meshes: quads across
    int rows;           // meshes: quads down
    double units;       // parts (assemblies) or triangles (meshes)
    bool extra = false; // left out of the default choice and of the growth table
};

constexpr int kPlacementsPerPart = 3;
constexpr double kLongRun = 30; // seconds: a step whose run takes longer is not repeated
constexpr int kPartsPerGroup = 100;

const Input kInputs[] = {
    {"asm_1k", true, 1000, 0, 0, 1000},
    {"asm_10k", true, 10000, 0, 0, 10000},
    {"asm_100k", true, 100000, 0, 0, 100000},
    {"mesh_100k", false, 0, 250, 200, 100000},
    {"mesh_1m", false, 0, 1000, 500, 1000000},
    {"mesh_10m", false, 0, 2500, 2000, 10000000},
    // Not a size of the series (only made and run when named): the million-triangle sheet in
    // 64 parts, to see the shapes of one file decoded and encoded on several cores.
    {"bands_1m", false, 64, 1000, 512, 1024000, true},
    // The same for ten million triangles in 256 parts: enough decoding per shape for the
    // threads to show beside the file's reading.
    {"bands_10m", false, 256, 2500, 2048, 10240000, true},
};

// A binary glTF being put together: one buffer, one buffer view per accessor kind.
class GlbBuilder
{
public:
    // Appends floats or indices to the binary chunk; answers their byte offset.
    size_t put(const void* data, size_t bytes)
    {
        const size_t at = bin_.size();
        const auto* p = static_cast<const uint8_t*>(data);
        bin_.insert(bin_.end(), p, p + bytes);
        while (bin_.size() % 4 != 0)
            bin_.push_back(0);
        return at;
    }
    // An accessor over bytes at offset; componentType 5126 float, 5125 unsigned int.
    int accessor(size_t offset, size_t count, int componentType, const char* type,
                 const float* min = nullptr, const float* max = nullptr)
    {
        std::ostringstream a;
        a << "{\"bufferView\":" << (componentType == 5125 ? 1 : 0) << ",\"byteOffset\":" << offset
          << ",\"componentType\":" << componentType << ",\"count\":" << count << ",\"type\":\""
          << type << "\"";
        if (min && max)
            a << ",\"min\":[" << min[0] << "," << min[1] << "," << min[2] << "],\"max\":[" << max[0]
              << "," << max[1] << "," << max[2] << "]";
        a << "}";
        accessors_.push_back(a.str());
        return int(accessors_.size() - 1);
    }
    // Float data and index data live in one buffer in two regions; the views are made at the
    // end, so floats are collected first and indices are kept apart until then.
    size_t putIndices(const std::vector<uint32_t>& indices)
    {
        const size_t at = indexBin_.size();
        const auto* p = reinterpret_cast<const uint8_t*>(indices.data());
        indexBin_.insert(indexBin_.end(), p, p + indices.size() * 4);
        return at;
    }
    std::vector<std::string> meshes, nodes, materials;

    bool write(const fs::path& path, int sceneRoot) const
    {
        std::ostringstream j;
        j << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"zyl_jt_scale\"},\"scene\":0,"
          << "\"scenes\":[{\"nodes\":[" << sceneRoot << "]}],";
        list(j, "nodes", nodes);
        j << ",";
        list(j, "meshes", meshes);
        j << ",";
        list(j, "materials", materials);
        j << ",";
        list(j, "accessors", accessors_);
        j << ",\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" << bin_.size()
          << ",\"target\":34962},{\"buffer\":0,\"byteOffset\":" << bin_.size()
          << ",\"byteLength\":" << indexBin_.size() << ",\"target\":34963}],"
          << "\"buffers\":[{\"byteLength\":" << bin_.size() + indexBin_.size() << "}]}";
        std::string json = j.str();
        while (json.size() % 4 != 0)
            json.push_back(' ');
        const uint32_t binLength = uint32_t(bin_.size() + indexBin_.size());
        const uint32_t total = 12 + 8 + uint32_t(json.size()) + 8 + binLength;
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        u32(0x46546C67); // "glTF"
        u32(2);
        u32(total);
        u32(uint32_t(json.size()));
        u32(0x4E4F534A); // "JSON"
        out.write(json.data(), std::streamsize(json.size()));
        u32(binLength);
        u32(0x004E4942); // "BIN\0"
        out.write(reinterpret_cast<const char*>(bin_.data()), std::streamsize(bin_.size()));
        out.write(reinterpret_cast<const char*>(indexBin_.data()),
                  std::streamsize(indexBin_.size()));
        return bool(out);
    }

private:
    static void list(std::ostringstream& j, const char* key, const std::vector<std::string>& items)
    {
        j << "\"" << key << "\":[";
        for (size_t i = 0; i < items.size(); ++i)
            j << (i ? "," : "") << items[i];
        j << "]";
    }
    std::vector<uint8_t> bin_, indexBin_;
    std::vector<std::string> accessors_;
};

std::string Translation(double x, double y, double z)
{
    std::ostringstream t;
    t << "\"translation\":[" << x << "," << y << "," << z << "]";
    return t.str();
}

// Boxes of slightly different sizes (so that no two parts are the same mesh), 24 vertices with
// face normals and 12 triangles each, placed kPlacementsPerPart times side by side.
bool WriteAssembly(const Input& in, const fs::path& path)
{
    GlbBuilder b;
    const char* colours[] = {"[0.8,0.2,0.2,1]", "[0.2,0.7,0.3,1]", "[0.2,0.3,0.8,1]",
                             "[0.7,0.7,0.7,1]"};
    for (int m = 0; m < 4; ++m)
        b.materials.push_back(std::string("{\"name\":\"steel ") + char('A' + m) +
                              "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":" + colours[m] +
                              "}}");
    static const int faces[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    static const float normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                        {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    std::vector<uint32_t> indices;
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(4 * f + k);
    std::vector<float> normalData;
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
            normalData.insert(normalData.end(), normals[f], normals[f] + 3);
    const size_t normalAt = b.put(normalData.data(), normalData.size() * 4);
    const size_t indexAt = b.putIndices(indices);
    const int normalAccessor = b.accessor(normalAt, 24, 5126, "VEC3");
    const int indexAccessor = b.accessor(indexAt, 36, 5125, "SCALAR");
    std::vector<int> groups;
    std::vector<int> groupChildren;
    for (int p = 0; p < in.parts; ++p)
    {
        const float size[3] = {1.0f + 0.001f * float(p % 997), 1.0f + 0.002f * float(p % 89),
                               1.0f + 0.003f * float(p % 13)};
        std::vector<float> positions;
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 4; ++k)
                for (int axis = 0; axis < 3; ++axis)
                    positions.push_back(float(faces[f][k][axis]) * size[axis]);
        const float lo[3] = {0, 0, 0};
        const size_t at = b.put(positions.data(), positions.size() * 4);
        const int position = b.accessor(at, 24, 5126, "VEC3", lo, size);
        std::ostringstream mesh;
        mesh << "{\"name\":\"box " << p
             << "\",\"primitives\":[{\"attributes\":{\"POSITION\":" << position
             << ",\"NORMAL\":" << normalAccessor << "},\"indices\":" << indexAccessor
             << ",\"material\":" << p % 4 << "}]}";
        b.meshes.push_back(mesh.str());
        for (int k = 0; k < kPlacementsPerPart; ++k)
        {
            groupChildren.push_back(int(b.nodes.size()));
            b.nodes.push_back("{\"name\":\"part " + std::to_string(p) + "." + std::to_string(k) +
                              "\",\"mesh\":" + std::to_string(p) + "," +
                              Translation(3.0 * k, 3.0 * (p % kPartsPerGroup), 0) + "}");
        }
        if ((p + 1) % kPartsPerGroup == 0 || p + 1 == in.parts)
        {
            std::ostringstream group;
            group << "{\"name\":\"group " << groups.size() << "\","
                  << Translation(0, 0, 3.0 * double(groups.size())) << ",\"children\":[";
            for (size_t i = 0; i < groupChildren.size(); ++i)
                group << (i ? "," : "") << groupChildren[i];
            group << "]}";
            groups.push_back(int(b.nodes.size()));
            b.nodes.push_back(group.str());
            groupChildren.clear();
        }
    }
    std::ostringstream root;
    root << "{\"name\":\"" << in.name << "\",\"children\":[";
    for (size_t i = 0; i < groups.size(); ++i)
        root << (i ? "," : "") << groups[i];
    root << "]}";
    b.nodes.push_back(root.str());
    return b.write(path, int(b.nodes.size() - 1));
}

// A wavy sheet of columns x rows quads, two triangles each, with per-vertex normals; with
// in.parts > 1 cut into that many bands of rows, each a mesh (a part) of its own.
bool WriteMesh(const Input& in, const fs::path& path)
{
    GlbBuilder b;
    b.materials.push_back(
        "{\"name\":\"steel\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.67,0.69,0.73,1]}}");
    const int bands = std::max(1, in.parts);
    std::vector<int> bandNodes;
    for (int band = 0; band < bands; ++band)
    {
        const int r0 = in.rows * band / bands, r1 = in.rows * (band + 1) / bands;
        std::vector<float> positions, normals;
        const size_t vertices = size_t(in.columns + 1) * size_t(r1 - r0 + 1);
        positions.reserve(3 * vertices);
        normals.reserve(3 * vertices);
        float lo[3] = {0, float(r0), 1e30f}, hi[3] = {float(in.columns), float(r1), -1e30f};
        for (int r = r0; r <= r1; ++r)
            for (int c = 0; c <= in.columns; ++c)
            {
                const float x = float(c), y = float(r);
                const float z = 4.0f * std::sin(x * 0.05f) * std::cos(y * 0.05f);
                const float dzdx = 0.2f * std::cos(x * 0.05f) * std::cos(y * 0.05f);
                const float dzdy = -0.2f * std::sin(x * 0.05f) * std::sin(y * 0.05f);
                const float length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0f);
                positions.insert(positions.end(), {x, y, z});
                normals.insert(normals.end(), {-dzdx / length, -dzdy / length, 1.0f / length});
                lo[2] = std::min(lo[2], z);
                hi[2] = std::max(hi[2], z);
            }
        std::vector<uint32_t> indices;
        indices.reserve(6 * size_t(in.columns) * size_t(r1 - r0));
        for (int r = 0; r < r1 - r0; ++r)
            for (int c = 0; c < in.columns; ++c)
            {
                const uint32_t a = uint32_t(r * (in.columns + 1) + c),
                               d = a + uint32_t(in.columns + 1);
                indices.insert(indices.end(), {a, a + 1, d + 1, a, d + 1, d});
            }
        const int position = b.accessor(b.put(positions.data(), positions.size() * 4), vertices,
                                        5126, "VEC3", lo, hi);
        const int normal =
            b.accessor(b.put(normals.data(), normals.size() * 4), vertices, 5126, "VEC3");
        const int index = b.accessor(b.putIndices(indices), indices.size(), 5125, "SCALAR");
        const std::string name = bands == 1 ? "sheet" : "band " + std::to_string(band);
        b.meshes.push_back("{\"name\":\"" + name +
                           "\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
                           std::to_string(position) + ",\"NORMAL\":" + std::to_string(normal) +
                           "},\"indices\":" + std::to_string(index) + ",\"material\":0}]}");
        if (bands == 1)
        {
            b.nodes.push_back(std::string("{\"name\":\"") + in.name + "\",\"mesh\":0}");
            return b.write(path, 0);
        }
        bandNodes.push_back(int(b.nodes.size()));
        b.nodes.push_back("{\"name\":\"" + name + "\",\"mesh\":" + std::to_string(band) + "}");
    }
    std::ostringstream root;
    root << "{\"name\":\"" << in.name << "\",\"children\":[";
    for (size_t i = 0; i < bandNodes.size(); ++i)
        root << (i ? "," : "") << bandNodes[i];
    root << "]}";
    b.nodes.push_back(root.str());
    return b.write(path, int(b.nodes.size() - 1));
}

std::vector<const Input*> Chosen(const std::string& list)
{
    std::vector<const Input*> out;
    for (const Input& in : kInputs)
        if ((list.empty() && !in.extra) ||
            ("," + list + ",").find("," + std::string(in.name) + ",") != std::string::npos)
            out.push_back(&in);
    return out;
}

struct Run
{
    bool ok = false;
    std::string why;
    double wall = 0, cpu = 0, peakMiB = 0;
};

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// Runs argv with its output into log, under an address-space cap and a time bound.
Run Measure(const std::vector<std::string>& argv, const fs::path& log, double capGiB,
            double timeout)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
    {
        run.why = "fork failed";
        return run;
    }
    if (pid == 0)
    {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = rlim_t(capGiB * 1024.0 * 1024.0 * 1024.0);
        setrlimit(RLIMIT_AS, &cap);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    bool killed = false;
    for (;;)
    {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!killed && elapsed > timeout)
        {
            kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    if (killed)
        run.why = "over the " + std::to_string(int(timeout)) + " s timeout";
    else if (WIFSIGNALED(status))
        run.why = std::string("killed by ") + strsignal(WTERMSIG(status)) + " (memory cap?)";
    else if (WEXITSTATUS(status) != 0)
    {
        std::ifstream text(log);
        std::string line, last;
        while (std::getline(text, line))
            if (!line.empty())
                last = line;
        run.why = "exit " + std::to_string(WEXITSTATUS(status)) + ": " + last.substr(0, 120);
    }
    else
        run.ok = true;
    return run;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

struct Row
{
    std::string step;
    const Input* input = nullptr;
    bool ok = false;
    std::string why;
    double wall = 0, cpu = 0, peakMiB = 0;
    double units() const { return input->assembly ? input->units : input->units / 1e6; }
    double perUnit() const { return wall / units(); }
    double cpuPerUnit() const { return cpu / units(); }
};

fs::path DefaultTool()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "tools" / "zyl-jt" / "zyl-jt";
}

int Usage()
{
    std::fputs("usage: zyl_jt_scale generate DIR [--sizes LIST]\n"
               "       zyl_jt_scale run DIR [--sizes LIST] [--repeat N] [--tool ZYL_JT]\n"
               "                            [--memory-cap GIB] [--timeout S]\n"
               "       zyl_jt_scale assimp IN OUT\n"
               "LIST: comma-separated among asm_1k,asm_10k,asm_100k,mesh_100k,mesh_1m,mesh_10m\n",
               stderr);
    return 2;
}

int Generate(const fs::path& dir, const std::string& sizes)
{
    fs::create_directories(dir);
    for (const Input* in : Chosen(sizes))
    {
        const fs::path path = dir / (std::string(in->name) + ".glb");
        std::fprintf(stderr, "writing %s\n", path.c_str());
        if (!(in->assembly ? WriteAssembly(*in, path) : WriteMesh(*in, path)))
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int RunAll(const fs::path& dir, const std::string& sizes, int repeat, const fs::path& tool,
           double capGiB, double timeout)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::vector<Row> rows;
    for (const Input* in : Chosen(sizes))
    {
        const std::string base = (dir / in->name).string();
        struct Step
        {
            const char* name;
            std::vector<std::string> argv;
        };
        std::vector<Step> steps = {
            {"export", {tool, "export", base + ".glb", "-o", base + ".jt"}},
            {"info", {tool, "info", base + ".jt"}},
            {"import-glb", {tool, "import", base + ".jt", "-o", base + ".out.glb"}},
            {"import-obj", {tool, "import", base + ".jt", "-o", base + ".out.obj"}},
        };
        if (!in->assembly)
            steps.push_back({"assimp-obj", {self, "assimp", base + ".glb", base + ".ref.obj"}});
        for (const Step& step : steps)
        {
            Row row;
            row.step = step.name;
            row.input = in;
            std::vector<double> walls, cpus, peaks;
            for (int i = 0; i < repeat; ++i)
            {
                const Run run =
                    Measure(step.argv, base + "." + step.name + ".log", capGiB, timeout);
                std::fprintf(stderr, "%-10s %-10s %s %.2f s wall %.2f s cpu %.0f MiB %s\n",
                             in->name, step.name, run.ok ? "ok  " : "FAIL", run.wall, run.cpu,
                             run.peakMiB, run.why.c_str());
                if (!run.ok)
                {
                    row.why = run.why;
                    break;
                }
                walls.push_back(run.wall);
                cpus.push_back(run.cpu);
                peaks.push_back(run.peakMiB);
                // A long run stands alone, so that the ten-million-triangle steps stay bounded.
                if (run.wall > kLongRun)
                    break;
            }
            row.ok = row.why.empty();
            row.wall = Median(walls);
            row.cpu = Median(cpus);
            row.peakMiB = Median(peaks);
            rows.push_back(row);
            if (!row.ok && std::string(step.name) == "export")
                break; // nothing to read
        }
    }
    std::printf("| input | step | wall s | cpu s | wall per unit | cpu per unit | peak MiB |\n"
                "|---|---|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows)
    {
        if (!r.ok)
        {
            std::printf("| %s | %s | failed: %s | | | | |\n", r.input->name, r.step.c_str(),
                        r.why.c_str());
            continue;
        }
        if (r.input->assembly)
            std::printf("| %s | %s | %.3f | %.3f | %.1f us/part | %.1f us/part | %.0f |\n",
                        r.input->name, r.step.c_str(), r.wall, r.cpu, r.perUnit() * 1e6,
                        r.cpuPerUnit() * 1e6, r.peakMiB);
        else
            std::printf("| %s | %s | %.3f | %.3f | %.3f s/Mtri | %.3f s/Mtri | %.0f |\n",
                        r.input->name, r.step.c_str(), r.wall, r.cpu, r.perUnit(), r.cpuPerUnit(),
                        r.peakMiB);
    }
    // Growth: the cost per unit at the largest size measured against the smallest, per kind,
    // in wall time (the rule) and in CPU time (steadier on a busy machine).
    std::printf("\n| kind | step | sizes | wall per unit, largest / smallest | cpu per unit | |\n"
                "|---|---|---|---:|---:|---|\n");
    for (bool assembly : {true, false})
        for (const char* step : {"export", "info", "import-glb", "import-obj", "assimp-obj"})
        {
            const Row* first = nullptr;
            const Row* last = nullptr;
            const Row* failed = nullptr; // a size that did not finish says more than a ratio
            for (const Row& r : rows)
                if (!r.input->extra && r.input->assembly == assembly && r.step == step)
                {
                    if (!r.ok)
                    {
                        failed = failed ? failed : &r;
                        continue;
                    }
                    if (!first)
                        first = &r;
                    last = &r;
                }
            if (failed)
            {
                std::printf("| %s | %s | %s | | | failed at %s |\n", assembly ? "assembly" : "mesh",
                            step, failed->input->name, failed->input->name);
                continue;
            }
            if (!first || first == last)
                continue;
            const double growth = last->perUnit() / first->perUnit();
            const double cpuGrowth = last->cpuPerUnit() / first->cpuPerUnit();
            std::printf("| %s | %s | %s / %s | %.2f | %.2f | %s |\n",
                        assembly ? "assembly" : "mesh", step, last->input->name, first->input->name,
                        growth, cpuGrowth, growth <= 1.5 ? "linear" : "NOT linear");
        }
    return 0;
}

int AssimpConvert(const std::string& in, const std::string& out)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(in, 0);
    if (!scene)
    {
        std::fprintf(stderr, "%s\n", importer.GetErrorString());
        return 1;
    }
    std::string ext = fs::path(out).extension().string();
    ext = ext.empty() ? ext : ext.substr(1);
    const std::string format = ext == "glb" ? "glb2" : ext == "gltf" ? "gltf2" : ext;
    Assimp::Exporter exporter;
    if (exporter.Export(scene, format, out) != AI_SUCCESS)
    {
        std::fprintf(stderr, "%s\n", exporter.GetErrorString());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
        return Usage();
    const std::string command = args[0];
    if (command == "assimp")
        return args.size() == 3 ? AssimpConvert(args[1], args[2]) : Usage();
    std::string sizes;
    int repeat = 3;
    fs::path tool = DefaultTool();
    double capGiB = 16, timeout = 600; // a cap on address space, which runs ahead of memory used
    for (size_t i = 2; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (i + 1 >= args.size())
            return Usage();
        const std::string& v = args[++i];
        if (a == "--sizes")
            sizes = v;
        else if (a == "--repeat")
            repeat = std::max(1, std::atoi(v.c_str()));
        else if (a == "--tool")
            tool = v;
        else if (a == "--memory-cap")
            capGiB = std::atof(v.c_str());
        else if (a == "--timeout")
            timeout = std::atof(v.c_str());
        else
            return Usage();
    }
    if (command == "generate")
        return Generate(args[1], sizes);
    if (command == "run")
        return RunAll(args[1], sizes, repeat, tool, capGiB, timeout);
    return Usage();
}
