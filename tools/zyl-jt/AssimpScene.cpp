// Assimp's scene (aiScene) to and from the tool's MeshScene.
#include "tools/zyl-jt/AssimpScene.h"

#include "tools/zyl-jt/BinaryMeshFiles.h"
#include "tools/zyl-jt/GltfScene.h"
#include "tools/zyl-jt/ObjScene.h"
#include "tools/zyl-jt/OutputFiles.h"

#include <assimp/Exporter.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/metadata.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace zyljt
{

namespace
{

// Deeper node trees than this are taken for a damaged file rather than followed.
constexpr int kMaxNodeDepth = 1000;

std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

Matrix16 FromAssimp(const aiMatrix4x4& m)
{
    const ai_real* rows = m[0];
    Matrix16 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = rows[4 * r + c];
    return out;
}

aiMatrix4x4 ToAssimp(const Matrix16& m)
{
    aiMatrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = static_cast<ai_real>(m[4 * c + r]);
    return out;
}

SceneMaterial ReadMaterial(const aiMaterial& material)
{
    SceneMaterial out;
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        out.name = name.C_Str();
    aiColor4D color;
    if (material.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS ||
        material.Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS)
    {
        out.hasColor = true;
        out.rgba = {color.r, color.g, color.b, color.a};
        float opacity = 1.0f;
        if (material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1.0f)
            out.rgba[3] = opacity;
    }
    return out;
}

// The mesh's triangles; faces of any other size (points and lines; no larger ones are left
// after triangulation) are dropped, as are faces with an index out of range, and counted.
SceneMesh ReadMesh(const aiMesh& mesh, DroppedPolygons& dropped)
{
    SceneMesh out;
    out.name = mesh.mName.C_Str();
    out.material = static_cast<int>(mesh.mMaterialIndex);
    const unsigned n = mesh.mNumVertices;
    out.positions.reserve(3 * size_t(n));
    for (unsigned v = 0; v < n; ++v)
    {
        out.positions.push_back(mesh.mVertices[v].x);
        out.positions.push_back(mesh.mVertices[v].y);
        out.positions.push_back(mesh.mVertices[v].z);
    }
    if (mesh.HasNormals())
    {
        out.normals.reserve(3 * size_t(n));
        for (unsigned v = 0; v < n; ++v)
        {
            out.normals.push_back(mesh.mNormals[v].x);
            out.normals.push_back(mesh.mNormals[v].y);
            out.normals.push_back(mesh.mNormals[v].z);
        }
    }
    if (mesh.HasVertexColors(0))
    {
        out.colors.reserve(4 * size_t(n));
        for (unsigned v = 0; v < n; ++v)
        {
            const aiColor4D& c = mesh.mColors[0][v];
            out.colors.insert(out.colors.end(), {c.r, c.g, c.b, c.a});
        }
    }
    out.indices.reserve(3 * size_t(mesh.mNumFaces));
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices < 3 || face.mIndices == nullptr)
        {
            ++dropped.tooFewVertices;
            continue;
        }
        if (face.mNumIndices != 3 || face.mIndices[0] >= n || face.mIndices[1] >= n ||
            face.mIndices[2] >= n)
        {
            ++dropped.badIndex;
            continue;
        }
        out.indices.insert(out.indices.end(), face.mIndices, face.mIndices + 3);
    }
    return out;
}

bool ReadNode(const aiNode& node, unsigned meshCount, int depth, SceneNode& out)
{
    if (depth > kMaxNodeDepth)
        return false;
    out.name = node.mName.C_Str();
    out.transform = FromAssimp(node.mTransformation);
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        if (node.mMeshes[i] < meshCount)
            out.meshes.push_back(node.mMeshes[i]);
    out.children.resize(node.mNumChildren);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        if (node.mChildren[i] == nullptr ||
            !ReadNode(*node.mChildren[i], meshCount, depth + 1, out.children[i]))
            return false;
    return true;
}

