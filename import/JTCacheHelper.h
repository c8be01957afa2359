// JTCacheHelper: the memory of one JT import, shared by every import call of a translation.
//
// It remembers which host object id was made from a toolkit shape, a Parasolid entity or a
// Parasolid point entity (so that an entity met twice yields one host object), keeps two maps
// that the host fills and reads (host id by JT entity id, toolkit entity by host id), owns the
// style, texture and level-of-detail id collectors, and stores the host's render-style
// information and the Parasolid attribute definition for entity names.
//
// The three logs are written once per key and never replaced; the two id-record maps are
// replaced on every write. A logged toolkit shape is held by a reference for the life of the
// cache: its address then always names that shape, and a query never reads a pointer whose
// entity may be gone (a pointer the log does not hold is only compared). The id record's
// entities are not owned. The cache is neither copyable nor assignable and uses no locks: one
// import thread at a time.
#pragma once

#include "import/JTAttribCollector.h"
#include "platform/host/IObject.h"
#include "platform/host/ParasolidBridgeRenderInfo.h"
#include "platform/host/UTF8String.h"
#include "platform/jtk/JtkEntityPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class JtkEntity;

namespace ZYL
{

class JTCacheHelper
{
public:
    JTCacheHelper();
    ~JTCacheHelper();
    JTCacheHelper(const JTCacheHelper&) = delete;
    JTCacheHelper& operator=(const JTCacheHelper&) = delete;

    // Records object's id for the toolkit entity; nothing for null arguments or an empty id,
    // and an entity already recorded keeps its first id.
    void LogJtkObject(JtkEntity* entity, IObject* object);
    // The id recorded for entity, or empty.
    UTF8String QueryJtkObject(JtkEntity* entity);

    // The same for Parasolid entity tags; kParasolidEntityNull is ignored.
    void LogXTBrepObject(int tag, IObject* object);
    UTF8String QueryXTBrepId(int tag);

    // Records the ids of count objects (empty ids included, in order) for tag, unless ids are
    // already recorded for it.
    void LogIPointObjects(int tag, int count, IObject** objects);
    // Writes the number of ids recorded for tag and a new array of them (released by the
    // caller with delete[]), or 0 and null.
    void QueryIPointIds(int tag, int* count, UTF8String** ids) const;

    // The id record: inserts or overwrites.
    void AddZylIdByJttkEntityId(int jtEntityId, const UTF8String& hostId);
    UTF8String QueryJtkObject(int jtEntityId) const;
    void AddJttkEntityByZylId(UTF8String& hostId, const JtkEntity* entity);
    // The entity set for hostId, or null.
    const JtkEntity* QueryJtEntityPtr(UTF8String& hostId) const;

    // Stores the Parasolid attribute definition for entity names; 0 until then.
    void LoadPKEntityNameDefintion();
    int PKEntityNameDefintion() const;

    ParasolidBridgeRenderInfo RenderStyleInfo() { return m_renderStyleInfo; }
    void SetRenderStyleInfo(const ParasolidBridgeRenderInfo& info) { m_renderStyleInfo = info; }

    // The owned collectors.
    JTStyleCollector* StyleCollector() const { return m_styleCollector.get(); }
    JTTextureCollector* TextureCollector() const { return m_textureCollector.get(); }
    JTLODCollector* PolyLODCollector() { return m_lodCollector.get(); }

private:
    // What was recorded for one toolkit shape: the shape, held, and the id.
    struct ShapeEntry
    {
        JtkEntityPtr<JtkEntity> shape;
        UTF8String id;
    };
    struct EntityRecord
    {
        std::map<const JtkEntity*, ShapeEntry> shapeIds;
        std::map<int, UTF8String> xtBrepIds;
        std::map<int, std::vector<UTF8String>> pointIds;
    };
    struct IdRecord
    {
        std::map<int, UTF8String> hostIdByJtEntityId;
        std::map<UTF8String, const JtkEntity*> entityByHostId;
    };

    std::unique_ptr<EntityRecord> m_entityRecord;
    ParasolidBridgeRenderInfo m_renderStyleInfo;
    std::unique_ptr<JTStyleCollector> m_styleCollector;
    std::unique_ptr<JTTextureCollector> m_textureCollector;
    std::unique_ptr<JTLODCollector> m_lodCollector;
    std::unique_ptr<int32_t> m_entityNameDefinition;
    std::unique_ptr<IdRecord> m_idRecord;
};

} // namespace ZYL
