#include "tools/zyl-jt/Inputs.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace zyljt
{

std::string CannotRead(const std::string& path, const std::string& reason)
{
    return "cannot read \"" + path + "\": " + reason;
}

bool CheckInput(const std::string& path, uint64_t maxBytes, std::string& error)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
    {
        error = CannotRead(path, std::strerror(errno));
        return false;
    }
    const char* kind = S_ISDIR(info.st_mode)    ? "a directory"
                       : S_ISCHR(info.st_mode)  ? "a device"
                       : S_ISBLK(info.st_mode)  ? "a device"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                       : S_ISREG(info.st_mode)  ? nullptr
                                                : "not a file";
    if (kind != nullptr)
    {
        error = CannotRead(path, std::string("it is ") + kind + ", not a regular file");
        return false;
    }
    if (uint64_t(info.st_size) > maxBytes)
    {
        error = CannotRead(path, "it is " + SizeText(uint64_t(info.st_size)) +
                                     ", over the input limit of " + SizeText(maxBytes) +
                                     " (raise it with --max-input)");
        return false;
    }
    return true;
}

bool ParseSize(const std::string& text, uint64_t& bytes)
{
    size_t i = 0;
    uint64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    {
        if (value > (uint64_t(1) << 62) / 10)
            return false;
        value = 10 * value + uint64_t(text[i++] - '0');
    }
    if (i == 0)
        return false;
    std::string unit;
    for (; i < text.size(); ++i)
        unit += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    int shift = 0;
    if (unit.empty() || unit == "B")
        shift = 0;
    else if (unit == "K" || unit == "KB" || unit == "KIB")
        shift = 10;
    else if (unit == "M" || unit == "MB" || unit == "MIB")
        shift = 20;
    else if (unit == "G" || unit == "GB" || unit == "GIB")
        shift = 30;
    else if (unit == "T" || unit == "TB" || unit == "TIB")
        shift = 40;
    else
        return false;
    if (value == 0 || value > (uint64_t(1) << (63 - shift)))
        return false;
    bytes = value << shift;
    return true;
}

bool ParseSeconds(const std::string& text, unsigned& seconds)
{
    if (text.empty() || text.size() > 9)
        return false;
    unsigned value = 0;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = 10 * value + unsigned(c - '0');
    }
    seconds = value;
    return true;
}

std::string SizeText(uint64_t bytes)
{
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    int unit = -1;
    uint64_t whole = bytes;
    while (unit < 3 && whole >= 1024 && whole % 1024 == 0)
    {
        whole /= 1024;
        ++unit;
    }
    if (unit >= 0)
        return std::to_string(whole) + " " + units[unit];
    // Not a whole number of any unit: one decimal of the largest that fits.
    double value = double(bytes);
    unit = -1;
    while (unit < 3 && value >= 1024)
    {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

} // namespace zyljt
