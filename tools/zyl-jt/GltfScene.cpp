/*
 * Writes a mesh scene as glTF, as one .glb file or as a JSON document with a .bin file beside it.
 * GltfBuilder walks the scene, fills a tinygltf model and notes for each buffer view where its
 * bytes will come from, so that sizes and offsets are known before geometry is written.
 * WriteGltfFile turns the model into text, frees it, and has the builder stream the bytes. The
 * scene must stay alive and unchanged until then, because the builder points into its meshes. The
 * two decompose functions split matrices into the translation, rotation and scale that nodes take.
 */
#include "tools/zyl-jt/GltfScene.h"

#include "tools/zyl-jt/GltfPmi.h"
#include "tools/zyl-jt/OutputFiles.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

namespace zyljt
{

namespace
{

constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr int kUnsignedInt = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;

// One buffer view's bytes, made only when the file is written: the scene's positions and
// indices are written from the scene's own arrays, unit normals and clamped colours are made a
// mesh at a time, and small data (anything added as bytes) is kept here. So the geometry is
// never held a second time, whole, on its way into the file.
struct Piece
{
    enum Kind
    {
        kBytes,
        kPositions,
        kNormals,
        kColors,
        kIndices
    };
    Kind kind = kBytes;
    // Points into the scene's mesh list and is not owned; it stays null for kBytes.
    const SceneMesh* mesh = nullptr;
    std::vector<unsigned char> bytes; // kBytes
    size_t offset = 0;                // in the buffer, 4-byte aligned
    size_t size = 0;
};

// The constructor does all the building. Afterwards the model is serialised and may be released,
// since WriteBuffer needs just pieces_ and the scene.
class GltfBuilder
{
public:
    explicit GltfBuilder(const MeshScene& scene) : scene_(scene)
    {
        model_.asset.version = "2.0";
        model_.asset.generator = "zyl-jt";
        // Scene materials go in first and in order, so a scene mesh's material number is also its
        // glTF index. PMI materials are appended behind them while the nodes are added.
        for (const SceneMaterial& material : scene.materials)
            AddMaterial(material);
        // Sized once: an assembly may have hundreds of thousands of nodes and meshes, and
        // tinygltf's are large to move.
        model_.nodes.reserve(CountNodes(scene.root));
        // A scene mesh needs up to four accessors and views: positions, normals, colours and
        // indices. These are reservations, not limits; PMI adds more and the vectors then grow.
        model_.meshes.reserve(scene.meshes.size());
        model_.accessors.reserve(4 * scene.meshes.size());
        model_.bufferViews.reserve(4 * scene.meshes.size());
        pieces_.reserve(4 * scene.meshes.size());
        tinygltf::Scene out;
        out.nodes.push_back(AddNode(scene.root));
        model_.scenes.push_back(out);
        model_.defaultScene = 0;
    }

    // The document without its buffer: the buffer's bytes are those WriteBuffer writes.
    tinygltf::Model& Model() { return model_; }
    // Frees the document once it has been serialised: the buffer is written without it.
    void ReleaseModel() { model_ = tinygltf::Model(); }
    size_t BufferSize() const { return bufferSize_; }

    // Writes the buffer's BufferSize() bytes. Returns false once a write failed.
    bool WriteBuffer(OutputSink& sink) const
    {
        // The gap before a piece is at most 3 bytes, because AddView rounds offsets up to a
        // multiple of 4, so four zeros are enough.
        static const unsigned char kZeros[4] = {0, 0, 0, 0};
        size_t at = 0;
        for (const Piece& piece : pieces_)
        {
            // Pieces were appended with rising offsets, so one pass in list order writes the
            // buffer front to back. After a piece ending at 13 the next one starts at 16, and 3
            // zeros go between them.
            if (piece.offset > at && !sink.Write(kZeros, piece.offset - at))
                return false;
            if (!WritePiece(piece, sink))
                return false;
            at = piece.offset + piece.size;
        }
        return true;
    }

private:
    // Counts the node itself and everything below it. Nodes added for sheared transforms and for
    // PMI are not included, so the result is a lower bound for the glTF node count.
    static size_t CountNodes(const SceneNode& node)
    {
        size_t count = 1;
        for (const SceneNode& child : node.children)
            count += CountNodes(child);
        return count;
    }

    // Writes exactly piece.size bytes, the length the document already declares for the view.
    // Whatever a kind produces here has to match the size computed when its view was added.
    static bool WritePiece(const Piece& piece, OutputSink& sink)
    {
        switch (piece.kind)
        {
        case Piece::kBytes:
            return sink.Write(piece.bytes.data(), piece.size);
        case Piece::kPositions:
            return sink.Write(piece.mesh->positions.data(), piece.size);
        case Piece::kIndices:
            return sink.Write(piece.mesh->indices.data(), piece.size);
        case Piece::kNormals:
        {
            // Computed at the moment of writing and freed on return, so the normals of one mesh at
            // a time are held in memory.
            const std::vector<float> normals = UnitNormals(*piece.mesh);
            return sink.Write(normals.data(), piece.size);
        }
        case Piece::kColors:
        {
            const std::vector<float> colors = ClampedColors(*piece.mesh);
            return sink.Write(colors.data(), piece.size);
        }
        }
        return false;
    }

    void AddMaterial(const SceneMaterial& material)
    {
        tinygltf::Material out;
        out.name = material.name;
        // A material without a colour becomes opaque white, which leaves vertex colours unchanged,
        // since glTF multiplies the two.
        const std::array<float, 4> rgba =
            material.hasColor ? material.rgba : std::array<float, 4>{1, 1, 1, 1};
        out.pbrMetallicRoughness.baseColorFactor.clear();
        for (float c : rgba)
            out.pbrMetallicRoughness.baseColorFactor.push_back(std::clamp(double(c), 0.0, 1.0));
        out.pbrMetallicRoughness.metallicFactor = 0.0;
        out.pbrMetallicRoughness.roughnessFactor = 1.0;
        if (rgba[3] < 1.0f)
            out.alphaMode = "BLEND";
        model_.materials.push_back(std::move(out));
    }