std::string MetadataText(const aiMetadataEntry& entry)
{
    switch (entry.mType)
    {
    case AI_BOOL:
        return *static_cast<const bool*>(entry.mData) ? "true" : "false";
    case AI_INT32:
        return std::to_string(*static_cast<const int32_t*>(entry.mData));
    case AI_UINT64:
        return std::to_string(*static_cast<const uint64_t*>(entry.mData));
    case AI_FLOAT:
        return std::to_string(*static_cast<const float*>(entry.mData));
    case AI_DOUBLE:
        return std::to_string(*static_cast<const double*>(entry.mData));
    case AI_AISTRING:
        return static_cast<const aiString*>(entry.mData)->C_Str();
    default:
        return std::string();
    }
}

void ReadProperties(const aiMetadata* metadata, MeshScene& scene)
{
    if (metadata == nullptr)
        return;
    for (unsigned i = 0; i < metadata->mNumProperties; ++i)
    {
        if (metadata->mValues[i].mData == nullptr)
            continue;
        std::string value = MetadataText(metadata->mValues[i]);
        if (!value.empty())
            scene.properties.emplace_back(metadata->mKeys[i].C_Str(), value);
    }
}

aiMaterial* MakeMaterial(const SceneMaterial& material)
{
    auto* out = new aiMaterial();
    aiString name(material.name.empty() ? std::string("material") : material.name);
    out->AddProperty(&name, AI_MATKEY_NAME);
    if (material.hasColor)
    {
        aiColor4D color(material.rgba[0], material.rgba[1], material.rgba[2], material.rgba[3]);
        aiColor3D diffuse(material.rgba[0], material.rgba[1], material.rgba[2]);
        out->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        out->AddProperty(&color, 1, AI_MATKEY_BASE_COLOR);
        if (material.rgba[3] < 1.0f)
        {
            float opacity = material.rgba[3];
            out->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
        }
    }
    return out;
}

aiMesh* MakeMesh(const SceneMesh& mesh, unsigned materialIndex)
{
    auto* out = new aiMesh();
    out->mName = aiString(mesh.name);
    out->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    out->mMaterialIndex = materialIndex;
    const unsigned n = static_cast<unsigned>(mesh.VertexCount());
    // A mesh without vertices gets no arrays: Assimp's exporter frees zero-length ones twice.
    if (n == 0)
        return out;
    out->mNumVertices = n;
    out->mVertices = new aiVector3D[n];
    for (unsigned v = 0; v < n; ++v)
        out->mVertices[v] =
            aiVector3D(mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]);
    if (mesh.normals.size() == 3 * size_t(n))
    {
        out->mNormals = new aiVector3D[n];
        for (unsigned v = 0; v < n; ++v)
            out->mNormals[v] =
                aiVector3D(mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]);
    }
    if (mesh.colors.size() == 4 * size_t(n))
    {
        out->mColors[0] = new aiColor4D[n];
        for (unsigned v = 0; v < n; ++v)
            out->mColors[0][v] = aiColor4D(mesh.colors[4 * v], mesh.colors[4 * v + 1],
                                           mesh.colors[4 * v + 2], mesh.colors[4 * v + 3]);
    }
    const unsigned faces = static_cast<unsigned>(mesh.TriangleCount());
    out->mNumFaces = faces;
    out->mFaces = new aiFace[faces];
    for (unsigned f = 0; f < faces; ++f)
    {
        out->mFaces[f].mNumIndices = 3;
        out->mFaces[f].mIndices = new unsigned[3];
        std::copy_n(&mesh.indices[3 * size_t(f)], 3, out->mFaces[f].mIndices);
    }
    return out;
}

aiNode* MakeNode(const SceneNode& node)
{
    auto* out = new aiNode(node.name);
    out->mTransformation = ToAssimp(node.transform);
    if (!node.meshes.empty())
    {
        out->mNumMeshes = static_cast<unsigned>(node.meshes.size());
        out->mMeshes = new unsigned[out->mNumMeshes];
        std::copy(node.meshes.begin(), node.meshes.end(), out->mMeshes);
    }
    if (!node.children.empty())
    {
        out->mNumChildren = static_cast<unsigned>(node.children.size());
        out->mChildren = new aiNode*[out->mNumChildren];
        for (unsigned i = 0; i < out->mNumChildren; ++i)
        {
            out->mChildren[i] = MakeNode(node.children[i]);
            out->mChildren[i]->mParent = out;
        }
    }
    return out;
}

