// JtNames: the texts JT files use for names and units, as the scene holds them.
#pragma once

#include <string>

namespace jt
{

// The JtkUnits value of a JT_PROP_MEASUREMENT_UNITS text ("Millimeters", "inches", ...; case
// ignored); 0 (no units set) for "Unknown" and anything else.
int UnitsFromJtText(const std::string& text);

// The name in a JT_PROP_NAME text: "Crank Case.part;2375;444:" names "Crank Case"; a text of
// another form is the name itself.
std::string NameFromJtName(const std::string& text);

} // namespace jt
