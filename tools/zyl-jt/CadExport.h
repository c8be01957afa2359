// CadExport: zyl-jt export of a CAD file (STEP, IGES, BREP): read through Open CASCADE in a
// child process, stated as host objects (CadHostModel) and exported by the export run with the
// coarser levels of detail and the B-rep bodies.
#pragma once

#include "tools/zyl-jt/Args.h"
#include "tools/zyl-jt/CadScene.h"
#include "tools/zyl-jt/ExportRun.h"
#include "tools/zyl-jt/IsolatedRead.h"

#include <string>

namespace zyljt
{

// The options that only CAD input takes.
extern const char kCadExportOptions[];

// Reads the CAD options of parsed into options; false with a one-line reason for a bad value.
bool ParseCadOptions(const Args& parsed, CadReadOptions& options, std::string& error);
// Whether parsed holds an option that only CAD input takes.
bool HasCadOptions(const Args& parsed);

// The whole export of input; returns the exit code and prints what the command prints.
int RunCadExport(const std::string& input, const CadReadOptions& options, const ChildLimits& limits,
                 ExportSettings settings);

} // namespace zyljt