    // A buffer view of its own, 4-byte aligned, for piece (offset set here).
    int AddView(Piece piece, int target)
    {
        // Rounds up to the next multiple of 4: 13 becomes (13 + 3) / 4 * 4 = 16, and 16 stays 16.
        // Float and 32-bit index data must start on such a boundary in glTF.
        piece.offset = (bufferSize_ + 3) / 4 * 4;
        bufferSize_ = piece.offset + piece.size;
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = piece.offset;
        view.byteLength = piece.size;
        view.target = target;
        // Pieces and buffer views are appended together, so entry i of one describes entry i of
        // the other.
        pieces_.push_back(std::move(piece));
        model_.bufferViews.push_back(view);
        return static_cast<int>(model_.bufferViews.size() - 1);
    }

    // Copies size bytes at data as a buffer view of their own.
    int AddView(const void* data, size_t size, int target)
    {
        Piece piece;
        const auto* p = static_cast<const unsigned char*>(data);
        // The bytes are copied because the buffer is written much later, when the caller's array
        // may be gone.
        piece.bytes.assign(p, p + size);
        piece.size = size;
        return AddView(std::move(piece), target);
    }

    // A float accessor of count elements of components each over view; with bounds, the
    // minimum and maximum of each component of values.
    int AddFloatAccessor(int view, size_t count, int type, int components,
                         const std::vector<float>* bounds)
    {
        tinygltf::Accessor accessor;
        accessor.bufferView = view;
        accessor.componentType = kFloat;
        accessor.type = type;
        accessor.count = count;
        // Bounds start inverted and are narrowed value by value; for three components, value 5 is
        // the z of the second element. glTF requires them for positions, so the normals and
        // colours of a mesh go without.
        if (bounds != nullptr)
        {
            const std::vector<float>& values = *bounds;
            accessor.minValues.assign(size_t(components), std::numeric_limits<double>::max());
            accessor.maxValues.assign(size_t(components), std::numeric_limits<double>::lowest());
            for (size_t i = 0; i < values.size(); ++i)
            {
                const size_t c = i % size_t(components);
                accessor.minValues[c] = std::min(accessor.minValues[c], double(values[i]));
                accessor.maxValues[c] = std::max(accessor.maxValues[c], double(values[i]));
            }
        }
        model_.accessors.push_back(std::move(accessor));
        return static_cast<int>(model_.accessors.size() - 1);
    }

