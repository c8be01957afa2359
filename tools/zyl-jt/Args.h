// Args: the command line of one zyl-jt command, split into operands and options.
//
// Options are "--name value", "--name=value" or a short alias ("-o value"); "--help" and "-h"
// set help. Anything else that starts with '-' is an error, as is an option without its value
// or one given twice.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zyljt
{

struct OptionSpec
{
    std::string name;  // "--output"
    std::string alias; // "-o", or empty
};

struct Args
{
    std::vector<std::string> operands;
    std::map<std::string, std::string> options; // by long name
    bool help = false;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Get(const std::string& name, const std::string& fallback = "") const
    {
        auto found = options.find(name);
        return found == options.end() ? fallback : found->second;
    }
};

// Returns false with a one-line reason when the arguments do not fit specs.
bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
               Args& out, std::string& error);

} // namespace zyljt
