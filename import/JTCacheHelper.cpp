/*
 * Keeps the lookup tables of an import in two records: logs keyed by shape address or Parasolid
 * tag, and maps the host fills itself. Each log method first runs the matching query and returns
 * if that finds something, which is what makes the first entry win. Queries report a miss as an
 * empty id, a null pointer or a zero count and insert nothing, since they use find rather than
 * operator[].
 */
#include "import/JTCacheHelper.h"

#include "platform/host/ParasolidBridgeUtility.h"
#include "platform/host/ParasolidConstDefines.h"
#include "platform/jtk/JtkEntity.h"

namespace ZYL
{

JTCacheHelper::JTCacheHelper()
    : m_entityRecord(std::make_unique<EntityRecord>()),
      m_styleCollector(std::make_unique<JTStyleCollector>()),
      m_textureCollector(std::make_unique<JTTextureCollector>()),
      m_lodCollector(std::make_unique<JTLODCollector>()), m_idRecord(std::make_unique<IdRecord>())
{
}

JTCacheHelper::~JTCacheHelper() = default;

void JTCacheHelper::LogJtkObject(JtkEntity* entity, IObject* object)
{
    if (entity == nullptr || object == nullptr)
        return;
    if (!QueryJtkObject(entity).IsEmpty())
        return;
    const UTF8String id = object->Id();
    if (id.IsEmpty())
        return;
    // The entry's JtkEntityPtr keeps the shape alive as long as its address is a key. Without it,
    // a freed address could be reused by another shape, which would then be given this id.
    m_entityRecord->shapeIds[entity] = ShapeEntry{JtkEntityPtr<JtkEntity>(entity), id};
}

UTF8String JTCacheHelper::QueryJtkObject(JtkEntity* entity)
{
    if (entity == nullptr)
        return UTF8String();
    // Found only by address: the entity behind a pointer the log does not hold is never read.
    auto found = m_entityRecord->shapeIds.find(entity);
    if (found == m_entityRecord->shapeIds.end())
        return UTF8String();
    return found->second.id;
}

void JTCacheHelper::LogXTBrepObject(int tag, IObject* object)
{
    if (tag == ParasolidConstDefines::kParasolidEntityNull || object == nullptr)
        return;
    if (!QueryXTBrepId(tag).IsEmpty())
        return;
    const UTF8String id = object->Id();
    if (id.IsEmpty())
        return;
    // The assignment would overwrite an existing entry, so the check above is what preserves the
    // first id.
    m_entityRecord->xtBrepIds[tag] = id;
}

UTF8String JTCacheHelper::QueryXTBrepId(int tag)
{
    auto found = m_entityRecord->xtBrepIds.find(tag);
    return found == m_entityRecord->xtBrepIds.end() ? UTF8String() : found->second;
}

void JTCacheHelper::LogIPointObjects(int tag, int count, IObject** objects)
{
    if (tag == ParasolidConstDefines::kParasolidEntityNull || count <= 0 || objects == nullptr)
        return;
    int known = 0;
    UTF8String* ids = nullptr;
    QueryIPointIds(tag, &known, &ids);
    // The query is used only for its count, but it also allocates an array when ids exist, and
    // that has to be released here. On a miss ids is null and delete[] does nothing.
    delete[] ids;
    if (known > 0)
        return;
    std::vector<UTF8String> list;
    list.reserve(static_cast<size_t>(count));
    // A null object still takes a slot, so positions match the input: three objects with the
    // second null give three ids, the second empty. Even a list of empty ids counts as recorded
    // and blocks a later call for the tag.
    for (int i = 0; i < count; ++i)
        list.push_back(objects[i] != nullptr ? objects[i]->Id() : UTF8String());
    m_entityRecord->pointIds[tag] = std::move(list);
}

void JTCacheHelper::QueryIPointIds(int tag, int* count, UTF8String** ids) const
{
    // Each output that was passed is cleared before the check for both, so a caller giving only
    // one still gets 0 or null.
    if (count != nullptr)
        *count = 0;
    if (ids != nullptr)
        *ids = nullptr;
    if (count == nullptr || ids == nullptr)
        return;
    auto found = m_entityRecord->pointIds.find(tag);
    if (found == m_entityRecord->pointIds.end() || found->second.empty())
        return;
    const std::vector<UTF8String>& recorded = found->second;
    UTF8String* array = new UTF8String[recorded.size()];
    for (size_t i = 0; i < recorded.size(); ++i)
        array[i] = recorded[i];
    *ids = array;
    *count = static_cast<int>(recorded.size());
}

void JTCacheHelper::AddZylIdByJttkEntityId(int jtEntityId, const UTF8String& hostId)
{
    // An empty hostId is stored too, and the query then cannot tell it from a missing entry.
    m_idRecord->hostIdByJtEntityId[jtEntityId] = hostId;
}

UTF8String JTCacheHelper::QueryJtkObject(int jtEntityId) const
{
    auto found = m_idRecord->hostIdByJtEntityId.find(jtEntityId);
    return found == m_idRecord->hostIdByJtEntityId.end() ? UTF8String() : found->second;
}

void JTCacheHelper::AddJttkEntityByZylId(UTF8String& hostId, const JtkEntity* entity)
{
    // Only the raw pointer is kept, so the entity must outlive its use through this map.
    m_idRecord->entityByHostId[hostId] = entity;
}

const JtkEntity* JTCacheHelper::QueryJtEntityPtr(UTF8String& hostId) const
{
    auto found = m_idRecord->entityByHostId.find(hostId);
    return found == m_idRecord->entityByHostId.end() ? nullptr : found->second;
}

void JTCacheHelper::LoadPKEntityNameDefintion()
{
    const int32_t definition = ParasolidBridgeUtility::PSAttribDefinition();
    // A repeated call refreshes the stored value in place.
    if (m_entityNameDefinition)
        *m_entityNameDefinition = definition;
    else
        m_entityNameDefinition = std::make_unique<int32_t>(definition);
}

int JTCacheHelper::PKEntityNameDefintion() const
{
    return m_entityNameDefinition ? *m_entityNameDefinition : 0;
}

} // namespace ZYL