    int AddAccessor(const std::vector<float>& values, int type, int components, bool bounds)
    {
        const int view =
            AddView(values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        return AddFloatAccessor(view, values.size() / size_t(components), type, components,
                                bounds ? &values : nullptr);
    }

    // An accessor over one of mesh's arrays (kind), written from the mesh when the file is.
    int AddMeshAccessor(const SceneMesh& mesh, Piece::Kind kind)
    {
        // Records the mesh and the byte count without copying data: 100 vertices give 100 * 3 * 4
        // = 1200 bytes for positions or normals and 1600 for colours. The mesh must be an element
        // of the scene, not a temporary, because the piece keeps its address.
        Piece piece;
        piece.kind = kind;
        piece.mesh = &mesh;
        const int components = kind == Piece::kColors ? 4 : 3;
        piece.size = mesh.VertexCount() * size_t(components) * sizeof(float);
        const int view = AddView(std::move(piece), TINYGLTF_TARGET_ARRAY_BUFFER);
        return AddFloatAccessor(view, mesh.VertexCount(),
                                components == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                                components, kind == Piece::kPositions ? &mesh.positions : nullptr);
    }

    // Expects four floats per vertex, which Primitive checks before it adds a colour piece. Values
    // that are not finite become 1, the others are clamped to the 0 to 1 range glTF allows.
    static std::vector<float> ClampedColors(const SceneMesh& mesh)
    {
        std::vector<float> colors(mesh.colors.begin(),
                                  mesh.colors.begin() + ptrdiff_t(4 * mesh.VertexCount()));
        for (float& c : colors)
            c = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 1.0f;
        return colors;
    }

    // Unit normals: each one normalised, those of no length (or not finite) replaced by the
    // normal of the first triangle at their vertex, or by +z when that has none either.
    static std::vector<float> UnitNormals(const SceneMesh& mesh)
    {
        // Works on a copy with one normal per vertex; Primitive adds a normal piece only when the
        // normals are as many as the positions, which makes the indexing below valid.
        std::vector<float> out = mesh.normals;
        std::vector<bool> bad(mesh.VertexCount(), false);
        bool anyBad = false;
        for (size_t v = 0; v < mesh.VertexCount(); ++v)
        {
            float* n = &out[3 * v];
            // Computed in double so that squaring large or tiny float components neither overflows
            // nor vanishes.
            const double length =
                std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            if (length > 1e-12 && std::isfinite(length))
                for (int k = 0; k < 3; ++k)
                    n[k] = float(n[k] / length);
            else
                anyBad = bad[v] = true;
        }
        if (!anyBad)
            return out;
        // The +z fallback is written first; the triangle loop then overwrites it wherever a usable
        // triangle touches the vertex. The flag stays set here so that the loop can still find
        // these vertices.
        for (size_t v = 0; v < bad.size(); ++v)
            if (bad[v])
                out[3 * v] = 0, out[3 * v + 1] = 0, out[3 * v + 2] = 1;
        // The condition requires all three corners to exist, so one or two leftover indices at the
        // end are ignored.
        for (size_t t = 0; 3 * t + 2 < mesh.indices.size(); ++t)
        {
            const float* a = &mesh.positions[3 * size_t(mesh.indices[3 * t])];
            const float* b = &mesh.positions[3 * size_t(mesh.indices[3 * t + 1])];
            const float* c = &mesh.positions[3 * size_t(mesh.indices[3 * t + 2])];
            const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
            const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
            // The cross product of two edges follows the winding: corners (0,0,0), (1,0,0),
            // (0,1,0) give (0,0,1), the side from which they run counterclockwise.
            const double f[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
            const double length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
            // Written as a negated comparison so that a NaN length is skipped too. A triangle
            // without area cannot supply a direction, and a later one may still serve the vertex.
            if (!(length > 1e-30) || !std::isfinite(length))
                continue;
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t v = mesh.indices[3 * t + size_t(k)];
                // Clearing the flag makes the first usable triangle decide; later ones at the same
                // vertex leave the normal alone.
                if (!bad[v])
                    continue;
                bad[v] = false;
                for (int r = 0; r < 3; ++r)
                    out[3 * size_t(v) + size_t(r)] = float(f[r] / length);
            }
        }
        return out;
    }

    // The primitive of scene mesh index, or none for a mesh without triangles.
    bool Primitive(unsigned index, tinygltf::Primitive& out)
    {
        const SceneMesh& mesh = scene_.meshes[index];
        // Tested before anything is added, so a rejected mesh leaves no accessor, view or piece
        // behind.
        if (mesh.indices.empty() || mesh.VertexCount() == 0)
            return false;
        out.mode = TINYGLTF_MODE_TRIANGLES;
        out.attributes["POSITION"] = AddMeshAccessor(mesh, Piece::kPositions);
        // glTF wants all attributes of a primitive to have the same element count, so normals or
        // colours that do not cover the vertices exactly are left out.
        if (mesh.normals.size() == mesh.positions.size())
            out.attributes["NORMAL"] = AddMeshAccessor(mesh, Piece::kNormals);
        if (mesh.colors.size() == 4 * mesh.VertexCount())
            out.attributes["COLOR_0"] = AddMeshAccessor(mesh, Piece::kColors);
        tinygltf::Accessor indices;
        Piece piece;
        piece.kind = Piece::kIndices;
        piece.mesh = &mesh;
        piece.size = mesh.indices.size() * sizeof(uint32_t);
        indices.bufferView = AddView(std::move(piece), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        indices.componentType = kUnsignedInt;
        indices.type = TINYGLTF_TYPE_SCALAR;
        indices.count = mesh.indices.size();
        model_.accessors.push_back(std::move(indices));
        out.indices = static_cast<int>(model_.accessors.size() - 1);
        // A negative or out-of-range material number leaves the primitive without a material,
        // which glTF draws with its default one.
        if (mesh.material >= 0 && size_t(mesh.material) < model_.materials.size())
            out.material = mesh.material;
        return true;
    }

    // The glTF mesh showing the scene meshes of a node, made once for each distinct list;
    // -1 when none of them has a triangle.
    int Mesh(const std::vector<unsigned>& indices)
    {
        // The key is the whole list in its order, so nodes with the lists {1, 2} and {1, 2} share
        // a glTF mesh, while {2, 1} gets one of its own.
        auto found = lists_.find(indices);
        if (found != lists_.end())
            return found->second;
        tinygltf::Mesh out;
        for (unsigned index : indices)
        {
            // Indices beyond the scene's mesh list are passed over; the remaining meshes of the
            // list are still shown.
            if (index >= scene_.meshes.size())
                continue;
            tinygltf::Primitive primitive;
            if (Primitive(index, primitive))
            {
                // The glTF mesh takes the first non-empty name among the scene meshes that gave it
                // a primitive.
                if (out.name.empty())
                    out.name = scene_.meshes[index].name;
                out.primitives.push_back(std::move(primitive));
            }
        }
        int made = -1;
        if (!out.primitives.empty())
        {
            model_.meshes.push_back(std::move(out));
            made = static_cast<int>(model_.meshes.size() - 1);
        }
        // A result of -1 is stored as well, so a list without triangles is worked through once.
        lists_.emplace(indices, made);
        return made;
    }

    // Parts equal to glTF's defaults are left unset, because an absent property means the same and
    // keeps the document small.
    static void SetTrs(const Trs& trs, tinygltf::Node& out)
    {
        if (trs.translation != std::array<double, 3>{0, 0, 0})
            out.translation.assign(trs.translation.begin(), trs.translation.end());
        if (trs.rotation != std::array<double, 4>{0, 0, 0, 1})
            out.rotation.assign(trs.rotation.begin(), trs.rotation.end());
        if (trs.scale != std::array<double, 3>{1, 1, 1})
            out.scale.assign(trs.scale.begin(), trs.scale.end());
    }

    // Sets out's transform to m; answers the rotation of an inner node that must follow it
    // when m is an affine map with shear (glTF takes only TRS): m = (T R S) * inner.
    static std::optional<Trs> SetTransform(const Matrix16& m, tinygltf::Node& out)
    {
        // Tries the simplest form first: nothing for identity, then plain TRS, then two nested TRS
        // for shear. The order matters, since DecomposeAffine would also split an unsheared matrix
        // and cost a needless extra node.
        if (IsIdentity(m))
            return std::nullopt;
        if (std::optional<Trs> trs = DecomposeTrs(m))
        {
            SetTrs(*trs, out);
            return std::nullopt;
        }
        if (auto parts = DecomposeAffine(m))
        {
            SetTrs(parts->first, out);
            return parts->second;
        }
        // Last resort for matrices neither function can split, such as one that flattens an axis
        // to zero: the sixteen numbers are written as they are.
        out.matrix.assign(m.begin(), m.end());
        return std::nullopt;
    }

    // Adds the node and, recursively, its subtree, and answers the index its parent should list. A
    // parent is placed before its children. Nodes are reached through their index after each
    // addition, because growing the vector may move them.
    int AddNode(const SceneNode& node)
    {
        const int index = static_cast<int>(model_.nodes.size());
        model_.nodes.emplace_back();
        model_.nodes.back().name = node.name;
        int holder = index; // the node that shows the meshes and holds the children
        // For a sheared transform the outer node gets T R S and a child gets the remaining
        // rotation. Meshes, children and PMI all go under that child, or they would miss the inner
        // rotation.
        if (std::optional<Trs> inner = SetTransform(node.transform, model_.nodes.back()))
        {
            holder = static_cast<int>(model_.nodes.size());
            model_.nodes[size_t(index)].children.push_back(holder);
            model_.nodes.emplace_back();
            model_.nodes.back().name = node.name;
            SetTrs(*inner, model_.nodes.back());
        }
        if (!node.meshes.empty())
        {
            const int mesh = Mesh(node.meshes);
            // A list without triangles gives -1, which is tinygltf's mark for a node with no mesh.
            model_.nodes[size_t(holder)].mesh = mesh;
        }
        std::vector<int> children;
        children.reserve(node.children.size());
        for (const SceneNode& child : node.children)
            children.push_back(AddNode(child));
        // This assignment replaces the holder's child list, so it has to come before AddNodes,
        // which appends the PMI nodes to the same list.
        model_.nodes[size_t(holder)].children = std::move(children);
        pmi_.AddNodes(node, holder);
        return index;
    }

    const MeshScene& scene_;
    tinygltf::Model model_;
    std::vector<Piece> pieces_;
    size_t bufferSize_ = 0;
    // Result of Mesh for each list of scene mesh indices, -1 included.
    std::map<std::vector<unsigned>, int> lists_;
    // Declared after scene_ and model_, which it refers to, because members are initialised in
    // declaration order. The lambda keeps this builder's address, so a copied or moved builder
    // would still write into the old one.
    GltfPmi pmi_{scene_, model_, [this](const void* data, size_t size, int target) {
                     return AddView(data, size, target);
                 }};
};

// The document as tinygltf's serialiser prints it (keys in order, nothing left out or
// added, numbers and strings printed as nlohmann's dump prints them), with its nodes, meshes,
// accessors and buffer views printed here straight into the text: an assembly has hundreds of
// thousands of them, and a JSON tree of each, then printed, costs several times the writing.
// Everything else goes through tinygltf. Answers false, printing nothing, when one of those
// objects holds something printed here not (extensions, extras, skins, morph targets, sparse
// accessors) or a name that is no UTF-8: the whole document then goes through tinygltf.
class DocumentText
{
public:
    // On success out holds the document and model has lost its nodes, meshes, accessors and buffer
    // views; on failure neither has been touched, so the caller can still serialise the whole
    // model.
    static bool Print(tinygltf::Model& model, size_t bufferSize, std::string& out)
    {
        if (!Printable(model))
            return false;
        // The rest of the document through tinygltf, without the four lists printed here.
        std::vector<tinygltf::Node> nodes = std::move(model.nodes);
        std::vector<tinygltf::Mesh> meshes = std::move(model.meshes);
        std::vector<tinygltf::Accessor> accessors = std::move(model.accessors);
        std::vector<tinygltf::BufferView> views = std::move(model.bufferViews);
        // tinygltf must find these lists empty, or it would build the very JSON trees this class
        // is there to avoid.
        model.nodes.clear();
        model.meshes.clear();
        model.accessors.clear();
        model.bufferViews.clear();
        nlohmann::json rest;
        tinygltf::SerializeGltfModel(&model, rest);
        // The model itself holds no buffer, because its bytes come from the pieces; the length is
        // added by hand. An empty buffer is not mentioned at all.
        if (bufferSize > 0)
            rest["buffers"] = nlohmann::json::array({{{"byteLength", bufferSize}}});
        DocumentText text(out);
        // A map sorted by key merges the lists printed here with tinygltf's members, in the same
        // order in which nlohmann's sorted objects are dumped. The functions refer to local
        // variables and run before this function returns.
        std::map<std::string, std::function<void()>> lists;
        if (!accessors.empty())
            lists["accessors"] = [&] { text.List(accessors, &DocumentText::Accessor); };
        if (!views.empty())
            lists["bufferViews"] = [&] { text.List(views, &DocumentText::View); };
        if (!meshes.empty())
            lists["meshes"] = [&] { text.List(meshes, &DocumentText::Mesh); };
        if (!nodes.empty())
            lists["nodes"] = [&] { text.List(nodes, &DocumentText::Node); };
        for (auto it = rest.begin(); it != rest.end(); ++it)
            lists[it.key()] = [&text, value = &it.value()] { text.out_ += value->dump(); };
        out.push_back('{');
        bool first = true;
        for (const auto& [key, print] : lists)
        {
            if (!first)
                out.push_back(',');
            first = false;
            text.Key(key);
            print();
        }
        out.push_back('}');
        return true;
    }

private:
    explicit DocumentText(std::string& out) : out_(out) {}

    // Checks the bytes up to the first NUL, which is also where String stops printing. Each
    // character is decoded, not just matched by pattern, so that overlong forms and surrogates are
    // caught.
    static bool Utf8(const std::string& s)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(s.c_str());
        while (*p != 0)
        {
            const unsigned char c = *p;
            // The leading bits give the number of bytes that follow: 0xxxxxxx none, 110xxxxx one,
            // 1110xxxx two, 11110xxx three. Anything else cannot start a character.
            int follow = c < 0x80         ? 0
                         : (c >> 5) == 6  ? 1
                         : (c >> 4) == 14 ? 2
                         : (c >> 3) == 30 ? 3
                                          : -1;
            if (follow < 0 || (follow == 1 && c < 0xC2) || c > 0xF4)
                return false;
            // Keeps the payload bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for one,
            // two or three following bytes. For C2 B0 this gives 2, and the loop makes it (2 << 6)
            // | 0x30 = 0xB0.
            uint32_t code = follow == 0 ? c : c & (0x3F >> follow);
            ++p;
            for (int k = 0; k < follow; ++k, ++p)
            {
                // A character cut off by the end of the string fails here, since the closing NUL
                // is no continuation byte; the loop therefore never reads past it.
                if ((*p & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (*p & 0x3F);
            }
            // Rejects values that fit a shorter form, the surrogate range and anything above
            // 0x10FFFF. Two-byte forms need no test here because first bytes below C2 were refused
            // above.
            if ((follow == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                (follow == 3 && (code < 0x10000 || code > 0x10FFFF)))
                return false;
        }
        return true;
    }

    // Refuses whatever the printing methods below would silently drop. A method that learns to
    // print a further property can have its test removed here; a property newly set by the builder
    // needs either a test or printing. Nodes from GltfPmi carry extras, so a scene with such nodes
    // takes the tinygltf route.
    static bool Printable(const tinygltf::Model& model)
    {
        for (const tinygltf::Node& n : model.nodes)
            if (n.skin != -1 || !n.weights.empty() || n.extras.Type() != tinygltf::NULL_TYPE ||
                !n.extensions.empty() || !Utf8(n.name))
                return false;
        for (const tinygltf::Mesh& m : model.meshes)
        {
            if (!m.weights.empty() || m.extras.Type() != tinygltf::NULL_TYPE ||
                !m.extensions.empty() || !Utf8(m.name))
                return false;
            for (const tinygltf::Primitive& p : m.primitives)
            {
                if (!p.targets.empty() || p.extras.Type() != tinygltf::NULL_TYPE ||
                    !p.extensions.empty())
                    return false;
                for (const auto& attribute : p.attributes)
                    if (!Utf8(attribute.first))
                        return false;
            }
        }
        for (const tinygltf::Accessor& a : model.accessors)
            if (a.sparse.isSparse || a.extras.Type() != tinygltf::NULL_TYPE ||
                !a.extensions.empty() || !Utf8(a.name))
                return false;
        for (const tinygltf::BufferView& v : model.bufferViews)
            if (v.extras.Type() != tinygltf::NULL_TYPE || !v.extensions.empty() || !Utf8(v.name))
                return false;
        return true;
    }

    // Prints one array, calling the given member function for each item; T selects the item type,
    // so the four lists share the comma handling.
    template <typename T>
    void List(const std::vector<T>& items, void (DocumentText::*print)(const T&))
    {
        out_.push_back('[');
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (i > 0)
                out_.push_back(',');
            (this->*print)(items[i]);
        }
        out_.push_back(']');
    }

    // Opens a member: a comma before all but an object's first.
    void Member(bool& first, const char* key)
    {
        if (!first)
            out_.push_back(',');
        first = false;
        Key(key);
    }
    void Key(const std::string& key)
    {
        String(key);
        out_.push_back(':');
    }
    // Escapes what JSON demands: quote, backslash and control characters. Other bytes, UTF-8
    // sequences included, go out unchanged, which is why names are checked by Printable first.
    void String(const std::string& value)
    {
        static const char* kHex = "0123456789abcdef";
        out_.push_back('"');
        for (const char* p = value.c_str(); *p != 0; ++p)
        {
            const auto c = static_cast<unsigned char>(*p);
            switch (c)
            {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (c <= 0x1F)
                {
                    out_ += "\\u00";
                    out_.push_back(kHex[c >> 4]);
                    out_.push_back(kHex[c & 15]);
                }
                else
                    out_.push_back(char(c));
            }
        }
        out_.push_back('"');
    }
    // std::to_chars does not depend on the locale, so no digit grouping can slip into the JSON; 32
    // characters hold any 64-bit integer.
    template <typename T> void Integer(T value)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }
    void Double(double value)
    {
        // JSON has no notation for infinity or NaN; nlohmann's dump writes null for them, and so
        // does this.
        if (!std::isfinite(value))
        {
            out_ += "null";
            return;
        }
        char buffer[64];
        // The library's own conversion is used so that the text equals what dump prints: digits
        // that read back to the same double, with 1 written as 1.0.
        char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, end);
    }
    void Doubles(bool& first, const char* key, const std::vector<double>& values)
    {
        // An empty list means the property is not set, so its key is left out as well; first is
        // then unchanged and the next member still gets its comma right.
        if (values.empty())
            return;
        Member(first, key);
        out_.push_back('[');
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                out_.push_back(',');
            Double(values[i]);
        }
        out_.push_back(']');
    }
    template <typename T> void Integers(bool& first, const char* key, const std::vector<T>& values)
    {
        if (values.empty())
            return;
        Member(first, key);
        out_.push_back('[');
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                out_.push_back(',');
            Integer(values[i]);
        }
        out_.push_back(']');
    }