// An aiScene of its own, released with it.
std::unique_ptr<aiScene> MakeScene(const MeshScene& scene)
{
    auto out = std::make_unique<aiScene>();
    std::vector<aiMaterial*> materials;
    for (const SceneMaterial& material : scene.materials)
        materials.push_back(MakeMaterial(material));
    // Every mesh needs a material; those without one share a plain white one.
    unsigned plain = static_cast<unsigned>(materials.size());
    bool plainUsed = false;
    out->mNumMeshes = static_cast<unsigned>(scene.meshes.size());
    out->mMeshes = new aiMesh*[std::max(out->mNumMeshes, 1u)];
    for (unsigned i = 0; i < out->mNumMeshes; ++i)
    {
        const SceneMesh& mesh = scene.meshes[i];
        bool hasMaterial = mesh.material >= 0 && size_t(mesh.material) < scene.materials.size();
        plainUsed = plainUsed || !hasMaterial;
        out->mMeshes[i] = MakeMesh(mesh, hasMaterial ? unsigned(mesh.material) : plain);
    }
    if (plainUsed || materials.empty())
    {
        SceneMaterial white;
        white.name = "default";
        white.hasColor = true;
        materials.push_back(MakeMaterial(white));
    }
    out->mNumMaterials = static_cast<unsigned>(materials.size());
    out->mMaterials = new aiMaterial*[out->mNumMaterials];
    std::copy(materials.begin(), materials.end(), out->mMaterials);
    out->mRootNode = MakeNode(scene.root);
    return out;
}

