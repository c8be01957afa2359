/*
 * Builds model objects, owns them and looks them up by id. An Add function settles the id, then
 * passes through Make and Adopt to Keep, which indexes the object and stores it; the caller gets a
 * reference for further building. Relations are just ids held by the objects, so a part may list a
 * child that is added later, or not at all.
 */
#include "platform/host/memory/MemoryModel.h"

#include "platform/host/StringUtil.h"

namespace ZYL
{

// One counter serves all kinds and moves only when an id is generated: an unnamed part followed by
// an unnamed mesh gives mem_part_1 and mem_mesh_2. The caller learns a generated id from the
// returned object's Id().
UTF8String MemoryModel::IdOrGenerated(const UTF8String& id, const char* kind)
{
    if (!id.IsEmpty())
        return id;
    return UTF8String(std::string("mem_") + kind + "_" + std::to_string(++generated_));
}

void MemoryModel::Keep(std::unique_ptr<IObject> object)
{
    // Indexing comes before the move, which leaves object null. emplace does not overwrite, so a
    // second object under a taken id is still owned and counted, but Find goes on returning the
    // first.
    byId_.emplace(object->Id(), object.get());
    // The vector holds pointers, so when it grows the objects stay put and references handed out
    // earlier remain valid.
    objects_.push_back(std::move(object));
}

IObject* MemoryModel::Find(const UTF8String& id) const
{
    // Uses find because operator[] would insert a null entry for an unknown id, and can't be
    // called on a const map. The returned pointer still belongs to the model.
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

Matrix3d MemoryModel::Translation(double x, double y, double z)
{
    Matrix3d m;
    m.SetTranslationTransf(x, y, z);
    return m;
}

MemoryPart& MemoryModel::AddPart(const UTF8String& id)
{
    return Make<MemoryPart>(IdOrGenerated(id, "part"));
}

MemoryAssembly& MemoryModel::AddAssembly(const UTF8String& id)
{
    return Make<MemoryAssembly>(IdOrGenerated(id, "assembly"));
}

MemoryInstance& MemoryModel::AddInstance(const UTF8String& id, const UTF8String& componentId)
{
    return Make<MemoryInstance>(IdOrGenerated(id, "instance"), componentId);
}

// componentId is not looked up, so the component may be added after its instances.
MemoryInstance& MemoryModel::PlaceInstance(MemoryAssembly& assembly, const UTF8String& instanceId,
                                           const UTF8String& componentId, const Matrix3d& transform)
{
    MemoryInstance& instance = AddInstance(instanceId, componentId);
    instance.SetTransformMatrix(transform);
    // Lists instance.Id() and not instanceId: when instanceId is empty, the generated id is the
    // one that Find knows.
    assembly.AddChild(instance.Id());
    return instance;
}

// The layer number is kept apart from the object id; Find goes by the id alone, and nothing here
// stops two layers from sharing a number.
MemoryLayer& MemoryModel::AddLayer(const UTF8String& id, int layerId)
{
    return Make<MemoryLayer>(IdOrGenerated(id, "layer"), layerId);
}

MemoryPolygonMesh& MemoryModel::AddMesh(const UTF8String& id)
{
    return Make<MemoryPolygonMesh>(IdOrGenerated(id, "mesh"));
}

MemoryPolygonMesh& MemoryModel::AddMesh(const UTF8String& id, const std::vector<double>& xyz,
                                        const std::vector<std::vector<uint32_t>>& polygons)
{
    MemoryPolygonMesh& mesh = AddMesh(id);
    // Vertices go in before the polygons that refer to them. Indices count vertices, not doubles:
    // index 2 means xyz[6], xyz[7] and xyz[8].
    mesh.SetVertices(xyz);
    for (const std::vector<uint32_t>& polygon : polygons)
        mesh.AddPolygon(polygon);
    return mesh;
}

MemoryBrep& MemoryModel::AddBrep(const UTF8String& id)
{
    return Make<MemoryBrep>(IdOrGenerated(id, "brep"));
}

MemoryCurve& MemoryModel::AddCurve(const UTF8String& id)
{
    return Make<MemoryCurve>(IdOrGenerated(id, "curve"));
}

MemoryCurve& MemoryModel::AddPolylineCurve(const UTF8String& id, const std::vector<double>& xyz)
{
    return AddCurve(id).AddPolyline(xyz);
}

MemoryPoint& MemoryModel::AddPoint(const UTF8String& id, double x, double y, double z)
{
    return Make<MemoryPoint>(IdOrGenerated(id, "point"), x, y, z);
}

MemorySketch& MemoryModel::AddSketch(const UTF8String& id)
{
    return Make<MemorySketch>(IdOrGenerated(id, "sketch"));
}

MemoryGeometricSet& MemoryModel::AddGeometricSet(const UTF8String& id)
{
    return Make<MemoryGeometricSet>(IdOrGenerated(id, "set"));
}

MemoryExtensionGeometry& MemoryModel::AddExtensionGeometry(const UTF8String& id)
{
    return Make<MemoryExtensionGeometry>(IdOrGenerated(id, "extension"));
}

MemoryLod& MemoryModel::AddLod(const UTF8String& id, const UTF16String& name)
{
    return Make<MemoryLod>(IdOrGenerated(id, "lod"), name);
}

MemoryWorkAxis& MemoryModel::AddWorkAxis(const UTF8String& id, const Position& first,
                                         const Position& second)
{
    return Make<MemoryWorkAxis>(IdOrGenerated(id, "axis"), first, second);
}

MemoryWorkPlane& MemoryModel::AddWorkPlane(const UTF8String& id, const Position& origin,
                                           const Vector& normal)
{
    return Make<MemoryWorkPlane>(IdOrGenerated(id, "plane"), origin, normal);
}

MemoryWorkPoint& MemoryModel::AddWorkPoint(const UTF8String& id, const Position& location)
{
    return Make<MemoryWorkPoint>(IdOrGenerated(id, "workpoint"), location);
}

MemoryRenderStyle& MemoryModel::AddStyle(const UTF8String& id)
{
    return Make<MemoryRenderStyle>(IdOrGenerated(id, "style"));
}

// The colour is set after the style has been registered; the reference returned is to that same
// kept object.
MemoryRenderStyle& MemoryModel::AddStyle(const UTF8String& id, const Color& diffuse)
{
    return AddStyle(id).SetDiffuseColor(diffuse);
}

MemoryMaterialTexture& MemoryModel::AddTexture(const UTF8String& id)
{
    return Make<MemoryMaterialTexture>(IdOrGenerated(id, "texture"));
}

MemoryCamera& MemoryModel::AddCamera(const UTF8String& id)
{
    return Make<MemoryCamera>(IdOrGenerated(id, "camera"));
}

MemoryView& MemoryModel::AddView(const UTF8String& id)
{
    return Make<MemoryView>(IdOrGenerated(id, "view"));
}

MemoryAnnotationCallout& MemoryModel::AddCallout(const UTF8String& id)
{
    return Make<MemoryAnnotationCallout>(IdOrGenerated(id, "callout"));
}

// The element is not attached to a callout by this call; like the other objects it is merely kept
// and made findable.
MemoryAnnotationCalloutElement& MemoryModel::AddCalloutElement(const UTF8String& id)
{
    return Make<MemoryAnnotationCalloutElement>(IdOrGenerated(id, "element"));
}

} // namespace ZYL
