/*
 * Two unrelated collector classes apply the same filter separately, so a change to one add method
 * does not reach the other.
 */
#include "import/JTAttribCollector.h"

namespace ZYL
{

void JTAttribCollector::Add(const UTF8String& id)
{
    if (id.IsEmpty())
        return;
    m_ids.AddWithUniquenessCheck(id);
}

void JTLODCollector::AddLOD(const UTF8String& id)
{
    if (id.IsEmpty())
        return;
    m_ids.AddWithUniquenessCheck(id);
}

} // namespace ZYL
