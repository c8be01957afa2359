/*
 * Lets separate exporters hand results to one another by host id: one files what it made, and a
 * later one looks it up under the same id. Lookups that fill an out-argument share CopyOut, so
 * they treat a missing id alike. Storing a JT entity or list also runs the layer path, from
 * FindLayerToAssign through AssignLayer and GetLayer to the toolkit's layer manager.
 * PathToJtkReference builds on the entity table and resolves only ids that are registered when it
 * is called.
 */
#include "export/JTUtilHelper.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilHelperImpl.h"
#include "platform/host/IComponent.h"
#include "platform/host/ILayer.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkTopology.h"

#include <climits>

namespace ZYL
{

namespace
{

// Copies value under id into out; false and out untouched when id is absent.
template <class Map, class Out> bool CopyOut(const Map& map, const UTF8String& id, Out& out)
{
    auto it = map.find(id);
    if (it == map.end())
        return false;
    // Assignment replaces whatever out held, and for vectors of JtkEntityPtr it takes new
    // references. A caller that reuses one variable for several lookups must test the result,
    // because after a miss the previous answer is still in it.
    out = it->second;
    return true;
}

// Only hierarchy nodes, PMI entities and regions go on layers.
bool IsLayerEligible(const JtkEntity& entity)
{
    return entity.isOfSubType(JtkEntity::kHierarchy) || entity.isOfSubType(JtkEntity::kPMIEntity) ||
           entity.isOfType(JtkEntity::kRegion);
}

} // namespace

JTUtilHelper::JTUtilHelper() : impl_(std::make_unique<Impl>()) {}

JTUtilHelper::~JTUtilHelper()
{
    // The occurrence-path lists first, then the PMI exporter, then the tables with the
    // references they hold.
    for (JtkEntityList* list : impl_->assemblyEntityLists)
        list->unref();
    // The set holds plain pointers, so clearing it releases nothing; the unref calls above are
    // what give the references back.
    impl_->assemblyEntityLists.clear();
    // The pending exporter was constructed with a pointer to this registry, so it goes while the
    // tables still exist.
    DeletePMIExporter();
    impl_.reset();
}

void JTUtilHelper::AddPSEntityList(const UTF8String& id, const std::vector<int>& tags)
{
    impl_->psEntityLists.try_emplace(id, tags);
}

bool JTUtilHelper::FindPSEntityList(const UTF8String& id, std::vector<int>& out) const
{
    return CopyOut(impl_->psEntityLists, id, out);
}

bool JTUtilHelper::RemovePSEntityList(const UTF8String& id)
{
    return impl_->psEntityLists.erase(id) > 0;
}

void JTUtilHelper::AddJTEntityList(const UTF8String& id,
                                   const std::vector<JtkEntityPtr<JtkEntity>>& list,
                                   bool assignLayer)
{
    impl_->jtEntityLists.try_emplace(id, list);
    int hostLayerId = 0;
    if (FindLayerToAssign(id, assignLayer, hostLayerId))
        AssignLayer(list, hostLayerId);
}

void JTUtilHelper::AddJTEntityList(const UTF8String& id,
                                   const std::vector<JtkEntityPtr<JtkTopology>>& list,
                                   bool assignLayer)
{
    // These converted pointers hold references of their own for the length of the call. The table
    // stores a copy of the vector, and the references in that copy are the ones that last.
    std::vector<JtkEntityPtr<JtkEntity>> entities(list.begin(), list.end());
    AddJTEntityList(id, entities, assignLayer);
}

bool JTUtilHelper::FindJTEntityList(const UTF8String& id,
                                    std::vector<JtkEntityPtr<JtkEntity>>& out) const
{
    return CopyOut(impl_->jtEntityLists, id, out);
}

bool JTUtilHelper::RemoveJTEntityList(const UTF8String& id)
{
    // Erasing the entry drops its references, so an entity that nothing else holds is deleted with
    // it. Pointers taken from the list earlier must not be used afterwards unless their user holds
    // a reference.
    return impl_->jtEntityLists.erase(id) > 0;
}

void JTUtilHelper::AddObject(const UTF8String& id, IObject* object)
{
    impl_->objects.try_emplace(id, object);
}

IObject* JTUtilHelper::FindObject(const UTF8String& id) const
{
    auto it = impl_->objects.find(id);
    return it == impl_->objects.end() ? nullptr : it->second;
}

void JTUtilHelper::AddJTEntity(const UTF8String& id, JtkEntity* entity, bool assignLayer)
{
    // A null entry would only block the id for a later real entity.
    if (entity == nullptr)
        return;
    // try_emplace makes no holder for an entity it does not store: a holder dropped at once
    // would release, and so delete, an entity that its caller has not referenced yet.
    impl_->jtEntities.try_emplace(id, entity);
    int hostLayerId = 0;
    if (FindLayerToAssign(id, assignLayer, hostLayerId))
        AssignLayer(entity, hostLayerId);
}

JtkEntity* JTUtilHelper::FindEntity(const UTF8String& id) const
{
    auto it = impl_->jtEntities.find(id);
    return it == impl_->jtEntities.end() ? nullptr : it->second.get();
}

bool JTUtilHelper::RemoveJTEntity(const UTF8String& id)
{
    return impl_->jtEntities.erase(id) > 0;
}

bool JTUtilHelper::RemovePSOrJT(const UTF8String& id)
{
    // The order matters when an id is in several tables. An id with both a Parasolid list and a JT
    // entity loses only the list on the first call, and the entity on a second one.
    return RemovePSEntityList(id) || RemoveJTEntity(id) || RemoveJTEntityList(id);
}

void JTUtilHelper::AddBoundingBox(const UTF8String& id, const JTBoundingBox3d& box)
{
    impl_->boundingBoxes.try_emplace(id, box);
}

bool JTUtilHelper::FindBoundingBox(const UTF8String& id, JTBoundingBox3d& out) const
{
    return CopyOut(impl_->boundingBoxes, id, out);
}

void JTUtilHelper::AddLengthUnit(const UTF8String& id, UnitTypeEnum unit)
{
    impl_->lengthUnits.try_emplace(id, unit);
}

bool JTUtilHelper::FindLengthUnit(const UTF8String& id, UnitTypeEnum& out) const
{
    return CopyOut(impl_->lengthUnits, id, out);
}

void JTUtilHelper::AddInstancedHierarchy(JtkHierarchy* node)
{
    // The set compares addresses and takes no reference. It relies on the entity table to keep the
    // node alive; otherwise a new node could be given the same address and pass for one already
    // placed.
    if (node != nullptr)
        impl_->instancedHierarchies.insert(node);
}

bool JTUtilHelper::IsInstanced(JtkHierarchy* node) const
{
    return node != nullptr && impl_->instancedHierarchies.count(node) > 0;
}

void JTUtilHelper::AddCamera(const UTF8String& id, const JTUtilCamera& camera)
{
    impl_->cameras[id] = camera;
}

bool JTUtilHelper::QueryCamera(const UTF8String& id, JTUtilCamera& out) const
{
    return CopyOut(impl_->cameras, id, out);
}

void JTUtilHelper::AddViewToComponentMapping(const IComponent* component)
{
    if (component == nullptr)
        return;
    const IdSet views = component->ModelViewIds();
    if (views.IsEmpty())
        return;
    // The relation is turned round here: the component lists its views, while the table is keyed
    // by view. A component in views V1 and V2 is entered in two sets, and recording it again
    // changes nothing because a set keeps one copy.
    const UTF8String componentId = component->Id();
    for (size_t i = 0; i < views.Size(); ++i)
        impl_->viewComponents[views[i]].insert(componentId);
}

bool JTUtilHelper::FindComponentsForView(const UTF8String& viewId, std::set<UTF8String>& out) const
{
    return CopyOut(impl_->viewComponents, viewId, out);
}

void JTUtilHelper::AddComponentChildrenMap(const UTF8String& id,
                                           const JTUtilComponentChildrenMap& children)
{
    impl_->componentChildren[id] = children;
}

bool JTUtilHelper::QueryComponentChildrenMap(const UTF8String& id,
                                             JTUtilComponentChildrenMap& out) const
{
    return CopyOut(impl_->componentChildren, id, out);
}

void JTUtilHelper::AddAssemblyEntityList(JtkEntityList* list) const
{
    if (list == nullptr)
        return;
    // The set holds the one reference handed over with the first add; adding the list again
    // hands nothing over.
    impl_->assemblyEntityLists.insert(list);
}

JtkEntityList* JTUtilHelper::PathToJtkReference(const IdSet& path) const
{
    JtkEntityList* list = JtkEntityFactory::createEntityList(0);
    if (list == nullptr)
        return nullptr;
    // This is the reference that AddAssemblyEntityList takes over and the destructor releases.
    // Without it that unref would have no matching ref.
    list->ref();
    for (size_t i = 0; i < path.Size(); ++i)
    {
        // For the first placement of a component the instance id gives the component's own node;
        // for later placements it gives a separate JtkInstance.
        JtkEntity* entity = FindEntity(path[i]);
        if (entity == nullptr)
        {
            // A path that cannot be resolved as a whole names no occurrence.
            list->removeAll();
            // With path A, B, C and no entity for B, A has been appended and is removed again, and
            // C is not looked up. The empty list is still handed to the registry below, so the
            // caller treats it like any other.
            break;
        }
        list->append(entity);
    }
    AddAssemblyEntityList(list);
    return list;
}

void JTUtilHelper::MapObjectsToLayer(const ILayer* layer)
{
    if (layer == nullptr)
        return;
    const IdSet ids = layer->ObjectIds();
    if (ids.IsEmpty())
        return;
    const int layerId = layer->LayerId();
    // An object listed on layer 3 and later on layer 5 stays on 3.
    for (size_t i = 0; i < ids.Size(); ++i)
        impl_->objectLayers.try_emplace(ids[i], layerId);
}

JTUtilRenderStyleCache& JTUtilHelper::RenderStyleCache()
{
    return impl_->renderStyleCache;
}

const JTUtilRenderStyleCache& JTUtilHelper::RenderStyleCache() const
{
    return impl_->renderStyleCache;
}

bool JTUtilHelper::FindLayerToAssign(const UTF8String& id, bool assignLayer, int& hostLayerId) const
{
    if (!assignLayer)
        return false;
    // The callers' initial 0 is no default layer: they use hostLayerId only when this returns
    // true.
    return CopyOut(impl_->objectLayers, id, hostLayerId);
}

void JTUtilHelper::AssignLayer(const std::vector<JtkEntityPtr<JtkEntity>>& entities,
                               int hostLayerId)
{
    for (const JtkEntityPtr<JtkEntity>& entity : entities)
        AssignLayer(entity.get(), hostLayerId);
}

void JTUtilHelper::AssignLayer(JtkEntity* entity, int hostLayerId)
{
    // Testing before the layer manager is asked means that a null or ineligible list entry never
    // causes a layer to be created.
    if (entity == nullptr || !IsLayerEligible(*entity))
        return;
    // The layer manager is asked anew for every entity.
    if (JtkLayer* layer = GetLayer(MapZYLLayerIdToJTLayerId(hostLayerId)))
        layer->addEntity(entity);
}

JtkLayer* JTUtilHelper::GetLayer(int jtLayerId)
{
    JtkLayerManager* manager = JtkEntityFactory::getLayerManager();
    if (manager == nullptr)
        return nullptr;
    JtkLayer* layer = nullptr;
    if (manager->findLayer(jtLayerId, layer) == 1 && layer != nullptr)
        return layer;
    // Layers are made on demand: the first entity for JT layer 7 creates it, and later ones find
    // it. A null result is passed on, and AssignLayer then leaves the entity without a layer.
    return manager->createLayer(jtLayerId);
}

int JTUtilHelper::MapZYLLayerIdToJTLayerId(int hostLayerId)
{
    // Negating INT_MIN overflows int, which is undefined behaviour, so this case must come before
    // the negation. Otherwise the sign is dropped, so host layers -5 and 5 share JT layer 5.
    if (hostLayerId == INT_MIN)
        return INT_MAX;
    return hostLayerId < 0 ? -hostLayerId : hostLayerId;
}

} // namespace ZYL
