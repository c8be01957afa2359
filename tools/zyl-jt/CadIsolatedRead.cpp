// ReadCadFileIsolated: the CAD reader in a child process (RunInChildWithProgress), its progress
// shown while it works. The result is checked like any outside bytes: every count
// against what remains, every index against what it points into, every curve and surface
// against its knot and control point counts, and assemblies only placing components listed
// before them (so the structure has no cycle).
#include "tools/zyl-jt/StepScene.h"

#include <cmath>
#include <cstring>

namespace zyljt
{

namespace
{

// The Reader refuses any curve or surface degree outside 1 to this bound, and does so before the
// degree enters a size calculation.
constexpr int kMaxDegree = 64;

// Flattens a CadScene into one byte buffer in the child. There are no tags or field names, so the
// Reader must take the same fields with the same types in the same order; a field added to one
// side has to be added at the same place in the other.
class Writer
{
public:
    std::vector<uint8_t> bytes;

    // Copies the object's own bytes, so T must be trivially copyable: no vectors, strings or
    // pointers. Counts are passed as Value<uint64_t>, which fixes their width whatever size_t is.
    template <class T> void Value(const T& v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void Flag(bool b) { Value<uint8_t>(b ? 1 : 0); }
    void Text(const std::string& s)
    {
        Value<uint64_t>(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // The count written is in elements, not bytes: three doubles give an 8-byte count of 3
    // followed by 24 bytes of data.
    template <class T> void Array(const std::vector<T>& v)
    {
        Value<uint64_t>(v.size());
        const auto* p = reinterpret_cast<const uint8_t*>(v.data());
        bytes.insert(bytes.end(), p, p + v.size() * sizeof(T));
    }
    void Curve(const CadNurbsCurve& c)
    {
        Value(c.degree);
        Array(c.knots);
        Array(c.points);
        Array(c.weights);
    }
    // Vertices go first, then edges, then the faces, because the Reader checks edge ends against
    // the vertex count and coedges against the edge count as it meets them.
    void Body(const CadBody& body)
    {
        Flag(body.sheet);
        Array(body.vertices);
        Value<uint64_t>(body.edges.size());
        for (const CadEdge& e : body.edges)
        {
            Value(e.start);
            Value(e.end);
            // The flag tells the Reader whether a curve follows. Without it nothing of e.curve is
            // sent, and the Reader's edge keeps a default curve.
            Flag(e.hasCurve);
            if (e.hasCurve)
                Curve(e.curve);
        }
        Value<uint64_t>(body.lumps.size());
        for (const CadLump& lump : body.lumps)
        {
            Value<uint64_t>(lump.shells.size());
            for (const CadShell& shell : lump.shells)
            {
                Value<uint64_t>(shell.faces.size());
                for (const CadFace& face : shell.faces)
                    Face(face);
            }
        }
    }
    void Face(const CadFace& face)
    {
        const CadNurbsSurface& s = face.surface;
        Value(s.uDegree);
        Value(s.vDegree);
        Value(s.uCount);
        Value(s.vCount);
        Array(s.uKnots);
        Array(s.vKnots);
        Array(s.points);
        Array(s.weights);
        Value(face.color);
        Value<uint64_t>(face.loops.size());
        for (const CadLoop& loop : face.loops)
        {
            Flag(loop.outer);
            Value<uint64_t>(loop.coedges.size());
            for (const CadCoedge& c : loop.coedges)
            {
                Value(c.edge);
                Flag(c.reversed);
                Flag(c.hasPcurve);
                if (c.hasPcurve)
                    Curve(c.pcurve);
            }
        }
    }
    // Colours and layers come before the parts and assemblies that index them, and the root comes
    // after both, so that each index can be checked as soon as it is read.
    void Scene(const CadScene& scene)
    {
        Value<uint64_t>(scene.colors.size());
        for (const auto& c : scene.colors)
            Value(c);
        Value<uint64_t>(scene.layers.size());
        for (const std::string& layer : scene.layers)
            Text(layer);
        Value<uint64_t>(scene.parts.size());
        for (const CadPart& part : scene.parts)
        {
            Text(part.name);
            Value(part.color);
            Array(part.layers);
            Value<uint64_t>(part.lods.size());
            for (const CadMesh& mesh : part.lods)
            {
                Array(mesh.positions);
                Array(mesh.normals);
                Array(mesh.indices);
                Array(mesh.triangleColors);
            }
            Value<uint64_t>(part.bodies.size());
            for (const CadBody& body : part.bodies)
                Body(body);
        }
        Value<uint64_t>(scene.assemblies.size());
        for (const CadAssembly& assembly : scene.assemblies)
        {
            Text(assembly.name);
            Array(assembly.layers);
            Value<uint64_t>(assembly.children.size());
            for (const CadInstance& child : assembly.children)
            {
                Text(child.name);
                Value(child.transform);
                Flag(child.component.assembly);
                Value(child.component.index);
                Value(child.color);
            }
        }
        Flag(scene.root.assembly);
        Value(scene.root.index);
        Value(scene.millimetresPerUnit);
        Value<uint64_t>(scene.warnings.size());
        for (const std::string& warning : scene.warnings)
            Text(warning);
    }
};

// Takes the Writer's bytes apart in the parent. Each method returns false at the first value that
// does not fit, leaving its output partly filled, so the caller has to drop the scene after a
// failure. The buffer is not copied and must outlive the Reader.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <class T> bool Value(T& v)
    {
        // at_ never passes size_, so the subtraction cannot wrap. Testing at_ + sizeof(T) against
        // size_ instead would need its own care about overflow.
        if (size_ - at_ < sizeof(T))
            return false;
        // Values follow each other without padding, so the source may be misaligned for T; memcpy
        // is allowed to read it where a pointer cast is not.
        std::memcpy(&v, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Flag(bool& b)
    {
        uint8_t v = 0;
        // Only 0 and 1 are taken. Copying another byte straight into a bool would be undefined
        // behaviour.
        if (!Value(v) || v > 1)
            return false;
        b = v == 1;
        return true;
    }
    // A count of items of at least each bytes, checked against what remains.
    bool Count(uint64_t& n, size_t each)
    {
        // Dividing what remains avoids the overflow that n * each could have. With 100 bytes left
        // and each = 9, n may be at most 11, so a huge count fails here before the caller resizes
        // a vector to it. The value of each need only be a lower bound of an item's written size.
        return Value(n) && n <= (size_ - at_) / (each == 0 ? 1 : each);
    }
    bool Text(std::string& s)
    {
        uint64_t n = 0;
        if (!Count(n, 1))
            return false;
        s.assign(reinterpret_cast<const char*>(data_ + at_), size_t(n));
        at_ += size_t(n);
        return true;
    }
    template <class T> bool Array(std::vector<T>& v)
    {
        uint64_t n = 0;
        if (!Count(n, sizeof(T)))
            return false;
        // Count has already shown that n elements are present, so neither this size nor the
        // product below can overflow.
        v.resize(size_t(n));
        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (n != 0)
            std::memcpy(v.data(), data_ + at_, size_t(n) * sizeof(T));
        at_ += size_t(n) * sizeof(T);
        return true;
    }
    bool Done() const { return at_ == size_; }

    bool Curve(CadNurbsCurve& c)
    {
        if (!Value(c.degree) || !Array(c.knots) || !Array(c.points) || !Array(c.weights))
            return false;
        const size_t count = c.points.size() / 3;
        // The degree is tested first, so the casts to size_t below never see a negative one. With
        // degree 3 and 4 control points, points must hold 12 values and knots 4 + 3 + 1 = 8;
        // weights hold 4 values or none.
        return c.degree >= 1 && c.degree <= kMaxDegree && c.points.size() % 3 == 0 &&
               count > size_t(c.degree) - 1 && c.knots.size() == count + size_t(c.degree) + 1 &&
               (c.weights.empty() || c.weights.size() == count) && Finite(c.knots) &&
               Finite(c.points) && Positive(c.weights);
    }
    bool Surface(CadNurbsSurface& s)
    {
        if (!Value(s.uDegree) || !Value(s.vDegree) || !Value(s.uCount) || !Value(s.vCount) ||
            !Array(s.uKnots) || !Array(s.vKnots) || !Array(s.points) || !Array(s.weights))
            return false;
        if (s.uDegree < 1 || s.uDegree > kMaxDegree || s.vDegree < 1 || s.vDegree > kMaxDegree ||
            s.uCount <= s.uDegree - 1 || s.vCount <= s.vDegree - 1 || s.uCount < 1 || s.vCount < 1)
            return false;
        // Both counts are positive here. As 32-bit values their product stays below 2^62, so with
        // a 64-bit size_t even 3 * count does not wrap.
        const size_t count = size_t(s.uCount) * size_t(s.vCount);
        // A net of 4 by 3 control points with degrees 3 and 2 needs 36 point values, 4 + 3 + 1 = 8
        // u knots and 3 + 2 + 1 = 6 v knots.
        return s.points.size() == 3 * count &&
               s.uKnots.size() == size_t(s.uCount) + size_t(s.uDegree) + 1 &&
               s.vKnots.size() == size_t(s.vCount) + size_t(s.vDegree) + 1 &&
               (s.weights.empty() || s.weights.size() == count) && Finite(s.uKnots) &&
               Finite(s.vKnots) && Finite(s.points) && Positive(s.weights);
    }
    // colors is the size of the scene's colour table, passed down so that each face's colour can
    // be checked where it is read.
    bool Body(CadBody& body, size_t colors)
    {
        uint64_t n = 0;
        // The 9 is the least an edge takes: two 4-byte vertex indices and the curve flag.
        if (!Flag(body.sheet) || !Array(body.vertices) || body.vertices.size() % 3 != 0 ||
            !Finite(body.vertices) || !Count(n, 9))
            return false;
        // Signed, so that the comparisons with e.start and e.end stay signed; against an unsigned
        // count, -1 would turn into a huge number and be refused.
        const int64_t vertices = int64_t(body.vertices.size() / 3);
        body.edges.resize(size_t(n));
        for (CadEdge& e : body.edges)
        {
            // -1 is allowed and means the edge has no vertex at that end. With 4 vertices the
            // range is -1 to 3.
            if (!Value(e.start) || !Value(e.end) || !Flag(e.hasCurve) || e.start < -1 ||
                e.start >= vertices || e.end < -1 || e.end >= vertices)
                return false;
            if (e.hasCurve && !Curve(e.curve))
                return false;
        }
        const int64_t edges = int64_t(body.edges.size());
        if (!Count(n, 8))
            return false;
        body.lumps.resize(size_t(n));
        for (CadLump& lump : body.lumps)
        {
            if (!Count(n, 8))
                return false;
            lump.shells.resize(size_t(n));
            for (CadShell& shell : lump.shells)
            {
                // A face starts with four 4-byte numbers (degrees and counts), hence at least 16
                // bytes.
                if (!Count(n, 16))
                    return false;
                shell.faces.resize(size_t(n));
                for (CadFace& face : shell.faces)
                    if (!Face(face, edges, colors))
                        return false;
            }
        }
        return true;
    }
    bool Face(CadFace& face, int64_t edges, size_t colors)
    {
        uint64_t n = 0;
        // A loop takes at least 9 bytes: its outer flag and an 8-byte coedge count.
        if (!Surface(face.surface) || !Value(face.color) || !ColorIndex(face.color, colors) ||
            !Count(n, 9))
            return false;
        face.loops.resize(size_t(n));
        for (CadLoop& loop : face.loops)
        {
            // A coedge takes at least 6 bytes: a 4-byte edge index and two flags.
            if (!Flag(loop.outer) || !Count(n, 6))
                return false;
            loop.coedges.resize(size_t(n));
            for (CadCoedge& c : loop.coedges)
            {
                // Unlike an edge's vertices, the edge of a coedge is required, so -1 is refused
                // here.
                if (!Value(c.edge) || c.edge < 0 || c.edge >= edges || !Flag(c.reversed) ||
                    !Flag(c.hasPcurve))
                    return false;
                if (c.hasPcurve && !Curve(c.pcurve))
                    return false;
            }
        }
        return true;
    }
    bool Mesh(CadMesh& mesh, size_t colors)
    {
        if (!Array(mesh.positions) || !Array(mesh.normals) || !Array(mesh.indices) ||
            !Array(mesh.triangleColors))
            return false;
        const size_t vertices = mesh.positions.size() / 3;
        // Normals are per vertex and colours per triangle: 4 vertices and 2 triangles mean 12
        // positions, 12 normals, 6 indices and 2 colours. Empty arrays pass together as a mesh
        // without triangles.
        if (mesh.positions.size() % 3 != 0 || mesh.normals.size() != mesh.positions.size() ||
            mesh.indices.size() % 3 != 0 || mesh.triangleColors.size() != mesh.indices.size() / 3)
            return false;
        for (uint32_t i : mesh.indices)
            if (i >= vertices)
                return false;
        for (int32_t c : mesh.triangleColors)
            if (!ColorIndex(c, colors))
                return false;
        return true;
    }
    // There is no "no layer" index as there is for colours; something on no layer has an empty
    // list.
    bool Layers(const std::vector<int32_t>& layers, size_t count)
    {
        for (int32_t l : layers)
            if (l < 0 || size_t(l) >= count)
                return false;
        return true;
    }
    bool Scene(CadScene& scene)
    {
        uint64_t n = 0;
        // Four floats per colour make 16 bytes.
        if (!Count(n, 16))
            return false;
        scene.colors.resize(size_t(n));
        for (auto& c : scene.colors)
            if (!Value(c))
                return false;
        if (!Count(n, 8))
            return false;
        scene.layers.resize(size_t(n));
        for (std::string& layer : scene.layers)
            if (!Text(layer))
                return false;
        const size_t colors = scene.colors.size();
        if (!Count(n, 8))
            return false;
        scene.parts.resize(size_t(n));
        for (CadPart& part : scene.parts)
        {
            // The 32 is a mesh with four empty arrays, each of which still writes its 8-byte
            // count.
            if (!Text(part.name) || !Value(part.color) || !ColorIndex(part.color, colors) ||
                !Array(part.layers) || !Layers(part.layers, scene.layers.size()) || !Count(n, 32))
                return false;
            part.lods.resize(size_t(n));
            for (CadMesh& mesh : part.lods)
                if (!Mesh(mesh, colors))
                    return false;
            if (!Count(n, 8))
                return false;
            part.bodies.resize(size_t(n));
            for (CadBody& body : part.bodies)
                if (!Body(body, colors))
                    return false;
        }
        if (!Count(n, 8))
            return false;
        scene.assemblies.resize(size_t(n));
        for (size_t a = 0; a < scene.assemblies.size(); ++a)
        {
            CadAssembly& assembly = scene.assemblies[a];
            if (!Text(assembly.name) || !Array(assembly.layers) ||
                !Layers(assembly.layers, scene.layers.size()) || !Count(n, 8))
                return false;
            assembly.children.resize(size_t(n));
            for (CadInstance& child : assembly.children)
            {
                if (!Text(child.name) || !Value(child.transform) || !Finite(child.transform) ||
                    !Flag(child.component.assembly) || !Value(child.component.index) ||
                    !Value(child.color) || !ColorIndex(child.color, colors))
                    return false;
                // An assembly may place only assemblies with a smaller index: number 0 can hold
                // parts alone, number 2 can hold 0 and 1. The reader in the child must therefore
                // list children before their parents.
                const size_t limit = child.component.assembly ? a : scene.parts.size();
                if (child.component.index < 0 || size_t(child.component.index) >= limit)
                    return false;
            }
        }
        // The last Count leaves the number of warnings in n, which the resize below uses; n must
        // not be reused in between.
        if (!Flag(scene.root.assembly) || !Value(scene.root.index) ||
            !Value(scene.millimetresPerUnit) || !std::isfinite(scene.millimetresPerUnit) ||
            scene.millimetresPerUnit <= 0 || !Count(n, 8))
            return false;
        const size_t roots = scene.root.assembly ? scene.assemblies.size() : scene.parts.size();
        if (scene.root.index < 0 || size_t(scene.root.index) >= roots)
            return false;
        scene.warnings.resize(size_t(n));
        for (std::string& warning : scene.warnings)
            if (!Text(warning))
                return false;
        // Bytes left over mean that the two sides disagree about the layout, so they fail the read
        // even when every field looked valid.
        return Done();
    }

private:
    static bool ColorIndex(int32_t index, size_t colors)
    {
        // The index < 0 test comes before the cast, since size_t(-1) would be huge. With 3
        // colours, -1, 0, 1 and 2 pass.
        return index >= -1 && (index < 0 || size_t(index) < colors);
    }
    // A template so that the transform can go through the same test as the vectors of doubles.
    template <class C> static bool Finite(const C& values)
    {
        for (double v : values)
            if (!std::isfinite(v))
                return false;
        return true;
    }
    static bool Positive(const std::vector<double>& weights)
    {
        // Written as !(w > 0) because NaN fails every comparison and would slip past w <= 0;
        // isfinite then refuses infinity.
        for (double w : weights)
            if (!(w > 0) || !std::isfinite(w))
                return false;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

// Returns true with a fully checked scene, or false with a message in error. When the child or the
// reader in it fails, scene keeps what it held; when the result is damaged, scene is left empty.
bool ReadCadFileIsolated(const std::string& path, const CadReadOptions& options,
                         const ChildLimits& limits, Progress& progress, CadScene& scene,
                         std::string& error)
{
    // The work handed to the child. What it makes there reaches the parent only through bytes.
    const auto read = [&](std::vector<uint8_t>& bytes, const ChildProgress& report)
    {
        CadScene made;
        std::string why;
        const bool ok = ReadCadFile(path, options, made, why, report);
        Writer out;
        // The result starts with a flag that says what follows: the scene, or the reader's message
        // as text.
        out.Flag(ok);
        if (ok)
            out.Scene(made);
        else
            out.Text(why);
        bytes = std::move(out.bytes);
        // True even when the file could not be read: that outcome travels in the bytes with its
        // message, apart from a failure of the child itself.
        return true;
    };
    std::string stage;
    const auto show = [&](const std::string& label, size_t, size_t total)
    {
        // A new label opens a new stage, and that first report does not advance it. Later reports
        // with the same label advance by one step each, unless the stage has no known total.
        if (label != stage)
        {
            progress.Start(label, total);
            stage = label;
        }
        else if (total != 0)
            progress.Advance();
    };
    std::vector<uint8_t> result;
    const bool ran = RunInChildWithProgress(limits, read, show, result, error);
    // Comes before the test of ran, so that the progress display is closed after a failure too.
    progress.Finish();
    if (!ran)
        return false;
    Reader in(result.data(), result.size());
    bool ok = false;
    if (!in.Flag(ok))
    {
        error = "the reader gave nothing back";
        return false;
    }
    if (!ok)
    {
        // Text leaves error alone when its length does not fit, so the general message takes its
        // place.
        if (!in.Text(error))
            error = "the file could not be read";
        return false;
    }
    scene = CadScene();
    if (!in.Scene(scene))
    {
        // Drops whatever was filled in before the check failed, so that no half-read scene reaches
        // the caller.
        scene = CadScene();
        error = "the reader gave back a damaged result";
        return false;
    }
    return true;
}

} // namespace zyljt
