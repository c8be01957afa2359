// Reports: what the tool tells the user on standard error besides its errors: the toolkit's
// warnings, each kind once, and the polygons an export dropped.
#pragma once

#include "tools/zyl-jt/MeshScene.h"

#include <string>
#include <vector>

namespace zyljt
{

// The toolkit's warnings since its message log was last cleared, one line for each kind (the
// same text but for its numbers): the first of them, and how many more there were.
std::vector<std::string> SummarisedToolkitWarnings();
// Prints each of lines as "zyl-jt COMMAND: warning: LINE".
void PrintWarnings(const std::string& command, const std::vector<std::string>& lines);

// "N of TOTAL polygons dropped: a degenerate, b not finite, ..." naming only the reasons met;
// empty when none was dropped.
std::string DroppedText(const DroppedPolygons& dropped, uint64_t total);

} // namespace zyljt
