// GeneralException: the one exception type the host lets cross its interfaces.
//
// It carries a message (UTF-8) that callers and tests read back with Message() or what().
#pragma once

#include "platform/host/UTF8String.h"

#include <exception>

namespace ZYL
{

class GeneralException : public std::exception
{
public:
    explicit GeneralException(const UTF8String& message) : message_(message) {}

    const UTF8String& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    UTF8String message_;
};

} // namespace ZYL
