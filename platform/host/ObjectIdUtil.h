// ObjectIdUtil: composition of host ids.
//
// ComposeSingleSegmentId joins the ids of a set into the text of one id segment. Our rule:
// the ids in order, separated by '|'; inside an id, '\' is written "\\" and '|' is written
// "\|". The text is deterministic and, apart from the empty set and the set holding one
// empty id (both give ""), different sets give different texts. Since the ids are kept
// character for character, sets of "%d" texts (digits and '-') and sets of "%.3f" texts
// (always a decimal point, or letters for "nan" and "inf") can never give the same text.
#pragma once

#include "platform/host/IdSet.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class ObjectIdUtil
{
public:
    static UTF8String ComposeSingleSegmentId(const IdSet& ids);
};

} // namespace ZYL
