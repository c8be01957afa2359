/*
 * Reads a STEP, IGES or BREP file into a CadScene: parts, assemblies, colours and layers, with
 * meshes and, on request, exact B-rep bodies. ReadCadFile hands the path to a DocumentReader,
 * which loads the file into an XCAF document, walks its labels to build the component tree, then
 * meshes the parts that the walk collected. That order matters: the walk fills scene_.parts and
 * partLabels_ in step, and MakeParts pairs them by index. BodyBuilder turns one part's shape into
 * bodies whose coedges name shared edges by index. A STEP file cut short gets a second attempt on
 * a temporary copy made by WholeEntities.
 */
#include "tools/zyl-jt/StepScene.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_CheckIterator.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HSequenceOfExtendedString.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapIteratorOfDataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

// Labels ordered by their entry in the document.
struct LabelOrder
{
    // Compares entries as text, so "0:1:1:10" comes before "0:1:1:2". That is enough for a map
    // key: an entry identifies one label within a document, and the labels compared here come from
    // a single document.
    bool operator()(const TDF_Label& a, const TDF_Label& b) const
    {
        TCollection_AsciiString ea, eb;
        TDF_Tool::Entry(a, ea);
        TDF_Tool::Entry(b, eb);
        return std::strcmp(ea.ToCString(), eb.ToCString()) < 0;
    }
};

// The result keeps its dot, so "part.STP" gives ".stp", and it is empty for a name without an
// extension. The cast to unsigned char is needed because tolower is undefined for negative char
// values, which bytes of UTF-8 names can be.
std::string LowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Sizes the buffer by the length in UTF-8 bytes, which exceeds the character count for non-ASCII
// text, then cuts it at the first null byte. An empty text returns before the conversion.
std::string Utf8(const TCollection_ExtendedString& text)
{
    std::string out(text.LengthOfCString(), '\0');
    if (!out.empty())
    {
        // A named pointer is needed because ToUTF8CString takes it by non-const reference.
        Standard_PCharacter buffer = out.data();
        text.ToUTF8CString(buffer);
        out.resize(std::strlen(out.c_str()));
    }
    return out;
}

// A label without a name attribute gives an empty string, which callers store as it is.
std::string LabelName(const TDF_Label& label)
{
    Handle(TDataStd_Name) name;
    if (label.FindAttribute(TDataStd_Name::GetID(), name))
        return Utf8(name->Get());
    return std::string();
}

Matrix16 ToMatrix(const gp_Trsf& t)
{
    // The result is column-major: row r of column c sits at 4 * c + r, while gp_Trsf counts from
    // 1. A pure shift of 5 along x therefore puts 5 in m[12]. The loops fill three rows, so the
    // bottom row stays as in the identity.
    Matrix16 m = kIdentity16;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[size_t(4 * c + r)] = t.Value(r + 1, c + 1);
    return m;
}

// The NURBS form of a 3-D curve over [first, last], not periodic.
bool CurveForm(const Handle(Geom_Curve) & curve, double first, double last, CadNurbsCurve& out)
{
    // The trimmed curve limits the conversion to the edge's own range, so infinite lines convert
    // and a full circle's curve gives just the arc in use.
    Handle(Geom_BSplineCurve) b =
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last));
    if (b.IsNull())
        return false;
    if (b->IsPeriodic())
        b->SetNotPeriodic();
    out = CadNurbsCurve();
    out.degree = b->Degree();
    // KnotSequence repeats knots by their multiplicity, unlike Knots. A quadratic arc with three
    // poles gives the six knots 0, 0, 0, 1, 1, 1, that is poles + degree + 1.
    const TColStd_Array1OfReal& knots = b->KnotSequence();
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
        out.knots.push_back(knots(i));
    for (int i = 1; i <= b->NbPoles(); ++i)
    {
        // Poles are plain Cartesian points, not multiplied by their weights. Weights stay empty
        // for a polynomial curve, so a reader of CadNurbsCurve has to take an empty list as all
        // ones.
        const gp_Pnt p = b->Pole(i);
        out.points.insert(out.points.end(), {p.X(), p.Y(), p.Z()});
        if (b->IsRational())
            out.weights.push_back(b->Weight(i));
    }
    return true;
}

// The NURBS form of a p-curve over [first, last], run the other way when reverse is set, with
// u mirrored to uMirror - u when mirror is set.
bool PcurveForm(const Handle(Geom2d_Curve) & curve, double first, double last, bool reverse,
                bool mirror, double uMirror, CadNurbsCurve& out)
{
    Handle(Geom2d_BSplineCurve) b =
        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(curve, first, last));
    if (b.IsNull())
        return false;
    if (b->IsPeriodic())
        b->SetNotPeriodic();
    // Reverse keeps the parameter range and turns the knots and poles round within it, so it has
    // to come before the knots are copied out.
    if (reverse)
        b->Reverse();
    out = CadNurbsCurve();
    out.degree = b->Degree();
    const TColStd_Array1OfReal& knots = b->KnotSequence();
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
        out.knots.push_back(knots(i));
    for (int i = 1; i <= b->NbPoles(); ++i)
    {
        const gp_Pnt2d p = b->Pole(i);
        // Mirroring the control points mirrors the curve exactly, because the map is affine and
        // the weights are unaffected by it. With uMirror = 10, a pole at u = 3 moves to u = 7. The
        // third coordinate is filled with zero so that p-curves share the layout of 3-D curves.
        out.points.insert(out.points.end(), {mirror ? uMirror - p.X() : p.X(), p.Y(), 0.0});
        if (b->IsRational())
            out.weights.push_back(b->Weight(i));
    }
    return true;
}

