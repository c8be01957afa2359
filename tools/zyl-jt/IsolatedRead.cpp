#include "tools/zyl-jt/IsolatedRead.h"

#include "tools/zyl-jt/AssimpScene.h"

#include "tools/zyl-jt/Inputs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zyljt
{

namespace
{

constexpr int kMaxNodeDepth = 1000;

// The scene as bytes: counts first, then raw values, nodes depth first, sized in a first pass that
// only counts, so that the bytes (as large as the meshes) are allocated once, and each mesh's
// arrays are let go once they are written.
class Writer
{
public:
    std::vector<uint8_t> bytes;

    Writer() = default;
    // Writes into dest (room for Size(scene) bytes) instead of bytes.
    explicit Writer(uint8_t* dest) : dest_(dest) {}

    template <class T> void Value(const T& v) { Put(&v, sizeof(T)); }
    void Text(const std::string& s)
    {
        Value<uint64_t>(s.size());
        Put(s.data(), s.size());
    }
    template <class T> void Array(const std::vector<T>& v)
    {
        Value<uint64_t>(v.size());
        Put(v.data(), v.size() * sizeof(T));
    }
    void Node(const SceneNode& node)
    {
        Text(node.name);
        Value(node.transform);
        Array(node.meshes);
        Value<uint64_t>(node.children.size());
        for (const SceneNode& child : node.children)
            Node(child);
    }
    void Scene(MeshScene& scene)
    {
        if (dest_ == nullptr)
            bytes.reserve(bytes.size() + Size(scene));
        Body(scene, true);
    }
    // The bytes Scene writes for scene.
    size_t Size(MeshScene& scene)
    {
        counting_ = true;
        size_ = 0;
        Body(scene, false);
        counting_ = false;
        return size_;
    }

private:
    void Put(const void* data, size_t n)
    {
        if (counting_)
        {
            size_ += n;
            return;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        if (dest_ != nullptr)
        {
            if (n != 0)
                std::memcpy(dest_ + at_, p, n);
            at_ += n;
        }
        else
            bytes.insert(bytes.end(), p, p + n);
    }
    void Body(MeshScene& scene, bool release)
    {
        Value<uint64_t>(scene.materials.size());
        for (const SceneMaterial& m : scene.materials)
        {
            Text(m.name);
            Value<uint8_t>(m.hasColor ? 1 : 0);
            Value(m.rgba);
        }
        Value<uint64_t>(scene.meshes.size());
        for (SceneMesh& m : scene.meshes)
        {
            Text(m.name);
            Array(m.positions);
            Array(m.normals);
            Array(m.colors);
            Array(m.indices);
            Value<int32_t>(m.material);
            if (release)
            {
                std::vector<float>().swap(m.positions);
                std::vector<float>().swap(m.normals);
                std::vector<float>().swap(m.colors);
                std::vector<uint32_t>().swap(m.indices);
            }
        }
        Node(scene.root);
        Value<uint64_t>(scene.properties.size());
        for (const auto& [key, value] : scene.properties)
        {
            Text(key);
            Text(value);
        }
        Value(scene.dropped);
    }

    bool counting_ = false;
    size_t size_ = 0;
    uint8_t* dest_ = nullptr;
    size_t at_ = 0;
};

class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : Reader(bytes.data(), bytes.size()) {}
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ == size_; }

    template <class T> bool Value(T& v)
    {
        if (size_ - at_ < sizeof(T))
            return false;
        std::memcpy(&v, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Count(uint64_t& n, size_t each)
    {
        return Value(n) && n <= (size_ - at_) / (each == 0 ? 1 : each);
    }
    bool Text(std::string& s)
    {
        uint64_t n = 0;
        if (!Count(n, 1))
            return false;
        s.assign(reinterpret_cast<const char*>(data_ + at_), size_t(n));
        at_ += size_t(n);
        return true;
    }
    template <class T> bool Array(std::vector<T>& v)
    {
        uint64_t n = 0;
        if (!Count(n, sizeof(T)))
            return false;
        v.resize(size_t(n));
        if (n != 0)
            std::memcpy(v.data(), data_ + at_, size_t(n) * sizeof(T));
        at_ += size_t(n) * sizeof(T);
        return true;
    }
    bool Node(SceneNode& node, int depth)
    {
        uint64_t children = 0;
        if (depth > kMaxNodeDepth || !Text(node.name) || !Value(node.transform) ||
            !Array(node.meshes) || !Count(children, 1))
            return false;
        node.children.resize(size_t(children));
        for (SceneNode& child : node.children)
            if (!Node(child, depth + 1))
                return false;
        return true;
    }
    bool Scene(MeshScene& scene)
    {
        uint64_t n = 0;
        if (!Count(n, 1))
            return false;
        scene.materials.resize(size_t(n));
        for (SceneMaterial& m : scene.materials)
        {
            uint8_t hasColor = 0;
            if (!Text(m.name) || !Value(hasColor) || !Value(m.rgba))
                return false;
            m.hasColor = hasColor != 0;
        }
        if (!Count(n, 1))
            return false;
        scene.meshes.resize(size_t(n));
        for (SceneMesh& m : scene.meshes)
        {
            int32_t material = -1;
            if (!Text(m.name) || !Array(m.positions) || !Array(m.normals) || !Array(m.colors) ||
                !Array(m.indices) || !Value(material))
                return false;
            m.material = material;
            if (!Valid(m, scene.materials.size()))
                return false;
        }
        if (!Node(scene.root, 0) || !Count(n, 1))
            return false;
        scene.properties.resize(size_t(n));
        for (auto& [key, value] : scene.properties)
            if (!Text(key) || !Text(value))
                return false;
        return Value(scene.dropped) && at_ == size_;
    }

private:
    static bool Valid(const SceneMesh& m, size_t materials)
    {
        const size_t vertices = m.positions.size() / 3;
        if (m.positions.size() % 3 != 0 || m.indices.size() % 3 != 0)
            return false;
        if (!m.normals.empty() && m.normals.size() != m.positions.size())
            return false;
        if (!m.colors.empty() && m.colors.size() != 4 * vertices)
            return false;
        if (m.material < -1 || (m.material >= 0 && size_t(m.material) >= materials))
            return false;
        for (uint32_t i : m.indices)
            if (i >= vertices)
                return false;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A memory file that the child fills with its result and the parent then reads in place, so
// that a scene of hundreds of megabytes crosses neither the pipe nor buffers grown as it comes.
// Made before the child starts; what the parent maps is checked like any outside bytes (its
// size against the one the child reports, then every count by the Reader).
class SharedBytes
{
public:
    SharedBytes() : fd_(::memfd_create("zyl-jt-scene", MFD_CLOEXEC)) {}
    ~SharedBytes()
    {
        Unmap();
        if (fd_ >= 0)
            ::close(fd_);
    }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    bool Usable() const { return fd_ >= 0; }
    // In the child: size bytes of room, mapped for writing; nullptr when there is none.
    uint8_t* Make(size_t size)
    {
        if (fd_ < 0 || size == 0 || ::ftruncate(fd_, off_t(size)) != 0)
            return nullptr;
        return Map(size, PROT_READ | PROT_WRITE);
    }
    // In the parent: the size bytes the child wrote, when the file holds exactly that many.
    const uint8_t* Read(uint64_t size)
    {
        struct stat st = {};
        if (fd_ < 0 || size == 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0 ||
            uint64_t(st.st_size) != size || size > uint64_t(SIZE_MAX))
            return nullptr;
        return Map(size_t(size), PROT_READ);
    }
    void Unmap()
    {
        if (data_ != nullptr)
            ::munmap(data_, size_);
        data_ = nullptr;
    }

private:
    uint8_t* Map(size_t size, int protection)
    {
        Unmap();
        void* p = ::mmap(nullptr, size, protection, MAP_SHARED | MAP_POPULATE, fd_, 0);
        if (p == MAP_FAILED)
            return nullptr;
        data_ = static_cast<uint8_t*>(p);
        size_ = size;
        return data_;
    }

    int fd_;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// What the child's result frame begins with.
constexpr uint8_t kReadFailed = 0;   // then the reason
constexpr uint8_t kSceneInFrame = 1; // then the scene
constexpr uint8_t kSceneShared = 2;  // then the size of the scene in the SharedBytes

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Frames from the child: a kind byte, a 64-bit length, the payload.
constexpr uint8_t kProgressFrame = 'P';
constexpr uint8_t kResultFrame = 'R';
constexpr size_t kFrameHead = 1 + sizeof(uint64_t);

bool SendFrame(int fd, uint8_t kind, const std::vector<uint8_t>& payload)
{
    uint8_t head[kFrameHead];
    head[0] = kind;
    const uint64_t length = payload.size();
    std::memcpy(head + 1, &length, sizeof length);
    return WriteAll(fd, head, sizeof head) && WriteAll(fd, payload.data(), payload.size());
}

// Exit codes of the child.
constexpr int kChildDone = 0;
constexpr int kChildFailed = 3;
constexpr int kChildOutOfMemory = 4;

[[noreturn]] void
Child(int fd, const ChildLimits& limits,
      const std::function<bool(std::vector<uint8_t>&, const ChildProgress&)>& work)
{
    // Whatever a dying reader prints would break the tool's one-line errors and its output;
    // its death is reported by the parent instead.
    int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0)
    {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
    }
    if (limits.memoryBytes != 0 && MemoryLimitApplies())
    {
        struct rlimit limit = {limits.memoryBytes, limits.memoryBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    const ChildProgress report = [fd](const std::string& stage, size_t done, size_t total)
    {
        Writer p;
        p.Text(stage);
        p.Value<uint64_t>(done);
        p.Value<uint64_t>(total);
        SendFrame(fd, kProgressFrame, p.bytes);
    };
    std::vector<uint8_t> bytes;
    bool done = false;
    try
    {
        done = work(bytes, report);
    }
    catch (const std::bad_alloc&)
    {
        _exit(kChildOutOfMemory);
    }
    catch (...)
    {
        _exit(kChildFailed);
    }
    _exit(done && SendFrame(fd, kResultFrame, bytes) ? kChildDone : kChildFailed);
}

// The frames of the child as they come: progress handed on, the result kept. Anything else
// (an unknown kind, a second result, bytes after it) marks the stream damaged.
class FrameReader
{
public:
    explicit FrameReader(const ChildProgress& onProgress) : onProgress_(onProgress) {}

    void Add(const uint8_t* data, size_t size)
    {
        pending_.insert(pending_.end(), data, data + size);
        size_t at = 0;
        while (!damaged_ && pending_.size() - at >= kFrameHead)
        {
            const uint8_t kind = pending_[at];
            uint64_t length = 0;
            std::memcpy(&length, pending_.data() + at + 1, sizeof length);
            if (length > pending_.size() - at - kFrameHead)
                break;
            const uint8_t* payload = pending_.data() + at + kFrameHead;
            if (kind == kProgressFrame && !haveResult_)
                Progress(payload, size_t(length));
            else if (kind == kResultFrame && !haveResult_)
            {
                result.assign(payload, payload + length);
                haveResult_ = true;
            }
            else
                damaged_ = true;
            at += kFrameHead + size_t(length);
        }
        pending_.erase(pending_.begin(), pending_.begin() + long(at));
    }

    // Whether the stream held one result and nothing it should not.
    bool Whole() const { return haveResult_ && !damaged_ && pending_.empty(); }

    std::vector<uint8_t> result;

private:
    void Progress(const uint8_t* payload, size_t size)
    {
        uint64_t length = 0, done = 0, total = 0;
        constexpr size_t kFixed = sizeof length + sizeof done + sizeof total;
        if (size < kFixed)
            return;
        std::memcpy(&length, payload, sizeof length);
        if (length != size - kFixed)
            return;
        const std::string stage(reinterpret_cast<const char*>(payload + sizeof length),
                                size_t(length));
        std::memcpy(&done, payload + sizeof length + length, sizeof done);
        std::memcpy(&total, payload + sizeof length + length + sizeof done, sizeof total);
        if (onProgress_)
            onProgress_(stage, size_t(done), size_t(total));
    }

    const ChildProgress& onProgress_;
    std::vector<uint8_t> pending_;
    bool haveResult_ = false;
    bool damaged_ = false;
};

// Reads the child's frames until the pipe closes or the deadline passes (false).
bool ReadUntil(int fd, unsigned seconds, FrameReader& frames)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    uint8_t buffer[1 << 16];
    for (;;)
    {
        if (seconds != 0)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            struct pollfd wait = {fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(std::min<long long>(left.count(), 1 << 30)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        frames.Add(buffer, size_t(n));
    }
}

} // namespace

ChildLimits DefaultChildLimits()
{
    ChildLimits limits;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        limits.memoryBytes = uint64_t(pages) * uint64_t(pageSize) / 2;
    limits.seconds = 600;
    return limits;
}

bool MemoryLimitApplies()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool RunInChildWithProgress(
    const ChildLimits& asked,
    const std::function<bool(std::vector<uint8_t>&, const ChildProgress&)>& work,
    const ChildProgress& onProgress, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    // A limit this process already runs under (one a batch set) is not raised for the child.
    ChildLimits limits = asked;
    struct rlimit current = {};
    if (MemoryLimitApplies() && ::getrlimit(RLIMIT_AS, &current) == 0 &&
        current.rlim_cur != RLIM_INFINITY &&
        (limits.memoryBytes == 0 || uint64_t(current.rlim_cur) < limits.memoryBytes))
        limits.memoryBytes = uint64_t(current.rlim_cur);
    int fds[2];
    if (::pipe(fds) != 0)
    {
        error = "cannot start the reader: " + std::string(std::strerror(errno));
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        const int saved = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        error = "cannot start the reader: " + std::string(std::strerror(saved));
        return false;
    }
    if (pid == 0)
    {
        ::close(fds[0]);
        Child(fds[1], limits, work);
    }
    ::close(fds[1]);
    FrameReader frames(onProgress);
    const bool inTime = ReadUntil(fds[0], limits.seconds, frames);
    ::close(fds[0]);
    if (!inTime)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!inTime)
    {
        error = "the reader took longer than its time limit of " + std::to_string(limits.seconds) +
                " s (raise it with --timeout)";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildOutOfMemory)
    {
        error = "the reader went over its memory limit of " + SizeText(limits.memoryBytes) +
                " (raise it with --max-memory)";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kChildDone)
    {
        error = WIFSIGNALED(status) ? "the reader crashed on this file (signal " +
                                          std::to_string(WTERMSIG(status)) + ")"
                                    : "the reader failed on this file";
        return false;
    }
    if (!frames.Whole())
    {
        error = "the reader gave back a damaged result";
        return false;
    }
    out = std::move(frames.result);
    return true;
}

bool RunInChild(const ChildLimits& limits, const std::function<bool(std::vector<uint8_t>&)>& work,
                std::vector<uint8_t>& out, std::string& error)
{
    return RunInChildWithProgress(
        limits, [&work](std::vector<uint8_t>& bytes, const ChildProgress&) { return work(bytes); },
        ChildProgress(), out, error);
}

bool ReadSceneFileIsolated(const std::string& path, const ChildLimits& limits, MeshScene& scene,
                           std::string& error)
{
    std::vector<uint8_t> bytes;
    SharedBytes shared;
    const auto read = [&path, &shared](std::vector<uint8_t>& result)
    {
        MeshScene scene;
        std::string error;
        Writer out;
        const bool read = ReadSceneFile(path, scene, error);
        // Assimp's readers catch what they throw, running out of memory too.
        if (!read && error == std::bad_alloc().what())
            throw std::bad_alloc();
        if (!read)
        {
            out.Value<uint8_t>(kReadFailed);
            out.Text(error);
        }
        else
        {
            const size_t size = Writer().Size(scene);
            if (uint8_t* dest = shared.Make(size); dest != nullptr)
            {
                Writer(dest).Scene(scene);
                shared.Unmap();
                out.Value<uint8_t>(kSceneShared);
                out.Value<uint64_t>(size);
            }
            else
            {
                out.Value<uint8_t>(kSceneInFrame);
                out.Scene(scene);
            }
        }
        result = std::move(out.bytes);
        return true;
    };
    if (!RunInChild(limits, read, bytes, error))
        return false;
    Reader in(bytes);
    uint8_t kind = kReadFailed;
    if (!in.Value(kind))
    {
        error = "the reader gave nothing back";
        return false;
    }
    if (kind == kReadFailed)
    {
        if (!in.Text(error))
            error = "the file could not be read";
        return false;
    }
    scene = MeshScene();
    bool whole = false;
    if (kind == kSceneInFrame)
        whole = in.Scene(scene);
    else if (uint64_t size = 0; kind == kSceneShared && in.Value(size) && in.AtEnd())
    {
        const uint8_t* data = shared.Read(size);
        Reader from(data, data == nullptr ? 0 : size_t(size));
        whole = data != nullptr && from.Scene(scene);
    }
    if (!whole)
    {
        error = "the reader gave back a damaged scene";
        return false;
    }
    return true;
}

bool ReadSceneFileIsolated(const std::string& path, MeshScene& scene, std::string& error)
{
    return ReadSceneFileIsolated(path, DefaultChildLimits(), scene, error);
}

} // namespace zyljt
