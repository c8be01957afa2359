// JTUtilMeshUtil, the import driver: reads a JT image, walks the levels of detail and the
// primitive shapes of its part, and turns the shapes into host objects.
#include "import/JTUtilMeshUtil.h"

#include "import/JTCacheHelper.h"
#include "import/JTGeometricSet.h"
#include "import/JTLOD.h"
#include "import/JTPolygonMesh.h"
#include "import/JTPrimShape.h"
#include "platform/host/NumericConverter.h"
#include "platform/host/ObjectCollector.h"
#include "platform/host/StringUtil.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "session/JTUtilObjectIdUtility.h"
#include "session/JTUtilSession.h"

#include <memory>

namespace ZYL
{
namespace
{

constexpr int kTriStripSetType = 21;
constexpr int kLineStripSetType = 23;
constexpr int kPolygonSetType = 24;
constexpr int kPerVertexBinding = 1;

// What one walk of a part shares between its levels.
struct Walk
{
    JtkPart* part;
    JTCacheHelper* cache;
    std::vector<IObject*>& objects;
    ObjectCollector* collector;
    bool importMeshes;
    bool importLineStrips;
    bool visible;
    const UTF8String& idPrefix;
    const IdSetSet& shapeStyles;
    const UTF16String& label;
    bool useMaterialNames;
};

// With prefix "a" the id is "a:" followed by the generated part; an empty prefix adds no colon.
UTF8String NewId(const UTF8String& prefix)
{
    UTF8String id;
    if (!prefix.IsEmpty())
        id = prefix + UTF8String(":");
    return id + JTUtilObjectIdUtility::NewObjectId();
}

// The LOD object of level index, made in the collector when it is not there yet; its id.
UTF8String EnsureLod(int index, const Walk& walk)
{
    const UTF8String number = StringUtil::FromInt(index, "%d");
    const UTF8String id = UTF8String("LOD:") + number;
    // Level ids carry no prefix: level 0 is "LOD:0" for every part, so parts imported into one
    // collector share their LOD objects. Without a collector no object is made, but meshes still
    // get the id.
    if (walk.collector == nullptr || walk.collector->HasObject(id))
        return id;
    walk.collector->AddObject(new JTLOD(id, id.ToUTF16(), UTF16String("LOD: ") + number.ToUTF16()));
    // The cache hears of a level only when its object is new, so the early return above keeps a
    // level from being added twice by this function.
    if (walk.cache != nullptr)
        walk.cache->PolyLODCollector()->AddLOD(id);
    return id;
}

// When the cache knows the shape, appends the collector's object for it (if there is one) and
// answers true: nothing new is made for a shape met again.
bool AppendKnown(JtkShape* shape, const Walk& walk)
{
    if (walk.cache == nullptr)
        return false;
    const UTF8String known = walk.cache->QueryJtkObject(shape);
    // An empty id means the cache has not met the shape, and the caller goes on to create an
    // object.
    if (known.IsEmpty())
        return false;
    // A known shape that the collector does not hold adds nothing to the list, yet the answer is
    // still true, so no second object is made for it.
    IObject* found = walk.collector != nullptr ? walk.collector->QueryObject(known) : nullptr;
    if (found != nullptr)
        walk.objects.push_back(found);
    return true;
}

// The object is the caller's from the moment it is in the list, so that a failure while the
// cache records it cannot leave the list pointing at a freed object.
template <class T> void Hand(std::unique_ptr<T> object, JtkShape* shape, const Walk& walk)
{
    // The pointer enters the list while the unique_ptr still owns it. If push_back throws, the
    // object is freed and the list is unchanged; releasing first would leak it.
    walk.objects.push_back(object.get());
    T* handed = object.release();
    if (walk.cache != nullptr)
        walk.cache->LogJtkObject(shape, handed);
}

void ImportMesh(JtkShape* shape, size_t index, const UTF8String& lodId, const Walk& walk)
{
    JtkShape::Binding normal = 0;
    JtkShape::Binding colour = 0;
    JtkShape::Binding texture = 0;
    shape->getBindings(normal, colour, texture);
    // This test comes before the cache lookup, so a shape without per-vertex normals adds nothing,
    // not even an object already known.
    if (normal != kPerVertexBinding)
        return;
    if (AppendKnown(shape, walk))
        return;
    const UTF8String id = NewId(walk.idPrefix);
    // A level may have more shapes than there are style sets. With two sets, shape 2 and later
    // ones get an empty IdSet.
    const IdSet styles = index < walk.shapeStyles.Size() ? walk.shapeStyles[index] : IdSet();
    auto mesh = std::make_unique<JTPolygonMesh>(walk.part, shape, id, lodId, walk.label, walk.cache,
                                                walk.collector, styles, walk.useMaterialNames);
    mesh->SetVisible(walk.visible);
    Hand(std::move(mesh), shape, walk);
}

void ImportLineStrips(JtkShape* shape, const Walk& walk)
{
    if (AppendKnown(shape, walk))
        return;
    const UTF8String id = NewId(walk.idPrefix);
    // Line strips take neither the label nor the visible flag of the walk; an empty string is
    // passed where a mesh would get its label.
    Hand(std::make_unique<JTGeometricSet>(id, UTF16String(), shape, walk.cache, walk.collector),
         shape, walk);
}

void WalkLod(int index, bool lineStrips, const Walk& walk)
{
    const int count = walk.part->numPolyShapes(index);
    UTF8String lodId;
    // The LOD object is made before the shapes are looked at, so a level without a usable mesh
    // still gets one. When only line strips are wanted, no LOD object is made and lodId stays
    // empty.
    if (walk.importMeshes)
        lodId = EnsureLod(index, walk);
    for (int j = 0; j < count; ++j)
    {
        JtkShape* shape = nullptr;
        walk.part->getPolyShape(index, j, shape);
        if (shape == nullptr)
            continue;
        const int type = shape->typeID();
        // j counts every shape of the level, including skipped ones and line strips, so it stays
        // in step with the toolkit's numbering. If shape 0 is a line strip and shape 1 a mesh, the
        // mesh takes shapeStyles[1].
        if (walk.importMeshes && (type == kTriStripSetType || type == kPolygonSetType))
            ImportMesh(shape, NumericConverter::IntToSize(j), lodId, walk);
        else if (walk.importLineStrips && type == kLineStripSetType && lineStrips)
            ImportLineStrips(shape, walk);
    }
}

void WalkPrimShapes(const Walk& walk)
{
    // Primitive shapes belong to the collector; without one nobody would own them.
    if (walk.collector == nullptr)
        return;
    // Primitive shapes have their own levels, all of which are walked whatever meshLod says. The
    // level number k is passed on to the new object.
    const int lods = walk.part->numPrimLODs();
    for (int k = 0; k < lods; ++k)
    {
        const int count = walk.part->numPrimShapes(k);
        for (int s = 0; s < count; ++s)
        {
            JtkPrimShape* prim = nullptr;
            walk.part->getPrimShape(k, s, prim);
            if (prim == nullptr)
                continue;
            const UTF8String id = NewId(walk.idPrefix);
            if (walk.collector->HasObject(id))
            {
                if (IObject* found = walk.collector->QueryObject(id))
                {
                    walk.objects.push_back(found);
                    return;
                }
            }
            auto shape = std::make_unique<JTPrimShape>(id, UTF16String(), prim,
                                                       NumericConverter::IntToSize(k), walk.cache,
                                                       walk.collector);
            // Listed first, then released to the collector: a throwing push_back leaves the
            // unique_ptr to free the shape. The list entry is not an owner here, unlike the
            // objects passed through Hand.
            walk.objects.push_back(shape.get());
            walk.collector->AddObject(shape.release());
        }
    }
}

} // namespace

void JTUtilMeshUtil::QueryMeshFromJTFile(unsigned char* buffer, int size, JTCacheHelper* cache,
                                         std::vector<IObject*>& objects, ObjectCollector* collector,
                                         LODEnum lod, bool visible, const UTF8String& idPrefix,
                                         const IdSetSet& shapeStyles, const UTF16String& label)
{
    // Declared first so that it goes last: the references below are dropped inside it.
    JTUtilSession session;
    JtkEntityPtr<JtkCADImporter> importer(JtkEntityFactory::createCADImporter());
    if (!importer || buffer == nullptr || size <= 0)
        return;
    JtkEntityPtr<JtkHierarchy> root(importer->importFromMemory(buffer, size));
    // A failed import leaves root null, and the cast then gives null too, so one test covers both
    // that and a root of another kind. root keeps its reference until the import below is done.
    auto* part = dynamic_cast<JtkPart*>(root.get());
    if (part == nullptr)
        return;
    // eLODAll for the line strips means they follow the mesh levels: with lod eLODLast only the
    // last level is walked, and its line strips come along.
    QueryObjects2(part, cache, objects, collector, lod, true, true, eLODAll, visible, idPrefix,
                  shapeStyles, label, false);
}

bool JTUtilMeshUtil::QueryObjects2(JtkPart* part, JTCacheHelper* cache,
                                   std::vector<IObject*>& objects, ObjectCollector* collector,
                                   LODEnum meshLod, bool importMeshes, bool importLineStrips,
                                   LODEnum lineStripLod, bool visible, const UTF8String& idPrefix,
                                   const IdSetSet& shapeStyles, const UTF16String& label,
                                   bool useMaterialNames)
{
    if (part == nullptr)
        return true;
    const Walk walk{part,    cache,    objects,     collector, importMeshes,    importLineStrips,
                    visible, idPrefix, shapeStyles, label,     useMaterialNames};
    const int n = part->numPolyLODs();
    // This return also comes before the primitive shapes, which are walked only for a part with at
    // least one level of polygon shapes.
    if (n < 1)
        return true;
    if (meshLod == eLODAll)
    {
        for (int i = 0; i < n; ++i)
        {
            // With three levels, eLODFirst admits line strips at i = 0 only and eLODLast at i = 2
            // only. Meshes are taken from all three either way.
            bool lineStrips = true;
            if (lineStripLod == eLODFirst)
                lineStrips = i == 0;
            else if (lineStripLod == eLODLast)
                lineStrips = i == n - 1;
            WalkLod(i, lineStrips, walk);
        }
    }
    else if (meshLod == eLODLast)
    {
        // A single walked level passes true, so lineStripLod has no say here or in the branch
        // below.
        WalkLod(n - 1, true, walk);
    }
    else
    {
        WalkLod(0, true, walk);
    }
    // Primitive shapes follow the mesh switch and come after all levels, so they stand behind the
    // meshes and line strips in the caller's list.
    if (importMeshes)
        WalkPrimShapes(walk);
    return true;
}

bool JTUtilMeshUtil::QueryObjects(JtkPart* part, JTCacheHelper* cache,
                                  std::vector<IObject*>& objects, ObjectCollector* collector,
                                  LODEnum meshLod, bool importMeshes, bool importLineStrips,
                                  LODEnum lineStripLod, bool visible, const UTF8String& idPrefix,
                                  const IdSetSet& shapeStyles, const UTF16String& label)
{
    return QueryObjects2(part, cache, objects, collector, meshLod, importMeshes, importLineStrips,
                         lineStripLod, visible, idPrefix, shapeStyles, label, false);
}

} // namespace ZYL
