// Progress: a one-line progress bar on standard error for long work, drawn only when standard
// error is a terminal (so that logs and pipes see no control characters).
//
//   Progress progress;
//   progress.Start("exporting meshes", meshCount);
//   for (...) progress.Advance();
//   progress.Finish();
//
// Redraws only when the shown percentage changes, so a step costs a comparison.
#pragma once

#include <cstddef>
#include <string>

namespace zyljt
{

class Progress
{
public:
    Progress();
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Enabled() const { return enabled_; }
    // Begins a stage of total steps (0: a stage of unknown length, shown by its name).
    void Start(const std::string& label, size_t total);
    void Advance(size_t steps = 1);
    // Moves on to done steps of the stage, unless it is there already.
    void Reach(size_t done);
    // Clears the bar's line.
    void Finish();

private:
    void Draw();

    bool enabled_;
    bool drawn_ = false;
    std::string label_;
    size_t total_ = 0;
    size_t done_ = 0;
    int shown_ = -1;
};

} // namespace zyljt
