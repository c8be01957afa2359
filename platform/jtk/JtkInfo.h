// JtkInfo: the message-stream filter of the toolkit.
//
// setFilter adds streams to the set that is echoed to standard error; every message is kept on
// the message log (JtkMessageLog) whatever the filter says. Nothing is echoed until a filter is
// set. Values: 0x1 errors, 0x10 warnings, 0x100 information, 0x1000 debugging.
#pragma once

#include <vector>

class JtkInfo
{
public:
    using Streams = int;

    static int setFilter(Streams streams);
    // The streams currently echoed.
    static Streams getFilter();
    // Every value setFilter received, in order.
    static std::vector<Streams> filterLog();
    static void resetFilter();
};
