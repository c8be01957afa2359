/*
 * Builds the joined id text in one pass, escaping characters as they are appended.
 */
#include "platform/host/ObjectIdUtil.h"

#include <string>

namespace ZYL
{

UTF8String ObjectIdUtil::ComposeSingleSegmentId(const IdSet& ids)
{
    std::string text;
    for (size_t i = 0; i < ids.Size(); ++i)
    {
        if (i > 0)
            text += '|';
        for (const char c : ids[i].str())
        {
            // Ids "a|b" and "c" give "a\|b|c": only separators stay unescaped.
            if (c == '\\' || c == '|')
                text += '\\';
            text += c;
        }
    }
    return UTF8String(std::move(text));
}

} // namespace ZYL
