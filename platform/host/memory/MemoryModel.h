// MemoryModel: owner and builder of a model of in-memory host objects, so that a test or a
// tool states a model in a few lines:
//
//   MemoryModel model;
//   model.AddPart("wheel").SetLengthUnit(eUnitMillimeter).AddChildren({"rim", "axis"});
//   model.AddMesh("rim", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}}).AddStyle("red");
//   model.AddStyle("red", Color(255, 0, 0));
//   MemoryAssembly& car = model.AddAssembly("car");
//   model.PlaceInstance(car, "front", "wheel", MemoryModel::Translation(0, 0, 100));
//
// Every Add function makes the object, keeps it for the life of the model and answers it for
// further building. An empty id is replaced by a generated one ("mem_<kind>_<n>"). Objects are
// found by id (the first object added under an id wins); the model knows nothing of the
// relations between its objects beyond the ids they list.
#pragma once

#include "platform/host/memory/MemoryAnnotationCallout.h"
#include "platform/host/memory/MemoryAnnotationCalloutElement.h"
#include "platform/host/memory/MemoryAssembly.h"
#include "platform/host/memory/MemoryBrep.h"
#include "platform/host/memory/MemoryCamera.h"
#include "platform/host/memory/MemoryCurve.h"
#include "platform/host/memory/MemoryExtensionGeometry.h"
#include "platform/host/memory/MemoryGeometricSet.h"
#include "platform/host/memory/MemoryInstance.h"
#include "platform/host/memory/MemoryLayer.h"
#include "platform/host/memory/MemoryLod.h"
#include "platform/host/memory/MemoryMaterialTexture.h"
#include "platform/host/memory/MemoryPart.h"
#include "platform/host/memory/MemoryPoint.h"
#include "platform/host/memory/MemoryPolygonMesh.h"
#include "platform/host/memory/MemoryRenderStyle.h"
#include "platform/host/memory/MemorySketch.h"
#include "platform/host/memory/MemoryView.h"
#include "platform/host/memory/MemoryWorkAxis.h"
#include "platform/host/memory/MemoryWorkPlane.h"
#include "platform/host/memory/MemoryWorkPoint.h"

#include <map>
#include <memory>
#include <vector>

namespace ZYL
{

class MemoryModel
{
public:
    MemoryModel() = default;
    MemoryModel(const MemoryModel&) = delete;
    MemoryModel& operator=(const MemoryModel&) = delete;

    // Structure.
    MemoryPart& AddPart(const UTF8String& id);
    MemoryAssembly& AddAssembly(const UTF8String& id);
    MemoryInstance& AddInstance(const UTF8String& id, const UTF8String& componentId);
    // An instance of componentId with transform, listed as the next child of assembly.
    MemoryInstance& PlaceInstance(MemoryAssembly& assembly, const UTF8String& instanceId,
                                  const UTF8String& componentId,
                                  const Matrix3d& transform = Matrix3d());
    MemoryLayer& AddLayer(const UTF8String& id, int layerId);

    // Geometry.
    MemoryPolygonMesh& AddMesh(const UTF8String& id);
    // A mesh from a flat x, y, z vertex array and the vertex indices of each polygon.
    MemoryPolygonMesh& AddMesh(const UTF8String& id, const std::vector<double>& xyz,
                               const std::vector<std::vector<uint32_t>>& polygons);
    MemoryCurve& AddCurve(const UTF8String& id);
    // A curve of one polyline piece.
    MemoryCurve& AddPolylineCurve(const UTF8String& id, const std::vector<double>& xyz);
    MemoryPoint& AddPoint(const UTF8String& id, double x, double y, double z);
    MemorySketch& AddSketch(const UTF8String& id);
    MemoryGeometricSet& AddGeometricSet(const UTF8String& id);
    MemoryExtensionGeometry& AddExtensionGeometry(const UTF8String& id);
    MemoryLod& AddLod(const UTF8String& id, const UTF16String& name);
    // An empty solid body; MemoryBrepShapes builds shapes into it.
    MemoryBrep& AddBrep(const UTF8String& id);

    // Work features.
    MemoryWorkAxis& AddWorkAxis(const UTF8String& id, const Position& first,
                                const Position& second);
    MemoryWorkPlane& AddWorkPlane(const UTF8String& id, const Position& origin,
                                  const Vector& normal);
    MemoryWorkPoint& AddWorkPoint(const UTF8String& id, const Position& location);

    // Appearance and views.
    MemoryRenderStyle& AddStyle(const UTF8String& id);
    // A style with the given diffuse colour.
    MemoryRenderStyle& AddStyle(const UTF8String& id, const Color& diffuse);
    MemoryMaterialTexture& AddTexture(const UTF8String& id);
    MemoryCamera& AddCamera(const UTF8String& id);
    MemoryView& AddView(const UTF8String& id);

    // Annotations (semantic PMI rides on bodies as extension data).
    MemoryAnnotationCallout& AddCallout(const UTF8String& id);
    MemoryAnnotationCalloutElement& AddCalloutElement(const UTF8String& id);

    // Takes ownership of any host object (one of the test's own kinds, for example).
    template <class T> T& Adopt(std::unique_ptr<T> object)
    {
        T& kept = *object;
        Keep(std::move(object));
        return kept;
    }

    // The object added first under id, or null.
    IObject* Find(const UTF8String& id) const;
    template <class T> T* FindAs(const UTF8String& id) const { return dynamic_cast<T*>(Find(id)); }
    size_t ObjectCount() const { return objects_.size(); }
    IObject* ObjectAt(size_t index) const { return objects_.at(index).get(); }

    // A translation matrix.
    static Matrix3d Translation(double x, double y, double z);

private:
    UTF8String IdOrGenerated(const UTF8String& id, const char* kind);
    void Keep(std::unique_ptr<IObject> object);
    template <class T, class... Args> T& Make(Args&&... args)
    {
        return Adopt(std::make_unique<T>(std::forward<Args>(args)...));
    }

    std::vector<std::unique_ptr<IObject>> objects_;
    std::map<UTF8String, IObject*> byId_;
    unsigned long generated_ = 0;
};

} // namespace ZYL
