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

// Buffers the writes of a producer into large writes of the file.
class FileSink : public OutputSink
{
public:
    explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }

    bool Write(const void* data, size_t size) override
    {
        if (failed_)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (buffer_.size() + size <= kBuffer)
        {
            buffer_.insert(buffer_.end(), bytes, bytes + size);
            return true;
        }
        if (!Flush())
            return false;
        if (size >= kBuffer)
            return Fail(WriteAll(fd_, bytes, size));
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }

    bool Flush()
    {
        if (failed_)
            return false;
        const bool written = WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return Fail(written);
    }

    bool Failed() const { return failed_; }
    int Errno() const { return errno_; }

private:
    static constexpr size_t kBuffer = size_t(1) << 20;

    bool Fail(bool ok)
    {
        if (!ok)
        {
            failed_ = true;
            errno_ = errno;
        }
        return ok;
    }

    int fd_;
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
    int errno_ = 0;
};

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

bool OutputFiles::Add(const std::string& target, const std::function<bool(OutputSink&)>& produce,
                      std::string& error)
{
    const std::string temporary = TemporaryFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    if (fd < 0)
    {
        error = CannotWrite(target, std::strerror(errno));
        return false;
    }
    FileSink sink(fd);
    bool produced = false;
    try
    {
        produced = produce(sink);
    }
    catch (...)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    bool ok = produced && sink.Flush();
    int saved = sink.Failed() ? sink.Errno() : 0;
    if (ok && ::fsync(fd) != 0)
    {
        ok = false;
        saved = errno;
    }
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        saved = errno;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        if (sink.Failed() || saved != 0)
            error = CannotWrite(target, std::strerror(saved));
        else if (error.empty())
            error = CannotWrite(target, "the writer gave up");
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
