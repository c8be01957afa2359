// The id collectors of an import: which style, texture and level-of-detail ids were created.
//
// Each holds one IdSet in the order of first addition; an id is kept once and an empty id is
// ignored. The import cache (JTCacheHelper) owns one collector of each kind, and they gather
// ids over every import call made with that cache; nothing is ever removed.
#pragma once

#include "platform/host/IdSet.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

// Base of the style and texture collectors.
class JTAttribCollector
{
public:
    JTAttribCollector() = default;
    // Copies and moves alike copy the ids: a collector given away keeps what it gathered.
    JTAttribCollector(const JTAttribCollector&) = default;
    JTAttribCollector(JTAttribCollector&& other) : m_ids(other.m_ids) {}
    JTAttribCollector& operator=(const JTAttribCollector&) = default;
    JTAttribCollector& operator=(JTAttribCollector&& other)
    {
        m_ids = other.m_ids;
        return *this;
    }
    virtual ~JTAttribCollector() = default;

    // Adds id unless it is empty or already present.
    void Add(const UTF8String& id);
    // Copy of the ids, in the order of their first addition.
    IdSet All() const { return m_ids; }

private:
    IdSet m_ids;
};

// Ids of the render styles (JTStyle) created during an import.
class JTStyleCollector : public JTAttribCollector
{
};

// Ids of the textures (JTTexture) created during an import.
class JTTextureCollector : public JTAttribCollector
{
};

// Ids of the level-of-detail objects (JTLOD) created during an import.
class JTLODCollector
{
public:
    JTLODCollector() = default;
    JTLODCollector(const JTLODCollector&) = default;
    JTLODCollector(JTLODCollector&& other) : m_ids(other.m_ids) {}
    JTLODCollector& operator=(const JTLODCollector&) = default;
    JTLODCollector& operator=(JTLODCollector&& other)
    {
        m_ids = other.m_ids;
        return *this;
    }

    // As JTAttribCollector::Add.
    void AddLOD(const UTF8String& id);
    IdSet AllLODs() const { return m_ids; }

private:
    IdSet m_ids;
};

} // namespace ZYL
