/*
 * Counts before formatting, so the first id after a reset ends in 1; a reset makes earlier ids
 * come round again.
 */
#include "session/JTUtilObjectIdUtility.h"

#include "platform/host/StringUtil.h"

namespace ZYL
{

uint32_t JTUtilObjectIdUtility::s_objectId = 0;

void JTUtilObjectIdUtility::InitObjectId()
{
    s_objectId = 0;
}

UTF8String JTUtilObjectIdUtility::NewObjectId()
{
    ++s_objectId;
    UTF8String id = StringUtil::FromUnsignedlong(s_objectId, "%lu");
    id.Insert(0, UTF8String("jt_obj_"));
    return id;
}

} // namespace ZYL
