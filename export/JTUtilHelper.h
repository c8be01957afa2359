// JTUtilHelper: the export registry that one export run shares.
//
// It is the run's memory of what has been made so far, by host id: the JT entity that stands
// for a host object (part, assembly or instance node, PMI entity, point set), the lists of JT
// entities or Parasolid entity tags that make up a body or sketch, bounding boxes and length
// units of exported components, camera records and model-view memberships collected for later,
// the PMI entities of each part, and which JT hierarchy nodes an instance has already placed.
// The host side fills some tables before the structure export (objects, Parasolid lists,
// layers, PMI participants); the exporters write and read the rest as they go.
//
// Rules of the tables: an Add under an id that is present keeps the stored value and drops the
// new one, except AddCamera and AddComponentChildrenMap, which replace it. Lookups of an absent
// id answer false or null and leave their out-argument as it was; removals answer false.
//
// Ownership: host objects are not owned. Every JT entity stored in the entity table or an entity
// list is held by a toolkit reference (JtkEntityPtr), so the scene the structure exporters build
// stays alive until the registry is destroyed; destroy it only after the output stream has
// written the file. The registry also owns the run's render style cache, the pending PMI
// exporter (from the first AddPMIParticipant to the next ExportPMI) and one reference on every
// entity list it made for an occurrence path.
//
// Layers: MapObjectsToLayer records the host layer id of each object on a layer (first layer
// wins). Registering an entity or an entity list with assignLayer set then puts its eligible
// entities (hierarchy nodes, PMI entities, regions) on the JT layer numbered |host layer id|.
// Assignment happens at registration only, so every layer must be mapped before the first
// exporter runs.
#pragma once

#include "export/JTBoundingBox3d.h"
#include "export/JTUtilCamera.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "platform/host/IdSet.h"
#include "platform/host/UTF8String.h"
#include "platform/host/UnitTypeEnum.h"
#include "platform/jtk/JtkEntityPtr.h"

#include <memory>
#include <set>
#include <vector>

class JtkEntity;
class JtkEntityList;
class JtkHierarchy;
class JtkLayer;
class JtkTopology;
class JtkUnitHierarchy;

namespace ZYL
{

class IComponent;
class ILayer;
class IObject;
class JTUtilRenderStyleCache;

class JTUtilHelper
{
public:
    JTUtilHelper();
    // Releases the entity lists made for occurrence paths, deletes a pending PMI exporter, then
    // drops the tables with the references they hold.
    ~JTUtilHelper();
    JTUtilHelper(const JTUtilHelper&) = delete;
    JTUtilHelper& operator=(const JTUtilHelper&) = delete;

    // Parasolid entity tags of a host body or sketch (B-rep written as XT).
    void AddPSEntityList(const UTF8String& id, const std::vector<int>& tags);
    bool FindPSEntityList(const UTF8String& id, std::vector<int>& out) const;
    bool RemovePSEntityList(const UTF8String& id);

    // JT entities made for one host object: a body's topology and shapes, a sketch's pieces.
    // With assignLayer set and a layer recorded for id, the given list goes on that layer
    // whether or not it was stored.
    void AddJTEntityList(const UTF8String& id, const std::vector<JtkEntityPtr<JtkEntity>>& list,
                         bool assignLayer);
    void AddJTEntityList(const UTF8String& id, const std::vector<JtkEntityPtr<JtkTopology>>& list,
                         bool assignLayer);
    // Replaces out with a copy (holding its own references).
    bool FindJTEntityList(const UTF8String& id, std::vector<JtkEntityPtr<JtkEntity>>& out) const;
    bool RemoveJTEntityList(const UTF8String& id);

    // Host objects by id (not owned).
    void AddObject(const UTF8String& id, IObject* object);
    IObject* FindObject(const UTF8String& id) const;

    // The one JT entity that stands for a host id. A null entity is not stored. With
    // assignLayer set and a layer recorded for id, entity goes on that layer whether or not it
    // was stored.
    void AddJTEntity(const UTF8String& id, JtkEntity* entity, bool assignLayer);
    // The stored entity (no new reference) or null.
    JtkEntity* FindEntity(const UTF8String& id) const;
    bool RemoveJTEntity(const UTF8String& id);