// The inverse transpose of the linear part of m (rows of the inverse's columns), for normals;
// a singular part gives the linear part itself.
std::array<double, 9> NormalMatrix(const Matrix16& m, double& determinant)
{
    auto at = [&](int r, int c) { return m[4 * c + r]; };
    // Cofactors: for A the 3x3 part, inverse(A)^T = cofactor(A) / det(A).
    std::array<double, 9> cof{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[3 * r + c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    determinant = at(0, 0) * cof[0] + at(0, 1) * cof[1] + at(0, 2) * cof[2];
    if (determinant == 0.0 || !std::isfinite(determinant))
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                cof[3 * r + c] = at(r, c);
        return cof;
    }
    // The factor 1/det is left out: normals are renormalised, and its sign is wanted (a
    // mirroring placement turns the cofactors' direction, the inverse transpose keeps it).
    const double sign = determinant < 0 ? -1.0 : 1.0;
    for (double& x : cof)
        x *= sign;
    return cof;
}

void Place(const MeshScene& scene, const SceneNode& node, const Matrix16& parent, MeshScene& out)
{
    const Matrix16 world = Multiply(parent, node.transform);
    double determinant = 1.0;
    const std::array<double, 9> normalMatrix = NormalMatrix(world, determinant);
    for (unsigned index : node.meshes)
    {
        if (index >= scene.meshes.size())
            continue;
        SceneMesh mesh = scene.meshes[index];
        for (size_t v = 0; v < mesh.VertexCount(); ++v)
        {
            double p[3] = {mesh.positions[3 * v], mesh.positions[3 * v + 1],
                           mesh.positions[3 * v + 2]};
            for (int r = 0; r < 3; ++r)
                mesh.positions[3 * v + r] = static_cast<float>(
                    world[r] * p[0] + world[4 + r] * p[1] + world[8 + r] * p[2] + world[12 + r]);
        }
        // Normals go with the inverse transpose of the placement, renormalised, so that they
        // stay at right angles to the surface under non-uniform scales too.
        for (size_t v = 0; 3 * v + 2 < mesh.normals.size(); ++v)
        {
            double n[3] = {mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]};
            double t[3];
            for (int r = 0; r < 3; ++r)
                t[r] = normalMatrix[3 * r] * n[0] + normalMatrix[3 * r + 1] * n[1] +
                       normalMatrix[3 * r + 2] * n[2];
            double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            for (int r = 0; r < 3; ++r)
                mesh.normals[3 * v + r] = static_cast<float>(length > 0 ? t[r] / length : 0.0);
        }
        // A mirroring placement turns every triangle inside out; reversing the corners keeps
        // the front face outside.
        if (determinant < 0)
            for (size_t t = 0; 3 * t + 2 < mesh.indices.size(); ++t)
                std::swap(mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
        if (mesh.name.empty())
            mesh.name = node.name;
        out.root.meshes.push_back(static_cast<unsigned>(out.meshes.size()));
        out.meshes.push_back(std::move(mesh));
    }
    for (const SceneNode& child : node.children)
        Place(scene, child, world, out);
}

// Files the Assimp writers open, kept in memory, so that they reach the disk only through
// OutputFiles (whose writes are checked: the writers do not check theirs).
class MemoryStream : public Assimp::IOStream
{
public:
    explicit MemoryStream(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    size_t Read(void*, size_t, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        const size_t n = size * count;
        if (at_ + n > bytes_.size())
            bytes_.resize(at_ + n);
        if (n != 0)
            std::memcpy(bytes_.data() + at_, buffer, n);
        at_ += n;
        return count;
    }
    aiReturn Seek(size_t offset, aiOrigin origin) override
    {
        const size_t base = origin == aiOrigin_SET   ? 0
                            : origin == aiOrigin_CUR ? at_
                                                     : bytes_.size();
        if (base + offset > bytes_.size())
            return aiReturn_FAILURE;
        at_ = base + offset;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return at_; }
    size_t FileSize() const override { return bytes_.size(); }
    void Flush() override {}

private:
    std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

class MemoryFiles : public Assimp::IOSystem
{
public:
    // By the path the writer gave, in the order first opened.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;

    bool Exists(const char* path) const override
    {
        for (const auto& file : files)
            if (file.first == path)
                return true;
        return false;
    }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* path, const char* mode) override
    {
        if (mode == nullptr || std::strchr(mode, 'w') == nullptr)
            return nullptr;
        for (auto& file : files)
            if (file.first == path)
            {
                file.second.clear();
                return new MemoryStream(file.second);
            }
        files.emplace_back(path, std::vector<uint8_t>());
        return new MemoryStream(files.back().second);
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }
};

// Binary STL, written here rather than by Assimp: a facet's normal must agree with its winding
// (the right-hand rule), where Assimp's writer averages the vertex normals, which a file may give
// pointing anywhere.
bool WriteStl(const MeshScene& scene, const std::string& path, std::string& error)
{
    const MeshScene flat = Flattened(scene);
    uint64_t facets = 0;
    for (const SceneMesh& mesh : flat.meshes)
        facets += mesh.TriangleCount();
    if (facets > 0xFFFFFFFFu)
    {
        error = CannotWrite(path, "more than 4294967295 triangles do not fit in an STL file");
        return false;
    }
    std::vector<uint8_t> bytes(84 + 50 * facets, 0);
    const char header[] = "zyl-jt binary STL";
    std::memcpy(bytes.data(), header, sizeof header - 1);
    const uint32_t count = static_cast<uint32_t>(facets);
    std::memcpy(&bytes[80], &count, 4);
    size_t at = 84;
    for (const SceneMesh& mesh : flat.meshes)
        for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            float facet[12];
            for (int c = 0; c < 3; ++c)
                std::copy_n(&mesh.positions[3 * size_t(mesh.indices[3 * t + size_t(c)])], 3,
                            &facet[3 + 3 * c]);
            const double u[3] = {double(facet[6]) - facet[3], double(facet[7]) - facet[4],
                                 double(facet[8]) - facet[5]};
            const double v[3] = {double(facet[9]) - facet[3], double(facet[10]) - facet[4],
                                 double(facet[11]) - facet[5]};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k)
                facet[k] = length > 0 && std::isfinite(length) ? float(n[k] / length) : 0.0f;
            std::memcpy(&bytes[at], facet, sizeof facet);
            at += 50;
        }
    OutputFiles output;
    return output.Add(path, bytes, error) && output.Commit(error);
}

