// Binary PLY and binary STL read straight into a MeshScene, as Assimp would give it.
#include "tools/zyl-jt/BinaryMeshFiles.h"

#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/Inputs.h"
#include "tools/zyl-jt/OutputFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zyljt
{

namespace
{

// The descriptions Assimp's readers put under this key; the scene says which reader read it.
constexpr const char* kFormatKey = "SourceAsset_Format";
constexpr const char* kPlyFormat = "Stanford Polygon Library (PLY) Importer";
constexpr const char* kStlFormat = "Stereolithography (STL) Importer";

// Longer headers than this are not the plain files these readers are for.
constexpr size_t kMaxPlyHeader = size_t(1) << 20;

bool OverBudget(uint64_t bytes, uint64_t budget, std::string& error)
{
    if (bytes <= budget)
        return false;
    error = "the mesh needs " + SizeText(bytes) + ", more than the reader's budget of " +
            SizeText(budget);
    return true;
}

// ---- PLY ------------------------------------------------------------------------------------

enum class Type : uint8_t
{
    Char,
    UChar,
    Short,
    UShort,
    Int,
    UInt,
    Float,
    Double,
};

bool TypeNamed(const std::string& name, Type& type)
{
    static const std::pair<const char*, Type> kNames[] = {
        {"char", Type::Char},      {"int8", Type::Char},       {"uchar", Type::UChar},
        {"uint8", Type::UChar},    {"short", Type::Short},     {"int16", Type::Short},
        {"ushort", Type::UShort},  {"uint16", Type::UShort},   {"int", Type::Int},
        {"int32", Type::Int},      {"uint", Type::UInt},       {"uint32", Type::UInt},
        {"float", Type::Float},    {"float32", Type::Float},   {"double", Type::Double},
        {"float64", Type::Double}, {"double64", Type::Double},
    };
    for (const auto& [text, t] : kNames)
        if (name == text)
        {
            type = t;
            return true;
        }
    return false;
}

size_t SizeOf(Type type)
{
    switch (type)
    {
    case Type::Char:
    case Type::UChar:
        return 1;
    case Type::Short:
    case Type::UShort:
        return 2;
    case Type::Int:
    case Type::UInt:
    case Type::Float:
        return 4;
    case Type::Double:
        return 8;
    }
    return 0;
}

bool IsInteger(Type type)
{
    return type != Type::Float && type != Type::Double;
}
bool IsSigned(Type type)
{
    return type == Type::Char || type == Type::Short || type == Type::Int;
}

// One value as the file stores it, widened: integers to 32 bits (signed or not), reals kept.
struct Value
{
    uint32_t u = 0; // integers, as their bits (signed ones sign-extended)
    float f = 0;
    double d = 0;
};

template <size_t N> void LoadBytes(const uint8_t* p, bool big, uint8_t (&out)[N])
{
    if (big)
        for (size_t k = 0; k < N; ++k)
            out[k] = p[N - 1 - k];
    else
        std::memcpy(out, p, N);
}

Value Load(const uint8_t* p, Type type, bool big)
{
    Value v;
    switch (type)
    {
    case Type::Char:
        v.u = uint32_t(int32_t(int8_t(p[0])));
        break;
    case Type::UChar:
        v.u = p[0];
        break;
    case Type::Short:
    case Type::UShort:
    {
        uint8_t b[2];
        LoadBytes(p, big, b);
        uint16_t x;
        std::memcpy(&x, b, 2);
        v.u = type == Type::Short ? uint32_t(int32_t(int16_t(x))) : x;
        break;
    }
    case Type::Int:
    case Type::UInt:
    {
        uint8_t b[4];
        LoadBytes(p, big, b);
        std::memcpy(&v.u, b, 4);
        break;
    }
    case Type::Float:
    {
        uint8_t b[4];
        LoadBytes(p, big, b);
        std::memcpy(&v.f, b, 4);
        break;
    }
    case Type::Double:
    {
        uint8_t b[8];
        LoadBytes(p, big, b);
        std::memcpy(&v.d, b, 8);
        break;
    }
    }
    return v;
}

// A coordinate or normal component: the value converted to float as it stands.
float Real(const Value& v, Type type)
{
    switch (type)
    {
    case Type::Float:
        return v.f;
    case Type::Double:
        return static_cast<float>(v.d);
    case Type::Char:
    case Type::Short:
    case Type::Int:
        return static_cast<float>(int32_t(v.u));
    default:
        return static_cast<float>(v.u);
    }
}

// A colour component as a fraction, by the scale Assimp gives each type (its signed types and
// 32-bit ones on scales of their own).
float ColorFraction(const Value& v, Type type)
{
    switch (type)
    {
    case Type::Float:
        return v.f;
    case Type::Double:
        return static_cast<float>(v.d);
    case Type::UChar:
        return static_cast<float>(v.u) / float(0xFF);
    case Type::Char:
        return static_cast<float>(int32_t(v.u) + 0xFF / 2) / float(0xFF);
    case Type::UShort:
        return static_cast<float>(v.u) / float(0xFFFF);
    case Type::Short:
        return static_cast<float>(int32_t(v.u) + 0xFFFF / 2) / float(0xFFFF);
    case Type::UInt:
        return static_cast<float>(v.u) / float(0xFFFF);
    case Type::Int:
        return static_cast<float>(int32_t(v.u)) / float(0xFF) + 0.5f;
    }
    return 0.0f;
}

struct Property
{
    std::string name;
    Type type = Type::Float;
    bool list = false;
    Type countType = Type::UChar;
};

struct Element
{
    std::string name;
    uint64_t count = 0;
    std::vector<Property> properties;
};

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The header up to end_header: the byte order, the elements and where the data starts. False
// for anything these readers do not take (ASCII data, unknown lines or types).
bool ParsePlyHeader(const uint8_t* data, size_t size, bool& big, std::vector<Element>& elements,
                    size_t& dataStart)
{
    size_t at = 0;
    bool haveFormat = false;
    for (int line = 0;; ++line)
    {
        const size_t limit = std::min(size, kMaxPlyHeader);
        const void* newline = at < limit ? std::memchr(data + at, '\n', limit - at) : nullptr;
        if (newline == nullptr)
            return false;
        const size_t end = size_t(static_cast<const uint8_t*>(newline) - data);
        std::string text(reinterpret_cast<const char*>(data + at), end - at);
        at = end + 1;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (line == 0)
        {
            if (text != "ply")
                return false;
            continue;
        }
        const std::vector<std::string> words = Words(text);
        if (words.empty())
            return false;
        if (words[0] == "comment")
            continue;
        if (words[0] == "end_header" && words.size() == 1)
        {
            dataStart = at;
            return haveFormat;
        }
        if (words[0] == "format")
        {
            if (haveFormat || words.size() != 3 || !elements.empty())
                return false;
            if (words[1] == "binary_little_endian")
                big = false;
            else if (words[1] == "binary_big_endian")
                big = true;
            else
                return false;
            haveFormat = true;
            continue;
        }
        if (words[0] == "element")
        {
            if (words.size() != 3 || words[2].empty() || words[2].size() > 19 ||
                !std::all_of(words[2].begin(), words[2].end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            Element element;
            element.name = words[1];
            element.count = std::stoull(words[2]);
            elements.push_back(std::move(element));
            continue;
        }
        if (words[0] == "property" && !elements.empty())
        {
            Property property;
            if (words.size() == 3 && TypeNamed(words[1], property.type))
                property.name = words[2];
            else if (words.size() == 5 && words[1] == "list" &&
                     TypeNamed(words[2], property.countType) && TypeNamed(words[3], property.type))
            {
                property.list = true;
                property.name = words[4];
            }
            else
                return false;
            for (const Property& other : elements.back().properties)
                if (other.name == property.name)
                    return false; // which of the two counts is the reader's choice
            elements.back().properties.push_back(std::move(property));
            continue;
        }
        return false;
    }
}

// Where a wanted vertex value lies in a vertex record.
struct Field
{
    size_t offset = 0;
    Type type = Type::Float;
    bool present = false;
};

OwnRead ReadPly(const uint8_t* data, size_t size, MeshScene& scene, std::string& error,
                uint64_t budget)
{
    bool big = false;
    std::vector<Element> elements;
    size_t at = 0;
    if (!ParsePlyHeader(data, size, big, elements, at))
        return OwnRead::NotTaken;
    // A vertex element and a face element, in that order, and nothing else.
    if (elements.size() != 2 || elements[0].name != "vertex" || elements[1].name != "face" ||
        elements[0].count == 0 || elements[1].count == 0)
        return OwnRead::NotTaken;
    const Element& vertexElement = elements[0];
    const Element& faceElement = elements[1];

    // Vertices: fixed records of scalars.
    enum
    {
        kX,
        kY,
        kZ,
        kNx,
        kNy,
        kNz,
        kRed,
        kGreen,
        kBlue,
        kAlpha,
        kFields
    };
    std::array<Field, kFields> fields{};
    size_t stride = 0;
    for (const Property& p : vertexElement.properties)
    {
        if (p.list)
            return OwnRead::NotTaken;
        static const std::pair<const char*, int> kNames[] = {
            {"x", kX},       {"y", kY},     {"z", kZ},         {"nx", kNx},       {"ny", kNy},
            {"nz", kNz},     {"red", kRed}, {"r", kRed},       {"green", kGreen}, {"g", kGreen},
            {"blue", kBlue}, {"b", kBlue},  {"alpha", kAlpha},
        };
        for (const auto& [name, field] : kNames)
            if (p.name == name)
            {
                if (fields[size_t(field)].present)
                    return OwnRead::NotTaken; // both "red" and "r"
                fields[size_t(field)] = {stride, p.type, true};
            }
        stride += SizeOf(p.type);
    }
    if (!fields[kX].present || !fields[kY].present || !fields[kZ].present)
        return OwnRead::NotTaken;
    const bool normals = fields[kNx].present || fields[kNy].present || fields[kNz].present;
    const bool colors = fields[kRed].present || fields[kGreen].present || fields[kBlue].present ||
                        fields[kAlpha].present;

    // Faces: the index list, and other properties skipped.
    int indexList = -1;
    size_t leastFace = 0; // the fewest bytes a face record can have
    for (size_t k = 0; k < faceElement.properties.size(); ++k)
    {
        const Property& p = faceElement.properties[k];
        leastFace += SizeOf(p.list ? p.countType : p.type);
        if (p.list && !IsInteger(p.countType))
            return OwnRead::NotTaken;
        if (p.list && (p.name == "vertex_indices" || p.name == "vertex_index"))
        {
            if (indexList >= 0 || !IsInteger(p.type))
                return OwnRead::NotTaken;
            indexList = int(k);
        }
    }
    if (indexList < 0)
        return OwnRead::NotTaken;

    const uint64_t vertices = vertexElement.count, faces = faceElement.count;
    if (vertices > uint64_t(UINT32_MAX) || faces > uint64_t(UINT32_MAX))
    {
        error = "the file declares more than 4294967295 vertices or faces";
        return OwnRead::Failed;
    }
    if (stride == 0 || vertices > (size - at) / stride)
    {
        error = "the file ends inside its vertex data (" + std::to_string(vertices) +
                " vertices declared)";
        return OwnRead::Failed;
    }
    const size_t faceStart = at + size_t(vertices) * stride;
    if (faces > (size - faceStart) / leastFace)
    {
        error = "the file ends inside its face data (" + std::to_string(faces) + " faces declared)";
        return OwnRead::Failed;
    }
    const uint64_t need =
        vertices * ((normals ? 24 : 12) + (colors ? 16 : 0)) + faces * 3 * sizeof(uint32_t);
    if (OverBudget(need, budget, error))
        return OwnRead::Failed;

    SceneMesh mesh;
    mesh.material = 0;
    mesh.positions.resize(3 * size_t(vertices));
    if (normals)
        mesh.normals.resize(3 * size_t(vertices));
    if (colors)
        mesh.colors.resize(4 * size_t(vertices));
    const auto real = [&](const uint8_t* record, const Field& f)
    { return f.present ? Real(Load(record + f.offset, f.type, big), f.type) : 0.0f; };
    const auto fraction = [&](const uint8_t* record, const Field& f, float otherwise)
    { return f.present ? ColorFraction(Load(record + f.offset, f.type, big), f.type) : otherwise; };
    const bool plainFloats = !big && fields[kX].type == Type::Float &&
                             fields[kY].type == Type::Float && fields[kZ].type == Type::Float;
    for (size_t v = 0; v < size_t(vertices); ++v)
    {
        const uint8_t* record = data + at + v * stride;
        float* position = &mesh.positions[3 * v];
        if (plainFloats)
        {
            std::memcpy(position, record + fields[kX].offset, 4);
            std::memcpy(position + 1, record + fields[kY].offset, 4);
            std::memcpy(position + 2, record + fields[kZ].offset, 4);
        }
        else
            for (int c = 0; c < 3; ++c)
                position[c] = real(record, fields[size_t(kX + c)]);
        if (normals)
            for (int c = 0; c < 3; ++c)
                mesh.normals[3 * v + size_t(c)] = real(record, fields[size_t(kNx + c)]);
        if (colors)
        {
            float* color = &mesh.colors[4 * v];
            for (int c = 0; c < 3; ++c)
                color[c] = fraction(record, fields[size_t(kRed + c)], 0.0f);
            color[3] = fraction(record, fields[kAlpha], 1.0f);
        }
    }

    at = faceStart;
    mesh.indices.resize(3 * size_t(faces));
    const Property& list = faceElement.properties[size_t(indexList)];
    const size_t indexSize = SizeOf(list.type);
    const bool onlyTheList = faceElement.properties.size() == 1;
    const auto badCorner = [&](uint64_t face, uint32_t index)
    {
        error = "face " + std::to_string(face) + " names vertex " + std::to_string(index) + " of " +
                std::to_string(vertices);
        return OwnRead::Failed;
    };
    const auto shortFaces = [&](uint64_t face)
    {
        error = "the file ends inside its face data (face " + std::to_string(face) + " of " +
                std::to_string(faces) + ")";
        return OwnRead::Failed;
    };
    for (uint64_t f = 0; f < faces; ++f)
    {
        uint32_t* corners = &mesh.indices[3 * size_t(f)];
        if (onlyTheList && list.countType == Type::UChar && indexSize == 4 && !big)
        {
            // The common record: a byte that says 3 and three 32-bit indices.
            if (size - at < 13)
                return shortFaces(f);
            if (data[at] != 3)
                return OwnRead::NotTaken; // polygons are Assimp's to triangulate
            std::memcpy(corners, data + at + 1, 12);
            at += 13;
        }
        else
            for (size_t k = 0; k < faceElement.properties.size(); ++k)
            {
                const Property& p = faceElement.properties[k];
                const size_t head = SizeOf(p.list ? p.countType : p.type);
                if (size - at < head)
                    return shortFaces(f);
                if (!p.list)
                {
                    at += head;
                    continue;
                }
                const Value count = Load(data + at, p.countType, big);
                at += head;
                const uint64_t n = IsSigned(p.countType) && int32_t(count.u) < 0
                                       ? uint64_t(UINT32_MAX) + 1
                                       : uint64_t(count.u);
                const size_t each = SizeOf(p.type);
                if (n > (size - at) / each)
                    return shortFaces(f);
                if (int(k) == indexList)
                {
                    if (n != 3)
                        return OwnRead::NotTaken;
                    for (int c = 0; c < 3; ++c)
                        corners[c] = Load(data + at + size_t(c) * each, p.type, big).u;
                }
                at += size_t(n) * each;
            }
        for (int c = 0; c < 3; ++c)
            if (corners[c] >= vertices)
                return badCorner(f, corners[c]);
    }

    scene = MeshScene();
    // The material Assimp gives a file without one: white, unnamed.
    scene.materials.push_back({"", true, {1.0f, 1.0f, 1.0f, 1.0f}});
    scene.meshes.push_back(std::move(mesh));
    scene.root.meshes = {0};
    scene.properties.emplace_back(kFormatKey, kPlyFormat);
    return OwnRead::Read;
}

// ---- STL ------------------------------------------------------------------------------------

constexpr size_t kStlHeader = 84;
constexpr size_t kStlFacet = 50;

OwnRead ReadStl(const uint8_t* data, size_t size, MeshScene& scene, std::string& error,
                uint64_t budget)
{
    if (size < kStlHeader)
        return OwnRead::NotTaken;
    uint32_t facets = 0;
    std::memcpy(&facets, data + 80, 4);
    // Text files and files of another size are Assimp's, as are files that name a colour in
    // their header (whose attribute words read the other way round).
    if (facets == 0 || uint64_t(size) != kStlHeader + uint64_t(facets) * kStlFacet)
        return OwnRead::NotTaken;
    static const char kColorTag[] = "COLOR=";
    if (std::search(data, data + 80, kColorTag, kColorTag + 6) != data + 80)
        return OwnRead::NotTaken;
    const uint64_t corners = 3 * uint64_t(facets);
    bool colors = false;
    for (size_t f = 0; f < facets && !colors; ++f)
        colors = (data[kStlHeader + f * kStlFacet + 49] & 0x80) != 0;
    if (OverBudget(corners * (24 + (colors ? 16 : 0) + 4), budget, error))
        return OwnRead::Failed;

    SceneMesh mesh;
    mesh.material = 0;
    mesh.positions.resize(3 * size_t(corners));
    mesh.normals.resize(3 * size_t(corners));
    mesh.indices.resize(size_t(corners));
    if (colors)
        mesh.colors.assign(4 * size_t(corners), 0.6f); // the colour of facets that give none
    const float fifth = 1.0f / 31.0f;
    for (size_t f = 0; f < facets; ++f)
    {
        const uint8_t* facet = data + kStlHeader + f * kStlFacet;
        for (size_t c = 0; c < 3; ++c)
        {
            std::memcpy(&mesh.normals[9 * f + 3 * c], facet, 12);
            std::memcpy(&mesh.positions[9 * f + 3 * c], facet + 12 + 12 * c, 12);
            mesh.indices[3 * f + c] = uint32_t(3 * f + c);
        }
        uint16_t attribute = 0;
        std::memcpy(&attribute, facet + 48, 2);
        if (colors && (attribute & 0x8000u) != 0)
        {
            const float rgba[4] = {float((attribute >> 10) & 0x1fu) * fifth,
                                   float((attribute >> 5) & 0x1fu) * fifth,
                                   float(attribute & 0x1fu) * fifth, 1.0f};
            for (size_t c = 0; c < 3; ++c)
                std::memcpy(&mesh.colors[12 * f + 4 * c], rgba, sizeof rgba);
        }
    }

    scene = MeshScene();
    scene.materials.push_back({"DefaultMaterial", true, {1.0f, 1.0f, 1.0f, 1.0f}});
    scene.meshes.push_back(std::move(mesh));
    scene.root.name = "<STL_BINARY>";
    scene.root.children.resize(1);
    scene.root.children[0].meshes = {0};
    scene.properties.emplace_back(kFormatKey, kStlFormat);
    return OwnRead::Read;
}

std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A file mapped for reading, unmapped when it goes.
class MappedFile
{
public:
    explicit MappedFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        {
            void* p =
                ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED)
            {
                data_ = static_cast<const uint8_t*>(p);
                size_ = size_t(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (data_ != nullptr)
            ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace

OwnRead ReadPlyBytes(const uint8_t* data, size_t size, MeshScene& scene, std::string& error,
                     uint64_t budget)
{
    return data == nullptr ? OwnRead::NotTaken : ReadPly(data, size, scene, error, budget);
}

OwnRead ReadStlBytes(const uint8_t* data, size_t size, MeshScene& scene, std::string& error,
                     uint64_t budget)
{
    return data == nullptr ? OwnRead::NotTaken : ReadStl(data, size, scene, error, budget);
}

bool PlyFileBytes(const MeshScene& scene, std::vector<uint8_t>& out)
{
    const MeshScene flat = Flattened(scene);
    uint64_t vertices = 0, triangles = 0;
    bool normals = false, colors = false;
    for (const SceneMesh& mesh : flat.meshes)
    {
        vertices += mesh.VertexCount();
        triangles += mesh.TriangleCount();
        normals = normals || !mesh.normals.empty();
        colors = colors || !mesh.colors.empty();
    }
    if (vertices > uint64_t(UINT32_MAX))
        return false;
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment written by zyl-jt\n"
                         "element vertex " +
                         std::to_string(vertices) +
                         "\nproperty float x\nproperty float y\nproperty float z\n";
    if (normals)
        header += "property float nx\nproperty float ny\nproperty float nz\n";
    if (colors)
        header += "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                  "property uchar alpha\n";
    header += "element face " + std::to_string(triangles) +
              "\nproperty list uchar uint vertex_indices\nend_header\n";
    const size_t stride = 12 + (normals ? 12 : 0) + (colors ? 4 : 0);
    out.assign(header.size() + size_t(vertices) * stride + size_t(triangles) * 13, 0);
    std::memcpy(out.data(), header.data(), header.size());
    uint8_t* at = out.data() + header.size();
    const auto byte = [](float c)
    { return uint8_t(std::lround(std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) * 255.0f : 0.0f)); };
    for (const SceneMesh& mesh : flat.meshes)
    {
        std::array<float, 4> plain = {1.0f, 1.0f, 1.0f, 1.0f};
        if (mesh.material >= 0 && size_t(mesh.material) < flat.materials.size() &&
            flat.materials[size_t(mesh.material)].hasColor)
            plain = flat.materials[size_t(mesh.material)].rgba;
        const bool ownNormals = mesh.normals.size() == mesh.positions.size();
        const bool ownColors = mesh.colors.size() == 4 * mesh.VertexCount();
        for (size_t v = 0; v < mesh.VertexCount(); ++v)
        {
            std::memcpy(at, &mesh.positions[3 * v], 12);
            at += 12;
            if (normals)
            {
                const float none[3] = {0.0f, 0.0f, 0.0f};
                std::memcpy(at, ownNormals ? &mesh.normals[3 * v] : none, 12);
                at += 12;
            }
            if (colors)
                for (int c = 0; c < 4; ++c)
                    *at++ = byte(ownColors ? mesh.colors[4 * v + size_t(c)] : plain[size_t(c)]);
        }
    }
    uint32_t base = 0;
    for (const SceneMesh& mesh : flat.meshes)
    {
        for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            *at++ = 3;
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t index = base + mesh.indices[3 * t + size_t(c)];
                std::memcpy(at, &index, 4);
                at += 4;
            }
        }
        base += uint32_t(mesh.VertexCount());
    }
    return true;
}

bool WritePlyFile(const MeshScene& scene, const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!PlyFileBytes(scene, bytes))
    {
        error = CannotWrite(path, "more than 4294967295 vertices do not fit in a PLY file");
        return false;
    }
    OutputFiles output;
    return output.Add(path, bytes, error) && output.Commit(error);
}

OwnRead ReadOwnMeshFile(const std::string& path, MeshScene& scene, std::string& error,
                        uint64_t budget)
{
    const std::string ext = LowerExtension(path);
    if (ext != ".ply" && ext != ".stl")
        return OwnRead::NotTaken;
    const MappedFile file(path);
    if (file.data() == nullptr)
        return OwnRead::NotTaken;
    return ext == ".ply" ? ReadPlyBytes(file.data(), file.size(), scene, error, budget)
                         : ReadStlBytes(file.data(), file.size(), scene, error, budget);
}

} // namespace zyljt
