/*
 * Turns a mesh scene into a STEP file by way of an Open CASCADE document of parts and assemblies.
 * WriteStepFile lets DocumentWriter walk the node tree, then updates the assemblies, sets the
 * length unit, transfers the document and renames a finished partial file over the target. A child
 * with a rigid transform becomes a placed component; under another kind of transform, the child
 * and all below it get their geometry remade in place. A part is tried from its B-rep first and
 * built of flat facets from its meshes when that gives no shape. Parts and B-rep shapes already
 * made are remembered, so repeats share a label or copy a shape.
 */
#include "tools/zyl-jt/StepWriter.h"

#include "tools/zyl-jt/StepBrep.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Surface.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <unistd.h>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

// Bounds the recursion of Component and Baked, which hand one running depth to each other. A node
// more than 1000 levels below the root gives a null label and is left out with its subtree.
constexpr int kMaxDepth = 1000;

// The flag makes Open CASCADE decode the bytes as UTF-8; without it each byte would become a
// character of its own and accented names would come out garbled.
TCollection_ExtendedString Text(const std::string& utf8)
{
    return TCollection_ExtendedString(utf8.c_str(), Standard_True);
}

// The rotation and translation of m, or false when m is anything else (a scale, a shear, a
// mirror).
bool RigidTransform(const Matrix16& m, gp_Trsf& out)
{
    // Matrices hold their columns one after another: elements 0 to 2, 4 to 6 and 8 to 10 are the
    // axes, 12 to 14 the translation. Elements 3, 7, 11 and 15 are the bottom row, which must be 0
    // 0 0 1 for an affine map.
    if (std::fabs(m[3]) > 1e-12 || std::fabs(m[7]) > 1e-12 || std::fabs(m[11]) > 1e-12 ||
        std::fabs(m[15] - 1) > 1e-12)
        return false;
    // The axes must be of unit length and at right angles to each other. A scale of 2 gives a dot
    // product of 4 where 1 is due; a shear with axes (1,0,0) and (0.5,1,0) gives 0.5 where 0 is
    // due. Both are refused.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
        {
            double dot = 0;
            for (int r = 0; r < 3; ++r)
                dot += m[size_t(4 * a + r)] * m[size_t(4 * b + r)];
            if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > 1e-9)
                return false;
        }
    // A mirror passes the test above, since (-1,0,0), (0,1,0), (0,0,1) are still perpendicular
    // unit axes. Its determinant of -1 tells it from a rotation, which has +1.
    const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                       m[8] * (m[1] * m[6] - m[5] * m[2]);
    if (det < 0)
        return false;
    try
    {
        // SetValues takes the matrix row by row, so the column-ordered elements are picked in
        // steps of four, each row ending with its translation.
        out.SetValues(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
    return true;
}

// One faceted shell of a mesh: vertices merged by position, every edge made once.
TopoDS_Shell FacetedShell(const SceneMesh& mesh, size_t& faces)
{
    // The caller sets faces to 0 and reads it afterwards: it goes up by one for each facet made,
    // and a shell with none is to be dropped. Triangle indices must lie below VertexCount().
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    // Keyed by exact coordinates, so mesh vertices repeated for their normals or texture share one
    // topological vertex. Positions that differ in the last bit stay apart. Without the merging,
    // neighbouring triangles would have no common edges.
    std::map<std::array<float, 3>, TopoDS_Vertex> vertices;
    std::vector<TopoDS_Vertex> byIndex(mesh.VertexCount());
    for (size_t v = 0; v < mesh.VertexCount(); ++v)
    {
        const std::array<float, 3> p = {mesh.positions[3 * v], mesh.positions[3 * v + 1],
                                        mesh.positions[3 * v + 2]};
        TopoDS_Vertex& vertex = vertices[p];
        if (vertex.IsNull())
            builder.MakeVertex(vertex, gp_Pnt(p[0], p[1], p[2]), 1e-7);
        byIndex[v] = vertex;
    }
    // Keyed by the direction the edge was first made in, as the identities of its start and end
    // vertices. The bare pointers stay valid because byIndex holds the vertices throughout.
    std::map<std::pair<const void*, const void*>, TopoDS_Edge> edges;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        const TopoDS_Vertex* corner[3];
        gp_Pnt p[3];
        for (int k = 0; k < 3; ++k)
        {
            corner[k] = &byIndex[mesh.indices[3 * t + size_t(k)]];
            p[k] = BRep_Tool::Pnt(*corner[k]);
        }
        // The normal's length is twice the triangle's area. Slivers with almost none, and
        // triangles with two corners merged into one vertex, are skipped, as they have no plane to
        // lie in.
        const gp_Vec normal = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        if (normal.Magnitude() <= 1e-12 || corner[0]->IsSame(*corner[1]) ||
            corner[1]->IsSame(*corner[2]) || corner[0]->IsSame(*corner[2]))
            continue;
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        for (int k = 0; k < 3; ++k)
        {
            const TopoDS_Vertex& a = *corner[k];
            const TopoDS_Vertex& b = *corner[(k + 1) % 3];
            const void* ka = a.TShape().get();
            const void* kb = b.TShape().get();
            // Neighbours wound alike run along their common edge in opposite directions. Triangles
            // 0 1 2 and 2 1 3 show it: the first makes the edge 1 to 2, the second looks for 2 to
            // 1, finds that edge under its reverse and adds it reversed. The shell is joined by
            // such shared edges.
            auto found = edges.find({kb, ka});
            if (found != edges.end())
            {
                builder.Add(wire, found->second.Reversed());
                continue;
            }
            // Reached when the opposite direction is not in the map. If two triangles run the same
            // way along an edge, the lookup gives the edge already made, so it is not made twice.
            TopoDS_Edge& edge = edges[{ka, kb}];
            if (edge.IsNull())
                edge = BRepBuilderAPI_MakeEdge(a, b).Edge();
            builder.Add(wire, edge);
        }
        wire.Closed(Standard_True);
        // The plane's normal comes from the corner order, so the face looks the way the triangle
        // is wound.
        BRepBuilderAPI_MakeFace face(gp_Pln(p[0], gp_Dir(normal)), wire, Standard_True);
        if (!face.IsDone())
            continue;
        builder.Add(shell, face.Face());
        ++faces;
    }
    return shell;
}

