// The yardstick of `zyl-jt export model.step`: Open CASCADE's own STEP to glTF conversion of
// the same model, and the model itself.
//
//   step_gltf generate OUT.step [PARTS]   an assembly of PARTS distinct parts (default 120):
//                                         drilled, filleted blocks, cylinders, cones and
//                                         spheres in a grid, each its own colour
//   step_gltf gltf IN.step OUT.glb [CHORDAL [ANGLE]]
//                                         reads IN.step with Open CASCADE's document reader,
//                                         meshes every part (the chordal tolerance in the
//                                         file's unit, default 0.05; the angle in degrees,
//                                         default 20) and writes it with RWGltf_CafWriter
//
// Time both as whole processes, with zyl-jt given the same tolerance and one level of detail
// (`zyl-jt export IN.step -o OUT.jt --lods 1 --chordal 0.05`) and with its default three:
//
//   step_gltf generate /tmp/parts.step
//   /usr/bin/time -v zyl-jt export /tmp/parts.step -o /tmp/parts.jt --lods 1 --chordal 0.05
//   /usr/bin/time -v step_gltf gltf /tmp/parts.step /tmp/parts.glb 0.05
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_ProgressRange.hxx>
#include <Quantity_Color.hxx>
#include <RWGltf_CafWriter.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

TopoDS_Shape PartShape(int i)
{
    const double s = 10.0 + (i % 7);
    switch (i % 4)
    {
    case 0:
    {
        // A block with a hole through it.
        TopoDS_Shape block = BRepPrimAPI_MakeBox(s, s + 2, s / 2).Shape();
        TopoDS_Shape hole =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(s / 2, (s + 2) / 2, -1), gp_Dir(0, 0, 1)),
                                     s / 6 + (i % 3) * 0.3, s)
                .Shape();
        return BRepAlgoAPI_Cut(block, hole).Shape();
    }
    case 1:
    {
        // A block with its vertical edges rounded.
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(s, s, s / 3).Shape();
        BRepFilletAPI_MakeFillet fillet(block);
        for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next())
        {
            TopoDS_Vertex a, b;
            TopExp::Vertices(TopoDS::Edge(e.Current()), a, b);
            const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
            if (std::fabs(pa.X() - pb.X()) < 1e-9 && std::fabs(pa.Y() - pb.Y()) < 1e-9)
                fillet.Add(1.0 + (i % 5) * 0.2, TopoDS::Edge(e.Current()));
        }
        return fillet.Shape();
    }
    case 2:
        return BRepPrimAPI_MakeCylinder(s / 3, s + (i % 5)).Shape();
    default:
        return (i / 4) % 2 == 0 ? BRepPrimAPI_MakeCone(s / 3, s / 8, s).Shape()
                                : BRepPrimAPI_MakeSphere(s / 3 + (i % 5) * 0.1).Shape();
    }
}

int Generate(const std::string& path, int parts)
{
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    TDF_Label assembly = shapes->NewShape();
    TDataStd_Name::Set(assembly, "parts");
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(parts))));
    for (int i = 0; i < parts; ++i)
    {
        TDF_Label part = shapes->AddShape(PartShape(i), Standard_False);
        TDataStd_Name::Set(part, TCollection_ExtendedString(("part " + std::to_string(i)).c_str()));
        colors->SetColor(
            part, Quantity_Color((i % 5) / 4.0, (i % 3) / 2.0, (i % 7) / 6.0, Quantity_TOC_RGB),
            XCAFDoc_ColorSurf);
        gp_Trsf where;
        where.SetTranslation(gp_Vec(30.0 * (i % columns), 30.0 * (i / columns), 0));
        shapes->AddComponent(assembly, part, TopLoc_Location(where));
    }
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    writer.SetColorMode(Standard_True);
    writer.SetNameMode(Standard_True);
    if (!writer.Transfer(doc, STEPControl_AsIs) || writer.Write(path.c_str()) != IFSelect_RetDone)
    {
        std::fprintf(stderr, "step_gltf: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int ToGltf(const std::string& in, const std::string& out, double chordal, double angleDeg)
{
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    STEPCAFControl_Reader reader;
    reader.SetColorMode(Standard_True);
    reader.SetNameMode(Standard_True);
    if (reader.ReadFile(in.c_str()) != IFSelect_RetDone || !reader.Transfer(doc))
    {
        std::fprintf(stderr, "step_gltf: cannot read %s\n", in.c_str());
        return 1;
    }
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    TDF_LabelSequence labels;
    shapes->GetShapes(labels);
    for (int i = 1; i <= labels.Length(); ++i)
        if (XCAFDoc_ShapeTool::IsSimpleShape(labels(i)))
            BRepMesh_IncrementalMesh(XCAFDoc_ShapeTool::GetShape(labels(i)), chordal,
                                     Standard_False, angleDeg * M_PI / 180, Standard_False);
    RWGltf_CafWriter writer(out.c_str(), Standard_True);
    TColStd_IndexedDataMapOfStringString info;
    if (!writer.Perform(doc, info, Message_ProgressRange()))
    {
        std::fprintf(stderr, "step_gltf: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && (argc == 3 || argc == 4))
        return Generate(argv[2], argc == 4 ? std::atoi(argv[3]) : 120);
    if (mode == "gltf" && argc >= 4 && argc <= 6)
        return ToGltf(argv[2], argv[3], argc > 4 ? std::atof(argv[4]) : 0.05,
                      argc > 5 ? std::atof(argv[5]) : 20);
    std::fputs("usage: step_gltf generate OUT.step [PARTS]\n"
               "       step_gltf gltf IN.step OUT.glb [CHORDAL [ANGLE]]\n",
               stderr);
    return 2;
}