// Returns a surface of its own that the caller may change: AddFace turns it over in place. The
// result is in the coordinates of the part, not periodic and clamped at both ends, or null when
// the face has no surface or the conversion gives none. The conversion may also throw
// Standard_Failure, which AddFace catches.
Handle(Geom_BSplineSurface) SurfaceOf(const TopoDS_Face& face)
{
    TopLoc_Location location;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return nullptr;
    Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(surface);
    if (b.IsNull())
    {
        // Bounded to the face first, so that planes and other infinite surfaces convert.
        double u1, u2, v1, v2;
        BRepTools::UVBounds(face, u1, u2, v1, v2);
        b = GeomConvert::SurfaceToBSplineSurface(
            new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2));
    }
    else
    {
        // Copied because the steps below, and UReverse in AddFace, work in place and would
        // otherwise alter the geometry that the shape itself holds.
        b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    }
    if (b.IsNull())
        return nullptr;
    // BRep_Tool::Surface with a location argument returns the surface before placement, so the
    // face's location is applied here.
    if (!location.IsIdentity())
        b->Transform(location.Transformation());
    // Periodicity is removed before the clamping test, since the knot sequence of a periodic
    // surface runs past its bounds and would not have equal end knots.
    if (b->IsUPeriodic())
        b->SetUNotPeriodic();
    if (b->IsVPeriodic())
        b->SetVNotPeriodic();
    // Knots of full multiplicity at both ends (a clamped surface), as JT and the host's
    // NURBS data want: cut at its own bounds, which changes neither shape nor parameters.
    const auto clamped = [](const TColStd_Array1OfReal& knots, int degree)
    {
        // Checks that the first degree + 1 knots are equal, and likewise the last. For degree 3,
        // the sequence 0, 0, 0, 0, 1, 1, 1, 1 passes, while 0, 1, 2, 3 at the start fails at k =
        // 1.
        for (int k = 1; k <= degree; ++k)
            if (knots(knots.Lower() + k) != knots(knots.Lower()) ||
                knots(knots.Upper() - k) != knots(knots.Upper()))
                return false;
        return true;
    };
    if (!clamped(b->UKnotSequence(), b->UDegree()) || !clamped(b->VKnotSequence(), b->VDegree()))
    {
        double u1, u2, v1, v2;
        b->Bounds(u1, u2, v1, v2);
        b->Segment(u1, u2, v1, v2);
    }
    return b;
}

// Expects a surface as SurfaceOf returns it. The counts, knots and poles together have to satisfy
// knots = poles + degree + 1 in each direction, which holds for the full knot sequence of a
// surface that is not periodic.
void SurfaceForm(const Handle(Geom_BSplineSurface) & b, CadNurbsSurface& out)
{
    out = CadNurbsSurface();
    out.uDegree = b->UDegree();
    out.vDegree = b->VDegree();
    out.uCount = b->NbUPoles();
    out.vCount = b->NbVPoles();
    const TColStd_Array1OfReal& uKnots = b->UKnotSequence();
    for (int i = uKnots.Lower(); i <= uKnots.Upper(); ++i)
        out.uKnots.push_back(uKnots(i));
    const TColStd_Array1OfReal& vKnots = b->VKnotSequence();
    for (int i = vKnots.Lower(); i <= vKnots.Upper(); ++i)
        out.vKnots.push_back(vKnots(i));
    // One rational direction is enough to need weights for the whole net, so they are written for
    // every pole or for none.
    const bool rational = b->IsURational() || b->IsVRational();
    // Poles are stored with u running fastest. With uCount = 4, pole (2, 3) is number 2 * 4 + 1 =
    // 9 counting from zero, and its coordinates start at points[27].
    for (int j = 1; j <= out.vCount; ++j)
        for (int i = 1; i <= out.uCount; ++i)
        {
            const gp_Pnt p = b->Pole(i, j);
            out.points.insert(out.points.end(), {p.X(), p.Y(), p.Z()});
            if (rational)
                out.weights.push_back(b->Weight(i, j));
        }
}

// The exact geometry of one part shape as B-rep bodies: its solids as one solid body (a lump
// per solid), its faces outside solids as one sheet body.
class BodyBuilder
{
public:
    // faceColors: colour indices of faces of the shape as it was read.
    explicit BodyBuilder(const TopTools_DataMapOfShapeInteger& faceColors) : faceColors_(faceColors)
    {
    }