    // Withdraws id from ordinary geometry export: removes its Parasolid list, else its JT
    // entity, else its JT entity list, stopping at the first that removes something.
    bool RemovePSOrJT(const UTF8String& id);

    // Bounding box of a body, part, assembly or instance: a body's or an instance's in the
    // coordinates of its component, a part's or an assembly's in its own.
    void AddBoundingBox(const UTF8String& id, const JTBoundingBox3d& box);
    bool FindBoundingBox(const UTF8String& id, JTBoundingBox3d& out) const;

    // Length unit of each exported part and assembly.
    void AddLengthUnit(const UTF8String& id, UnitTypeEnum unit);
    bool FindLengthUnit(const UTF8String& id, UnitTypeEnum& out) const;

    // JT nodes that an instance has already placed once.
    void AddInstancedHierarchy(JtkHierarchy* node);
    bool IsInstanced(JtkHierarchy* node) const;

    // Camera records by camera id; AddCamera replaces.
    void AddCamera(const UTF8String& id, const JTUtilCamera& camera);
    bool QueryCamera(const UTF8String& id, JTUtilCamera& out) const;

    // Records component under each of the model views it takes part in.
    void AddViewToComponentMapping(const IComponent* component);
    // Replaces out with the ids of the components that take part in viewId.
    bool FindComponentsForView(const UTF8String& viewId, std::set<UTF8String>& out) const;

    // The PMI entities made under each exported part; AddComponentChildrenMap replaces.
    void AddComponentChildrenMap(const UTF8String& id, const JTUtilComponentChildrenMap& children);
    bool QueryComponentChildrenMap(const UTF8String& id, JTUtilComponentChildrenMap& out) const;

    // Takes over one reference on list and releases it when the registry is destroyed. A list
    // already held is held once, and adding it again changes no reference count.
    void AddAssemblyEntityList(JtkEntityList* list) const;
    // An entity list holding, in order, the JT entities registered under the ids of path (an
    // occurrence path from the top of the structure down). A path with an id that has no JT
    // entity gives an empty list. The registry keeps the list alive until it is destroyed; the
    // caller gets no reference of its own. Null only when the toolkit makes no list.
    JtkEntityList* PathToJtkReference(const IdSet& path) const;

    // Records, for every object on layer, the layer's id (an object keeps the first one).
    void MapObjectsToLayer(const ILayer* layer);

    // Hands object to the pending PMI exporter (made on first use), which sorts it by kind.
    void AddPMIParticipant(IObject* object);
    // Exports the PMI collected since the last call under node, entering the entities in
    // children, and deletes the PMI exporter; does nothing when nothing was collected.
    void ExportPMI(JtkUnitHierarchy* node, JTUtilComponentChildrenMap& children);

    // The run's render style cache.
    JTUtilRenderStyleCache& RenderStyleCache();
    const JTUtilRenderStyleCache& RenderStyleCache() const;

private:
    struct Impl;

    // Puts the eligible entities on the JT layer of hostLayerId.
    void AssignLayer(const std::vector<JtkEntityPtr<JtkEntity>>& entities, int hostLayerId);
    // The same for one entity. It takes no reference of its own, so that an entity nobody
    // holds yet (one the registry did not store) is not released by being looked at.
    void AssignLayer(JtkEntity* entity, int hostLayerId);
    // The JT layer with jtLayerId, found or made through the layer manager; null without one.
    JtkLayer* GetLayer(int jtLayerId);
    // |hostLayerId|; the smallest int, which has no positive counterpart, gives the largest.
    static int MapZYLLayerIdToJTLayerId(int hostLayerId);
    // The host layer recorded for id, when assignLayer asks for one and there is one.
    bool FindLayerToAssign(const UTF8String& id, bool assignLayer, int& hostLayerId) const;
    // Deletes the pending PMI exporter, if any (kept beside the PMI operations).
    void DeletePMIExporter();

    std::unique_ptr<Impl> impl_;
};

} // namespace ZYL