    // Here and in the other object printers the members stand in alphabetical order, as in a
    // dumped nlohmann object. A new member has to go in at its sorted place to keep the two
    // routes' output alike.
    void Accessor(const tinygltf::Accessor& a)
    {
        bool first = true;
        out_.push_back('{');
        if (a.bufferView >= 0)
            Member(first, "bufferView"), Integer(a.bufferView);
        if (a.byteOffset != 0)
            Member(first, "byteOffset"), Integer(int(a.byteOffset));
        Member(first, "componentType"), Integer(a.componentType);
        Member(first, "count"), Integer(a.count);
        const bool floating = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                              a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE;
        // Bounds of float accessors are printed as doubles, those of integer ones as whole
        // numbers, so 7.0 comes out as 7.
        auto bound = [&](const char* key, const std::vector<double>& values)
        {
            if (floating)
                return Doubles(first, key, values);
            std::vector<int> ints;
            for (double v : values)
                ints.push_back(static_cast<int>(v));
            Integers(first, key, ints);
        };
        bound("max", a.maxValues);
        bound("min", a.minValues);
        if (!a.name.empty())
            Member(first, "name"), String(a.name);
        if (a.normalized)
            Member(first, "normalized"), out_ += "true";
        Member(first, "type");
        switch (a.type)
        {
        case TINYGLTF_TYPE_SCALAR:
            String("SCALAR");
            break;
        case TINYGLTF_TYPE_VEC2:
            String("VEC2");
            break;
        case TINYGLTF_TYPE_VEC3:
            String("VEC3");
            break;
        case TINYGLTF_TYPE_VEC4:
            String("VEC4");
            break;
        case TINYGLTF_TYPE_MAT2:
            String("MAT2");
            break;
        case TINYGLTF_TYPE_MAT3:
            String("MAT3");
            break;
        case TINYGLTF_TYPE_MAT4:
            String("MAT4");
            break;
        default:
            String("");
        }
        out_.push_back('}');
    }

