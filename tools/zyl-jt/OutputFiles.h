// OutputFiles: the files of one output (a mesh file and the files beside it), written whole or
// not at all.
//
// Each file is written to a temporary file in its target's folder (so that the last step is a
// rename within one file system), every write checked, flushed to the disk and closed; only when
// every file of the set is complete does Commit rename them over their targets. Until then no
// target is touched, and a set that is dropped without Commit removes its temporary files. A
// failure is reported with the system's reason ("No space left on device").
//
//   OutputFiles out;
//   if (!out.Add("part.obj", objBytes, error) || !out.Add("part.mtl", mtlBytes, error) ||
//       !out.Commit(error))
//       ...  // nothing written, error says why
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zyljt
{

// Where a file's bytes go while it is written piece by piece (see OutputFiles::Add with a
// producer). Write answers false once a write has failed; every later write fails too.
class OutputSink
{
public:
    virtual ~OutputSink() = default;
    virtual bool Write(const void* data, size_t size) = 0;
};

class OutputFiles
{
public:
    OutputFiles() = default;
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Writes size bytes at data into a new temporary file for target. Returns false with
    // "cannot write \"target\": reason".
    bool Add(const std::string& target, const void* data, size_t size, std::string& error);
    bool Add(const std::string& target, const std::vector<uint8_t>& bytes, std::string& error)
    {
        return Add(target, bytes.data(), bytes.size(), error);
    }
    bool Add(const std::string& target, const std::string& text, std::string& error)
    {
        return Add(target, text.data(), text.size(), error);
    }
    // Writes target's temporary file through produce, which hands its bytes to the sink as it
    // makes them (so that a large file is never held whole in memory) and answers false when
    // it gave up, with error set. Returns false with "cannot write \"target\": reason".
    bool Add(const std::string& target, const std::function<bool(OutputSink&)>& produce,
             std::string& error);
    // Takes written, a complete file someone else wrote in target's folder, as the temporary
    // file for target: it is flushed to the disk, and renamed or removed with the others.
    bool Adopt(const std::string& written, const std::string& target, std::string& error);
    // Renames every temporary file over its target. Returns false with the reason when one
    // cannot be renamed (the files not yet renamed are removed).
    bool Commit(std::string& error);

private:
    struct Pending
    {
        std::string temporary;
        std::string target;
    };
    std::vector<Pending> pending_;
};

// "cannot write \"path\": reason", the one wording of a failed output.
std::string CannotWrite(const std::string& path, const std::string& reason);

} // namespace zyljt
