/*
 * Gives entities a run-time type tree, a registry of live objects and reference counting. Each
 * constructor enters its object in the registry and the base destructor takes it out; unref
 * deletes an object when its count reaches zero. At process exit, reclaimAll deletes whatever is
 * still registered, and from then on unref and JtkReleaseReference look an address up in the
 * registry before touching the object. One mutex guards the registry, and it must be free whenever
 * an entity is created or deleted.
 */
#include "platform/jtk/JtkEntity.h"

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace
{

struct TypeInfo
{
    // 0 ends the chain; only kEntity has it.
    JtkEntity::TypeID parent;
    const char* name;
};

// Never destroyed: the exit reclaim asks entities for their types after ordinary statics are gone.
const std::map<JtkEntity::TypeID, TypeInfo>& typeTable()
{
    // A new type needs a row here. Without one it has no parent and an empty name, so isSubTypeOf
    // does not place it under kRefCounted and the type tests that rest on it fail.
    static const auto* table = new std::map<JtkEntity::TypeID, TypeInfo>{
        {JtkEntity::kEntity, {0, "JtkEntity"}},
        {JtkEntity::kRefCounted, {JtkEntity::kEntity, "JtkRefCounted"}},
        {JtkEntity::kHierarchy, {JtkEntity::kRefCounted, "JtkHierarchy"}},
        {JtkEntity::kUnitHierarchy, {JtkEntity::kHierarchy, "JtkUnitHierarchy"}},
        {JtkEntity::kPart, {JtkEntity::kUnitHierarchy, "JtkPart"}},
        {JtkEntity::kAssembly, {JtkEntity::kUnitHierarchy, "JtkAssembly"}},
        {JtkEntity::kInstance, {JtkEntity::kHierarchy, "JtkInstance"}},
        {JtkEntity::kTopology, {JtkEntity::kRefCounted, "JtkTopology"}},
        {JtkEntity::kRegion, {JtkEntity::kTopology, "JtkRegion"}},
        {JtkEntity::kWire, {JtkEntity::kTopology, "JtkWire"}},
        {JtkEntity::kShell, {JtkEntity::kTopology, "JtkShell"}},
        {JtkEntity::kFace, {JtkEntity::kTopology, "JtkFace"}},
        {JtkEntity::kLoop, {JtkEntity::kTopology, "JtkLoop"}},
        {JtkEntity::kCoedge, {JtkEntity::kTopology, "JtkCoedge"}},
        {JtkEntity::kEdge, {JtkEntity::kTopology, "JtkEdge"}},
        {JtkEntity::kVertex, {JtkEntity::kTopology, "JtkVertex"}},
        {JtkEntity::kBrep, {JtkEntity::kRefCounted, "JtkBrep"}},
        {JtkEntity::kPoint, {JtkEntity::kRefCounted, "JtkPoint"}},
        {JtkEntity::kCurve, {JtkEntity::kRefCounted, "JtkCurve"}},
        {JtkEntity::kXYZCurve, {JtkEntity::kCurve, "JtkXYZCurve"}},
        {JtkEntity::kUVCurve, {JtkEntity::kCurve, "JtkUVCurve"}},
        {JtkEntity::kLineCurve, {JtkEntity::kCurve, "JtkLineCurve"}},
        {JtkEntity::kCircleCurve, {JtkEntity::kCurve, "JtkCircleCurve"}},
        {JtkEntity::kEllipseCurve, {JtkEntity::kCurve, "JtkEllipseCurve"}},
        {JtkEntity::kNURBSSurface, {JtkEntity::kRefCounted, "JtkNURBSSurface"}},
        {JtkEntity::kShape, {JtkEntity::kRefCounted, "JtkShape"}},
        {JtkEntity::kTriStripSet, {JtkEntity::kShape, "JtkTriStripSet"}},
        {JtkEntity::kPointSet, {JtkEntity::kShape, "JtkPointSet"}},
        {JtkEntity::kLineStripSet, {JtkEntity::kShape, "JtkLineStripSet"}},
        {JtkEntity::kPolygonSet, {JtkEntity::kShape, "JtkPolygonSet"}},
        {JtkEntity::kPrimShape, {JtkEntity::kRefCounted, "JtkPrimShape"}},
        {JtkEntity::kAttrib, {JtkEntity::kRefCounted, "JtkAttrib"}},
        {JtkEntity::kMaterial, {JtkEntity::kAttrib, "JtkMaterial"}},
        {JtkEntity::kXTMaterial, {JtkEntity::kAttrib, "JtkXTMaterial"}},
        {JtkEntity::kTransform, {JtkEntity::kAttrib, "JtkTransform"}},
        {JtkEntity::kTexImage, {JtkEntity::kAttrib, "JtkTexImage"}},
        {JtkEntity::kTexImageDescription, {JtkEntity::kRefCounted, "JtkTexImageDescription"}},
        {JtkEntity::kProperty, {JtkEntity::kRefCounted, "JtkProperty"}},
        {JtkEntity::kLayer, {JtkEntity::kRefCounted, "JtkLayer"}},
        {JtkEntity::kEntityList, {JtkEntity::kRefCounted, "JtkEntityList"}},
        {JtkEntity::kPMIEntity, {JtkEntity::kRefCounted, "JtkPMIEntity"}},
        {JtkEntity::kPMIVisualEntity, {JtkEntity::kPMIEntity, "JtkPMIVisualEntity"}},
        {JtkEntity::kPMIAnnotation, {JtkEntity::kPMIVisualEntity, "JtkPMIAnnotation"}},
        {JtkEntity::kPMIDimension, {JtkEntity::kPMIAnnotation, "JtkPMIDimension"}},
        {JtkEntity::kPMIGeometricTolerance,
         {JtkEntity::kPMIAnnotation, "JtkPMIGeometricTolerance"}},
        {JtkEntity::kPMIDatum, {JtkEntity::kPMIAnnotation, "JtkPMIDatum"}},
        {JtkEntity::kPMIDatumTarget, {JtkEntity::kPMIAnnotation, "JtkPMIDatumTarget"}},
        {JtkEntity::kPMINote, {JtkEntity::kPMIAnnotation, "JtkPMINote"}},
        {JtkEntity::kPMIReferenceGeometry,
         {JtkEntity::kPMIVisualEntity, "JtkPMIReferenceGeometry"}},
        {JtkEntity::kPMIReferencePoint, {JtkEntity::kPMIReferenceGeometry, "JtkPMIReferencePoint"}},
        {JtkEntity::kPMIReferenceAxis, {JtkEntity::kPMIReferenceGeometry, "JtkPMIReferenceAxis"}},
        {JtkEntity::kPMIReferencePlane, {JtkEntity::kPMIReferenceGeometry, "JtkPMIReferencePlane"}},
        {JtkEntity::kPMIModelView, {JtkEntity::kPMIEntity, "JtkPMIModelView"}},
        {JtkEntity::kLayerManager, {JtkEntity::kEntity, "JtkLayerManager"}},
        {JtkEntity::kCADExporter, {JtkEntity::kEntity, "JtkCADExporter"}},
        {JtkEntity::kCADImporter, {JtkEntity::kEntity, "JtkCADImporter"}},
        {JtkEntity::kConfig, {JtkEntity::kEntity, "JtkConfig"}},
    };
    return *table;
}

// The registry of live entities. It is never destroyed, so that references dropped during static
// destruction (after the exit reclaim) still find it and see that their entity is gone.
struct Registry
{
    // Guards live and both flags. It is not recursive, so code holding it must not call isLive or
    // liveCount, nor create or delete an entity.
    std::mutex mutex;
    std::unordered_set<const JtkEntity*> live;
    bool reclaiming = false; // the exit reclaim is running: unref no longer deletes
    bool reclaimed = false;  // the exit reclaim has run
};

Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

void reclaimAll()
{
    Registry& r = registry();
    std::vector<const JtkEntity*> snapshot;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.reclaiming = true;
        // A copy is needed because each delete erases from live, which would upset a walk over the
        // set itself. The lock ends with this block, since ~JtkEntity takes it again.
        snapshot.assign(r.live.begin(), r.live.end());
    }
    // Every entity is deleted exactly once from the snapshot; while that runs, a parent's
    // release of a child only lowers the count (and skips children already deleted).
    for (const JtkEntity* e : snapshot)
    {
        // An earlier delete in this loop may have taken this entity with it, so its address is
        // looked up before use.
        if (JtkEntity::isLive(e))
            delete e;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    r.reclaiming = false;
    r.reclaimed = true;
}

// Its one instance is a static inside the JtkEntity constructor, so the destructor runs at process
// exit, and only if an entity was ever made.
struct ExitReclaim
{
    ~ExitReclaim() { reclaimAll(); }
};

// Numbering starts at 1, and the atomic increment gives entities made on different threads
// different numbers.
std::atomic<long> g_allocIndex{0};

} // namespace

