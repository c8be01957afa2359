#include "tools/zyl-jt/Batch.h"

#include "platform/jtk/format/JtFileInfo.h"
#include "platform/jtk/format/WorkerPool.h"
#include "tools/zyl-jt/AssimpScene.h"
#include "tools/zyl-jt/Commands.h"
#include "tools/zyl-jt/IsolatedRead.h"
#include "tools/zyl-jt/JsonWriter.h"
#include "tools/zyl-jt/Progress.h"
#include "tools/zyl-jt/Render.h"
#include "tools/zyl-jt/StepScene.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace zyljt
{

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kPrivatePrefix[] = ".zyl-batch-";
constexpr int kThumbnailSize = 256;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string LowerExtension(const fs::path& path)
{
    return Lower(path.extension().string());
}

bool IsJt(const fs::path& path)
{
    return LowerExtension(path) == ".jt";
}

// Whether the tool converts the file at path to target: JT files to other formats, mesh files
// Assimp reads and CAD files (export reads both).
bool Converts(const fs::path& path, const std::string& to)
{
    if (IsJt(path))
        return to != "jt";
    return IsReadableSceneFile(path.string()) || IsCadFile(path.string());
}

bool Inside(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

// --- Manifest lines ---------------------------------------------------------------------------

// A reader of the flat JSON objects RecordToJson writes: string, number and null values.
class FlatJson
{
public:
    explicit FlatJson(const std::string& text) : s_(text) {}

    bool Parse(std::map<std::string, std::string>& strings, std::map<std::string, double>& numbers)
    {
        Space();
        if (!Take('{'))
            return false;
        Space();
        if (Take('}'))
            return AtEnd();
        for (;;)
        {
            std::string key;
            Space();
            if (!String(key))
                return false;
            Space();
            if (!Take(':'))
                return false;
            Space();
            if (Peek() == '"')
            {
                std::string value;
                if (!String(value))
                    return false;
                strings[key] = value;
            }
            else if (s_.compare(i_, 4, "null") == 0)
                i_ += 4;
            else
            {
                double value = 0;
                if (!Number(value))
                    return false;
                numbers[key] = value;
            }
            Space();
            if (Take('}'))
                return AtEnd();
            if (!Take(','))
                return false;
        }
    }

private:
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++i_;
        return true;
    }
    void Space()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r'))
            ++i_;
    }
    bool AtEnd()
    {
        Space();
        return i_ == s_.size();
    }
    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (i_ < s_.size())
        {
            char c = s_[i_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\')
            {
                out.push_back(c);
                continue;
            }
            if (i_ >= s_.size())
                return false;
            char e = s_[i_++];
            switch (e)
            {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'u':
            {
                if (i_ + 4 > s_.size())
                    return false;
                unsigned code = 0;
                for (int k = 0; k < 4; ++k)
                {
                    char h = s_[i_++];
                    code <<= 4;
                    if (h >= '0' && h <= '9')
                        code |= static_cast<unsigned>(h - '0');
                    else if (h >= 'a' && h <= 'f')
                        code |= static_cast<unsigned>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F')
                        code |= static_cast<unsigned>(h - 'A' + 10);
                    else
                        return false;
                }
                // The writer escapes only control characters this way.
                if (code >= 0x80)
                    return false;
                out.push_back(static_cast<char>(code));
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool Number(double& out)
    {
        size_t start = i_;
        while (i_ < s_.size() && std::strchr("+-0123456789.eE", s_[i_]) != nullptr)
            ++i_;
        if (start == i_)
            return false;
        const std::string text = s_.substr(start, i_ - start);
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        return end == text.c_str() + text.size() && std::isfinite(out);
    }

    const std::string& s_;
    size_t i_ = 0;
};

// --- Writing files safely ---------------------------------------------------------------------

bool WriteWhole(const std::string& path, const std::string& text, std::string& error)
{
    const std::string temp = path + ".partial";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr)
    {
        error = "cannot write \"" + temp + "\": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    const int savedErrno = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
    {
        error =
            "cannot write \"" + temp + "\": " + std::strerror(savedErrno != 0 ? savedErrno : errno);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        error = "cannot rename \"" + temp + "\": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Appends one line and flushes it to the file, so that a record survives a kill of the batch.
class ManifestAppender
{
public:
    explicit ManifestAppender(const std::string& path)
        : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
    {
    }
    ~ManifestAppender()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    bool Append(const std::string& line)
    {
        const std::string text = line + "\n";
        size_t done = 0;
        while (done < text.size())
        {
            ssize_t n = write(fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return fdatasync(fd_) == 0;
    }

private:
    int fd_;
};

// --- The children -----------------------------------------------------------------------------

struct Child
{
    BatchItem item;
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    std::string stdoutText;
    std::string stderrText;
    Clock::time_point started;
    bool timedOut = false;
};

constexpr size_t kMaxStdout = 1 << 20;
constexpr size_t kMaxStderrTail = 64 << 10;

std::string MemoryText(uint64_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string LastLine(const std::string& text)
{
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos)
        return "";
    size_t start = text.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start + 1);
}

void SetCloexec(int fd)
{
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

bool Spawn(const std::string& tool, const BatchOptions& options, Child& child, std::string& error)
{
    int out[2];
    int err[2];
    if (pipe(out) != 0)
    {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe(err) != 0)
    {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return false;
    }
    char timeout[32];
    std::snprintf(timeout, sizeof timeout, "%g", options.timeoutSeconds);
    std::vector<std::string> words = {tool,           "batch",
                                      "--one",        child.item.input,
                                      "--output-as",  child.item.output,
                                      "--to",         options.to,
                                      "--max-memory", std::to_string(options.maxMemoryBytes),
                                      "--timeout",    timeout,
                                      options.inDir,  options.outDir};
    if (options.thumbnails)
        words.insert(words.end() - 2, "--thumbnails");
    // The children running at once share the cores their shapes are decoded and encoded on.
    const unsigned share =
        std::max(1u, jt::WorkerThreads() / std::max(1u, static_cast<unsigned>(options.jobs)));
    words.insert(words.begin() + 1, {"--threads", std::to_string(share)});
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
    {
        error = std::string("cannot start a child process: ") + std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        return false;
    }
    if (pid == 0)
    {
        setpgid(0, 0);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, STDIN_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid); // also here, so that the group exists before any kill of it
    close(out[1]);
    close(err[1]);
    SetCloexec(out[0]);
    SetCloexec(err[0]);
    child.pid = pid;
    child.out = out[0];
    child.err = err[0];
    child.started = Clock::now();
    return true;
}

// Reads what is there; closes the pipe at its end.
void Drain(int& fd, std::string& text, size_t limit, bool keepTail)
{
    if (fd < 0)
        return;
    char buffer[8192];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0)
    {
        close(fd);
        fd = -1;
        return;
    }
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > limit)
    {
        if (keepTail)
            text.erase(0, text.size() - limit);
        else
            text.resize(limit);
    }
}

// The record of a child that has ended: its own, when it printed one, or one made from how it
// ended.
BatchRecord Finish(Child& child, int status, const struct rusage& usage,
                   const BatchOptions& options)
{
    BatchRecord record;
    const std::string line = LastLine(child.stdoutText);
    const bool own = RecordFromJson(line, record) && record.input == child.item.input;
    if (!own)
    {
        record = BatchRecord();
        record.input = child.item.input;
        record.output = child.item.output;
        record.status = "failed";
        if (child.timedOut)
        {
            char text[96];
            std::snprintf(text, sizeof text, "timed out after %g s (--timeout)",
                          options.timeoutSeconds);
            record.error = text;
        }
        else if (WIFSIGNALED(status))
        {
            const int sig = WTERMSIG(status);
            record.error = "the conversion died of signal " + std::to_string(sig) + " (" +
                           strsignal(sig) + ")";
            if (sig == SIGKILL || sig == SIGABRT || sig == SIGSEGV)
                record.error += "; it may have run out of its memory limit of " +
                                MemoryText(options.maxMemoryBytes) + " (--max-memory)";
        }
        else
        {
            std::string reason = LastLine(child.stderrText);
            record.error = reason.empty() ? "the conversion failed with exit status " +
                                                std::to_string(WEXITSTATUS(status))
                                          : reason;
        }
        // A child that did not finish leaves its private folder behind.
        const fs::path privateDir = fs::path(options.outDir) /
                                    fs::path(child.item.output).parent_path() /
                                    (kPrivatePrefix + std::to_string(child.pid));
        std::error_code ec;
        fs::remove_all(privateDir, ec);
    }
    record.seconds = std::chrono::duration<double>(Clock::now() - child.started).count();
    record.peakMemory = static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
    return record;
}

// --- One file, in the child -------------------------------------------------------------------

// Runs a command of the tool with its standard output thrown away and its standard error
// kept in errorFile (and passed on), so that the reason of a failure can go into the record.
int RunQuiet(int (*command)(const std::vector<std::string>&), const std::vector<std::string>& args,
             const std::string& errorFile, std::string& lastError)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int savedOut = dup(STDOUT_FILENO);
    int savedErr = dup(STDERR_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    int errFd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (devnull >= 0)
        dup2(devnull, STDOUT_FILENO);
    if (errFd >= 0)
        dup2(errFd, STDERR_FILENO);
    int status = kExitFailed;
    try
    {
        status = command(args);
    }
    catch (const std::bad_alloc&)
    {
        std::fprintf(stderr, "out of memory\n");
        status = kExitFailed;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        status = kExitFailed;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    for (int fd : {savedOut, savedErr, devnull, errFd})
        if (fd >= 0)
            close(fd);
    std::ifstream in(errorFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!text.empty())
        std::fputs(text.c_str(), stderr);
    lastError = LastLine(text);
    return status;
}

// Placed triangles of the finest level and parts of the JT file at path; zero when unreadable.
void CountJt(const fs::path& path, uint64_t& triangles, uint64_t& parts)
{
    triangles = 0;
    parts = 0;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    jt::JtFileInfo info;
    std::vector<std::string> messages;
    if (!jt::ReadJtFileInfo(bytes.data(), bytes.size(), info, messages))
        return;
    if (!info.lods.empty())
        triangles = info.lods.front().placedTriangles;
    for (const jt::InfoNode& node : info.nodes)
        if (node.kind == jt::InfoNodeKind::Part)
            ++parts;
}

} // namespace

bool IsBatchTarget(const std::string& to)
{
    static const std::set<std::string> targets = {"jt", "glb", "gltf", "obj", "stl", "ply", "step"};
    return targets.count(to) != 0;
}

unsigned ShardOf(const std::string& relative, unsigned count)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : relative)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return count == 0 ? 0 : static_cast<unsigned>(hash % count);
}

bool ListBatchItems(const BatchOptions& options, std::vector<BatchItem>& items, std::string& error)
{
    items.clear();
    std::error_code ec;
    const fs::path in = fs::weakly_canonical(options.inDir, ec);
    if (ec || !fs::is_directory(in, ec))
    {
        error = "cannot read the folder \"" + options.inDir + "\"";
        return false;
    }
    const fs::path out = fs::weakly_canonical(options.outDir, ec);
    const bool outInside = !ec && Inside(out, in);

    std::vector<std::string> inputs;
    fs::recursive_directory_iterator it(in, fs::directory_options::skip_permission_denied, ec);
    if (ec)
    {
        error = "cannot read the folder \"" + options.inDir + "\": " + ec.message();
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        if (ec)
        {
            error = "cannot read the folder \"" + options.inDir + "\": " + ec.message();
            return false;
        }
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory(ec))
        {
            if ((outInside && Inside(path, out)) || name.rfind(kPrivatePrefix, 0) == 0)
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || !Converts(path, options.to))
            continue;
        const std::string relative = path.lexically_relative(in).generic_string();
        if (options.shardCount > 1 && ShardOf(relative, options.shardCount) != options.shardIndex)
            continue;
        inputs.push_back(relative);
    }
    std::sort(inputs.begin(), inputs.end());

    // Outputs: the extension replaced, unless that makes two inputs one output.
    std::map<std::string, int> uses;
    auto replaced = [&](const std::string& relative)
    { return fs::path(relative).replace_extension("." + options.to).generic_string(); };
    for (const std::string& relative : inputs)
        ++uses[replaced(relative)];
    for (const std::string& relative : inputs)
    {
        std::string output = replaced(relative);
        if (uses[output] > 1)
            output = relative + "." + options.to;
        items.push_back({relative, output});
    }
    return true;
}

std::string ManifestPath(const BatchOptions& options)
{
    const std::string name = options.shardCount > 1
                                 ? "manifest.shard-" + std::to_string(options.shardIndex + 1) +
                                       "-of-" + std::to_string(options.shardCount) + ".jsonl"
                                 : "manifest.jsonl";
    return (fs::path(options.outDir) / name).string();
}

std::string RecordToJson(const BatchRecord& record)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.beginObject();
    json.key("input");
    json.value(record.input);
    json.key("output");
    json.value(record.output);
    json.key("status");
    json.value(record.status);
    json.key("error");
    if (record.error.empty())
        json.null();
    else
        json.value(record.error);
    json.key("seconds");
    json.value(std::round(record.seconds * 1000.0) / 1000.0);
    json.key("peak_memory");
    json.value(record.peakMemory);
    json.key("triangles");
    json.value(record.triangles);
    json.key("parts");
    json.value(record.parts);
    json.endObject();
    return out.str();
}

bool RecordFromJson(const std::string& line, BatchRecord& record)
{
    std::map<std::string, std::string> strings;
    std::map<std::string, double> numbers;
    if (!FlatJson(line).Parse(strings, numbers))
        return false;
    if (!strings.count("input") || !strings.count("status"))
        return false;
    const std::string status = strings["status"];
    if (status != "done" && status != "failed")
        return false;
    auto count = [&](const char* key) -> uint64_t
    {
        auto found = numbers.find(key);
        return found == numbers.end() || found->second < 0 || found->second > 1.8e19
                   ? 0
                   : static_cast<uint64_t>(found->second);
    };
    record = BatchRecord();
    record.input = strings["input"];
    record.output = strings["output"];
    record.status = status;
    record.error = strings["error"];
    record.seconds = numbers.count("seconds") ? numbers["seconds"] : 0.0;
    record.peakMemory = count("peak_memory");
    record.triangles = count("triangles");
    record.parts = count("parts");
    return true;
}

std::map<std::string, BatchRecord> ReadManifest(const std::string& path)
{
    std::map<std::string, BatchRecord> records;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        BatchRecord record;
        if (RecordFromJson(line, record))
            records[record.input] = record;
    }
    return records;
}

uint64_t DefaultBatchMemoryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t physical = pages > 0 && pageSize > 0
                                  ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                  : 0;
    return std::max<uint64_t>(physical / 4, uint64_t(1) << 30);
}

