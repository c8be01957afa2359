// JtkReference: names an occurrence by the path of nodes from the scene root down, held as an
// entity list. A plain value: it is default constructed, copies take their own reference on the
// path, and a material copies the reference it is given.
#pragma once

#include "platform/jtk/JtkEntityList.h"

class JtkReference
{
public:
    JtkReference() = default;

    void setPath(JtkEntityList* path) { m_path = path; }
    JtkEntityList* getPath() const { return m_path.get(); }

private:
    JtkEntityPtr<JtkEntityList> m_path;
};
