#include "platform/jtk/format/ExternalFileResolver.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace jt
{

namespace fs = std::filesystem;

namespace
{

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::vector<std::string> components(const std::string& reference)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : reference)
    {
        if (c == '/' || c == '\\')
        {
            parts.push_back(cur);
            cur.clear();
        }
        else
            cur += c;
    }
    parts.push_back(cur);
    return parts;
}

// The entry of dir named name, exactly or else ignoring case; empty when there is none.
fs::path findEntry(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    fs::path exact = dir / name;
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    std::string wanted = lower(name);
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted)
            return it->path();
    return {};
}

} // namespace

bool ResolveExternalFile(const std::string& directory, const std::string& reference,
                         std::string& resolved, std::string& problem)
{
    if (reference.empty())
    {
        problem = "the reference names no file";
        return false;
    }
    if (reference[0] == '/' || reference[0] == '\\' ||
        (reference.size() > 1 && reference[1] == ':'))
    {
        problem = "absolute paths are not followed";
        return false;
    }
    fs::path at = directory.empty() ? fs::path(".") : fs::path(directory);
    std::vector<std::string> parts = components(reference);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const std::string& part = parts[i];
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            problem = "paths that climb out of the referring file's folder are not followed";
            return false;
        }
        fs::path next = findEntry(at, part);
        if (next.empty())
        {
            problem = "no such file";
            return false;
        }
        std::error_code ec;
        fs::file_status st = fs::symlink_status(next, ec);
        bool last = i + 1 == parts.size();
        if (ec || (last ? !fs::is_regular_file(st) : !fs::is_directory(st)))
        {
            problem = last ? "not a regular file" : "\"" + part + "\" is not a folder";
            return false;
        }
        at = next;
    }
    resolved = at.string();
    return true;
}

bool ReadExternalFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                      std::string& problem)
{
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    if (ec)
    {
        problem = "cannot read its size";
        return false;
    }
    if (size > maxBytes)
    {
        problem = "its " + std::to_string(size) + " bytes exceed the memory limit of the read";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f)
    {
        problem = "cannot open it";
        return false;
    }
    out.resize(static_cast<size_t>(size));
    f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(f.gcount()) != size)
    {
        problem = "cannot read it";
        return false;
    }
    return true;
}

} // namespace jt