JtkEntity::JtkEntity() : m_allocIndex(++g_allocIndex)
{
    // Built once, by the first entity. Statics finished before that are destroyed after the
    // reclaim, and may still drop references then.
    static ExitReclaim exitReclaim;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.live.insert(this);
}

JtkEntity::~JtkEntity()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.live.erase(this);
}

JtkString JtkEntity::typeIDName() const
{
    return JtkString(typeName(typeID()));
}

JtkEntity::TypeID JtkEntity::parentType(TypeID type)
{
    auto it = typeTable().find(type);
    return it == typeTable().end() ? 0 : it->second.parent;
}

bool JtkEntity::isSubTypeOf(TypeID type, TypeID ancestor)
{
    // Climbs from type to the root, testing type itself first, so a type is a subtype of itself.
    // kPMIDatum passes kPMIAnnotation, kPMIVisualEntity, kPMIEntity and kRefCounted before
    // kEntity; an ancestor of 0 gives false.
    for (TypeID t = type; t != 0; t = parentType(t))
    {
        if (t == ancestor)
            return true;
    }
    return false;
}

const char* JtkEntity::typeName(TypeID type)
{
    auto it = typeTable().find(type);
    return it == typeTable().end() ? "" : it->second.name;
}

bool JtkEntity::isLive(const JtkEntity* entity)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only the address is compared and nothing is read through it, so null or a pointer to a
    // deleted entity gives false.
    return r.live.count(entity) != 0;
}

