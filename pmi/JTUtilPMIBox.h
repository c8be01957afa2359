// JTUtilPMIBox: the axis-aligned box that PMI graphics are measured with, in whatever
// coordinates the points were given (the annotation plane's, for the visual frame).
//
// A plain value: min and max are meaningful only once set is true, which the first point
// added makes it.
#pragma once

#include "platform/host/Position.h"

namespace ZYL
{

struct JTUtilPMIBox
{
    Position min;
    Position max;
    bool set = false;

    // The first point sets min and max to itself; later points lower min and raise max
    // coordinate by coordinate.
    void Add(const Position& p);
};

} // namespace ZYL