    // Appends up to two bodies, the solid one first, and adds to dropped the faces that had no
    // usable surface. It leaves bodies untouched when the conversion is not done. A
    // Standard_Failure from deeper down, such as from an edge curve, passes through to MakeParts.
    void Build(const TopoDS_Shape& original, std::vector<CadBody>& bodies, size_t& dropped)
    {
        // Converted as a whole, so that p-curves follow the new parametrisation of their
        // surfaces.
        BRepBuilderAPI_NurbsConvert convert(original, Standard_True);
        if (!convert.IsDone())
            return;
        // The conversion makes new faces, so the colours, keyed by the faces as read, are bound
        // again to the faces that replaced them. Without this ColorOf would find nothing for a
        // converted face.
        colors_.Clear();
        for (TopTools_DataMapIteratorOfDataMapOfShapeInteger it(faceColors_); it.More(); it.Next())
            colors_.Bind(convert.ModifiedShape(it.Key()), it.Value());
        const TopoDS_Shape shape = convert.Shape();
        CadBody solid;
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
        {
            CadLump lump;
            // TopoDS_Iterator passes the solid's orientation and location on to its shells, so the
            // faces below arrive already placed and oriented.
            for (TopoDS_Iterator it(s.Current()); it.More(); it.Next())
                if (it.Value().ShapeType() == TopAbs_SHELL)
                    lump.shells.push_back(Shell(it.Value(), solid, dropped));
            solid.lumps.push_back(std::move(lump));
        }
        CadBody sheet;
        sheet.sheet = true;
        CadLump sheetLump;
        // The third argument makes the explorer skip shells inside solids, which the loop above
        // has already taken; otherwise they would appear in both bodies.
        for (TopExp_Explorer s(shape, TopAbs_SHELL, TopAbs_SOLID); s.More(); s.Next())
            sheetLump.shells.push_back(Shell(s.Current(), sheet, dropped));
        CadShell loose;
        // Faces that belong to no shell are gathered into one shell, so that they too end up in
        // the sheet body.
        for (TopExp_Explorer f(shape, TopAbs_FACE, TopAbs_SHELL); f.More(); f.Next())
            AddFace(TopoDS::Face(f.Current()), loose, sheet, dropped);
        if (!loose.faces.empty())
            sheetLump.shells.push_back(std::move(loose));
        if (!sheetLump.shells.empty())
            sheet.lumps.push_back(std::move(sheetLump));
        // Bodies are moved out last, because indices_ is keyed by the addresses of the two local
        // bodies while they are being filled.
        if (!solid.lumps.empty())
            bodies.push_back(std::move(solid));
        if (!sheet.lumps.empty())
            bodies.push_back(std::move(sheet));
    }

private:
    // Maps each shape to its place in one body. The maps count from 1, so an index less one is the
    // edge's place in body.edges, or the vertex's place in body.vertices counted in groups of
    // three coordinates. Adding to a map and appending to the body therefore have to go together.
    struct Indices
    {
        TopTools_IndexedMapOfShape edges;
        TopTools_IndexedMapOfShape vertices;
    };

    CadShell Shell(const TopoDS_Shape& shell, CadBody& body, size_t& dropped)
    {
        CadShell out;
        for (TopExp_Explorer f(shell, TopAbs_FACE); f.More(); f.Next())
            AddFace(TopoDS::Face(f.Current()), out, body, dropped);
        return out;
    }

    // Returns the zero-based vertex number. The map ignores orientation, so the end of one edge
    // and the start of the next share an entry when they are the same topological vertex. Vertices
    // that merely coincide in space stay separate.
    int Vertex(const TopoDS_Vertex& v, CadBody& body)
    {
        Indices& indices = indices_[&body];
        int index = indices.vertices.FindIndex(v);
        if (index == 0)
        {
            index = indices.vertices.Add(v);
            const gp_Pnt p = BRep_Tool::Pnt(v);
            body.vertices.insert(body.vertices.end(), {p.X(), p.Y(), p.Z()});
        }
        return index - 1;
    }

    // Returns the zero-based edge number and makes the edge at the first request. Lookup ignores
    // orientation, so two faces that meet at an edge get the same number, and a seam used twice by
    // one face does too. The direction of use is kept in the coedge, while the edge itself is
    // stored forward.
    int Edge(const TopoDS_Edge& e, CadBody& body)
    {
        Indices& indices = indices_[&body];
        const TopoDS_Edge forward = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
        int index = indices.edges.FindIndex(forward);
        if (index != 0)
            return index - 1;
        CadEdge edge;
        TopoDS_Vertex first, last;
        TopExp::Vertices(forward, first, last);
        // An edge without an end vertex leaves that end of the CadEdge at its default.
        if (!first.IsNull())
            edge.start = Vertex(first, body);
        if (!last.IsNull())
            edge.end = Vertex(last, body);
        double a = 0, b = 0;
        TopLoc_Location location;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(forward, location, a, b);
        if (!curve.IsNull())
        {
            // Transformed returns a new curve, so the one in the shape, which other placements may
            // share, is left as it is.
            if (!location.IsIdentity())
                curve = Handle(Geom_Curve)::DownCast(curve->Transformed(location.Transformation()));
            edge.hasCurve = CurveForm(curve, a, b, edge.curve);
        }
        // Registered in the map at the same moment as the edge is appended, to keep both counts
        // equal. The Vertex calls above touch the vertex map alone and do not disturb this.
        indices.edges.Add(forward);
        body.edges.push_back(std::move(edge));
        return static_cast<int>(body.edges.size()) - 1;
    }

