#include "platform/jtk/format/JtNames.h"

#include <algorithm>
#include <cctype>

namespace jt
{

namespace
{

struct UnitName
{
    const char* text;
    int units;
};

// JtkUnits values of the unit texts a file may give (compared ignoring case).
const UnitName kUnits[] = {
    {"micrometers", 1}, {"millimeters", 2}, {"centimeters", 3}, {"decimeters", 4},
    {"meters", 5},      {"kilometers", 6},  {"mils", 7},        {"inches", 8},
    {"feet", 9},        {"yards", 10},      {"miles", 11},
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isInteger(const std::string& s)
{
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

} // namespace

int UnitsFromJtText(const std::string& text)
{
    std::string t = lower(text);
    for (const auto& u : kUnits)
        if (t == u.text)
            return u.units;
    return 0; // "Unknown" and anything else: no units set
}

// "Crank Case.part;2375;444:" names "Crank Case"; text of another form is the name itself.
std::string NameFromJtName(const std::string& text)
{
    if (text.size() < 2 || text.back() != ':')
        return text;
    std::string body = text.substr(0, text.size() - 1);
    size_t b = body.rfind(';');
    if (b == std::string::npos || !isInteger(body.substr(b + 1)))
        return text;
    size_t a = body.rfind(';', b - 1);
    if (b == 0 || a == std::string::npos || !isInteger(body.substr(a + 1, b - a - 1)))
        return text;
    std::string name = body.substr(0, a);
    for (const char* ext : {".part", ".asm"})
    {
        size_t n = std::char_traits<char>::length(ext);
        if (name.size() > n && lower(name.substr(name.size() - n)) == ext)
            return name.substr(0, name.size() - n);
    }
    return name;
}

} // namespace jt