    void View(const tinygltf::BufferView& v)
    {
        bool first = true;
        out_.push_back('{');
        Member(first, "buffer"), Integer(v.buffer);
        Member(first, "byteLength"), Integer(v.byteLength);
        // Offset 0 is glTF's default and is left out; the target below is likewise printed only
        // when it is one of the two values glTF knows.
        if (v.byteOffset > 0)
            Member(first, "byteOffset"), Integer(v.byteOffset);
        if (v.byteStride >= 4)
            Member(first, "byteStride"), Integer(v.byteStride);
        if (!v.name.empty())
            Member(first, "name"), String(v.name);
        if (v.target == TINYGLTF_TARGET_ARRAY_BUFFER ||
            v.target == TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER)
            Member(first, "target"), Integer(v.target);
        out_.push_back('}');
    }

    void Mesh(const tinygltf::Mesh& m)
    {
        bool first = true;
        out_.push_back('{');
        if (!m.name.empty())
            Member(first, "name"), String(m.name);
        Member(first, "primitives");
        out_.push_back('[');
        for (size_t i = 0; i < m.primitives.size(); ++i)
        {
            const tinygltf::Primitive& p = m.primitives[i];
            if (i > 0)
                out_.push_back(',');
            // Each nesting level needs its own flag for the comma: first for the mesh, inner for
            // the primitive, attribute for the attribute list.
            bool inner = true;
            out_.push_back('{');
            Member(inner, "attributes");
            out_.push_back('{');
            bool attribute = true;
            for (const auto& [name, accessor] : p.attributes)
                Member(attribute, name.c_str()), Integer(accessor);
            out_.push_back('}');
            if (p.indices > -1)
                Member(inner, "indices"), Integer(p.indices);
            if (p.material > -1)
                Member(inner, "material"), Integer(p.material);
            Member(inner, "mode"), Integer(p.mode);
            out_.push_back('}');
        }
        out_.push_back(']');
        out_.push_back('}');
    }

