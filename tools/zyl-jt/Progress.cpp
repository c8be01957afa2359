#include "tools/zyl-jt/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace zyljt
{

namespace
{
constexpr int kBarWidth = 30;
}

Progress::Progress() : enabled_(::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress()
{
    Finish();
}

void Progress::Start(const std::string& label, size_t total)
{
    label_ = label;
    total_ = total;
    done_ = 0;
    shown_ = -1;
    Draw();
}

void Progress::Advance(size_t steps)
{
    done_ += steps;
    Draw();
}

void Progress::Reach(size_t done)
{
    if (done <= done_)
        return;
    done_ = done;
    Draw();
}

void Progress::Finish()
{
    if (!enabled_ || !drawn_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

void Progress::Draw()
{
    if (!enabled_)
        return;
    if (total_ == 0)
    {
        // A stage of unknown length: its name alone, drawn once.
        if (shown_ == 0)
            return;
        shown_ = 0;
        std::fprintf(stderr, "\r\033[K%s ...", label_.c_str());
        std::fflush(stderr);
        drawn_ = true;
        return;
    }
    const size_t done = done_ < total_ ? done_ : total_;
    const int percent = static_cast<int>(100 * done / total_);
    if (percent == shown_)
        return;
    shown_ = percent;
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), ' ');
    std::fprintf(stderr, "\r\033[K[%s] %3d%% %s", bar.c_str(), percent, label_.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

} // namespace zyljt
