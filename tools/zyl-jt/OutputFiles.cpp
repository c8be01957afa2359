#include "tools/zyl-jt/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;

// A name beside target that no other run and no other file of this run uses: hidden, with the
// process id and a counter.
std::string TemporaryFor(const std::string& target)
{
    static unsigned long counter = 0;
    const fs::path path(target);
    const std::string name = "." + path.filename().string() + ".zyl-jt-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    return (path.parent_path() / name).string();
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
        {
            errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Flushes the file at path to the disk: what a full disk refuses only then is seen here.
bool SyncFile(const std::string& path, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!synced)
        reason = std::strerror(saved);
    return synced;
}

} // namespace

std::string CannotWrite(const std::string& path, const std::string& reason)
{
    return "cannot write \"" + path + "\": " + reason;
}

OutputFiles::~OutputFiles()
{
    for (const Pending& file : pending_)
        ::unlink(file.temporary.c_str());
}

bool OutputFiles::Add(const std::string& target, const void* data, size_t size, std::string& error)
{
    const std::string temporary = TemporaryFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    if (fd < 0)
    {
        error = CannotWrite(target, std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        saved = errno;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        error = CannotWrite(target, std::strerror(saved));
        return false;
    }
    pending_.push_back({temporary, target});
    return true;
}

bool OutputFiles::Adopt(const std::string& written, const std::string& target, std::string& error)
{
    pending_.push_back({written, target});
    std::string reason;
    if (!SyncFile(written, reason))
    {
        error = CannotWrite(target, reason);
        return false;
    }
    return true;
}

bool OutputFiles::Commit(std::string& error)
{
    while (!pending_.empty())
    {
        const Pending file = pending_.front();
        if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0)
        {
            error = CannotWrite(file.target, std::strerror(errno));
            return false; // the destructor removes what is left
        }
        pending_.erase(pending_.begin());
    }
    return true;
}

} // namespace zyljt