bool PlanBatch(const BatchOptions& options, std::vector<BatchItem>& items,
               std::vector<bool>& pending, std::string& error)
{
    if (!ListBatchItems(options, items, error))
        return false;
    const std::map<std::string, BatchRecord> records = ReadManifest(ManifestPath(options));
    pending.assign(items.size(), true);
    std::error_code ec;
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto found = records.find(items[i].input);
        if (found == records.end())
            continue;
        const BatchRecord& record = found->second;
        pending[i] = !((record.status == "done" &&
                        fs::is_regular_file(fs::path(options.outDir) / record.output, ec)) ||
                       (record.status == "failed" && !options.retryFailed));
    }
    return true;
}

int ListBatch(const BatchOptions& options)
{
    std::vector<BatchItem> items;
    std::vector<bool> pending;
    std::string error;
    if (!PlanBatch(options, items, pending, error))
    {
        std::fprintf(stderr, "zyl-jt batch: %s\n", error.c_str());
        return kExitFailed;
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        std::ostringstream out;
        JsonWriter json(out);
        json.beginObject();
        json.key("input");
        json.value(items[i].input);
        json.key("output");
        json.value(items[i].output);
        json.key("pending");
        json.value(static_cast<bool>(pending[i]));
        json.endObject();
        std::printf("%s\n", out.str().c_str());
    }
    return kExitOk;
}