bool WriteWithAssimp(const MeshScene& scene, const std::string& format, const std::string& path,
                     std::string& error)
{
    std::unique_ptr<aiScene> out = MakeScene(Flattened(scene));
    Assimp::Exporter exporter;
    // The exporter takes the IO system over and deletes it.
    auto* files = new MemoryFiles();
    exporter.SetIOHandler(files);
    if (exporter.Export(out.get(), format, path) != AI_SUCCESS)
    {
        std::string reason = exporter.GetErrorString();
        error = CannotWrite(path, reason.empty() ? "the writer failed" : reason);
        return false;
    }
    OutputFiles output;
    for (const auto& [name, bytes] : files->files)
        if (!output.Add(name, bytes, error))
            return false;
    return output.Commit(error);
}

} // namespace

bool IsReadableSceneFile(const std::string& path)
{
    std::string ext = LowerExtension(path);
    if (ext.empty())
        return false;
    Assimp::Importer importer;
    return importer.IsExtensionSupported(ext.c_str());
}

bool ReadSceneFile(const std::string& path, MeshScene& scene, std::string& error)
{
    switch (ReadOwnMeshFile(path, scene, error))
    {
    case OwnRead::Read:
        return true;
    case OwnRead::Failed:
        return false;
    case OwnRead::NotTaken:
        break;
    }
    return ReadSceneFileWithAssimp(path, scene, error);
}

bool ReadSceneFileWithAssimp(const std::string& path, MeshScene& scene, std::string& error)
{
    Assimp::Importer importer;
    // Points and lines carry no surface: sorted into meshes of their own, they come out
    // without triangles and are left out.
    const unsigned flags =
        aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    const aiScene* in = importer.ReadFile(path, flags);
    if (in == nullptr || in->mRootNode == nullptr)
    {
        std::string reason = importer.GetErrorString();
        error = reason.empty() ? "the file could not be read" : reason;
        return false;
    }
    scene = MeshScene();
    for (unsigned i = 0; i < in->mNumMaterials; ++i)
        scene.materials.push_back(in->mMaterials[i] ? ReadMaterial(*in->mMaterials[i])
                                                    : SceneMaterial());
    for (unsigned i = 0; i < in->mNumMeshes; ++i)
    {
        scene.meshes.push_back(in->mMeshes[i] ? ReadMesh(*in->mMeshes[i], scene.dropped)
                                              : SceneMesh());
        int& material = scene.meshes.back().material;
        if (material >= static_cast<int>(scene.materials.size()))
            material = -1;
    }
    if (!ReadNode(*in->mRootNode, in->mNumMeshes, 0, scene.root))
    {
        error = "the node tree is damaged or too deep";
        return false;
    }
    ReadProperties(in->mMetaData, scene);
    return true;
}

std::string WritableFormatFor(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    if (ext == ".obj")
        return "obj";
    if (ext == ".stl")
        return "stlb";
    if (ext == ".ply")
        return "plyb";
    if (ext == ".gltf")
        return "gltf2";
    if (ext == ".glb")
        return "glb2";
    return std::string();
}

MeshScene Flattened(const MeshScene& scene)
{
    MeshScene out;
    out.materials = scene.materials;
    out.properties = scene.properties;
    out.root.name = scene.root.name;
    Place(scene, scene.root, kIdentity16, out);
    return out;
}

bool WriteSceneFile(const MeshScene& scene, const std::string& path, std::string& error)
{
    const std::string format = WritableFormatFor(path);
    if (format.empty())
    {
        error = "unknown output format (use .obj, .stl, .ply, .gltf or .glb)";
        return false;
    }
    if (format == "gltf2" || format == "glb2")
        return WriteGltfFile(scene, path, error);
    if (format == "stlb")
        return WriteStl(scene, path, error);
    if (format == "plyb")
        return WritePlyFile(scene, path, error);
    if (format == "obj")
        return WriteObjFile(scene, path, error);
    return WriteWithAssimp(scene, format, path, error);
}

bool WriteSceneFileWithAssimp(const MeshScene& scene, const std::string& path, std::string& error)
{
    return WriteWithAssimp(scene, WritableFormatFor(path), path, error);
}

} // namespace zyljt