    // Adds one face with its surface and loops to shell, while the edges and vertices go to body,
    // which is why both are passed. A face whose surface is null or fails to convert is counted in
    // dropped, and the other faces of the part carry on.
    void AddFace(const TopoDS_Face& face, CadShell& shell, CadBody& body, size_t& dropped)
    {
        Handle(Geom_BSplineSurface) surface;
        try
        {
            surface = SurfaceOf(face);
        }
        catch (const Standard_Failure&)
        {
        }
        if (surface.IsNull())
        {
            ++dropped;
            return;
        }
        // A reversed face has its material on the other side of its surface: the surface is
        // turned over in u, and its loops are mirrored and walked backwards to keep the
        // material on their left.
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        double u1, u2, v1, v2;
        // The bounds give the axis of the mirroring: UReverse maps u to u1 + u2 - u within the
        // same range, and the p-curves must follow the same rule. On a range of 0 to 10 a point at
        // u = 3 goes to u = 7.
        surface->Bounds(u1, u2, v1, v2);
        if (reversed)
            surface->UReverse();
        CadFace out;
        SurfaceForm(surface, out.surface);
        out.color = ColorOf(face);
        // The loops are read from the face taken as forward, so that edge orientations refer to
        // the natural side of the surface. The reversal is then applied once, by hand, below.
        const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
        const TopoDS_Wire outer = BRepTools::OuterWire(forward);
        for (TopoDS_Iterator w(forward); w.More(); w.Next())
        {
            if (w.Value().ShapeType() != TopAbs_WIRE)
                continue;
            const TopoDS_Wire wire = TopoDS::Wire(w.Value());
            CadLoop loop;
            loop.outer = wire.IsSame(outer);
            // The wire explorer visits edges in the order in which they connect, which the stored
            // order of a wire does not promise. The face helps it to choose the next edge where
            // several meet at a vertex, as at a seam.
            for (BRepTools_WireExplorer e(wire, forward); e.More(); e.Next())
            {
                const TopoDS_Edge& edge = e.Current();
                // Degenerate edges (at poles and apexes) have no curve in space: the loop is
                // closed there from the surface's singular side instead.
                if (BRep_Tool::Degenerated(edge))
                    continue;
                CadCoedge coedge;
                coedge.edge = Edge(edge, body);
                coedge.reversed = edge.Orientation() == TopAbs_REVERSED;
                double a = 0, b = 0;
                // The edge is passed with its own orientation because a seam edge has two p-curves
                // on the face, and the orientation picks the one for this use.
                Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, forward, a, b);
                // The p-curve is stored in the final direction of the coedge. A reversed edge
                // needs one turn and a reversed face another, so the two cancel. A forward edge on
                // a reversed face gets its p-curve turned and ends as a reversed coedge; a
                // reversed edge there keeps its p-curve's direction and ends as a forward one.
                if (!pcurve.IsNull())
                    coedge.hasPcurve = PcurveForm(pcurve, a, b, coedge.reversed != reversed,
                                                  reversed, u1 + u2, coedge.pcurve);
                // This flip must follow the p-curve step, which needs the edge's orientation as it
                // was read.
                if (reversed)
                    coedge.reversed = !coedge.reversed;
                loop.coedges.push_back(std::move(coedge));
            }
            // A wire made up of degenerate edges alone leaves no coedges, and so no loop.
            if (loop.coedges.empty())
                continue;
            // Turning each coedge is not enough: their sequence has to be reversed too, or the end
            // of one would no longer meet the start of the next.
            if (reversed)
                std::reverse(loop.coedges.begin(), loop.coedges.end());
            out.loops.push_back(std::move(loop));
        }
        shell.faces.push_back(std::move(out));
    }

    // Gives -1 for a face without a colour of its own. Unlike TakeMesh, it does not fall back to
    // the part's colour.
    int ColorOf(const TopoDS_Face& converted) const
    {
        const int* color = colors_.Seek(converted);
        return color != nullptr ? *color : -1;
    }

    // Held by reference, so the map given to the constructor has to outlive the builder.
    const TopTools_DataMapOfShapeInteger& faceColors_;
    TopTools_DataMapOfShapeInteger colors_;
    // One set of maps per body, so an edge used by both a solid and a sheet is written once in
    // each. The keys are the addresses of Build's local bodies, so a builder serves one Build
    // call; MakeParts makes a new one per part.
    std::map<const CadBody*, Indices> indices_;
};

// The entities of a STEP data section, each as its text from "#id=" to its ';', with the ids
// it refers to. Quoted strings are skipped over ('' inside one is a quote); text after the
// last whole entity is left out.
struct StepEntity
{
    size_t begin = 0;
    size_t end = 0; // one past the ';'
    // Zero stands for a statement that does not begin with "#number", such as "ENDSEC;".
    long id = 0;
    std::vector<long> refs;
};

// Scans the text once from offset from. For "#12=LINE('',#3,#4);" it gives id 12 and refs 3 and 4,
// with end just past the semicolon. The start of the next entity is the character after that, so
// leading line breaks belong to the entity that follows them.
std::vector<StepEntity> SplitEntities(const std::string& text, size_t from)
{
    std::vector<StepEntity> out;
    StepEntity current;
    current.begin = from;
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            // A doubled quote needs no special case: the first one closes the string and the
            // second opens it again at once. In 'it''s; ok' the semicolon is thus still inside the
            // quotes and does not end the entity.
            if (c == '\'')
                quoted = false;
            continue;
        }
        if (c == '\'')
            quoted = true;
        else if (c == '#')
        {
            size_t j = i + 1;
            long value = 0;
            // The limit on value stops the accumulation before very long digit runs can overflow a
            // 64-bit long.
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) &&
                   value < 1000000000L)
                value = value * 10 + (text[j++] - '0');
            // A '#' without digits after it is no reference and is passed over.
            if (j == i + 1)
                continue;
            // The first number of an entity is its own id, the others are references.
            if (current.id == 0 && text.find_first_not_of(" \t\r\n", current.begin) == i)
                current.id = value;
            else
                current.refs.push_back(value);
            // The loop's own increment then lands on the first character after the number.
            i = j - 1;
        }
        else if (c == ';')
        {
            current.end = i + 1;
            out.push_back(std::move(current));
            current = StepEntity();
            current.begin = i + 1;
        }
    }
    return out;
}

