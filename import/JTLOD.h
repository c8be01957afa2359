// JTLOD: the host level-of-detail object of one JT LOD index, made by the import driver: id
// "LOD:" and the index, label the id, name "LOD: " and the index. Imported meshes name it by
// its id (IPolygonMesh::LodId).
#pragma once

#include "platform/host/ILod.h"

namespace ZYL
{

class JTLOD : public ILod
{
public:
    JTLOD(const UTF8String& id, const UTF16String& label, const UTF16String& name)
        : m_id(id), m_label(label), m_name(name)
    {
    }
    ~JTLOD() override = default;

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_label; }
    UTF16String LodName() const override { return m_name; }

private:
    UTF8String m_id;
    UTF16String m_label;
    UTF16String m_name;
};

} // namespace ZYL