    void Node(const tinygltf::Node& n)
    {
        bool first = true;
        out_.push_back('{');
        // In tinygltf -1 stands for no camera and no mesh, while 0 is a valid index, so the tests
        // compare with -1.
        if (n.camera != -1)
            Member(first, "camera"), Integer(n.camera);
        Integers(first, "children", n.children);
        Doubles(first, "matrix", n.matrix);
        if (n.mesh != -1)
            Member(first, "mesh"), Integer(n.mesh);
        if (!n.name.empty())
            Member(first, "name"), String(n.name);
        Doubles(first, "rotation", n.rotation);
        Doubles(first, "scale", n.scale);
        Doubles(first, "translation", n.translation);
        out_.push_back('}');
    }

    std::string& out_;
};

// The unit quaternion (x, y, z, w; w not negative) of the rotation whose columns are axes
// (R(r, c) = axes[c][r]).
std::array<double, 4> Quaternion(const double axes[3][3])
{
    // Lets the formulas below use the usual row and column order although axes is stored by
    // columns.
    auto R = [&](int r, int c) { return axes[c][r]; };
    double q[4]; // x, y, z, w
    const double trace = R(0, 0) + R(1, 1) + R(2, 2);
    // The four cases pick a component that is safely away from zero to divide by. A half turn
    // about x has the diagonal 1, -1, -1 and trace -1; w is 0 there, so the second case starts
    // from x instead.
    if (trace > 0)
    {
        // s is four times w. A quarter turn about z has trace 1, so s = 2 * sqrt(2) = 2.828, w =
        // 0.707 and z = (1 + 1) / 2.828 = 0.707.
        const double s = 2.0 * std::sqrt(1.0 + trace);
        q[3] = 0.25 * s;
        q[0] = (R(2, 1) - R(1, 2)) / s;
        q[1] = (R(0, 2) - R(2, 0)) / s;
        q[2] = (R(1, 0) - R(0, 1)) / s;
    }
    else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2))
    {
        const double s = 2.0 * std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2));
        q[3] = (R(2, 1) - R(1, 2)) / s;
        q[0] = 0.25 * s;
        q[1] = (R(0, 1) + R(1, 0)) / s;
        q[2] = (R(0, 2) + R(2, 0)) / s;
    }
    else if (R(1, 1) > R(2, 2))
    {
        const double s = 2.0 * std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2));
        q[3] = (R(0, 2) - R(2, 0)) / s;
        q[0] = (R(0, 1) + R(1, 0)) / s;
        q[1] = 0.25 * s;
        q[2] = (R(1, 2) + R(2, 1)) / s;
    }
    else
    {
        const double s = 2.0 * std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1));
        q[3] = (R(1, 0) - R(0, 1)) / s;
        q[0] = (R(0, 2) + R(2, 0)) / s;
        q[1] = (R(1, 2) + R(2, 1)) / s;
        q[2] = 0.25 * s;
    }
    // The input axes are orthogonal only within a tolerance, so the result is scaled back to unit
    // length, as glTF requires of rotations.
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // q and -q are the same rotation; choosing w >= 0 lets an unrotated matrix come out as 0, 0,
    // 0, 1, which SetTrs leaves out.
    const double sign = q[3] < 0 ? -1.0 : 1.0;
    std::array<double, 4> out;
    for (int k = 0; k < 4; ++k)
        out[size_t(k)] = sign * q[k] / norm;
    return out;
}

// A negative result means the three columns form a left-handed system, so they cannot be a
// rotation. Rows and columns may be swapped without changing the value.
double Determinant(const double c[3][3])
{
    return c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
           c[1][0] * (c[0][1] * c[2][2] - c[0][2] * c[2][1]) +
           c[2][0] * (c[0][1] * c[1][2] - c[0][2] * c[1][1]);
}

