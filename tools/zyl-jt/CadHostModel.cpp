#include "tools/zyl-jt/CadHostModel.h"

#include "platform/host/Color.h"
#include "platform/host/memory/MemoryNurbsCurveData.h"
#include "platform/host/memory/MemoryNurbsSurfaceData.h"

#include <algorithm>
#include <cmath>

namespace zyljt
{

namespace
{

using ZYL::UTF16String;
using ZYL::UTF8String;

// The colour of triangles that have none, in a mesh whose other triangles are coloured.
constexpr std::array<float, 4> kNeutral = {0.8f, 0.8f, 0.8f, 1.0f};

int ToByte(float fraction)
{
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255.0f));
}

ZYL::NurbsCurveForm CurveForm(const CadNurbsCurve& c)
{
    ZYL::NurbsCurveForm form;
    form.degree = c.degree;
    form.knots = c.knots;
    form.points = c.points;
    form.weights = c.weights;
    return form;
}

ZYL::NurbsSurfaceForm SurfaceForm(const CadNurbsSurface& s)
{
    ZYL::NurbsSurfaceForm form;
    form.uDegree = s.uDegree;
    form.vDegree = s.vDegree;
    form.uCount = s.uCount;
    form.vCount = s.vCount;
    form.uKnots = s.uKnots;
    form.vKnots = s.vKnots;
    form.points = s.points;
    form.weights = s.weights;
    return form;
}

class Builder
{
public:
    Builder(const CadScene& scene, CadHostModel& out) : scene_(scene), out_(out) {}

    void Build()
    {
        out_.unit = UnitOfMillimetres(scene_.millimetresPerUnit);
        out_.unitKnown = out_.unit != ZYL::eUnitNone;
        if (!out_.unitKnown)
            out_.unit = ZYL::eUnitMillimeter;
        for (size_t i = 0; i < scene_.colors.size(); ++i)
            colorIds_.push_back(Style("color_" + std::to_string(i), scene_.colors[i]));
        for (size_t i = 0; i < scene_.layers.size(); ++i)
        {
            ZYL::MemoryLayer& layer =
                Model().AddLayer(UTF8String("layer_" + std::to_string(i)), static_cast<int>(i + 1));
            layer.SetLabel(UTF16String(scene_.layers[i]));
            layers_.push_back(&layer);
        }
        for (size_t i = 0; i < scene_.parts.size(); ++i)
            partIds_.push_back(Part(i));
        for (size_t i = 0; i < scene_.assemblies.size(); ++i)
            assemblyIds_.push_back(Assembly(i));
        // The run names the root node after the output file, so the model's own top component
        // is placed under a root of its own and keeps its name.
        const UTF8String top = Id(scene_.root);
        if (top.IsEmpty())
            return;
        UTF8String root("root");
        ZYL::MemoryAssembly& assembly = Model().AddAssembly(root).SetLengthUnit(out_.unit);
        Model().PlaceInstance(assembly, UTF8String("root_instance"), top).SetLengthUnit(out_.unit);
        out_.host.rootId = root;
    }

private:
    ZYL::MemoryModel& Model() { return out_.host.model; }