int ConvertBatch(const BatchOptions& given, const std::string& toolPath)
{
    BatchOptions options = given;
    if (options.jobs == 0)
        options.jobs = std::max(1u, std::thread::hardware_concurrency());
    if (options.maxMemoryBytes == 0)
        options.maxMemoryBytes = DefaultBatchMemoryLimit();

    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    if (!fs::is_directory(options.outDir, ec))
    {
        std::fprintf(stderr, "zyl-jt batch: cannot make the output folder \"%s\"\n",
                     options.outDir.c_str());
        return kExitFailed;
    }
    std::vector<BatchItem> items;
    std::vector<bool> pending;
    std::string error;
    if (!PlanBatch(options, items, pending, error))
    {
        std::fprintf(stderr, "zyl-jt batch: %s\n", error.c_str());
        return kExitFailed;
    }
    const std::string manifestPath = ManifestPath(options);
    std::map<std::string, BatchRecord> records = ReadManifest(manifestPath);
    std::vector<BatchItem> todo;
    for (size_t i = 0; i < items.size(); ++i)
        if (pending[i])
            todo.push_back(items[i]);
    const size_t skipped = items.size() - todo.size();

    ManifestAppender appender(manifestPath);
    if (!appender.ok())
    {
        std::fprintf(stderr, "zyl-jt batch: cannot write the manifest \"%s\": %s\n",
                     manifestPath.c_str(), std::strerror(errno));
        return kExitFailed;
    }
    signal(SIGPIPE, SIG_IGN);

    Progress progress;
    progress.Start("converting " + std::to_string(todo.size()) + " files", todo.size());
    std::vector<Child> running;
    size_t next = 0;
    size_t converted = 0;
    size_t failed = 0;
    bool manifestOk = true;
    while (next < todo.size() || !running.empty())
    {
        while (next < todo.size() && running.size() < options.jobs)
        {
            Child child;
            child.item = todo[next++];
            if (!Spawn(toolPath, options, child, error))
            {
                BatchRecord record;
                record.input = child.item.input;
                record.output = child.item.output;
                record.status = "failed";
                record.error = error;
                records[record.input] = record;
                manifestOk = appender.Append(RecordToJson(record)) && manifestOk;
                ++failed;
                progress.Advance();
                continue;
            }
            running.push_back(std::move(child));
        }

        std::vector<pollfd> fds;
        for (const Child& child : running)
            for (int fd : {child.out, child.err})
                if (fd >= 0)
                    fds.push_back({fd, POLLIN, 0});
        if (!fds.empty())
            poll(fds.data(), fds.size(), 100);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (Child& child : running)
        {
            for (const pollfd& p : fds)
            {
                if (p.revents == 0)
                    continue;
                if (p.fd == child.out)
                    Drain(child.out, child.stdoutText, kMaxStdout, false);
                else if (p.fd == child.err)
                    Drain(child.err, child.stderrText, kMaxStderrTail, true);
            }
            const double elapsed =
                std::chrono::duration<double>(Clock::now() - child.started).count();
            if (!child.timedOut && elapsed > options.timeoutSeconds)
            {
                child.timedOut = true;
                kill(-child.pid, SIGKILL);
            }
        }

        for (size_t i = 0; i < running.size();)
        {
            Child& child = running[i];
            int status = 0;
            struct rusage usage
            {
            };
            pid_t done = wait4(child.pid, &status, WNOHANG, &usage);
            if (done != child.pid)
            {
                ++i;
                continue;
            }
            // What the child's own children may still hold open ends with it.
            kill(-child.pid, SIGKILL);
            for (int* fd : {&child.out, &child.err})
            {
                if (*fd < 0)
                    continue;
                fcntl(*fd, F_SETFL, O_NONBLOCK);
                while (*fd >= 0)
                {
                    size_t before = child.stdoutText.size() + child.stderrText.size();
                    Drain(*fd, fd == &child.out ? child.stdoutText : child.stderrText,
                          fd == &child.out ? kMaxStdout : kMaxStderrTail, fd != &child.out);
                    if (*fd >= 0 && child.stdoutText.size() + child.stderrText.size() == before)
                    {
                        close(*fd);
                        *fd = -1;
                    }
                }
            }
            BatchRecord record = Finish(child, status, usage, options);
            records[record.input] = record;
            manifestOk = appender.Append(RecordToJson(record)) && manifestOk;
            if (record.status == "done")
                ++converted;
            else
            {
                ++failed;
                std::fprintf(stderr, "%szyl-jt batch: %s: %s\n",
                             progress.Enabled() ? "\r\033[K" : "", record.input.c_str(),
                             record.error.c_str());
            }
            progress.Advance();
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    progress.Finish();

    // One line per input, in input order.
    std::string text;
    uint64_t triangles = 0;
    uint64_t parts = 0;
    size_t failedInList = 0;
    std::set<std::string> inList;
    for (const BatchItem& item : items)
        inList.insert(item.input);
    for (const auto& [input, record] : records)
    {
        text += RecordToJson(record) + "\n";
        if (!inList.count(input))
            continue;
        if (record.status == "done")
        {
            triangles += record.triangles;
            parts += record.parts;
        }
        else
            ++failedInList;
    }
    if (!WriteWhole(manifestPath, text, error))
    {
        std::fprintf(stderr, "zyl-jt batch: %s\n", error.c_str());
        manifestOk = false;
    }
    std::fprintf(stderr,
                 "zyl-jt batch: %zu files: %zu converted, %zu failed, %zu skipped (settled "
                 "before); %zu failed in all; %llu triangles and %llu parts done; manifest %s\n",
                 items.size(), converted, failed, skipped, failedInList,
                 static_cast<unsigned long long>(triangles), static_cast<unsigned long long>(parts),
                 manifestPath.c_str());
    if (!manifestOk)
        return kExitFailed;
    return failedInList == 0 ? kExitOk : kExitFailed;
}

int ConvertBatchItem(const BatchOptions& options, const BatchItem& item)
{
    const auto started = Clock::now();
    // The same limit the reading child takes, where it can work (not under AddressSanitizer,
    // whose shadow memory alone takes terabytes of addresses).
    if (options.maxMemoryBytes > 0 && MemoryLimitApplies())
    {
        struct rlimit limit
        {
            static_cast<rlim_t>(options.maxMemoryBytes), static_cast<rlim_t>(options.maxMemoryBytes)
        };
        setrlimit(RLIMIT_AS, &limit);
    }
    BatchRecord record;
    record.input = item.input;
    record.output = item.output;
    record.status = "failed";

    const fs::path input = fs::path(options.inDir) / item.input;
    const fs::path output = fs::path(options.outDir) / item.output;
    const fs::path privateDir = output.parent_path() / (kPrivatePrefix + std::to_string(getpid()));
    const std::string stem = output.stem().string();
    const fs::path privateOut = privateDir / output.filename();
    const fs::path privateJt = privateDir / (stem + ".jt");
    const std::string errorFile = (privateDir / ".messages").string();

    std::error_code ec;
    fs::create_directories(privateDir, ec);
    if (ec)
        record.error = "cannot make the folder \"" + privateDir.string() + "\": " + ec.message();
    else
    {
        const bool fromJt = IsJt(input);
        const std::string jtPath = fromJt ? input.string() : privateJt.string();
        int status = kExitOk;
        if (!fromJt)
            status = RunQuiet(RunExport, {input.string(), "-o", privateJt.string()}, errorFile,
                              record.error);
        if (status == kExitOk && options.to != "jt")
            status =
                RunQuiet(RunImport, {jtPath, "-o", privateOut.string()}, errorFile, record.error);
        if (status == kExitOk)
        {
            CountJt(jtPath, record.triangles, record.parts);
            if (!fromJt && options.to != "jt")
                fs::remove(privateJt, ec);
            fs::remove(errorFile, ec);
            if (options.thumbnails)
            {
                // A picture that cannot be made leaves the conversion done, with a word.
                MeshScene scene;
                RenderSettings picture;
                picture.width = picture.height = kThumbnailSize;
                std::string why;
                if (!ReadModelForPicture(jtPath, scene, why) ||
                    !RenderScene(scene, picture,
                                 (privateDir / (output.filename().string() + ".png")).string(),
                                 why))
                    std::fprintf(stderr, "zyl-jt batch: no thumbnail of %s: %s\n",
                                 item.input.c_str(), why.c_str());
            }
            // Side files (an OBJ's .mtl) first, the output itself last: an output that exists is
            // whole, with what it names beside it.
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry : fs::directory_iterator(privateDir, ec))
                if (entry.path().filename() != output.filename())
                    files.push_back(entry.path());
            files.push_back(privateOut);
            record.status = "done";
            for (const fs::path& file : files)
            {
                fs::rename(file, output.parent_path() / file.filename(), ec);
                if (ec)
                {
                    record.status = "failed";
                    record.error =
                        "cannot move \"" + file.string() + "\" into place: " + ec.message();
                    break;
                }
            }
            if (record.status == "done")
                record.error.clear();
        }
        else if (record.error.empty())
            record.error = "the conversion failed";
        else if (record.error.find("bad_alloc") != std::string::npos ||
                 record.error.find("out of memory") != std::string::npos)
            record.error += " (out of memory: the limit is " + MemoryText(options.maxMemoryBytes) +
                            ", --max-memory)";
        fs::remove_all(privateDir, ec);
    }
    record.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    struct rusage usage
    {
    };
    // The largest of this process and the reading processes it started, as a parent's wait
    // reports it.
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        record.peakMemory = static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
    if (getrusage(RUSAGE_CHILDREN, &usage) == 0)
        record.peakMemory =
            std::max<uint64_t>(record.peakMemory, static_cast<uint64_t>(usage.ru_maxrss) * 1024u);
    std::printf("%s\n", RecordToJson(record).c_str());
    std::fflush(stdout);
    return record.status == "done" ? kExitOk : kExitFailed;
}

} // namespace zyljt