// Eigenvectors (columns of v, as v[column][row]) and eigenvalues of the symmetric matrix b,
// by Jacobi rotations.
void SymmetricEigen(double b[3][3], double v[3][3], double values[3])
{
    // v starts as the identity and collects every rotation applied to b, so its columns stay
    // perpendicular unit vectors throughout.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 50; ++sweep)
    {
        // Sum of the squared entries above the diagonal. Once it is practically zero b is
        // diagonal; the limit of 50 sweeps ends the loop in any case.
        const double off = b[0][1] * b[0][1] + b[0][2] * b[0][2] + b[1][2] * b[1][2];
        if (off < 1e-300)
            break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q)
            {
                // The entry is already zero, and dividing by it below would fail.
                if (b[p][q] == 0.0)
                    continue;
                const double theta = (b[q][q] - b[p][p]) / (2.0 * b[p][q]);
                // The smaller of the two possible tangents, a turn of at most 45 degrees, which
                // keeps the iteration stable. For equal diagonal entries 2, 2 and off-diagonal 1,
                // theta is 0 and t is 1; the rotation turns the diagonal into 1 and 3.
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // b is turned from both sides, first its columns p and q, then its rows, which
                // zeroes b[p][q] and keeps b symmetric. Both old values are saved first because
                // each new one needs both.
                for (int k = 0; k < 3; ++k)
                {
                    const double bkp = b[k][p], bkq = b[k][q];
                    b[k][p] = c * bkp - s * bkq;
                    b[k][q] = s * bkp + c * bkq;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double bpk = b[p][k], bqk = b[q][k];
                    b[p][k] = c * bpk - s * bqk;
                    b[q][k] = s * bpk + c * bqk;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double vpk = v[p][k], vqk = v[q][k];
                    v[p][k] = c * vpk - s * vqk;
                    v[q][k] = s * vpk + c * vqk;
                }
            }
    }
    // The diagonal now holds the eigenvalues, unsorted: values[i] belongs to column v[i]. The
    // caller's b has been overwritten.
    for (int i = 0; i < 3; ++i)
        values[i] = b[i][i];
}

} // namespace

