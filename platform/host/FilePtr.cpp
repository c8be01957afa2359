/*
 * Opens, hands over and closes a stream, with null meaning there is nothing to close.
 */
#include "platform/host/FilePtr.h"

namespace ZYL
{

FilePtr::FilePtr(const UTF8String& path, const UTF8String& mode)
{
    if (path.IsEmpty() || mode.IsEmpty())
        return;
    file_ = std::fopen(path.c_str(), mode.c_str());
}

FilePtr& FilePtr::operator=(FilePtr&& other) noexcept
{
    if (this != &other)
    {
        // Without this the stream held so far would leak.
        Close();
        file_ = other.file_;
        other.file_ = nullptr;
    }
    return *this;
}

int FilePtr::Close()
{
    if (file_ == nullptr)
        return EOF;
    FILE* file = file_;
    // Cleared first, so the destructor cannot close it again.
    file_ = nullptr;
    return std::fclose(file);
}

} // namespace ZYL
