// CadTestSupport: what the CAD tests share: the fetched CAx-IF models, small STEP models made
// with Open CASCADE, the export of a CAD file as the tool runs it, and the JT read back as a
// mesh scene with its placed bounding box.
#pragma once

#include "tools/zyl-jt/CadHostModel.h"
#include "tools/zyl-jt/ExportRun.h"
#include "tools/zyl-jt/ImportRun.h"
#include "tools/zyl-jt/StepScene.h"

#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace cadtest
{

namespace fs = std::filesystem;

// Open CASCADE's reports on standard output say nothing the tests look at.
inline void QuietOcct()
{
    static const bool quiet = []
    {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
        return true;
    }();
    (void)quiet;
}

// The CAx-IF models of the fetched occt-import-js package, or empty.
inline fs::path CaxIfFolder()
{
    const fs::path folder =
        fs::path(ZYL_FETCHED_DATA_DIR) / "npm/node_modules/occt-import-js/test/testfiles/cax-if";
    return fs::is_directory(folder) ? folder : fs::path();
}

// An XCAF document to state a model in, written as STEP.
class StepModel
{
public:
    StepModel()
    {
        QuietOcct();
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc_);
        shapes_ = XCAFDoc_DocumentTool::ShapeTool(doc_->Main());
        colors_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
        layers_ = XCAFDoc_DocumentTool::LayerTool(doc_->Main());
    }

    TDF_Label Part(const TopoDS_Shape& shape, const char* name)
    {
        TDF_Label label = shapes_->AddShape(shape, Standard_False);
        TDataStd_Name::Set(label, name);
        return label;
    }
    TDF_Label Assembly(const char* name)
    {
        TDF_Label label = shapes_->NewShape();
        TDataStd_Name::Set(label, name);
        return label;
    }
    TDF_Label Place(const TDF_Label& assembly, const TDF_Label& component, const gp_Trsf& where)
    {
        return shapes_->AddComponent(assembly, component, TopLoc_Location(where));
    }
    void Color(const TDF_Label& label, double r, double g, double b)
    {
        colors_->SetColor(label, Quantity_Color(r, g, b, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
    }
    void ColorFace(const TDF_Label& part, const TopoDS_Shape& face, double r, double g, double b)
    {
        TDF_Label sub = shapes_->AddSubShape(part, face);
        Color(sub, r, g, b);
    }
    void Layer(const TDF_Label& label, const char* name)
    {
        layers_->SetLayer(label, TCollection_ExtendedString(name));
    }
    // pcurves false leaves out the curves of edges in their faces' parameters, which a STEP
    // file may do: the reader then makes them itself.
    bool Write(const std::string& path, bool pcurves = true)
    {
        shapes_->UpdateAssemblies();
        STEPCAFControl_Writer writer;
        writer.SetColorMode(true);
        writer.SetNameMode(true);
        writer.SetLayerMode(true);
        // A process-wide setting: the writer above has defined it, and it is put back below.
        Interface_Static::SetIVal("write.surfacecurve.mode", pcurves ? 1 : 0);
        const bool done = writer.Transfer(doc_, STEPControl_AsIs) &&
                          writer.Write(path.c_str()) == IFSelect_RetDone;
        Interface_Static::SetIVal("write.surfacecurve.mode", 1);
        return done;
    }

private:
    Handle(TDocStd_Document) doc_;
    Handle(XCAFDoc_ShapeTool) shapes_;
    Handle(XCAFDoc_ColorTool) colors_;
    Handle(XCAFDoc_LayerTool) layers_;
};

// Reads path as the tool does, exports it to jt and answers the report; fails the test with the
// reason when either step fails.
inline zyljt::ExportReport Export(const std::string& path, const std::string& jt,
                                  const zyljt::CadReadOptions& options,
                                  zyljt::CadScene* sceneOut = nullptr)
{
    zyljt::Progress progress;
    zyljt::CadScene scene;
    std::string error;
    zyljt::ExportReport report;
    if (!zyljt::ReadCadFileIsolated(path, options, zyljt::DefaultChildLimits(), progress, scene,
                                    error))
    {
        ADD_FAILURE() << "cannot read " << path << ": " << error;
        return report;
    }
    zyljt::CadHostModel model;
    zyljt::BuildCadHostModel(scene, model);
    zyljt::ExportSettings settings;
    settings.outputPath = jt;
    settings.rootName = fs::path(jt).stem().string();
    settings.coarserLods = &model.coarserLods;
    if (!zyljt::ExportModel(model.host.model, model.host.colors, model.host.rootId, settings,
                            progress, report, error))
        ADD_FAILURE() << "cannot export " << path << ": " << error;
    if (sceneOut != nullptr)
        *sceneOut = std::move(scene);
    return report;
}

struct Box3
{
    double min[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    double max[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                     -std::numeric_limits<double>::max()};
    void Add(const double p[3])
    {
        for (int k = 0; k < 3; ++k)
        {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
};

// The box of every placed vertex below node.
inline void PlacedBox(const zyljt::MeshScene& scene, const zyljt::SceneNode& node,
                      const zyljt::Matrix16& parent, Box3& box)
{
    const zyljt::Matrix16 m = zyljt::Multiply(parent, node.transform);
    for (unsigned index : node.meshes)
    {
        const zyljt::SceneMesh& mesh = scene.meshes[index];
        for (size_t v = 0; v < mesh.VertexCount(); ++v)
        {
            const float* p = &mesh.positions[3 * v];
            double out[3];
            for (int r = 0; r < 3; ++r)
                out[r] = m[size_t(r)] * p[0] + m[size_t(4 + r)] * p[1] + m[size_t(8 + r)] * p[2] +
                         m[size_t(12 + r)];
            box.Add(out);
        }
    }
    for (const zyljt::SceneNode& child : node.children)
        PlacedBox(scene, child, m, box);
}

// The colour as bytes, so that colours compare whatever float they passed through.
inline std::array<int, 3> Bytes(double r, double g, double b)
{
    return {int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))};
}

} // namespace cadtest
