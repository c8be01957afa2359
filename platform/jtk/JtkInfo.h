// JtkInfo: the message-stream filter of the toolkit.
//
// Every message is kept on the message log (JtkMessageLog) and, unless its stream is filtered,
// also echoed to standard error. setFilter adds streams to the filtered set (calls accumulate),
// so a program that reads the log itself, or wants a quiet toolkit, filters all four. Values:
// 0x1 errors, 0x10 warnings, 0x100 information, 0x1000 debugging.
#pragma once

#include <vector>

class JtkInfo
{
public:
    using Streams = int;

    static int setFilter(Streams streams);
    // The streams currently filtered (not echoed).
    static Streams getFilter();
    // Every value setFilter received, in order.
    static std::vector<Streams> filterLog();
    static void resetFilter();
};