// The shape under the transform m (any affine map); solids a mirror turned inside out are
// turned back.
TopoDS_Shape Transformed(const TopoDS_Shape& shape, const Matrix16& m)
{
    TopoDS_Shape out;
    try
    {
        gp_Trsf similarity;
        similarity.SetValues(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10],
                             m[14]);
        // The copy flag duplicates the geometry, so the shape passed in, which made_ keeps for
        // other parts, stays as it was built.
        out = BRepBuilderAPI_Transform(shape, similarity, Standard_True).Shape();
    }
    catch (const Standard_Failure&)
    {
        gp_GTrsf affine;
        affine.SetVectorialPart(gp_Mat(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]));
        affine.SetTranslationPart(gp_XYZ(m[12], m[13], m[14]));
        out = BRepBuilderAPI_GTransform(shape, affine, Standard_True).Shape();
    }
    for (TopExp_Explorer s(out, TopAbs_SOLID); s.More(); s.Next())
    {
        TopoDS_Solid solid = TopoDS::Solid(s.Current());
        BRepLib::OrientClosedSolid(solid);
    }
    return out;
}

// Builds the document's labels from the node tree. The scene, the progress, the B-reps and the
// report are held by reference or pointer and must outlive the object; breps may be null, and then
// every part is faceted.
class DocumentWriter
{
public:
    DocumentWriter(const MeshScene& scene, Progress& progress, const PartBreps* breps,
                   StepWriteReport& report)
        : scene_(scene), progress_(progress), breps_(breps), report_(report)
    {
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc_);
        shapes_ = XCAFDoc_DocumentTool::ShapeTool(doc_->Main());
        colors_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
    }

    const Handle(TDocStd_Document) & Document() const { return doc_; }
    // Assemblies made here know their shapes only once they are updated.
    void Update() { shapes_->UpdateAssemblies(); }

    // The label of the node's component, or a null label when it shows nothing.
    TDF_Label Component(const SceneNode& node, int depth)
    {
        // The node's own transform is not applied here: the caller places the returned label with
        // it, or calls Baked instead.
        if (depth > kMaxDepth)
            return TDF_Label();
        std::vector<std::pair<TDF_Label, gp_Trsf>> placed;
        if (!node.meshes.empty())
        {
            // A leaf is its part and needs no assembly around it, so leaves with the same meshes
            // return the same label and become instances of one part. When there are children too,
            // the meshes join them as one more component, at the identity.
            TDF_Label part = Part(node.meshes, node.name, nullptr);
            if (node.children.empty())
                return part;
            if (!part.IsNull())
                placed.emplace_back(part, gp_Trsf());
        }
        for (const SceneNode& child : node.children)
        {
            // Stays the identity when the child is baked, because its transform is then already in
            // the geometry and placing it as well would apply it twice.
            gp_Trsf where;
            TDF_Label label;
            if (RigidTransform(child.transform, where))
                label = Component(child, depth + 1);
            else
                label = Baked(child, child.transform, depth + 1);
            if (!label.IsNull())
                placed.emplace_back(label, where);
        }
        // A null label travels upwards: a subtree with nothing to show leaves no empty assembly
        // behind.
        if (placed.empty())
            return TDF_Label();
        TDF_Label assembly = shapes_->NewShape();
        TDataStd_Name::Set(assembly, Text(node.name));
        for (const auto& [label, where] : placed)
            shapes_->AddComponent(assembly, label, TopLoc_Location(where));
        return assembly;
    }

    size_t Faces() const { return faces_; }

