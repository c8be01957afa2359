// JtkEnvironment: the toolkit's process-wide numbered options.
//
// An option that nobody set reads 0, or the initial value a test gave it. The numbers the
// library uses are 12, 21, 28 and 34; their meaning is the toolkit's and nothing here acts on
// them beyond keeping the value.
#pragma once

#include <map>

class JtkEnvironment
{
public:
    using Options = int;

    // Returns 1.
    static int setOption(Options option, int value);
    // Fills value and returns 1.
    static int getOption(Options option, int& value);

    // Test seams: an initial value that is not logged as a set, and a reset of every option.
    static void setInitialOption(Options option, int value);
    static std::map<Options, int> options();
    static void resetOptions();
};
