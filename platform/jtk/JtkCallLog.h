// JtkCallLog: the ordered record of the toolkit operations that tests watch.
//
// Lifecycle, environment, filter, sanitiser, exporter, configuration and importer calls are
// recorded with their integer arguments and a sequence number. The sequence source can be
// replaced, so that a test linking both stand-ins can number the calls of both from one counter
// and check orders that cross the boundary.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct JtkCall
{
    long sequence = 0;
    std::string name; // e.g. "JtkEntityFactory::init", "JtkCADExporter::setOption"
    std::vector<long> arguments;
};

class JtkCallLog
{
public:
    static void record(const std::string& name, std::vector<long> arguments = {});
    static std::vector<JtkCall> calls();
    // The names of the recorded calls, in order.
    static std::vector<std::string> names();
    static void clear();
    // Replaces the sequence source (null restores the toolkit's own counter).
    static void setSequenceSource(std::function<long()> next);
};