// A copy of the STEP file at path that keeps only what can be read whole, when the file is cut
// short (its data section never ends): the entities up to the last whole one, less those that
// refer, directly or not, to an entity the file no longer holds (the reader does not survive
// such references). Its path, or empty.
std::string WholeEntities(const std::string& path)
{
    // Files above 2 GiB are not repaired, since the whole text is held in memory along with its
    // copy.
    constexpr std::uintmax_t kMaxRepaired = std::uintmax_t(1) << 31;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxRepaired)
        return std::string();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Repair is tried for a text that starts with the STEP marker, has a data section, and lacks
    // the end marker after it. Anything else returns an empty path, which leaves the first read's
    // failure standing.
    const size_t data = text.find("DATA;");
    if (text.rfind("ISO-10303-21", 0) != 0 || data == std::string::npos ||
        text.find("END-ISO-10303-21", data) != std::string::npos)
        return std::string();
    std::vector<StepEntity> entities = SplitEntities(text, data + 5);
    // Maps an id to its place in entities. When an id occurs twice, emplace keeps the first.
    std::map<long, size_t> byId;
    for (size_t e = 0; e < entities.size(); ++e)
        if (entities[e].id > 0)
            byId.emplace(entities[e].id, e);
    // Drop the entities whose references dangle, until none does.
    std::vector<bool> kept(entities.size(), true);
    // Repeats because dropping one entity can leave an earlier one dangling. If #1 refers to #2
    // and #2 to a lost #9, the first pass keeps #1 and drops #2, the second drops #1, and the
    // third changes nothing. Entries go from kept to dropped and not back, so the loop ends.
    // Entities that refer to one another in a ring survive if nothing else is lost.
    for (bool changed = true; changed;)
    {
        changed = false;
        for (size_t e = 0; e < entities.size(); ++e)
        {
            if (!kept[e])
                continue;
            for (long ref : entities[e].refs)
            {
                auto found = byId.find(ref);
                if (found == byId.end() || !kept[found->second])
                {
                    kept[e] = false;
                    changed = true;
                    break;
                }
            }
        }
    }
    // The header and "DATA;" are taken over unchanged; the kept entities follow in file order,
    // without statements that have no id. The closing lines are then written anew, so a surviving
    // "ENDSEC;" is not repeated.
    std::string out = text.substr(0, data + 5);
    for (size_t e = 0; e < entities.size(); ++e)
        if (kept[e] && entities[e].id > 0)
            out.append(text, entities[e].begin, entities[e].end - entities[e].begin);
    out += "\nENDSEC;\nEND-ISO-10303-21;\n";
    const fs::path repaired =
        fs::temp_directory_path() / ("zyl-jt-step-" + std::to_string(::getpid()) + ".stp");
    std::ofstream file(repaired, std::ios::binary | std::ios::trunc);
    file << out;
    // Closed before the test below, so that an error in flushing the last bytes also counts as
    // failure. The caller removes the file once it has been read.
    file.close();
    return file ? repaired.string() : std::string();
}

// Per-face colours of a part shape: colours of sub-shapes that hold faces (solids, shells)
// first, then those of single faces, which win.
TopTools_DataMapOfShapeInteger FaceColors(const TDF_Label& part,
                                          const std::function<int(const TDF_Label&)>& colorOf)
{
    TopTools_DataMapOfShapeInteger colors;
    TDF_LabelSequence subs;
    XCAFDoc_ShapeTool::GetSubShapes(part, subs);
    // Pass 0 takes the sub-shapes that are not faces, pass 1 the faces. Bind replaces an earlier
    // value, so for a red solid with one blue face the first pass binds its faces to red and the
    // second rebinds that one to blue. Within a pass, the later label wins.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= subs.Length(); ++i)
        {
            const TopoDS_Shape sub = XCAFDoc_ShapeTool::GetShape(subs(i));
            if (sub.IsNull() || (sub.ShapeType() == TopAbs_FACE) != (pass == 1))
                continue;
            const int color = colorOf(subs(i));
            if (color < 0)
                continue;
            for (TopExp_Explorer f(sub, TopAbs_FACE); f.More(); f.Next())
                colors.Bind(f.Current(), color);
        }
    return colors;
}

// Whether the triangle has an area to show: the mesher leaves slivers of none where a face
// closes at a pole or an apex.
bool HasArea(const float* a, const float* b, const float* c)
{
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    // The cross product and extent are both squared lengths, so the test does not depend on the
    // model's size. Edges of 10 and 0.001 at right angles give 0.01 against a limit of 1e-10 and
    // are kept. Two equal corners give zero, and the strict comparison rejects them even when the
    // extent is zero as well.
    const double extent =
        std::max(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) > 1e-12 * extent;
}

// The triangles the mesher left on the faces of shape, with normals from the surface.
void TakeMesh(const TopoDS_Shape& shape, const TopTools_DataMapOfShapeInteger& faceColors,
              int partColor, CadMesh& mesh)
{
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& triangles = BRep_Tool::Triangulation(face, location);
        if (triangles.IsNull() || triangles->NbTriangles() == 0)
            continue;
        const gp_Trsf trsf = location.Transformation();
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        const int* faceColor = faceColors.Seek(face);
        const int color = faceColor != nullptr ? *faceColor : partColor;
        Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        // Number of vertices already in the mesh. Node numbers count from 1 within their face, so
        // after a first face with four nodes, triangle (1, 2, 3) of the second becomes 4, 5, 6.
        // Faces do not share vertices, which keeps their normals apart along sharp edges.
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        if (!triangles->HasNormals())
            triangles->ComputeNormals();
        for (int n = 1; n <= triangles->NbNodes(); ++n)
        {
            const gp_Pnt p = triangles->Node(n).Transformed(trsf);
            gp_Dir normal = triangles->Normal(n);
            if (!surface.IsNull() && triangles->HasUVNodes())
            {
                const gp_Pnt2d uv = triangles->UVNode(n);
                GeomLProp_SLProps props(surface, uv.X(), uv.Y(), 1, 1e-9);
                if (props.IsNormalDefined())
                    normal = props.Normal();
            }
            normal.Transform(trsf);
            if (reversed)
                normal.Reverse();
            mesh.positions.insert(mesh.positions.end(), {float(p.X()), float(p.Y()), float(p.Z())});
            mesh.normals.insert(mesh.normals.end(),
                                {float(normal.X()), float(normal.Y()), float(normal.Z())});
        }
        for (int t = 1; t <= triangles->NbTriangles(); ++t)
        {
            int a = 0, b = 0, c = 0;
            triangles->Triangle(t).Get(a, b, c);
            // Swapping two corners turns the winding round, since the mesher orients triangles by
            // the surface and not by the face.
            if (reversed)
                std::swap(b, c);
            // The range tests have to come first, because HasArea reads the positions through
            // these node numbers.
            if (a < 1 || b < 1 || c < 1 || a > triangles->NbNodes() || b > triangles->NbNodes() ||
                c > triangles->NbNodes() ||
                !HasArea(&mesh.positions[3 * (base + uint32_t(a - 1))],
                         &mesh.positions[3 * (base + uint32_t(b - 1))],
                         &mesh.positions[3 * (base + uint32_t(c - 1))]))
                continue;
            mesh.indices.insert(mesh.indices.end(), {base + uint32_t(a - 1), base + uint32_t(b - 1),
                                                     base + uint32_t(c - 1)});
            // One colour per triangle, appended together with its three indices and skipped
            // together with them.
            mesh.triangleColors.push_back(color);
        }
    }
}

