// ReadNotes: the warnings of one read (skipped elements, references not followed, ...), with
// a bound on how many are kept.
//
// A hostile file can make the same warning come up once per element, millions of times; past
// the bound the notes are only counted, and flush() adds one line saying how many were left
// out. The first notes of each read are the ones kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace jt
{

class ReadNotes
{
public:
    explicit ReadNotes(std::vector<std::string>& out, size_t limit = 200) : out_(out), limit_(limit)
    {
    }

    void push_back(std::string note)
    {
        if (kept_ < limit_)
        {
            out_.push_back(std::move(note));
            ++kept_;
            return;
        }
        ++dropped_;
    }
    // Adds the count of the notes left out, if any, and starts counting afresh.
    void flush()
    {
        if (dropped_ > 0)
            out_.push_back(std::to_string(dropped_) + " further note(s) left out");
        dropped_ = 0;
    }
    size_t dropped() const { return dropped_; }

private:
    std::vector<std::string>& out_;
    size_t limit_;
    size_t kept_ = 0;
    size_t dropped_ = 0;
};

} // namespace jt