    UTF8String Style(const std::string& id, const std::array<float, 4>& rgba)
    {
        const ZYL::Color color(ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]), ToByte(rgba[3]));
        UTF8String styleId(id);
        Model().AddStyle(styleId, color);
        out_.host.colors.Add(styleId, ZYL::ParasolidBridgeEntityColor::FromColor(color));
        return styleId;
    }

    UTF8String Neutral()
    {
        if (neutral_.IsEmpty())
            neutral_ = Style("color_neutral", kNeutral);
        return neutral_;
    }

    UTF8String Id(const CadComponentRef& ref) const
    {
        if (ref.index < 0)
            return UTF8String();
        const auto& ids = ref.assembly ? assemblyIds_ : partIds_;
        return size_t(ref.index) < ids.size() ? ids[size_t(ref.index)] : UTF8String();
    }

    void PutOnLayers(const std::vector<int32_t>& layers, const UTF8String& id)
    {
        for (int32_t l : layers)
            layers_[size_t(l)]->AddObject(id);
    }

    UTF8String Mesh(const CadMesh& mesh, const UTF8String& id, int partColor)
    {
        ZYL::MemoryPolygonMesh& host = Model().AddMesh(id);
        host.SetLengthUnit(out_.unit);
        host.SetVertices(std::vector<double>(mesh.positions.begin(), mesh.positions.end()));
        host.SetNormals(std::vector<double>(mesh.normals.begin(), mesh.normals.end()));
        host.AddTriangles(mesh.indices, true);
        std::vector<int32_t> colors = mesh.triangleColors;
        for (int32_t& c : colors)
            if (c < 0)
                c = partColor;
        const bool uniform =
            std::adjacent_find(colors.begin(), colors.end(), std::not_equal_to<>()) == colors.end();
        if (uniform)
        {
            if (!colors.empty() && colors.front() >= 0)
                host.AddStyle(colorIds_[size_t(colors.front())]);
            return id;
        }
        // The distinct styles in order of first use, one set each.
        ZYL::IdSetSet sets;
        std::map<int32_t, unsigned> setOf;
        for (size_t t = 0; t < colors.size(); ++t)
        {
            auto found = setOf.find(colors[t]);
            if (found == setOf.end())
            {
                ZYL::IdSet set;
                set.AddWithoutUniquenessCheck(colors[t] >= 0 ? colorIds_[size_t(colors[t])]
                                                             : Neutral());
                found = setOf.emplace(colors[t], unsigned(sets.Size())).first;
                sets.AddWithoutUniquenessCheck(set);
            }
        }
        host.SetPolygonStyles(sets);
        for (size_t t = 0; t < colors.size(); ++t)
            host.SetPolygonStyleIndex(unsigned(t), setOf[colors[t]]);
        return id;
    }

    void Body(const CadBody& body, ZYL::MemoryBrep& brep)
    {
        brep.SetBodyType(body.sheet ? 3 : 2, body.sheet ? 3 : 2);
        ZYL::MemoryBodyData& data = brep.Body();
        std::vector<ZYL::MemoryVertexData*> vertices;
        for (size_t v = 0; v + 2 < body.vertices.size(); v += 3)
            vertices.push_back(
                &data.AddVertex(body.vertices[v], body.vertices[v + 1], body.vertices[v + 2]));
        std::vector<ZYL::MemoryEdgeData*> edges;
        for (const CadEdge& e : body.edges)
        {
            std::unique_ptr<ZYL::ICurveData> curve;
            if (e.hasCurve)
                curve = std::make_unique<ZYL::MemoryNurbsCurveData>(CurveForm(e.curve));
            edges.push_back(&data.AddEdge(e.start >= 0 ? vertices[size_t(e.start)] : nullptr,
                                          e.end >= 0 ? vertices[size_t(e.end)] : nullptr,
                                          std::move(curve)));
        }
        for (const CadLump& lump : body.lumps)
        {
            ZYL::MemoryLumpData& hostLump = data.AddLump();
            for (const CadShell& shell : lump.shells)
            {
                ZYL::MemoryShellData& hostShell = hostLump.AddShell();
                for (const CadFace& face : shell.faces)
                {
                    ZYL::MemoryFaceData& hostFace = hostShell.AddFace(
                        std::make_unique<ZYL::MemoryNurbsSurfaceData>(SurfaceForm(face.surface)));
                    for (const CadLoop& loop : face.loops)
                    {
                        ZYL::MemoryLoopData& hostLoop = hostFace.AddLoop(loop.outer);
                        for (const CadCoedge& c : loop.coedges)
                        {
                            std::unique_ptr<ZYL::INurbsCurveData> pcurve;
                            if (c.hasPcurve)
                                pcurve = std::make_unique<ZYL::MemoryNurbsCurveData>(
                                    CurveForm(c.pcurve));
                            hostLoop.AddCoEdge(edges[size_t(c.edge)], c.reversed,
                                               std::move(pcurve));
                        }
                    }
                    if (face.color >= 0)
                        brep.SetFaceStyles(hostFace.Name(),
                                           ZYL::MakeIdSet({colorIds_[size_t(face.color)]}));
                }
            }
        }
    }

    UTF8String Part(size_t index)
    {
        const CadPart& part = scene_.parts[index];
        const std::string base = "part_" + std::to_string(index);
        UTF8String id(base);
        ZYL::MemoryPart& host = Model().AddPart(id).SetLengthUnit(out_.unit);
        host.SetLabel(UTF16String(part.name.empty() ? base : part.name));
        for (size_t lod = 0; lod < part.lods.size(); ++lod)
        {
            if (part.lods[lod].indices.empty())
                continue;
            UTF8String mesh =
                Mesh(part.lods[lod], UTF8String(base + "_lod" + std::to_string(lod)), part.color);
            if (lod == 0)
                host.AddChild(mesh);
            else
                out_.coarserLods[id].push_back(mesh);
        }
        for (size_t b = 0; b < part.bodies.size(); ++b)
        {
            UTF8String bodyId(base + "_body" + std::to_string(b));
            ZYL::MemoryBrep& brep = Model().AddBrep(bodyId);
            brep.SetLengthUnit(out_.unit);
            if (part.color >= 0)
                brep.AddStyle(colorIds_[size_t(part.color)]);
            Body(part.bodies[b], brep);
            host.AddChild(bodyId);
        }
        PutOnLayers(part.layers, id);
        return id;
    }

    UTF8String Assembly(size_t index)
    {
        const CadAssembly& assembly = scene_.assemblies[index];
        const std::string base = "assembly_" + std::to_string(index);
        UTF8String id(base);
        ZYL::MemoryAssembly& host = Model().AddAssembly(id).SetLengthUnit(out_.unit);
        host.SetLabel(UTF16String(assembly.name.empty() ? base : assembly.name));
        for (size_t c = 0; c < assembly.children.size(); ++c)
        {
            const CadInstance& child = assembly.children[c];
            UTF8String instanceId(base + "_instance" + std::to_string(c));
            ZYL::MemoryInstance& instance =
                Model().PlaceInstance(host, instanceId, Id(child.component),
                                      ZYL::Matrix3d::FromColumnMajor(child.transform.data()));
            instance.SetLengthUnit(out_.unit);
            if (!child.name.empty())
                instance.SetLabel(UTF16String(child.name));
            if (child.color >= 0)
                host.AddPropertyOverride(ZYL::MakeIdSet({instanceId}),
                                         ZYL::MakeIdSet({colorIds_[size_t(child.color)]}));
        }
        PutOnLayers(assembly.layers, id);
        return id;
    }

    const CadScene& scene_;
    CadHostModel& out_;
    std::vector<UTF8String> colorIds_;
    std::vector<ZYL::MemoryLayer*> layers_;
    std::vector<UTF8String> partIds_;
    std::vector<UTF8String> assemblyIds_;
    UTF8String neutral_;
};

} // namespace

ZYL::UnitTypeEnum UnitOfMillimetres(double mm)
{
    static const std::pair<double, ZYL::UnitTypeEnum> kUnits[] = {
        {0.001, ZYL::eUnitMicrometer}, {1.0, ZYL::eUnitMillimeter}, {10.0, ZYL::eUnitCentimeter},
        {100.0, ZYL::eUnitDecimeter},  {1000.0, ZYL::eUnitMeter},   {1e6, ZYL::eUnitKilometer},
        {0.0254, ZYL::eUnitMil},       {25.4, ZYL::eUnitInch},      {304.8, ZYL::eUnitFoot},
        {914.4, ZYL::eUnitYard},       {1609344.0, ZYL::eUnitMile}};
    for (const auto& [size, unit] : kUnits)
        if (std::fabs(mm - size) <= 1e-9 * size)
            return unit;
    return ZYL::eUnitNone;
}

void BuildCadHostModel(const CadScene& scene, CadHostModel& out)
{
    Builder(scene, out).Build();
}

} // namespace zyljt