// Splits an affine matrix with shear into two TRS steps, outer * inner, by a singular value
// decomposition. SetTransform calls it once DecomposeTrs has declined. Answers nothing for numbers
// that are not finite, a projective last row or a singular matrix.
std::optional<std::pair<Trs, Trs>> DecomposeAffine(const Matrix16& m)
{
    for (double x : m)
        if (!std::isfinite(x))
            return std::nullopt;
    // The matrix is stored by columns, so 3, 7, 11 and 15 form the last row, which is 0, 0, 0, 1
    // for an affine map.
    if (std::fabs(m[3]) > 1e-6 || std::fabs(m[7]) > 1e-6 || std::fabs(m[11]) > 1e-6 ||
        std::fabs(m[15] - 1.0) > 1e-6)
        return std::nullopt;
    // A = U S V^T from the eigenvectors V of A^T A; U = A V / S.
    double a[3][3]; // a[column][row]
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            a[c][r] = m[size_t(4 * c + r)];
    double b[3][3];
    // Dot products of the columns, that is A^T A. For the shear x' = x + y the upper block is 1, 1
    // over 1, 2, with eigenvalues 2.618 and 0.382, so the scales become 1.618 and 0.618.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b[i][j] = a[i][0] * a[j][0] + a[i][1] * a[j][1] + a[i][2] * a[j][2];
    double v[3][3], values[3];
    SymmetricEigen(b, v, values);
    double sigma[3], u[3][3];
    const double largest = std::max({values[0], values[1], values[2]});
    for (int k = 0; k < 3; ++k)
    {
        // The limit is relative to the largest eigenvalue, so it does not depend on the model's
        // units. Eigenvalues are squared scales: 1e-20 here means a scale 1e-10 times the largest.
        // The negated form also refuses NaN.
        if (!(values[k] > 1e-20 * largest) || !(largest > 0))
            return std::nullopt; // singular: no rotation of its own for that axis
        sigma[k] = std::sqrt(values[k]);
        for (int r = 0; r < 3; ++r)
            u[k][r] = (a[0][r] * v[k][0] + a[1][r] * v[k][1] + a[2][r] * v[k][2]) / sigma[k];
    }
    // Proper rotations both: a reflection goes into the sign of the first scale.
    if (Determinant(v) < 0)
        for (int r = 0; r < 3; ++r)
            v[0][r] = -v[0][r], u[0][r] = -u[0][r];
    // Negating a column of U together with its scale leaves the product as it was, and U becomes a
    // proper rotation. The flip of V above works the same way, with both v[0] and u[0] negated,
    // and has to come first because it changes the sign of U's determinant.
    if (Determinant(u) < 0)
    {
        sigma[0] = -sigma[0];
        for (int r = 0; r < 3; ++r)
            u[0][r] = -u[0][r];
    }
    Trs outer;
    // The translation belongs to the outer step, since it acts after everything else; the inner
    // one is given a rotation only.
    outer.translation = {m[12], m[13], m[14]};
    outer.rotation = Quaternion(u);
    outer.scale = {sigma[0], sigma[1], sigma[2]};
    // V^T: its columns are the rows of V.
    double vt[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            vt[c][r] = v[r][c];
    Trs inner;
    inner.rotation = Quaternion(vt);
    return std::make_pair(outer, inner);
}

// Splits a matrix into translation, rotation and scale, or answers nothing when its columns are
// not perpendicular, a column has no length, or it is not a finite affine matrix. GltfPmi places
// its cameras with it too.
std::optional<Trs> DecomposeTrs(const Matrix16& m)
{
    for (double x : m)
        if (!std::isfinite(x))
            return std::nullopt;
    if (std::fabs(m[3]) > 1e-6 || std::fabs(m[7]) > 1e-6 || std::fabs(m[11]) > 1e-6 ||
        std::fabs(m[15] - 1.0) > 1e-6)
        return std::nullopt;
    Trs trs;
    trs.translation = {m[12], m[13], m[14]};
    double axes[3][3];
    for (int c = 0; c < 3; ++c)
    {
        // The length of a column is the scale along that axis, and the column divided by it is the
        // rotated axis. Columns (0,2,0), (-2,0,0), (0,0,2) give scale 2, 2, 2 and a quarter turn
        // about z.
        const double* column = &m[size_t(4 * c)];
        const double length =
            std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
        // A flattened axis has no direction to divide out; the negated comparison refuses NaN as
        // well.
        if (!(length > 1e-300))
            return std::nullopt;
        trs.scale[size_t(c)] = length;
        for (int r = 0; r < 3; ++r)
            axes[c][r] = column[r] / length;
    }
    auto dot = [&](int a, int b)
    { return axes[a][0] * axes[b][0] + axes[a][1] * axes[b][1] + axes[a][2] * axes[b][2]; };
    // The axes have unit length here, so these are cosines: 1e-5 allows about 0.0006 degrees off
    // the right angle, whatever the scale. Anything beyond counts as shear.
    if (std::fabs(dot(0, 1)) > 1e-5 || std::fabs(dot(0, 2)) > 1e-5 || std::fabs(dot(1, 2)) > 1e-5)
        return std::nullopt;
    const double determinant = axes[0][0] * (axes[1][1] * axes[2][2] - axes[1][2] * axes[2][1]) -
                               axes[1][0] * (axes[0][1] * axes[2][2] - axes[0][2] * axes[2][1]) +
                               axes[2][0] * (axes[0][1] * axes[1][2] - axes[0][2] * axes[1][1]);
    // A mirrored matrix cannot be a rotation, so the mirroring moves into the first scale. Columns
    // (-1,0,0), (0,1,0), (0,0,1) become scale -1, 1, 1 with no rotation.
    if (determinant < 0)
    {
        trs.scale[0] = -trs.scale[0];
        for (double& x : axes[0])
            x = -x;
    }
    trs.rotation = Quaternion(axes);
    return trs;
}

// The extension decides the form, in either letter case: .glb gives one binary file, anything else
// a JSON document and a .bin file. Returns false with error set when a file cannot be written or a
// binary one would be too large.
bool WriteGltfFile(const MeshScene& scene, const std::string& path, std::string& error)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool binary = ext == ".glb";
    GltfBuilder builder(scene);
    // Known as soon as the builder is constructed, before any buffer byte exists; both forms must
    // declare it ahead of the data.
    const size_t bufferSize = builder.BufferSize();
    // The document is made without its buffer (see DocumentText; tinygltf's own serialiser
    // where that declines); the buffer's entry is added here, and its bytes go straight from
    // the scene into the file.
    OutputFiles output;
    if (binary)
    {
        std::string content;
        if (!DocumentText::Print(builder.Model(), bufferSize, content))
        {
            nlohmann::json document;
            tinygltf::SerializeGltfModel(&builder.Model(), document);
            // The tree in document is complete, so the model is freed before the text is made and
            // the two large forms do not lie in memory together with it.
            builder.ReleaseModel();
            if (bufferSize > 0)
                document["buffers"] = nlohmann::json::array({{{"byteLength", bufferSize}}});
            content = document.dump();
        }
        builder.ReleaseModel();
        // Chunks of a .glb file are padded to 4 bytes, the JSON with spaces so that it stays valid
        // JSON, the buffer with zeros.
        const size_t jsonPadding = (4 - content.size() % 4) % 4;
        content.append(jsonPadding, ' ');
        const size_t binPadding = (4 - bufferSize % 4) % 4;
        // 12 bytes of file header, then 8 bytes of chunk header before each chunk. Padded JSON of
        // 104 bytes and a buffer of 10 give 12 + 8 + 104 + 8 + 10 + 2 = 144. Without a buffer the
        // second chunk is left out.
        const size_t total =
            12 + 8 + content.size() + (bufferSize > 0 ? 8 + bufferSize + binPadding : 0);
        if (total > std::numeric_limits<uint32_t>::max())
        {
            error = CannotWrite(path, "a binary glTF file cannot hold 4 GiB or more");
            return false;
        }
        auto produce = [&](OutputSink& sink)
        {
            auto word = [&](uint32_t value)
            {
                // The format is little-endian, so the low byte goes first, whatever the byte order
                // of the machine.
                const unsigned char b[4] = {static_cast<unsigned char>(value),
                                            static_cast<unsigned char>(value >> 8),
                                            static_cast<unsigned char>(value >> 16),
                                            static_cast<unsigned char>(value >> 24)};
                return sink.Write(b, 4);
            };
            static const unsigned char kZeros[4] = {0, 0, 0, 0};
            // The header states the total length before the data follows, so the bytes written
            // below must add up to total exactly. The && chain stops at the first failed write.
            bool ok = word(0x46546C67) /* "glTF" */ && word(2) && word(uint32_t(total)) &&
                      word(uint32_t(content.size())) && word(0x4E4F534A) /* "JSON" */ &&
                      sink.Write(content.data(), content.size());
            if (ok && bufferSize > 0)
                ok = word(uint32_t(bufferSize + binPadding)) && word(0x004E4942) /* "BIN" */ &&
                     builder.WriteBuffer(sink) && sink.Write(kZeros, binPadding);
            return ok;
        };
        if (!output.Add(path, produce, error))
            return false;
        return output.Commit(error);
    }
    // The buffer goes into a .bin file beside the document, which names it by its file name.
    nlohmann::json document;
    // The text form is indented, which DocumentText does not do, so here the whole document goes
    // through tinygltf.
    tinygltf::SerializeGltfModel(&builder.Model(), document);
    builder.ReleaseModel();
    const std::filesystem::path binPath = std::filesystem::path(path).replace_extension(".bin");
    // The document names the .bin file without its folder, so the two can be moved together.
    if (bufferSize > 0)
        document["buffers"] = nlohmann::json::array(
            {{{"byteLength", bufferSize}, {"uri", binPath.filename().string()}}});
    // Both files are added before the one Commit, and a failure in either returns without reaching
    // it. With no buffer there is neither a .bin file nor an entry for one.
    if (bufferSize > 0 &&
        !output.Add(
            binPath.string(), [&](OutputSink& sink) { return builder.WriteBuffer(sink); }, error))
        return false;
    if (!output.Add(path, document.dump(1) + "\n", error))
        return false;
    return output.Commit(error);
}

} // namespace zyljt
