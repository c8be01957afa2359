// Commands: the sub-commands of zyl-jt. Each takes its own arguments (after the command name)
// and returns the process exit code: 0 success, 1 the work failed (a file could not be read
// or written), 2 the command line was wrong.
#pragma once

#include <string>
#include <vector>

namespace zyljt
{

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunInfo(const std::vector<std::string>& args);
int RunSample(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);
int RunDemo(const std::vector<std::string>& args);
int RunBatch(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);

} // namespace zyljt
