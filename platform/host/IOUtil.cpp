/*
 * Makes, checks and removes folders, steered by one process-wide state that the test setters
 * write. A fixed folder takes precedence over a test root, and a test root over the system
 * temporary directory. The std::filesystem operations report failures through error codes rather
 * than by throwing filesystem_error.
 */
#include "platform/host/IOUtil.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ZYL
{
namespace
{

namespace fs = std::filesystem;

struct State
{
    UTF8String root;
    UTF8String fixed;
    std::vector<UTF8String> removeCalls;
};

State& TheState()
{
    static State state;
    return state;
}

fs::path TempRoot()
{
    if (!TheState().root.IsEmpty())
        return fs::path(TheState().root.str());
    std::error_code ec;
    fs::path root = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : root;
}

} // namespace

UTF16String IOUtil::ZYLTempFolderPath()
{
    std::error_code ec;
    if (!TheState().fixed.IsEmpty())
    {
        fs::create_directories(fs::path(TheState().fixed.str()), ec);
        return TheState().fixed.ToUTF16();
    }
    fs::path root = TempRoot();
    fs::create_directories(root, ec);
    std::string pattern = (root / "zyl-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        return UTF16String();
    return UTF8String(pattern).ToUTF16();
}

bool IOUtil::RemoveAll(const UTF8String& path)
{
    // Recorded before the checks, so refused paths are listed too.
    TheState().removeCalls.push_back(path);
    if (path.IsEmpty())
        return false;
    const fs::path target(path.str());
    if (target == target.root_path())
        return false;
    std::error_code ec;
    // On error remove_all returns uintmax_t(-1), which is above 0, so ec must be tested too; a
    // missing path gives 0 and thus false.
    return fs::remove_all(target, ec) > 0 && !ec;
}

bool IOUtil::FolderExists(const UTF8String& path)
{
    std::error_code ec;
    return !path.IsEmpty() && fs::is_directory(fs::path(path.str()), ec);
}

void IOUtil::SetTempRootForTesting(const UTF8String& root)
{
    TheState().root = root;
}

void IOUtil::SetFixedTempFolderForTesting(const UTF8String& folder)
{
    TheState().fixed = folder;
}

const std::vector<UTF8String>& IOUtil::RemoveAllCalls()
{
    return TheState().removeCalls;
}

void IOUtil::ResetForTesting()
{
    TheState() = State();
}

} // namespace ZYL
