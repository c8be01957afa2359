// Interval: a closed parameter range [start, end] of a curve or one direction of a surface.
#pragma once

namespace ZYL
{

class Interval
{
public:
    Interval() = default;
    Interval(double start, double end) : start_(start), end_(end) {}

    void StartPt(double& start) const { start = start_; }
    void EndPt(double& end) const { end = end_; }
    double Start() const { return start_; }
    double End() const { return end_; }

    friend bool operator==(const Interval& a, const Interval& b)
    {
        return a.start_ == b.start_ && a.end_ == b.end_;
    }
    friend bool operator!=(const Interval& a, const Interval& b) { return !(a == b); }

private:
    double start_ = 0.0;
    double end_ = 0.0;
};

} // namespace ZYL