// Carries one file through loading, the walk over the labels and the making of parts. Its maps and
// counters gather state for a single scene, so an object is used for one Read.
class DocumentReader
{
public:
    DocumentReader(const CadReadOptions& options, CadScene& scene, const CadProgress& progress)
        : options_(options), scene_(scene), progress_(progress)
    {
    }

    // Returns false with error set when loading fails or no component has faces. The scene may by
    // then be partly filled, for instance with colours.
    bool Read(const std::string& path, std::string& error)
    {
        Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
        app->NewDocument("MDTV-XCAF", doc_);
        shapes_ = XCAFDoc_DocumentTool::ShapeTool(doc_->Main());
        colorTool_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
        layerTool_ = XCAFDoc_DocumentTool::LayerTool(doc_->Main());
        Stage("reading " + fs::path(path).filename().string(), 0, 0);
        const std::string ext = LowerExtension(path);
        bool read = false;
        if (ext == ".brep")
            read = ReadBrep(path, error);
        else if (ext == ".iges" || ext == ".igs")
            read = ReadIges(path, error);
        else
            read = ReadStep(path, error);
        if (!read)
            return false;
        // The scene's own default stands when the document gives no length unit or one that is not
        // positive.
        double mmPerUnit = 1.0;
        if (XCAFDoc_DocumentTool::GetLengthUnit(doc_, mmPerUnit,
                                                UnitsMethods_LengthUnit_Millimeter) &&
            mmPerUnit > 0)
            scene_.millimetresPerUnit = mmPerUnit;
        TDF_LabelSequence free;
        shapes_->GetFreeShapes(free);
        std::vector<CadComponentRef> tops;
        for (int i = 1; i <= free.Length(); ++i)
        {
            CadComponentRef top = Component(free(i), 0);
            if (top.index >= 0)
                tops.push_back(top);
        }
        if (tops.empty())
        {
            error = "the file holds no shape with faces";
            return false;
        }
        // A single top component becomes the root itself. Several are placed under a new assembly
        // named after the file, appended last so that it too follows the assemblies it places.
        if (tops.size() == 1)
            scene_.root = tops.front();
        else
        {
            CadAssembly root;
            root.name = fs::path(path).stem().string();
            for (const CadComponentRef& top : tops)
            {
                CadInstance instance;
                instance.name = ComponentName(top);
                instance.component = top;
                root.children.push_back(std::move(instance));
            }
            scene_.assemblies.push_back(std::move(root));
            scene_.root = {true, static_cast<int32_t>(scene_.assemblies.size() - 1)};
        }
        if (faceless_ != 0)
            Warn(std::to_string(faceless_) + " shapes without faces are left out");
        // Runs after the whole tree is walked: scene_.parts no longer grows, so the reference
        // MakeParts holds to a part stays valid.
        MakeParts();
        return true;
    }

private:
    // Progress is optional. A total of 0 is sent for steps whose length is not known beforehand.
    void Stage(const std::string& label, size_t done, size_t total)
    {
        if (progress_)
            progress_(label, done, total);
    }

    void Warn(const std::string& text) { scene_.warnings.push_back(text); }

    bool ReadStep(const std::string& path, std::string& error)
    {
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        reader.SetLayerMode(true);
        // Files that the model refers to are found beside it only from an absolute path.
        std::error_code ec;
        const std::string absolute = fs::absolute(path, ec).string();
        if (fs::file_size(path, ec) == 0 && !ec)
        {
            error = "the file is empty";
            return false;
        }
        IFSelect_ReturnStatus status = reader.ReadFile(ec ? path.c_str() : absolute.c_str());
        if (status != IFSelect_RetDone)
        {
            // A file cut short is read up to its last whole entity.
            const std::string whole = WholeEntities(path);
            // Tried after a failed read, whatever the cause; WholeEntities decides whether the
            // file is one cut short. If the second read fails as well, its status chooses the
            // message below.
            if (!whole.empty())
            {
                status = reader.ReadFile(whole.c_str());
                std::remove(whole.c_str());
                if (status == IFSelect_RetDone)
                    Warn("the file ends early; what it holds whole is read, the rest is left out");
            }
        }
        if (status != IFSelect_RetDone)
        {
            error = status == IFSelect_RetVoid ? "the file holds no STEP data"
                                               : "not a readable STEP file";
            return false;
        }
        STEPControl_Reader& step = reader.ChangeReader();
        // Separates a file that was parsed but offers nothing to transfer from one that could not
        // be parsed, so that the user gets a message that fits.
        if (step.NbRootsForTransfer() == 0)
        {
            const int entities = step.Model().IsNull() ? 0 : step.Model()->NbEntities();
            error = entities == 0 ? "the file holds no entities"
                                  : "none of the file's " + std::to_string(entities) +
                                        " entities is a shape of a kind the reader supports";
            return false;
        }
        // Entities that failed their checks give a warning and not an error: the transfer still
        // goes ahead with what can be used.
        Interface_CheckIterator checks = step.WS()->ModelCheckList();
        size_t failed = 0;
        for (checks.Start(); checks.More(); checks.Next())
            if (checks.Value()->HasFailed())
                ++failed;
        if (failed != 0)
            Warn(std::to_string(failed) + " entities of the file could not be read");
        Stage("transferring the STEP shapes", 0, 0);
        if (!reader.Transfer(doc_))
        {
            error = "no shape of the file could be transferred";
            return false;
        }
        return true;
    }

