#include "tools/zyl-jt/Args.h"

namespace zyljt
{

namespace
{

const OptionSpec* Find(const std::vector<OptionSpec>& specs, const std::string& word)
{
    for (const OptionSpec& spec : specs)
        if (word == spec.name || (!spec.alias.empty() && word == spec.alias))
            return &spec;
    return nullptr;
}

} // namespace

bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
               Args& out, std::string& error)
{
    out = Args();
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& word = args[i];
        if (word == "--help" || word == "-h")
        {
            out.help = true;
            continue;
        }
        if (word.size() < 2 || word[0] != '-')
        {
            out.operands.push_back(word);
            continue;
        }
        std::string name = word;
        std::string value;
        bool inlineValue = false;
        if (size_t eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0)
        {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
            inlineValue = true;
        }
        const OptionSpec* spec = Find(specs, name);
        if (spec == nullptr)
        {
            error = "unknown option \"" + name + "\"";
            return false;
        }
        if (!inlineValue)
        {
            if (i + 1 >= args.size())
            {
                error = "option " + spec->name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!out.options.emplace(spec->name, value).second)
        {
            error = "option " + spec->name + " given twice";
            return false;
        }
    }
    return true;
}

} // namespace zyljt
