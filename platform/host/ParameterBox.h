// ParameterBox: the (u, v) parameter range of a surface, one Interval per direction.
#pragma once

#include "platform/host/Interval.h"

namespace ZYL
{

class ParameterBox
{
public:
    ParameterBox() = default;
    ParameterBox(const Interval& u, const Interval& v) : u_(u), v_(v) {}

    const Interval& URange() const { return u_; }
    const Interval& VRange() const { return v_; }

    friend bool operator==(const ParameterBox& a, const ParameterBox& b)
    {
        return a.u_ == b.u_ && a.v_ == b.v_;
    }
    friend bool operator!=(const ParameterBox& a, const ParameterBox& b) { return !(a == b); }

private:
    Interval u_;
    Interval v_;
};

} // namespace ZYL