    // Loads like ReadStep, but without an attempt at repair and without counting failed entities.
    bool ReadIges(const std::string& path, std::string& error)
    {
        IGESCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        reader.SetLayerMode(true);
        const IFSelect_ReturnStatus status = reader.ReadFile(path.c_str());
        if (status != IFSelect_RetDone)
        {
            error = status == IFSelect_RetVoid ? "the file holds no IGES data"
                                               : "not a readable IGES file";
            return false;
        }
        if (reader.NbRootsForTransfer() == 0)
        {
            error = "the file holds no shapes that can be read";
            return false;
        }
        if (!reader.Transfer(doc_))
        {
            error = "no shape of the file could be transferred";
            return false;
        }
        return true;
    }

    bool ReadBrep(const std::string& path, std::string& error)
    {
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, path.c_str(), builder) || shape.IsNull())
        {
            error = "not a readable BREP file";
            return false;
        }
        // False keeps a compound as one shape instead of splitting it into an assembly, so a BREP
        // file gives a single part. It is named after the file, because the format carries no
        // names.
        const TDF_Label label = shapes_->AddShape(shape, Standard_False);
        TDataStd_Name::Set(
            label, TCollection_ExtendedString(fs::path(path).stem().string().c_str(), true));
        return true;
    }

    // Returns the index of the label's colour in scene_.colors, or -1 for none. The surface colour
    // is preferred to the general one. Equal values, alpha included, share one entry.
    int Color(const TDF_Label& label)
    {
        Quantity_ColorRGBA rgba;
        if (!colorTool_->GetColor(label, XCAFDoc_ColorSurf, rgba) &&
            !colorTool_->GetColor(label, XCAFDoc_ColorGen, rgba))
            return -1;
        const Quantity_Color& rgb = rgba.GetRGB();
        const std::array<float, 4> value = {float(rgb.Red()), float(rgb.Green()), float(rgb.Blue()),
                                            rgba.Alpha()};
        auto found = colorIndex_.find(value);
        if (found != colorIndex_.end())
            return found->second;
        scene_.colors.push_back(value);
        const int index = static_cast<int>(scene_.colors.size()) - 1;
        colorIndex_.emplace(value, index);
        return index;
    }

    // Returns indices into scene_.layers, adding a name the first time it is met, so labels on the
    // same layer share an index.
    std::vector<int32_t> Layers(const TDF_Label& label)
    {
        std::vector<int32_t> out;
        Handle(TColStd_HSequenceOfExtendedString) names;
        if (!layerTool_->GetLayers(label, names) || names.IsNull())
            return out;
        for (int i = 1; i <= names->Length(); ++i)
        {
            const std::string name = Utf8(names->Value(i));
            auto found = layerIndex_.find(name);
            if (found == layerIndex_.end())
            {
                scene_.layers.push_back(name);
                found = layerIndex_.emplace(name, int32_t(scene_.layers.size() - 1)).first;
            }
            out.push_back(found->second);
        }
        return out;
    }

    std::string ComponentName(const CadComponentRef& ref) const
    {
        return ref.assembly ? scene_.assemblies[size_t(ref.index)].name
                            : scene_.parts[size_t(ref.index)].name;
    }

    // The part or assembly of a shape label, made once per label; assemblies are listed
    // after the assemblies they place.
    CadComponentRef Component(const TDF_Label& label, int depth)
    {
        constexpr int kMaxDepth = 1000;
        // The map also holds labels found to be empty, so a faceless shape placed many times is
        // examined and counted once.
        auto found = components_.find(label);
        if (found != components_.end())
            return found->second;
        // Ends the recursion for assemblies nested too deeply or within themselves; the map alone
        // would not, as a label enters it after its children are done. The result is not stored,
        // since the same label may be met again at a smaller depth.
        if (depth > kMaxDepth)
            return {};
        CadComponentRef ref;
        if (XCAFDoc_ShapeTool::IsAssembly(label))
        {
            CadAssembly assembly;
            assembly.name = LabelName(label);
            assembly.layers = Layers(label);
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(label, components);
            for (int i = 1; i <= components.Length(); ++i)
            {
                TDF_Label referred;
                if (!XCAFDoc_ShapeTool::GetReferredShape(components(i), referred))
                    continue;
                CadInstance instance;
                // An instance whose component comes back with a negative index is left out. The
                // assembly is a local object because this call may append to scene_.assemblies,
                // which would invalidate a reference into it.
                instance.component = Component(referred, depth + 1);
                if (instance.component.index < 0)
                    continue;
                instance.name = LabelName(components(i));
                instance.transform =
                    ToMatrix(XCAFDoc_ShapeTool::GetLocation(components(i)).Transformation());
                instance.color = Color(components(i));
                assembly.children.push_back(std::move(instance));
            }
            // An assembly left without children counts as empty itself, so the removal passes up
            // through its parents.
            if (assembly.children.empty())
            {
                components_.emplace(label, CadComponentRef());
                return {};
            }
            scene_.assemblies.push_back(std::move(assembly));
            ref = {true, static_cast<int32_t>(scene_.assemblies.size() - 1)};
        }
        else
        {
            TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
            if (shape.IsNull() || !TopExp_Explorer(shape, TopAbs_FACE).More())
            {
                // Empty shapes, and curves and points alone, have nothing to show.
                ++faceless_;
                components_.emplace(label, CadComponentRef());
                return {};
            }
            CadPart part;
            part.name = LabelName(label);
            part.color = Color(label);
            part.layers = Layers(label);
            // Appended together with the label below: MakeParts relies on equal positions in the
            // two lists.
            scene_.parts.push_back(std::move(part));
            partLabels_.push_back(label);
            ref = {false, static_cast<int32_t>(scene_.parts.size() - 1)};
        }
        components_.emplace(label, ref);
        return ref;
    }

    // A thousandth of the diagonal of the box around the parts, each in its own coordinates and
    // without its placement. A box of 300 by 400 by 0 gives about 0.5. The last argument of Add
    // keeps existing triangles out of the measurement. The value 0.1 serves when there is no
    // extent.
    double DefaultChordal() const
    {
        Bnd_Box box;
        for (const TDF_Label& label : partLabels_)
            BRepBndLib::Add(XCAFDoc_ShapeTool::GetShape(label), box, Standard_False);
        if (box.IsVoid())
            return 0.1;
        const double diagonal = std::sqrt(box.SquareExtent());
        return diagonal > 0 ? diagonal * 1e-3 : 0.1;
    }

    // Gives each collected part its meshes, finest first, and its bodies if asked for. A failure
    // is confined to the part concerned, and the counts are reported as warnings at the end.
    void MakeParts()
    {
        const double chordal = options_.chordal > 0 ? options_.chordal : DefaultChordal();
        const double angle = options_.angleDeg * M_PI / 180.0;
        size_t emptyParts = 0, droppedFaces = 0, failedBodies = 0;
        for (size_t i = 0; i < partLabels_.size(); ++i)
        {
            Stage("meshing the parts", i, partLabels_.size());
            CadPart& part = scene_.parts[i];
            TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(partLabels_[i]);
            const TopTools_DataMapOfShapeInteger faceColors =
                FaceColors(partLabels_[i], [this](const TDF_Label& l) { return Color(l); });
            for (int lod = 0; lod < options_.lods; ++lod)
            {
                // Each level doubles the angle and quadruples the chordal deviation, as the
                // deviation of a chord from an arc grows with the square of its angle. From 20
                // degrees, or 0.349 radians, the angle goes to 0.698 and 1.396, and at level 3 it
                // is held at 1.5.
                const double scale = std::pow(2.0, lod);
                try
                {
                    // Existing triangles are removed first, since the mesher may keep a mesh that
                    // already meets the tolerance, and a coarser level would then repeat the finer
                    // one.
                    BRepTools::Clean(shape);
                    BRepMesh_IncrementalMesh mesher(shape, chordal * scale * scale, Standard_False,
                                                    std::min(angle * scale, 1.5), Standard_False);
                    CadMesh mesh;
                    TakeMesh(shape, faceColors, part.color, mesh);
                    part.lods.push_back(std::move(mesh));
                }
                catch (const Standard_Failure&)
                {
                    // Coarser levels are given up after a failure, while the finer ones already
                    // made are kept. This way a level's position in lods remains its number.
                    break;
                }
            }
            if (part.lods.empty() || part.lods.front().indices.empty())
                ++emptyParts;
            if (options_.brep)
            {
                try
                {
                    BodyBuilder(faceColors).Build(shape, part.bodies, droppedFaces);
                }
                catch (const Standard_Failure&)
                {
                    // Bodies are cleared so that a part has its exact geometry or none; its meshes
                    // are not affected.
                    part.bodies.clear();
                    ++failedBodies;
                }
            }
        }
        Stage("meshing the parts", partLabels_.size(), partLabels_.size());
        if (emptyParts != 0)
            Warn(std::to_string(emptyParts) + " parts gave no triangles");
        if (droppedFaces != 0)
            Warn(std::to_string(droppedFaces) +
                 " faces have no surface in NURBS form and are left out of the B-rep");
        if (failedBodies != 0)
            Warn(std::to_string(failedBodies) + " parts' exact geometry could not be converted");
    }

    const CadReadOptions& options_;
    CadScene& scene_;
    const CadProgress& progress_;
    Handle(TDocStd_Document) doc_;
    Handle(XCAFDoc_ShapeTool) shapes_;
    Handle(XCAFDoc_ColorTool) colorTool_;
    Handle(XCAFDoc_LayerTool) layerTool_;
    std::map<TDF_Label, CadComponentRef, LabelOrder> components_;
    // Label of the part at the same index in scene_.parts.
    std::vector<TDF_Label> partLabels_;
    size_t faceless_ = 0;
    std::map<std::array<float, 4>, int> colorIndex_;
    std::map<std::string, int32_t> layerIndex_;
};

} // namespace

// Goes by the name alone, without opening the file. ReadCadFile itself does not ask: it gives an
// unknown extension to the STEP reader.
bool IsCadFile(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    return ext == ".step" || ext == ".stp" || ext == ".iges" || ext == ".igs" || ext == ".brep";
}

// On false, error holds the reason and scene should not be used, as it may be partly filled. Open
// CASCADE exceptions are turned into such an error here.
bool ReadCadFile(const std::string& path, const CadReadOptions& options, CadScene& scene,
                 std::string& error, const CadProgress& progress)
{
    // The scene is emptied first, so nothing from an earlier read remains. The messenger below is
    // shared by the process: its printers stay removed after this call.
    scene = CadScene();
    // Open CASCADE reports on its own channels; the tool's one-line errors speak for it.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
    try
    {
        return DocumentReader(options, scene, progress).Read(path, error);
    }
    catch (const Standard_Failure& failure)
    {
        error = std::string("the reader failed: ") + failure.GetMessageString();
        return false;
    }
}

} // namespace zyljt
