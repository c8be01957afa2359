// JtkSwitchboard: the toolkit's failure switches and per-function call counts, for tests.
//
// Everything is off by default. A switch makes a chosen factory function (by its name, e.g.
// "createPart", "createCADExporter", "getLayerManager") answer null, optionally only from its
// n-th call on; others force the exporter's result, an empty export buffer, or a failing
// configuration read. JtkTesting is the public face of it.
#pragma once

#include <map>
#include <string>

class JtkSwitchboard
{
public:
    // Counts the call of function and says whether it must fail.
    static bool refuse(const std::string& function);
    // Makes function fail from its fromCall-th call (counted from now, 1 = the next call).
    static void failFrom(const std::string& function, int fromCall = 1);
    static void stopFailing(const std::string& function);
    // Calls of each function since the last reset (refused ones included).
    static int calls(const std::string& function);
    static std::map<std::string, int> allCalls();

    // -1 leaves the exporter alone; 0 or 1 forces the result of every export.
    static void forceExportResult(int result);
    static int forcedExportResult();
    // The next buffer exports hand out a non-null buffer of length 0.
    static void forceEmptyBuffer(bool on);
    static bool emptyBufferForced();
    // Configuration reads fail.
    static void forceConfigReadFailure(bool on);
    static bool configReadFailureForced();

    static void reset();
};
