// JTUtilMeshUtil: static helpers between host polygon meshes and JT shapes, and the entry
// point of the import side.
//
// QueryBodyColor gives the one style of a mesh as a whole, which the mesh exporter uses for
// every polygon without a style of its own.
//
// The import driver reads a JT image held in memory (or takes a part already opened), walks
// the part's levels of detail and primitive shapes, and makes host objects: JTPolygonMesh
// from polygon and triangle-strip sets with per-vertex normals, JTGeometricSet from line-strip
// sets, JTPrimShape from primitive shapes, and one JTLOD per walked level. Meshes, geometric
// sets and primitive shapes are appended to the caller's list in creation order; LOD objects,
// styles, textures, primitive shapes and curves go to the host collector, which keeps them.
// The cache remembers which toolkit shape became which object, so a shape met again yields the
// existing object (the one the collector holds under its id, if any) instead of a new one.
// Objects that read toolkit entities later hold toolkit references on them, so nothing they
// read goes away with the image. Nothing is reported: what cannot be read gives fewer objects.
#pragma once

#include "platform/host/IdSet.h"
#include "platform/host/IdSetSet.h"
#include "platform/host/LODEnum.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

#include <vector>

class JtkPart;

namespace ZYL
{

class IObject;
class IPolygonMesh;
class JTCacheHelper;
class ObjectCollector;

class JTUtilMeshUtil
{
public:
    // The mesh-wide style: the first style set of a mesh whose polygons all share one style
    // index (or that has no polygons), else the mesh's own styles. Empty for a null mesh.
    static IdSet QueryBodyColor(IPolygonMesh* mesh);

    // Imports the part of the JT file image of size bytes at buffer under a toolkit session of
    // its own: meshes from the levels lod chooses, line strips from every one of them, and the
    // primitive shapes. A root that is not a part imports nothing.
    static void QueryMeshFromJTFile(unsigned char* buffer, int size, JTCacheHelper* cache,
                                    std::vector<IObject*>& objects, ObjectCollector* collector,
                                    LODEnum lod, bool visible, const UTF8String& idPrefix,
                                    const IdSetSet& shapeStyles, const UTF16String& label);

    // Imports from an opened part. meshLod chooses the levels walked (eLODFirst, eLODLast,
    // eLODAll; any other value walks level 0); they supply meshes and LOD objects when
    // importMeshes is set, and line strips when importLineStrips is set: from every walked
    // level, except that with meshLod eLODAll lineStripLod chooses (any other value: all).
    // New meshes report visible and take label; mesh j of a level takes shapeStyles[j] when
    // given (and then reads no material or texture of its own); generated ids are
    // "idPrefix:jt_obj_n", or "jt_obj_n" for an empty prefix. Always true.
    static bool QueryObjects2(JtkPart* part, JTCacheHelper* cache, std::vector<IObject*>& objects,
                              ObjectCollector* collector, LODEnum meshLod, bool importMeshes,
                              bool importLineStrips, LODEnum lineStripLod, bool visible,
                              const UTF8String& idPrefix, const IdSetSet& shapeStyles,
                              const UTF16String& label, bool useMaterialNames);
    // QueryObjects2 without material names as style labels.
    static bool QueryObjects(JtkPart* part, JTCacheHelper* cache, std::vector<IObject*>& objects,
                             ObjectCollector* collector, LODEnum meshLod, bool importMeshes,
                             bool importLineStrips, LODEnum lineStripLod, bool visible,
                             const UTF8String& idPrefix, const IdSetSet& shapeStyles,
                             const UTF16String& label);
};

} // namespace ZYL
