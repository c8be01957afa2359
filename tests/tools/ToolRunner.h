// ToolRunner: runs the built zyl-jt as a program and collects its exit status, standard output
// and standard error, for the tests of the tool.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tooltest
{

namespace fs = std::filesystem;

struct ToolRun
{
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string tool()
{
    return std::string(ZYL_BINARY_DIR) + "/tools/zyl-jt/zyl-jt";
}

inline std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs zyl-jt with args; shellPrefix (a shell command such as "ulimit -f 1;") runs first in the
// same shell.
inline ToolRun run(const std::vector<std::string>& args, const std::string& shellPrefix = "")
{
    fs::path errFile =
        fs::temp_directory_path() / ("zyl_jt_tool_err_" + std::to_string(::getpid()) + ".txt");
    std::string cmd = shellPrefix + (shellPrefix.empty() ? "" : " exec ") + quote(tool());
    for (const auto& a : args)
        cmd += " " + quote(a);
    cmd += " 2>" + quote(errFile.string());
    ToolRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* e = std::fopen(errFile.string().c_str(), "r"))
    {
        while ((n = std::fread(buf, 1, sizeof buf, e)) > 0)
            r.err.append(buf, n);
        std::fclose(e);
    }
    fs::remove(errFile);
    return r;
}

} // namespace tooltest