private:
    // The node below a transform that no placement can carry, with that transform (and every
    // transform below it) applied to its geometry.
    TDF_Label Baked(const SceneNode& node, const Matrix16& transform, int depth)
    {
        if (depth > kMaxDepth)
            return TDF_Label();
        std::vector<TDF_Label> parts;
        if (!node.meshes.empty())
        {
            TDF_Label part = Part(node.meshes, node.name, &transform);
            if (!part.IsNull())
                parts.push_back(part);
        }
        // Children are baked too, even those whose own transform is rigid, with the product of all
        // transforms since the first one no placement could carry. That is why the components
        // below are added with an empty location.
        for (const SceneNode& child : node.children)
        {
            TDF_Label label = Baked(child, Multiply(transform, child.transform), depth + 1);
            if (!label.IsNull())
                parts.push_back(label);
        }
        // With no placement to carry, a lone label can stand for the node itself; this node's name
        // is then not written.
        if (parts.size() == 1)
            return parts.front();
        if (parts.empty())
            return TDF_Label();
        TDF_Label assembly = shapes_->NewShape();
        TDataStd_Name::Set(assembly, Text(node.name));
        for (const TDF_Label& label : parts)
            shapes_->AddComponent(assembly, label, TopLoc_Location());
        return assembly;
    }

    // Gives the label for a list of meshes, made from the B-rep if there is one that works and
    // from facets if not. With a null transform the result is shared between nodes; with a
    // transform it is made afresh.
    TDF_Label Part(const std::vector<unsigned>& meshes, const std::string& name,
                   const Matrix16* transform)
    {
        if (transform == nullptr)
        {
            // The key is the list of mesh indices in order, so {2, 5} and {5, 2} are different
            // parts. A shared part keeps the name of the node that came first. Baked parts stay
            // out of the map, as their geometry fits one transform alone.
            auto found = parts_.find(meshes);
            if (found != parts_.end())
                return found->second;
        }
        progress_.Advance();
        TDF_Label exact = ExactPart(meshes, name, transform);
        if (!exact.IsNull())
        {
            if (transform == nullptr)
                parts_.emplace(meshes, exact);
            return exact;
        }
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        // Each shell is kept with its mesh's material, since colours can be set only after the
        // shape has its label.
        std::vector<std::pair<TopoDS_Shape, int>> shells;
        for (unsigned index : meshes)
        {
            if (index >= scene_.meshes.size())
                continue;
            const SceneMesh& source = scene_.meshes[index];
            SceneMesh baked;
            const SceneMesh* mesh = &source;
            if (transform != nullptr)
            {
                // The copy brings the indices and material along; only the positions are replaced.
                // For example, with m[0] = 2, m[12] = 10 and no shear, x = 3 becomes 2 * 3 + 10 =
                // 16.
                baked = source;
                const Matrix16& m = *transform;
                for (size_t v = 0; v + 2 < baked.positions.size(); v += 3)
                {
                    const double x = source.positions[v], y = source.positions[v + 1],
                                 z = source.positions[v + 2];
                    for (int r = 0; r < 3; ++r)
                        baked.positions[v + size_t(r)] =
                            float(m[size_t(r)] * x + m[size_t(4 + r)] * y + m[size_t(8 + r)] * z +
                                  m[size_t(12 + r)]);
                }
                mesh = &baked;
            }
            size_t faces = 0;
            TopoDS_Shell shell = FacetedShell(*mesh, faces);
            if (faces == 0)
                continue;
            faces_ += faces;
            builder.Add(compound, shell);
            shells.emplace_back(shell, source.material);
        }
        TDF_Label label;
        if (!shells.empty())
        {
            // One shell is written as it is and its colour goes on the part. Several go into a
            // compound, where each coloured shell gets a label of its own. AddShape's false flag
            // keeps the compound one part instead of splitting it into an assembly.
            const bool single = shells.size() == 1;
            label = shapes_->AddShape(single ? shells.front().first : TopoDS_Shape(compound),
                                      Standard_False);
            TDataStd_Name::Set(label, Text(name));
            for (const auto& [shell, material] : shells)
            {
                if (material < 0 || size_t(material) >= scene_.materials.size() ||
                    !scene_.materials[size_t(material)].hasColor)
                    continue;
                const auto& rgba = scene_.materials[size_t(material)].rgba;
                const Quantity_Color color(rgba[0], rgba[1], rgba[2], Quantity_TOC_RGB);
                TDF_Label target = single ? label : shapes_->AddSubShape(label, shell);
                if (!target.IsNull())
                    colors_->SetColor(target, color, XCAFDoc_ColorSurf);
            }
        }
        // A null label is stored as well, so meshes that gave no facets are not worked through
        // again for the next node that has them.
        if (transform == nullptr)
            parts_.emplace(meshes, label);
        if (!label.IsNull())
            ++report_.facetedParts;
        return label;
    }

    // The part of meshes made of its B-rep, or a null label when it has none or the B-rep
    // makes no valid shape (said once per part).
    TDF_Label ExactPart(const std::vector<unsigned>& meshes, const std::string& name,
                        const Matrix16* transform)
    {
        if (breps_ == nullptr)
            return TDF_Label();
        auto found = breps_->byMeshes.find(meshes);
        if (found == breps_->byMeshes.end() || found->second >= breps_->elements.size())
            return TDF_Label();
        // One entry per B-rep element, made at the first request. A failed one stays with a null
        // shape, so later parts of the same element go straight to facets without a second
        // warning, and solids are counted once per element.
        auto [made, added] = made_.try_emplace(found->second);
        if (added)
        {
            std::string why;
            made->second.shape =
                BrepElementShape(breps_->elements[found->second], made->second.counts, why);
            if (made->second.shape.IsNull())
                report_.warnings.push_back("part \"" + name + "\": " + why + "; written as facets");
            else
                report_.solids += made->second.counts.solids;
        }
        if (made->second.shape.IsNull())
            return TDF_Label();
        // A part made of a B-rep that another part (the same part in another colour) already
        // stands for gets a copy: the document keeps one label per shape.
        TopoDS_Shape shape = made->second.shape;
        if (transform != nullptr)
            shape = Transformed(shape, *transform);
        else if (made->second.uses > 0)
            shape = BRepBuilderAPI_Copy(shape).Shape();
        // Counts transformed uses too. The first use without a transform takes the stored shape
        // itself if nothing came before it; later ones take a copy.
        ++made->second.uses;
        TDF_Label label = shapes_->AddShape(shape, Standard_False);
        TDataStd_Name::Set(label, Text(name));
        ColourFaces(label, shape, made->second.shape, meshes);
        faces_ += made->second.counts.faces;
        ++report_.exactParts;
        return label;
    }

    // Null stands for "no colour": an index or material out of range, a negative material, or a
    // material without a colour.
    const SceneMaterial* MeshColour(unsigned index) const
    {
        if (index >= scene_.meshes.size())
            return nullptr;
        const int material = scene_.meshes[index].material;
        return material >= 0 && size_t(material) < scene_.materials.size() &&
                       scene_.materials[size_t(material)].hasColor
                   ? &scene_.materials[size_t(material)]
                   : nullptr;
    }

    // The B-rep's faces say nothing of colour; the part's meshes do. A part whose meshes
    // agree on a colour takes it; otherwise every face takes the colour of the mesh triangle
    // nearest to a point inside it (local is the shape in the meshes' coordinates, placed the
    // same shape as written).
    void ColourFaces(const TDF_Label& label, const TopoDS_Shape& placed, const TopoDS_Shape& local,
                     const std::vector<unsigned>& meshes)
    {
        const SceneMaterial* first = nullptr;
        bool same = true;
        size_t triangles = 0;
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            const SceneMaterial* colour = MeshColour(meshes[i]);
            // The first mesh sets the measure. A coloured mesh beside an uncoloured one counts as
            // a difference, which also makes sure that both pointers are valid when their rgba
            // values are compared.
            if (i == 0)
                first = colour;
            else if ((colour == nullptr) != (first == nullptr) ||
                     (colour != nullptr && colour->rgba != first->rgba))
                same = false;
            if (meshes[i] < scene_.meshes.size())
                triangles += scene_.meshes[meshes[i]].TriangleCount();
        }
        if (same)
        {
            if (first != nullptr)
                colors_->SetColor(label, ToColour(*first), XCAFDoc_ColorSurf);
            return;
        }
        // Triangle centres, at most about 20 000 of them for the part.
        const size_t stride = std::max<size_t>(1, triangles / 20000);
        // The stride is a whole-number division: 15 000 triangles give 1 and all are kept, 100 000
        // give 5 and 20 000 are kept. The limit matters because every face is compared with every
        // sample.
        std::vector<std::pair<gp_Pnt, const SceneMaterial*>> samples;
        for (unsigned index : meshes)
        {
            if (index >= scene_.meshes.size())
                continue;
            const SceneMesh& mesh = scene_.meshes[index];
            const SceneMaterial* colour = MeshColour(index);
            // Counting starts again at 0 for each mesh, so even a mesh smaller than the stride
            // gives one sample and its colour is not lost.
            for (size_t t = 0; t < mesh.TriangleCount(); t += stride)
            {
                gp_XYZ centre;
                for (int k = 0; k < 3; ++k)
                {
                    const size_t v = mesh.indices[3 * t + size_t(k)];
                    if (3 * v + 2 >= mesh.positions.size())
                        continue;
                    centre += gp_XYZ(mesh.positions[3 * v], mesh.positions[3 * v + 1],
                                     mesh.positions[3 * v + 2]) /
                              3.0;
                }
                // Samples without a colour are kept on purpose: a face nearest to one is left
                // uncoloured below instead of taking the colour of a mesh further away.
                samples.emplace_back(gp_Pnt(centre), colour);
            }
        }
        if (samples.empty())
            return;
        TopExp_Explorer out(placed, TopAbs_FACE);
        // Both shapes are walked in step, as a transformed or copied shape keeps the order of its
        // faces. The point is taken from the local face, in the samples' coordinates, while the
        // colour goes to the matching placed face, the one the document knows.
        for (TopExp_Explorer in(local, TopAbs_FACE); in.More() && out.More(); in.Next(), out.Next())
        {
            gp_Pnt inside;
            if (!InnerPoint(TopoDS::Face(in.Current()), inside))
                continue;
            const SceneMaterial* colour = nullptr;
            double best = std::numeric_limits<double>::max();
            for (const auto& [point, c] : samples)
            {
                const double d = point.SquareDistance(inside);
                // Squared distances order the samples as distances would, without the root. On a
                // tie the earlier sample wins.
                if (d < best)
                {
                    best = d;
                    colour = c;
                }
            }
            if (colour == nullptr)
                continue;
            TDF_Label face = shapes_->AddSubShape(label, out.Current());
            if (!face.IsNull())
                colors_->SetColor(face, ToColour(*colour), XCAFDoc_ColorSurf);
        }
    }

    static Quantity_Color ToColour(const SceneMaterial& m)
    {
        return Quantity_Color(m.rgba[0], m.rgba[1], m.rgba[2], Quantity_TOC_RGB);
    }

    // A point of the face inside its boundary: the first of a grid over its parameter box
    // that its wires enclose.
    static bool InnerPoint(const TopoDS_Face& face, gp_Pnt& point)
    {
        // The middle of the parameter box can fall in a hole or outside a trimmed outline, hence
        // the search. Returns false when none of the points tried is strictly inside, as can
        // happen with a very thin face; such a face gets no colour.
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (surface.IsNull())
            return false;
        BRepClass_FaceClassifier classifier;
        constexpr int kSteps = 7;
        for (int step = 0; step <= kSteps * kSteps; ++step)
        {
            // The middle first, then the grid.
            const double fu = step == 0 ? 0.5 : ((step - 1) % kSteps + 0.5) / kSteps;
            // The step divides as a whole number, giving the row, while the remainder gives the
            // column. Step 8 is column 0 of row 1: fu = 0.5 / 7, about 0.07, and fv = 1.5 / 7,
            // about 0.21. The half keeps the points off the box's border.
            const double fv = step == 0 ? 0.5 : ((step - 1) / kSteps + 0.5) / kSteps;
            const gp_Pnt2d uv(u0 + fu * (u1 - u0), v0 + fv * (v1 - v0));
            classifier.Perform(face, uv, 1e-7);
            if (classifier.State() == TopAbs_IN)
            {
                point = surface->Value(uv.X(), uv.Y());
                return true;
            }
        }
        return false;
    }

    // What became of one B-rep element. A null shape means it was tried and failed; uses is the
    // number of parts written from it so far.
    struct MadeShape
    {
        TopoDS_Shape shape;
        BrepShapeCounts counts;
        size_t uses = 0;
    };

    const MeshScene& scene_;
    Progress& progress_;
    const PartBreps* breps_;
    StepWriteReport& report_;
    // By index into the B-rep elements, while parts_ goes by mesh list: several mesh lists can
    // name one element.
    std::map<size_t, MadeShape> made_;
    Handle(TDocStd_Document) doc_;
    Handle(XCAFDoc_ShapeTool) shapes_;
    Handle(XCAFDoc_ColorTool) colors_;
    std::map<std::vector<unsigned>, TDF_Label> parts_;
    // Faces of the parts as made, not as placed: a part of 12 facets placed three times adds 12.
    // Zero tells WriteStepFile that there is nothing to write.
    size_t faces_ = 0;
};

} // namespace

