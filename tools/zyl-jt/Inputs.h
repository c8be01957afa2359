// Inputs: the checks every input file passes before it is read, and the words of the limits
// the command line sets.
//
// An input must be a regular file (not a directory, device, FIFO or socket, which could block
// the tool or feed it without end) of at most the input limit (--max-input). A file that fails
// gets the one wording all commands use: "cannot read \"PATH\": REASON".
#pragma once

#include <cstdint>
#include <string>

namespace zyljt
{

// The input limit when --max-input is not given: 2 GiB.
constexpr uint64_t kDefaultMaxInput = uint64_t(2) << 30;

// "cannot read \"path\": reason".
std::string CannotRead(const std::string& path, const std::string& reason);
// Whether path is a regular file of at most maxBytes; false with CannotRead's wording.
bool CheckInput(const std::string& path, uint64_t maxBytes, std::string& error);

// A size in bytes: digits with an optional unit K, M, G or T (powers of 1024; "KiB", "MB" and
// lower case are taken alike). False for anything else, for 0 and for sizes beyond 2^63.
bool ParseSize(const std::string& text, uint64_t& bytes);
// Whole seconds: digits, 0 meaning no limit.
bool ParseSeconds(const std::string& text, unsigned& seconds);
// A size as people read it: "512 MiB", "2 GiB", "300 bytes".
std::string SizeText(uint64_t bytes);

} // namespace zyljt
