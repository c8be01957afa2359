// FilePtr: a C runtime FILE* that closes itself. It owns the stream it opened and closes it
// exactly once: on Close() or on destruction, whichever comes first. Not copyable; moving
// hands the stream over.
#pragma once

#include "platform/host/UTF8String.h"

#include <cstdio>

namespace ZYL
{

class FilePtr
{
public:
    // Opens path (UTF-8 bytes) with the fopen mode; the stream is null when that fails.
    FilePtr(const UTF8String& path, const UTF8String& mode);
    FilePtr(const FilePtr&) = delete;
    FilePtr& operator=(const FilePtr&) = delete;
    FilePtr(FilePtr&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    FilePtr& operator=(FilePtr&& other) noexcept;
    ~FilePtr() { Close(); }

    operator FILE*() const { return file_; }
    FILE* Get() const { return file_; }
    // Closes the stream now; answers fclose's result (0 on success, EOF when there was no
    // stream or closing failed).
    int Close();

private:
    FILE* file_ = nullptr;
};

} // namespace ZYL
