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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zyljt
{

namespace
{

constexpr int kMaxNodeDepth = 1000;

// The scene as bytes: counts first, then raw values, nodes depth first.
// The scene as bytes: sized in a first pass that only counts, so that the bytes (as large as
// the meshes) are allocated once, and each mesh's arrays are let go once they are written.
class Writer
{
public:
    std::vector<uint8_t> bytes;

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
        counting_ = true;
        size_ = 0;
        Body(scene, false);
        counting_ = false;
        bytes.reserve(bytes.size() + size_);
        Body(scene, true);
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
};

class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    template <class T> bool Value(T& v)
    {
        if (bytes_.size() - at_ < sizeof(T))
            return false;
        std::memcpy(&v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Count(uint64_t& n, size_t each)
    {
        return Value(n) && n <= (bytes_.size() - at_) / (each == 0 ? 1 : each);
    }
    bool Text(std::string& s)
    {
        uint64_t n = 0;
        if (!Count(n, 1))
            return false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size_t(n));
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
            std::memcpy(v.data(), bytes_.data() + at_, size_t(n) * sizeof(T));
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
        return Value(scene.dropped) && at_ == bytes_.size();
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

    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Exit codes of the child.
constexpr int kChildDone = 0;
constexpr int kChildFailed = 3;
constexpr int kChildOutOfMemory = 4;

[[noreturn]] void Child(int fd, const ChildLimits& limits,
                        const std::function<bool(std::vector<uint8_t>&)>& work)
{
    // Whatever a dying reader prints would break the tool's one-line errors; its death is
    // reported by the parent instead.
    int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0)
        ::dup2(quiet, STDERR_FILENO);
    if (limits.memoryBytes != 0 && MemoryLimitApplies())
    {
        struct rlimit limit = {limits.memoryBytes, limits.memoryBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }

    std::vector<uint8_t> bytes;
    bool done = false;
    try
    {
        done = work(bytes);
    }
    catch (const std::bad_alloc&)
    {
        _exit(kChildOutOfMemory);
    }
    catch (...)
    {
        _exit(kChildFailed);
    }
    _exit(done && WriteAll(fd, bytes) ? kChildDone : kChildFailed);
}

// Reads the child's bytes until the pipe closes or the deadline passes (false).
bool ReadUntil(int fd, unsigned seconds, std::vector<uint8_t>& bytes)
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
        bytes.insert(bytes.end(), buffer, buffer + n);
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
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool RunInChild(const ChildLimits& asked, const std::function<bool(std::vector<uint8_t>&)>& work,
                std::vector<uint8_t>& out, std::string& error)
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
    const bool inTime = ReadUntil(fds[0], limits.seconds, out);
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
    return true;
}

bool ReadSceneFileIsolated(const std::string& path, const ChildLimits& limits, MeshScene& scene,
                           std::string& error)
{
    std::vector<uint8_t> bytes;
    const auto read = [&path](std::vector<uint8_t>& result)
    {
        MeshScene scene;
        std::string error;
        Writer out;
        const bool read = ReadSceneFile(path, scene, error);
        // Assimp's readers catch what they throw, running out of memory too.
        if (!read && error == std::bad_alloc().what())
            throw std::bad_alloc();
        if (read)
        {
            out.Value<uint8_t>(1);
            out.Scene(scene);
        }
        else
        {
            out.Value<uint8_t>(0);
            out.Text(error);
        }
        result = std::move(out.bytes);
        return true;
    };
    if (!RunInChild(limits, read, bytes, error))
        return false;
    Reader in(bytes);
    uint8_t ok = 0;
    if (!in.Value(ok))
    {
        error = "the reader gave nothing back";
        return false;
    }
    if (ok == 0)
    {
        if (!in.Text(error))
            error = "the file could not be read";
        return false;
    }
    scene = MeshScene();
    if (!in.Scene(scene))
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