// Goes by the last extension alone, in any case of letters: "A.STP" passes, "a.step.gz" does not.
// The cast to unsigned char is needed because tolower is undefined for negative values.
bool IsStepFile(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".step" || ext == ".stp";
}

// Returns false with a reason in error when nothing was written. mmPerUnit is the scene's unit in
// millimetres: with 25.4 a length of 2 is written as 50.8 mm; zero or less counts as 1. breps and
// report may be null.
bool WriteStepFile(const MeshScene& scene, double mmPerUnit, const std::string& path,
                   Progress& progress, std::string& error, const PartBreps* breps,
                   StepWriteReport* report)
{
    StepWriteReport ignored;
    StepWriteReport& out = report != nullptr ? *report : ignored;
    // Counts and warnings are added up during the run, so a report used before must start empty.
    out = StepWriteReport();
    // The messenger belongs to the whole process: Open CASCADE's messages stay off the console
    // after this call too.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
    const fs::path target(path);
    // Lies beside the target so that the rename stays within one file system, and carries the
    // process number so that two processes do not share it: "out/x.step" in process 42 gives
    // "out/.x.step.partial-42".
    const fs::path partial = target.parent_path() / ("." + target.filename().string() +
                                                     ".partial-" + std::to_string(::getpid()));
    try
    {
        progress.Start("making the STEP shapes", 0);
        DocumentWriter writer(scene, progress, breps, out);
        TDF_Label root = writer.Component(scene.root, 0);
        progress.Finish();
        if (root.IsNull() || writer.Faces() == 0)
        {
            error = "the JT file shows no triangles to write";
            return false;
        }
        // Must come after the whole tree is built and before the transfer, as the assemblies get
        // their shapes from their components here.
        writer.Update();
        // The writer converts the scene's unit to the file's millimetres.
        XCAFDoc_DocumentTool::SetLengthUnit(writer.Document(), mmPerUnit > 0 ? mmPerUnit : 1.0,
                                            UnitsMethods_LengthUnit_Millimeter);
        Interface_Static::SetCVal("write.step.schema", "AP214IS");
        progress.Start("writing " + target.filename().string(), 0);
        STEPCAFControl_Writer step;
        step.SetColorMode(Standard_True);
        step.SetNameMode(Standard_True);
        // A failed transfer skips the write. Both go to the partial file's side, so a target from
        // an earlier run stays whole until the rename.
        const bool written = step.Transfer(writer.Document(), STEPControl_AsIs) &&
                             step.Write(partial.string().c_str()) == IFSelect_RetDone;
        progress.Finish();
        std::error_code ec;
        if (written)
            fs::rename(partial, target, ec);
        // Covers a failed write and a failed rename alike. Removing the partial file reuses ec,
        // whose new value is not looked at.
        if (!written || ec)
        {
            fs::remove(partial, ec);
            error = "the STEP file could not be written";
            return false;
        }
        return true;
    }
    catch (const Standard_Failure& failure)
    {
        progress.Finish();
        std::error_code ec;
        fs::remove(partial, ec);
        error = std::string("the STEP writer failed: ") + failure.GetMessageString();
        return false;
    }
}

} // namespace zyljt
