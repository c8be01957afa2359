#include "tools/zyl-jt/Args.h"

namespace zyljt
{

namespace
{

const OptionSpec* Find(const std::vector<OptionSpec>& specs, const std::string& word)
{
    for (const OptionSpec& option : specs)
        if (word == option.name || (!option.alias.empty() && word == option.alias))
            return &option;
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
        const OptionSpec* option = Find(specs, name);
        if (option == nullptr)
        {
            error = "unknown option \"" + name + "\"";
            return false;
        }
        if (!inlineValue)
        {
            if (i + 1 >= args.size())
            {
                error = "option " + option->name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!out.options.emplace(option->name, value).second)
        {
            error = "option " + option->name + " given twice";
            return false;
        }
    }
    return true;
}

} // namespace zyljt