size_t JtkEntity::liveCount()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.live.size();
}

size_t JtkEntity::liveCount(TypeID subType)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    size_t n = 0;
    for (const JtkEntity* e : r.live)
    {
        // Runs with the registry locked, so a typeID override must not create, delete or look up
        // entities. The count walks the whole registry.
        if (e->isOfSubType(subType))
            ++n;
    }
    return n;
}

void JtkRefCounted::ref()
{
    ++m_refCount;
}

void JtkRefCounted::unref()
{
    Registry& r = registry();
    bool reclaiming = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // During and after the reclaim an owner may drop a child that is already deleted; the
        // count must not be touched then. Before that no lookup is made, so the entity has to be
        // alive.
        if ((r.reclaiming || r.reclaimed) && r.live.count(this) == 0)
            return;
        // Copied under the lock for use after it is released: the delete below enters ~JtkEntity,
        // which locks the same mutex.
        reclaiming = r.reclaiming || r.reclaimed;
    }
    if (m_refCount > 0)
        --m_refCount;
    // A count that was already zero also leads here, so unref on an entity without references
    // deletes it.
    if (m_refCount == 0 && !reclaiming)
        delete this;
}

void JtkRefCounted::unrefNoDelete()
{
    // At zero the entity stays alive and registered until a later unref or the exit reclaim
    // deletes it.
    if (m_refCount > 0)
        --m_refCount;
}

void JtkAcquireReference(JtkEntity* entity)
{
    // Entities outside the kRefCounted branch, such as JtkConfig, are passed over here and in
    // JtkReleaseReference alike. The cast below rests on this test: a type placed under
    // kRefCounted in the table must derive from JtkRefCounted.
    if (entity == nullptr || !entity->isOfSubType(JtkEntity::kRefCounted))
        return;
    static_cast<JtkRefCounted*>(entity)->ref();
}

void JtkReleaseReference(JtkEntity* entity)
{
    if (entity == nullptr)
        return;
    {
        // Has to come before isOfSubType, which needs a living object. The block releases the lock
        // before unref, which takes it again.
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        if ((r.reclaiming || r.reclaimed) && r.live.count(entity) == 0)
            return;
    }
    if (!entity->isOfSubType(JtkEntity::kRefCounted))
        return;
    static_cast<JtkRefCounted*>(entity)->unref();
}
